/*
 * Checks a list of account balances in one pass. Level-1 accounts add to the asset side (zl 1) or
 * the other side, signed by their direction. Each account's direct children must add up to its own
 * balance. The first account that fails this is reported with its row and difference, and after
 * that the children are no longer checked. Sides that differ are reported only when every parent
 * matched its children.
 */
#include "ledger/engine/balancewalk.h"

#include "ledger/engine/balances.h"
#include "platform/money/displayformat.h"
#include "platform/money/moneysum.h"

namespace ledger {

WalkResult walk_balances(const std::vector<WalkRow>& rows, const CodeLevels& levels) {
    WalkResult result;
    // Exact however many accounts: a sum past 64 bits is said, not wrapped.
    MoneySum assetSide, otherSide;
    const int levelOneLength = levels.sum(1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WalkRow& a = rows[i];
        const int n = int(a.code.size());
        if (n == levelOneLength) {
            const bool debit = a.direction == Direction::Debit;
            // An asset account adds its balance when it is a debit account and subtracts it
            // otherwise. A credit-direction asset at 50 takes 50 off the asset side; other
            // accounts add when credit.
            MoneySum& side = a.zl == 1 ? assetSide : otherSide;
            if (debit == (a.zl == 1))
                side += a.balance;
            else
                side -= a.balance;
        }
        // Once a mismatch is recorded, only the level-1 side totals go on.
        if (result.kind != WalkResult::Balanced)
            continue;
        const int childLength = levels.nextLevelLength(quint16(n));
        MoneySum sum;
        bool hasChild = false;
        // Descendants are found as the rows right after the parent that share its prefix, so the
        // rows must be in code order.
        for (std::size_t j = i + 1; j < rows.size() && rows[j].code.startsWith(a.code); ++j) {
            const WalkRow& c = rows[j];
            // Only codes exactly one level deeper count; a next-level length of 0 leaves the
            // account without children.
            if (childLength == 0 || c.code.size() != childLength)
                continue;
            hasChild = true;
            if (c.direction == a.direction)
                sum += c.balance;
            else
                sum -= c.balance;
        }
        if (hasChild && sum != MoneySum(a.balance)) {
            result.kind = WalkResult::ChildrenDiffer;
            result.code = a.code;
            result.row = int(i);
            // Parent minus children, so a positive difference means the parent holds more.
            result.difference =
                shownSum(MoneySum(a.balance) -= sum, a.code + QStringLiteral("科目余额的差额"));
        }
    }
    result.assetSide = shownSum(assetSide, QStringLiteral("资产类科目余额合计"));
    result.otherSide = shownSum(otherSide, QStringLiteral("负债和权益类科目余额合计"));
    if (result.kind == WalkResult::Balanced && assetSide != otherSide) {
        result.kind = WalkResult::Unbalanced;
        result.difference = shownSum(assetSide - otherSide, QStringLiteral("余额的差额"));
    }
    return result;
}

QString walk_amount_text(Money amount) {
    return formatMoney(u"0.##", amount);
}

} // namespace ledger
