#pragma once
// Month-end and year-end closing (月末结帐) and reverse closing (反结帐) of
// the open set. A closing proves the current month complete and moves the
// set to the next month; closing December also carries every balance into
// the new year. A reverse closing moves the set back by one month and, from
// January, removes what the year-end closing created.
//
// Like the voucher rules, these show no box: they return the message to
// show and whether the dialog closes, and ask their one question through
// the callback they get. They run on a connection and a login state handed
// to them (dm1->ADOConnection1 and sys() in the program) and move that
// state's period on success.
//
// Both need the posting right (bz4) of the login state and are refused with
// "您没有使用授权！  " without it.
//
// Every closing and reverse closing runs in one transaction that starts
// with lock_for_write, and changes the period with a statement guarded by
// the period it expects, so two desktops cannot both close (or reverse) the
// same month and nothing is posted between the checks and the move.

#include "core/syspublic.h"
#include "ledger/engine/balances.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/connection.h"
#include "platform/money/money.h"

#include <QString>

#include <functional>
#include <vector>

namespace ledger {

// The balance of one account at the end of the closing month, positive on
// its own side; at year end it becomes the new year's `ncye` / `wbncye`.
struct CarriedBalance {
    QString code;
    Money balance, foreignBalance;
};

// A new year's department (`bmqc`) or project (`xmqc`) opening balance.
struct CarriedOpening {
    QString itembm;
    QString dimension; // `bmbm` or `xmbm`
    Money qcye;
};

// What the checks of a closing found, read only.
struct MonthEndReview {
    QString refusal; // the message of the first failing check; empty when all pass
    bool closeDialog = false;
    // A level-1 profit-and-loss account (class 5) has a balance.
    bool untransferredProfitAndLoss = false;
    std::vector<CarriedBalance> balances; // every balance row of the year, code order
};

// Checks 1 to 5 of the current period (cur_year, cur_month): every line
// posted, no gap in the voucher numbers, the closing balance of every
// balance row of the year, every summary account equal to its direct
// sub-accounts, the level-1 balances in balance. A balance row whose
// account is gone from the chart is passed over when all its amounts are
// zero and refused (naming its code) otherwise: its direction is unknown.
MonthEndReview review_month_end(db::Connection& connection, const SysPublic& state);

// The new year's department and project opening balances from the year's
// openings and lines (all lines, posted or not): every detail department
// (every project) against every detail account with department (project)
// accounting, in code order; a pair without opening balance and without a
// line is left out, and so is a profit-and-loss account (class 5) whose
// new-year balance is 0 (the transfer closed it, by a line without
// department or project).
std::vector<CarriedOpening> carried_dept_openings(db::Connection& connection, int year);
std::vector<CarriedOpening> carried_project_openings(db::Connection& connection, int year);

struct ClosingOutcome {
    enum Result { Closed, Refused, Declined, Failed };
    Result result = Closed;
    QString message;         // to show through show_info; empty for none
    bool closeDialog = true; // the dialog closes after the message
    bool moved() const { return result == Closed; }
};

// Answers a Yes/No question (default No): true for Yes.
using Confirm = std::function<bool(const QString&)>;

// 确定 of the closing dialog. Months 1 to 11 move the period by one month;
// December writes the new year's balance rows, department and project
// openings and the period in one transaction ("年结失败！    " and nothing
// changed on any database error). A database error of a month-end close
// rolls back and raises db::Error, period unchanged.
ClosingOutcome close_month(db::Connection& connection, SysPublic& state, const Confirm& ask);

// 确定 of the reverse-closing dialog. Refused in the opening period and
// while the month has posted lines. From January it deletes the year's
// balance rows and department and project openings with the period move in
// one transaction ("反结帐失败！    " and nothing changed on any database
// error); otherwise a database error rolls back and raises db::Error.
ClosingOutcome reverse_close_month(db::Connection& connection, SysPublic& state);

namespace closing_text {
inline const QString unposted = QStringLiteral("本月凭证没有全部登帐。    ");
QString numberGap(int lastBeforeGap);
QString childrenDiffer(const QString& code, Money difference);
QString unbalanced(Money difference);
// Our own: a balance row of an account that is no longer in the chart.
QString unknownAccount(const QString& code);
inline const QString untransferred = QStringLiteral("发现本月还有损益科目没有结转，是否继续？");
inline const QString monthDone = QStringLiteral("月结成功！   ");
inline const QString yearDone = QStringLiteral("年结成功！    ");
inline const QString yearFailed = QStringLiteral("年结失败！    ");
inline const QString beforeOpening = QStringLiteral("不能恢复到开帐前的期间。    ");
inline const QString postedLines = QStringLiteral("请使用反登帐恢复凭证登帐前状态。    ");
inline const QString reverseFailed = QStringLiteral("反结帐失败！    ");
inline const QString reverseYearDone = QStringLiteral("反结帐成功！    ");
inline const QString reverseMonthDone = QStringLiteral("反结帐成功！   ");
// Our own: the set's period is no longer the one this desktop logged in to
// (another desktop closed or reversed meanwhile).
inline const QString& periodMoved = kPeriodMoved;
inline const QString closingLog = QStringLiteral("进入月末结转");
inline const QString reverseLog = QStringLiteral("进入反结帐");
} // namespace closing_text

} // namespace ledger
