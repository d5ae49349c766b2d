#pragma once
// The monthly depreciation run (本月计提折旧) and its reversal (反计提折旧).
// The run books every card in service of the current period: the amount
// of the depreciation routine, limited so that the net value never goes
// below the residual value, with the whole remainder in the last month,
// one record per card in `gdzc_zjjl` holding the card's values before the
// run, and the cards advanced. The reversal puts the cards back from those
// records and removes them. Each runs in one transaction under the set's
// write lock and checks its opening rule again there, so two desktops
// cannot run (or reverse) a month twice.

#include "core/syspublic.h"
#include "platform/db/connection.h"

#include <QString>

#include <functional>

namespace assets {

namespace run_text {
inline const QString alreadyRun = QStringLiteral("本月已经做过折旧。 ");
inline const QString laterRun = QStringLiteral("本月以后的月份已经做过折旧。 ");
inline const QString done = QStringLiteral("折旧计算完毕！     ");
inline const QString failed = QStringLiteral("折旧计算失败！     ");
inline const QString reverseLaterFirst = QStringLiteral("应该先反折旧本月以后月份所做的折旧。 ");
inline const QString notRun = QStringLiteral("本月尚未做过折旧。 ");
// Our own: the month's depreciation voucher is saved and would be left
// without the records it books.
inline const QString voucherFirst = QStringLiteral("本月折旧凭证已经生成，请先删除该凭证再反计提折旧。 ");
inline const QString reversed = QStringLiteral("反折旧计算完毕！     ");
inline const QString reverseFailed = QStringLiteral("反折旧计算失败！     ");
} // namespace run_text

// The opening rules of the two windows for the current period of `state`:
// the refusal, or an empty text. The reversal is also refused while the
// month's depreciation voucher ("sys_jzzj") is saved. Both, and so the run
// and the reversal that ask them again, need the depreciation right (bz10)
// of `state` ("您没有使用授权！  " without it).
QString run_refusal(db::Connection& connection, const SysPublic& state);
QString reversal_refusal(db::Connection& connection, const SysPublic& state);

struct RunOutcome {
    bool done = false;
    QString message; // to show; the window closes after it either way
    int cards = 0;   // records written (run) or removed (reversal)
};

// Runs the depreciation of the current period. A refusal of the opening rule
// (another desktop was first) or a moved period comes back as its message
// with nothing written; a database error as "折旧计算失败！     " with
// nothing written.
RunOutcome run_depreciation(db::Connection& connection, const SysPublic& state);

// Reverses the run of the current period in the same way.
RunOutcome reverse_depreciation(db::Connection& connection, const SysPublic& state);

} // namespace assets
