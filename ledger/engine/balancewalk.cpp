#include "balancewalk.h"

#include "displayformat.h"

namespace ledger {

WalkResult walk_balances(const std::vector<WalkRow>& rows, const CodeLevels& levels) {
    WalkResult result;
    const int levelOneLength = levels.sum(1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WalkRow& a = rows[i];
        const int n = int(a.code.size());
        if (n == levelOneLength) {
            const bool debit = a.direction == Direction::Debit;
            if (a.zl == 1)
                result.assetSide += debit ? a.balance : -a.balance;
            else
                result.otherSide += debit ? -a.balance : a.balance;
        }
        if (result.kind != WalkResult::Balanced)
            continue;
        const int childLength = levels.nextLevelLength(quint16(n));
        Money sum;
        bool hasChild = false;
        for (std::size_t j = i + 1; j < rows.size() && rows[j].code.startsWith(a.code); ++j) {
            const WalkRow& c = rows[j];
            if (childLength == 0 || c.code.size() != childLength)
                continue;
            hasChild = true;
            sum += c.direction == a.direction ? c.balance : -c.balance;
        }
        if (hasChild && sum != a.balance) {
            result.kind = WalkResult::ChildrenDiffer;
            result.code = a.code;
            result.row = int(i);
            result.difference = a.balance - sum;
        }
    }
    if (result.kind == WalkResult::Balanced && result.assetSide != result.otherSide) {
        result.kind = WalkResult::Unbalanced;
        result.difference = result.assetSide - result.otherSide;
    }
    return result;
}

QString walk_amount_text(Money amount) {
    return formatMoney(u"0.##", amount);
}

} // namespace ledger
