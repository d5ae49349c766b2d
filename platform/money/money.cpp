/*
 * Carries out the scaled arithmetic of Money and Rate in __int128 and narrows each result through
 * checked() or roundedQuotient(), both of which throw instead of wrapping. Money (two places,
 * comma grouping) and Rate (six places, no grouping) share one parser and one formatter. Of the
 * operators, only those taking a rate or a ratio round, and they round half away from zero.
 */
#include "platform/money/money.h"

#include <limits>
#include <stdexcept>

namespace {

// Exact only for n up to 18; 10^19 no longer fits in a qint64.
constexpr qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Throws std::overflow_error past 64 bits; kAmountLimitCents is not checked here.
qint64 checked(__int128 v) {
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        throw std::overflow_error("amount out of range");
    return static_cast<qint64>(v);
}

} // namespace

// Adds one when twice the remainder reaches the denominator, working on the magnitude, so ties go
// away from zero: 7/2 gives 4, -7/2 gives -4 and 5/3 gives 2. A negative denominator's sign is
// moved to the numerator first.
qint64 roundedQuotient(__int128 numerator, __int128 denominator) {
    if (denominator == 0)
        throw std::domain_error("division by zero");
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const bool negative = numerator < 0;
    __int128 n = negative ? -numerator : numerator;
    __int128 q = n / denominator;
    if ((n % denominator) * 2 >= denominator)
        ++q;
    return checked(negative ? -q : q);
}

// Only the first digit past the kept places decides rounding, and any later ones are dropped. With
// places 2, "1,234.567" gives whole 1234, frac 56 and round digit 7, so 123457. Text with no
// digit, such as "-" or ".", is refused.
std::optional<qint64> parseScaledDecimal(QStringView text, int places, bool allowGrouping) {
    QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (s.front() == u'-' || s.front() == u'+') {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    int roundDigit = -1; // first digit past the kept places
    bool seenPoint = false;
    bool anyDigit = false;
    for (QChar c : s) {
        if (c == u',' && allowGrouping && !seenPoint)
            continue;
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        const int d = c.unicode() - u'0';
        if (!seenPoint) {
            whole = whole * 10 + d;
            // Checked after each digit, so the __int128 sums below cannot overflow.
            if (whole > std::numeric_limits<qint64>::max())
                return std::nullopt;
        } else if (fracDigits < places) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    while (fracDigits < places) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 value = whole * pow10(places) + frac;
    // Rounding the magnitude before the sign is applied gives "-0.005" -> -1.
    if (roundDigit >= 5)
        ++value;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return static_cast<qint64>(value);
}

QString formatScaledDecimal(qint64 scaled, int places) {
    const bool negative = scaled < 0;
    // Work in unsigned so the most negative value formats too.
    quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    // For (-5, 3): integer part 0 and remainder 5 padded to "005", giving "-0.005".
    const quint64 scale = quint64(pow10(places));
    QString out = QString::number(magnitude / scale);
    if (places > 0) {
        QString frac = QString::number(magnitude % scale);
        out += u'.' + frac.rightJustified(places, u'0');
    }
    return negative ? u'-' + out : out;
}

Money Money::fromUnits(qint64 units) {
    return Money(checked(__int128(units) * 100));
}

std::optional<Money> Money::parse(QStringView text) {
    auto v = parseScaledDecimal(text, 2, true);
    if (!v)
        return std::nullopt;
    return Money(*v);
}

QString Money::toString() const {
    return formatScaledDecimal(m_cents, 2);
}

Money Money::operator-() const {
    return Money(checked(-__int128(m_cents)));
}
Money Money::operator+(Money other) const {
    return Money(checked(__int128(m_cents) + other.m_cents));
}
Money Money::operator-(Money other) const {
    return Money(checked(__int128(m_cents) - other.m_cents));
}
Money Money::operator*(qint64 factor) const {
    return Money(checked(__int128(m_cents) * factor));
}

Money Money::operator*(const Rate& rate) const {
    // 10000 cents times 7.250000 (7250000 millionths) is 72500000000, and dividing by 10^6 gives
    // 72500 cents.
    return Money(roundedQuotient(__int128(m_cents) * rate.micros(), 1000000));
}

Money Money::dividedBy(const Rate& rate) const {
    // A zero rate throws std::domain_error from roundedQuotient.
    return Money(roundedQuotient(__int128(m_cents) * 1000000, rate.micros()));
}

Money Money::mulDiv(qint64 numerator, qint64 denominator) const {
    return Money(roundedQuotient(__int128(m_cents) * numerator, denominator));
}

std::optional<Rate> Rate::parse(QStringView text) {
    auto v = parseScaledDecimal(text, 6, false);
    if (!v)
        return std::nullopt;
    return Rate(*v);
}

QString Rate::toString() const {
    return formatScaledDecimal(m_micros, 6);
}
