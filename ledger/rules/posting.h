#pragma once
// Posting (登帐) adds the reviewed, unposted lines of the current period into
// the current month's columns of `accountcount` for each line's account and
// every ancestor, and marks them posted; un-posting (反登帐) returns the month
// to the state before posting. Each runs in one locked write transaction,
// and needs the posting right (bz4) of the login state: without it the
// outcome is "您没有使用授权！  " and nothing is read or written.

#include "core/syspublic.h"
#include "platform/db/connection.h"

#include <QString>

namespace ledger {

struct PostingOutcome {
    enum Result { Done, NothingToDo, LedgerNotOpen, Failed };
    Result result = Done;
    int lines = 0;   // lines posted or un-posted
    QString message; // empty when nothing is to be shown
    QString caption; // "提示信息" or "错误信息"
    // The window closes after the message (it stays open on "总帐没有打开"
    // of the un-posting dialog).
    bool closeWindow = true;
};

// The lines posting posts, with the given columns: the reviewed, unposted
// lines of the period bound to :kjnf and :kjyf, in voucher and line order.
// The posting window lists exactly these, and the rule adds up exactly these.
QString posting_lines_sql(const QString& columns);

// Posts the current period (cur_year, cur_month) as `state.operator_name`.
// On a server the lines are marked posted and read back in one statement.
// The amounts go in as increments of the stored balances, aggregated per
// account and ancestor first and written many rows at a time
// (db::BatchInsert); a missing balance row is created with only that
// month's figures. A debit line's foreign amount goes into the foreign
// debit column, a credit line's into the foreign credit column.
PostingOutcome post_period(db::Connection& connection, const SysPublic& state);

// Un-posts the current period: every posted line of it back to unposted
// (still reviewed) and the month's four columns of every balance row of the
// year to 0.
PostingOutcome unpost_period(db::Connection& connection, const SysPublic& state);

namespace posting_text {
inline const QString errorCaption = QStringLiteral("错误信息");
inline const QString infoCaption = QStringLiteral("提示信息");
inline const QString ledgerNotOpen = QStringLiteral("总帐没有打开");
inline const QString postFailed = QStringLiteral("登帐失败");
inline const QString postDone = QStringLiteral("登帐成功    ");
inline const QString unpostFailed = QStringLiteral("登帐失败   ");
inline const QString unpostDone = QStringLiteral("反登帐成功    ");
inline const QString nothingToUnpost = QStringLiteral("没有找到要反登帐的凭证    ");
// Our own: the posting window listed lines, and by the time it posted another
// desktop had posted them (or un-reviewed or changed them).
inline const QString postedElsewhere =
    QStringLiteral("列表中的凭证已被其他操作员登帐或修改，本次没有凭证登帐。列表已重新读取。");
inline const QString postingLog = QStringLiteral("进入凭证登帐");
inline const QString unpostingLog = QStringLiteral("进入反登帐");
} // namespace posting_text

} // namespace ledger
