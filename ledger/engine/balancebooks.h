#pragma once
// The books read from the balance rows alone: the general ledger (an
// account's opening, each month's totals and the year so far, by level) and
// the trial balance of one month. Voucher lines are not read, so both show
// posted amounts only. Every build reads the chart and the year's balance
// rows afresh, each in one statement: a posting made or an account added
// since the last build shows with its own figures, name and direction.

#include "ledger/engine/balances.h"
#include "platform/db/rowset.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
} // namespace db

namespace ledger {

inline const QString kEndAfterCurrent = QStringLiteral("终止月份不能大于当前会计月份");
inline const QString kMonthBeforeOpening = QStringLiteral("月份不能小于开帐日期");
inline const QString kMonthAfterCurrent = QStringLiteral("月份不能大于当前会计月份");
inline const QString kTotalText = QStringLiteral("合计");

// The refusal of a general ledger of these months (against the login
// state's opening and current period), or empty text: the start month must
// not lie before the opening month, the end month not after the current one.
QString checkGeneralLedgerPeriod(int year, int firstMonth, int lastMonth);
// The same for the trial balance of one month.
QString checkTrialBalancePeriod(int year, int month);

// One account of a build, as the chart holds it; an account that is no
// longer in the chart has an empty name, the credit direction and the level
// of its code's length.
struct BalanceAccount {
    QString code;
    QString name;
    Direction direction = Direction::Credit;
    int level = 1;
    BalanceRow figures;
};

// The balance rows of a year in code order with their accounts, from one
// read of each table; rows whose code is no longer in the chart are left out
// when every figure of them is zero. Codes from `from` to `to` (compared as
// text, both included; an empty bound is open).
std::vector<BalanceAccount> readBalanceAccounts(db::Connection& connection, int year,
                                                const std::array<qint32, 6>& levelLengths,
                                                const QString& from = {}, const QString& to = {});

// True when every stored figure of the row is zero.
bool allFiguresZero(const BalanceRow& row);

// --- the general ledger ------------------------------------------------------

struct GeneralLedgerConditions {
    int year = 0;
    int firstMonth = 1;
    int lastMonth = 1;
    QString fromCode; // trimmed; empty: from the first account
    QString toCode;   // trimmed; empty: to the last account
    int level = 1;    // deepest level shown
    bool hideWithoutMovement = false;
};

struct GeneralLedgerRow {
    int hh = 0;     // the account's ordinal in the book, from 0
    QString itembm; // on the opening row only
    QString kmmc;   // on the opening row only
    QString yf;     // "3月"
    QString pzzy;   // "期初余额", "本月合计" or "本年累计"
    std::optional<Money> jfje, dfje, ye;
    QString jhdmc; // empty on the year-to-date rows
};

struct GeneralLedger {
    bool selected = false; // the year and range hold balance rows
    std::vector<GeneralLedgerRow> rows;
};

GeneralLedger buildGeneralLedger(db::Connection& connection, const std::array<qint32, 6>& levelLengths,
                                 const GeneralLedgerConditions& conditions);

// The general ledger's rows as its window shows them (hh, pzzy, itembm, jfje,
// dfje, yf, kmmc, jhdmc, ye; empty cells null), for db::Query::open(RowSet).
db::RowSet generalLedgerRows(const GeneralLedger& book);

// --- the trial balance -------------------------------------------------------

struct TrialBalanceRow {
    int hh = 0;
    QString itembm; // "合计" on the totals row
    QString kmmc;
    // Opening, the month, closing and the year to date; each balance in
    // the column of its account's direction, keeping its sign.
    Money qcjf, qcdf, bqjf, bqdf, qmjf, qmdf, bnjf, bndf;
};

// Every balance row of the year down to `level`, then the totals row that
// adds up the level-1 rows.
std::vector<TrialBalanceRow> buildTrialBalance(db::Connection& connection,
                                               const std::array<qint32, 6>& levelLengths, int year, int month,
                                               int level);

// The eight amount columns of the trial balance's row set, in band order.
const QStringList& trialBalanceAmounts();
// The trial balance's rows as its window shows them (hh, itembm, kmmc and the
// eight amounts), for db::Query::open(RowSet).
db::RowSet trialBalanceRows(const std::vector<TrialBalanceRow>& rows);

} // namespace ledger
