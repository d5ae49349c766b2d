#pragma once
// Sums of many amounts, and what is said of an amount past the range.
//
// Every stored amount lies within Money::amountLimit(), but a book, a
// posting or a report adds up as many of them as a set holds, which can pass
// the 64 bits of a Money. A MoneySum carries the sum in 128 bits, which no
// count of amounts a set can hold overflows; the caller then asks whether
// the total can be shown (toMoney) or stored (inAmountRange).

#include "platform/money/money.h"

#include <QString>

#include <compare>
#include <optional>

class MoneySum {
public:
    constexpr MoneySum() = default;
    constexpr MoneySum(Money first) : m_cents(first.cents()) {}

    MoneySum& operator+=(Money m) {
        m_cents += m.cents();
        return *this;
    }
    MoneySum& operator-=(Money m) {
        m_cents -= m.cents();
        return *this;
    }
    MoneySum& operator+=(const MoneySum& other) {
        m_cents += other.m_cents;
        return *this;
    }
    MoneySum& operator-=(const MoneySum& other) {
        m_cents -= other.m_cents;
        return *this;
    }
    MoneySum operator+(const MoneySum& other) const { return MoneySum(*this) += other; }
    MoneySum operator-(const MoneySum& other) const { return MoneySum(*this) -= other; }
    MoneySum operator-() const { return MoneySum() -= *this; }

    constexpr __int128 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }
    // Whether the total is an amount at all (fits a Money), and whether it
    // lies within the range of every stored amount.
    bool fitsMoney() const;
    bool inAmountRange() const;
    // The total as an amount; nothing when it does not fit one.
    std::optional<Money> toMoney() const;

    constexpr auto operator<=>(const MoneySum&) const = default;

private:
    __int128 m_cents = 0;
};

// "<field>超出金额的范围": an amount refused because it lies past the range,
// named as the window labels it.
QString amountPastRangeText(const QString& field);
// A total that cannot be shown: it passes what an amount can hold.
QString sumPastRangeText(const QString& what);
