/*
 * Range checks and the conversion back to Money for the 128-bit total, plus the texts shown when
 * an amount or a total passes those ranges.
 */
#include "platform/money/moneysum.h"

#include <limits>

bool MoneySum::fitsMoney() const {
    return m_cents >= std::numeric_limits<qint64>::min() && m_cents <= std::numeric_limits<qint64>::max();
}

bool MoneySum::inAmountRange() const {
    return m_cents >= -kAmountLimitCents && m_cents <= kAmountLimitCents;
}

// Gives nothing instead of truncating a total past 64 bits.
std::optional<Money> MoneySum::toMoney() const {
    if (!fitsMoney())
        return std::nullopt;
    return Money::fromCents(static_cast<qint64>(m_cents));
}

QString amountPastRangeText(const QString& field) {
    return field + QStringLiteral("超出金额的范围");
}

QString sumPastRangeText(const QString& what) {
    return what + QStringLiteral("超出可以显示的金额范围，无法显示");
}
