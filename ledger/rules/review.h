#pragma once
// Review of vouchers by a second operator and its reversal for the current
// period. The review in the voucher form is Voucher::review_pz. Each needs
// the review right (bz3) of the login state and is refused with
// "您没有使用授权！  " without it.

#include "core/syspublic.h"
#include "platform/db/connection.h"

#include <QList>
#include <QString>

namespace ledger {

struct ReviewOutcome {
    bool ok = true;
    int linesReviewed = 0;
    bool ownSkipped = false; // a line of the operator's own voucher was left out
    int linesChanged = 0;    // listed lines another desktop changed meanwhile, left as they are
    QString message;         // for show_info; empty when nothing is to be shown
    QString listOutOfDate;   // for show_info after `message`, when lines changed meanwhile
};

// Batch review of the listed lines (`account.id` of every row of the review
// list that it shows unreviewed and unposted): each line that is still so
// gets `fhbz` 1 and `fh` := the operator, except the operator's own lines
// when `opt_same_reviewer` is 0 (noted once, with its message). One
// transaction; a line changed since the list was read (re-saved, deleted,
// renumbered away, reviewed or posted) is left as it now is, counted, and
// the operator is told that the list was out of date. A database error
// rolls everything back and is thrown.
ReviewOutcome batch_review(db::Connection& connection, const SysPublic& state, const QList<qint64>& lineIds);

// Un-review of the current period: every reviewed, unposted line of
// (cur_year, cur_month) back to `fhbz` 0 and an empty `fh`, in one
// transaction. The caller asks "确认进行反复核吗？  " first. On success the
// usage-log row "完成反复核" is written.
ReviewOutcome unreview_period(db::Connection& connection, const SysPublic& state);

namespace review_text {
inline const QString sameOperator = QStringLiteral("制证、审核不能是同一个人！  ");
inline const QString confirmUnreview = QStringLiteral("确认进行反复核吗？  ");
inline const QString nothingToUnreview = QStringLiteral("如果凭证已登帐，请先进行反登帐操作！");
inline const QString unreviewFailed = QStringLiteral("反复核失败！     ");
inline const QString unreviewDone = QStringLiteral("反复核完成！   ");
inline const QString unreviewLog = QStringLiteral("完成反复核");
inline const QString monthBeforeOpening = QStringLiteral("月份不能小于开帐日期");
} // namespace review_text

// The month dialog's check: a month before the set's opening period is refused.
bool month_before_opening(const SysPublic& state, int year, int month);

} // namespace ledger
