#pragma once
// The walk that proves a chart's balances add up, shared by the check of the
// opening balances and by month-end closing: every summary account equals
// the sum of its direct sub-accounts, and the level-1 assets equal the
// level-1 accounts of every other class. The two callers only differ in
// which balance they hand in (the opening balance or the month's closing
// balance) and in the texts they show.

#include "ledger/engine/balances.h"
#include "ledger/rules/accountcode.h"
#include "platform/money/money.h"

#include <QString>

#include <vector>

namespace ledger {

// One account with its balance, held positive on the account's own side.
struct WalkRow {
    QString code;
    int zl = 0; // class; 1 is 资产 (assets)
    Direction direction = Direction::Credit;
    Money balance;
};

struct WalkResult {
    enum Kind { Balanced, ChildrenDiffer, Unbalanced };
    Kind kind = Balanced;
    // ChildrenDiffer: the first summary account (in the order walked) whose
    // balance is not the sum of its direct sub-accounts, and its row.
    QString code;
    int row = -1;
    // ChildrenDiffer: the account's balance less its sub-accounts' sum.
    // Unbalanced: the asset side less the other side.
    Money difference;
    Money assetSide, otherSide;
};

// `rows` in code order. A direct sub-account of an account of code length n
// is a following row whose code starts with the account's and is
// next_level_length(n) long; one whose direction differs from the parent's
// counts negative. The asset side adds class-1 level-1 balances of debit
// accounts and subtracts those of credit accounts; the other side adds the
// other classes' level-1 balances of credit accounts and subtracts those of
// debit accounts (a direction is that of directionOfJhd everywhere, so an
// odd `jhd` counts as credit on both sides). Amounts are exact cents, so
// comparing them is the same as comparing their texts shown with "0.##".
WalkResult walk_balances(const std::vector<WalkRow>& rows, const CodeLevels& levels);

// An amount as "0.##" shows it: "50", "0.5", "-12.3".
QString walk_amount_text(Money amount);

} // namespace ledger
