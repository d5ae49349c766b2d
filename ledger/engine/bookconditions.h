#pragma once
// The conditions of a book before it is built: the start period against
// the set's opening and current period, the account range and its accounts,
// and the steps of the progress bar.

#include "ledger/engine/balances.h"
#include "ledger/engine/ledgerengine.h"

#include <QString>
#include <vector>

namespace db {
class Connection;
}

namespace ledger {

inline const QString kStartBeforeOpening = QStringLiteral("起始月份不能小于开帐日期");
inline const QString kStartAfterCurrent = QStringLiteral("起始月份不能大于当前会计月份");
inline const QString kChooseRange = QStringLiteral("请选择科目范围    ");
inline const QString kRangeOrder = QStringLiteral("选择科目范围应按从小到大的次序");

// The message that refuses a book of the detail type starting in this
// month of this year, or empty text; against the login state's opening and
// current period. The end month is not checked.
QString checkStartPeriod(int year, int startMonth);
// The message that refuses an account range (codes trimmed by the caller),
// or empty text: one of the two codes must be given, and the start must not
// sort after the end.
QString checkAccountRange(const QString& startCode, const QString& endCode);
// The accounts with start <= code <= end in code order (an empty bound is
// open), every level; one read.
std::vector<Account> accountsInRange(db::Connection& connection, const QString& startCode,
                                     const QString& endCode);
// The year and period texts of a book's labels and print parameters
// "会计年度" and "期间": "2026年", "2月--3月".
QString yearLabel(int year);
QString periodLabel(int firstMonth, int lastMonth);
// The options of a three-column book of these months: all lines, or the
// posted ones only; one row per line; every account's book.
DetailOptions detailOptions(int year, int firstMonth, int lastMonth, bool includeUnposted);
// Where the progress bar (0..100) stands after `done` of `total` accounts:
// it moves by 10 after every k + 1 accounts, k = total / 10 rounded half to even.
int progressAfter(int done, int total);

} // namespace ledger
