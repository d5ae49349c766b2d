#pragma once
// The write lock the voucher rules share: it keeps two desktops from
// interleaving their voucher and balance writes.

#include "core/syspublic.h"
#include "platform/db/connection.h"

#include <QString>
#include <QVariant>

namespace ledger {

// First statement of every write transaction of the voucher rules. It
// touches the one settings row, so the engine hands the write lock (or the
// row lock) to one transaction at a time and numbers, flags and balances read
// after it stay true until the commit.
void lock_for_write(db::Connection& connection);

// Said when the set's current period is no longer the one this desktop
// logged in to: another desktop closed or reopened a month meanwhile.
inline const QString kPeriodMoved = QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。");

// True when `ztxx` holds another current period than `state`. Asked after
// lock_for_write, so the answer holds until the commit: nothing is saved or
// posted into a month that another desktop has closed.
bool period_moved(db::Connection& connection, const SysPublic& state);

// Said when a list offers a voucher that is no longer there as listed: the
// list was read before another desktop saved it again, deleted it or
// renumbered the month, and is read again.
inline const QString kListOutOfDate =
    QStringLiteral("列表中的凭证已被其他操作员修改、删除或重排凭证号，列表已重新读取，请核对后再操作。");

// True while the voucher line `lineId` (`account.id`, which a voucher's
// save gives its lines anew) still stands in voucher (year, month, number):
// a list's line opens the voucher it shows, not whichever voucher holds its
// number now.
bool voucher_line_stands(db::Connection& connection, qint64 lineId, int year, int month, int number);

// Lines (or rows) a write must change for the planner's statistics to be
// brought up to date after it.
inline constexpr qint64 kManyLines = 1000;

// Brings the planner's statistics up to date (db::Engine::refreshStatistics)
// when a write under lock_for_write changed at least kManyLines lines;
// called before its commit, so within its lock.
void keep_statistics(db::Connection& connection, qint64 linesChanged);

} // namespace ledger
