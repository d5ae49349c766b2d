#pragma once
// Exact amounts for bookkeeping. An amount is a whole number of cents and an
// exchange rate a whole number of millionths, each carried in 64 bits; nothing
// here ever goes through binary floating point, so sums and comparisons are
// exact however many lines they cover.

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

class Rate;

// The range of every amount the program stores, typed, computed or read back:
// ten digits before the point and two after it (9,999,999,999.99 either way).
// Wide enough for any business these books keep, and narrow enough that a sum
// over every line of a set stays far inside 64 bits.
inline constexpr qint64 kAmountLimitCents = 999'999'999'999;

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // Whole units (yuan), exact.
    static Money fromUnits(qint64 units);

    constexpr qint64 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }
    // Whether the amount lies within the range every stored amount keeps to.
    constexpr bool inAmountRange() const {
        return m_cents >= -kAmountLimitCents && m_cents <= kAmountLimitCents;
    }
    static constexpr Money amountLimit() { return Money(kAmountLimitCents); }

    // Reads "1234.5", "-0.10", "1,234.56", "+3", ".5". More than two decimals
    // are rounded half away from zero; anything else that is not a plain
    // decimal number (exponents, letters, several points) is refused.
    static std::optional<Money> parse(QStringView text);
    static std::optional<Money> parse(const char* text) { return parse(QString::fromUtf8(text)); }

    // Plain text with exactly two decimals and no grouping: "-1234.50".
    QString toString() const;

    Money operator-() const;
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    Money operator*(qint64 factor) const;
    // Amount times rate, rounded half away from zero to the cent.
    Money operator*(const Rate& rate) const;
    // Amount divided by rate (foreign amount from a local one), rounded.
    Money dividedBy(const Rate& rate) const;
    // amount * numerator / denominator, rounded half away from zero; used for
    // shares and allocations. The denominator must not be zero.
    Money mulDiv(qint64 numerator, qint64 denominator) const;
    Money abs() const { return m_cents < 0 ? -*this : *this; }

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};

// An exchange rate with six exact decimal places.
class Rate {
public:
    constexpr Rate() = default;
    static constexpr Rate fromMicros(qint64 micros) { return Rate(micros); }
    static constexpr Rate one() { return Rate(1000000); }
    constexpr qint64 micros() const { return m_micros; }
    constexpr bool isZero() const { return m_micros == 0; }

    // Decimal text with up to six places (more are rounded half away from zero).
    static std::optional<Rate> parse(QStringView text);
    static std::optional<Rate> parse(const char* text) { return parse(QString::fromUtf8(text)); }
    // Plain text with six decimals: "7.250000".
    QString toString() const;

    constexpr auto operator<=>(const Rate&) const = default;

private:
    constexpr explicit Rate(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};

// Rounds numerator / denominator half away from zero (denominator != 0), for
// the scaled arithmetic above; throws std::overflow_error when the result
// does not fit in 64 bits.
qint64 roundedQuotient(__int128 numerator, __int128 denominator);

// Parses a plain decimal into a whole number scaled by 10^places, rounding
// extra places half away from zero. Shared by the two types above and by
// anything else that keeps exact decimals (formula values, report cells).
std::optional<qint64> parseScaledDecimal(QStringView text, int places, bool allowGrouping);
// The inverse: "-12.340" for (-12340, 3).
QString formatScaledDecimal(qint64 scaled, int places);

Q_DECLARE_METATYPE(Money)
Q_DECLARE_METATYPE(Rate)
