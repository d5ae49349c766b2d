#pragma once
// The books that read voucher lines straight from `account` rather than
// through the balance engine: the voucher query (lines of any mix of
// conditions) and the account summary (one grouped read by level-1 code);
// and the cash and bank accounts the journal is kept for. Every condition
// is a fixed fragment with a bound value: typed text never becomes SQL.

#include "ledger/engine/balances.h"
#include "platform/money/money.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <vector>

namespace db {
class Connection;
class Query;
} // namespace db

namespace ledger {

// The three answers of a flag condition: "全部", "是", "否" (in that order,
// as the radio groups list them).
enum class FlagChoice { All = 0, Yes = 1, No = 2 };

// A voucher date range; an empty date leaves that side open, and the
// to-date covers its whole day.
struct DateRange {
    QDate from;
    QDate to;
};

struct VoucherQueryConditions {
    DateRange dates;
    QString fromCode; // trimmed; empty: no bound. Includes its own sub-accounts
    QString toCode;   // trimmed; empty: no bound. Excludes its sub-accounts
    QString summary;  // trimmed; found anywhere in the summary; "%" and "_" are wildcards
    Money amountFrom; // zero: no bound; any other value applies, negative ones too
    Money amountTo;
    FlagChoice reviewed = FlagChoice::All;
    FlagChoice posted = FlagChoice::All;
    int numberFrom = 0; // 0 or less: no bound
    int numberTo = 0;
};

// Gives `rows` the voucher query's statement and values (it is not opened):
// the lines with `kjnf`, `kjyf`, `pzbh`, `pzfl`, `rq`, `itembm`, `pzzy`,
// `jfje`, `dfje`, `fhbz`, `jzbz` and `id` (which tells a line from one that
// took its place), ordered by voucher key and line (by the engine when
// `rows` reads as it is shown, else by the data set).
void setVoucherQuery(db::Query& rows, const VoucherQueryConditions& conditions);

// The shading ordinal of every row of an open voucher list, in its order:
// 1 for the rows of the first voucher, 2 for the next and so on, a row
// starting a new voucher when its month or number differs from the row
// before (so neighbouring vouchers of one month and number in different
// years count as one).
std::vector<int> voucherShading(const db::Query& rows);
// The same for the rows past those `shading` holds: of a list whose rows
// came since it was shaded.
void extendVoucherShading(const db::Query& rows, std::vector<int>& shading);

struct AccountSummaryConditions {
    DateRange dates;
    int numberFrom = 0; // 0: no bound, in every month of the range
    int numberTo = 0;
    FlagChoice reviewed = FlagChoice::All;
    FlagChoice posted = FlagChoice::All;
};

// Gives `rows` the account summary's statement and values (not opened):
// per level-1 code (`level1Length` characters) the code as `itembm` and the
// sums of `jfje` and `dfje` of the lines selected by voucher date, in code
// order. Period and year are not looked at.
void setAccountSummary(db::Query& rows, const AccountSummaryConditions& conditions, int level1Length);

// The names of every account of the chart by code, one read: the chart
// copy of the lists that show an account's name beside its code.
QHash<QString, QString> accountNames(db::Connection& connection);

// The cash and bank accounts of the chart (`xjyh` = 1), in code order.
std::vector<Account> cashAndBankAccounts(db::Connection& connection);

} // namespace ledger
