#pragma once
// The monthly workload of the units-of-production cards (`gdzc_gzl`): one row
// per card and period, prepared for the current period from the cards that
// need one, typed by the operator, read by the depreciation run. Once a
// period (or a later one) has been run its workload can no longer change.

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>

namespace assets {

namespace workload_text {
inline const QString periodRun = QStringLiteral("本月已经折旧不能修改。 ");
} // namespace workload_text

// True when the depreciation of `period` or of a later period has been run.
bool run_from(db::Connection& connection, int period);

// The refusal of the workload entry for the current period, or an empty
// text. It and every write below need the depreciation right (bz10) of
// `state` ("您没有使用授权！  " without it).
QString workload_refusal(db::Connection& connection, const SysPublic& state);

// Makes the current period's rows match the cards that need one (method
// 工作量法, workload not used up, in service or disposed in the period or
// later, entered before the period began): rows of other cards are removed,
// a missing one is added with the card's workload so far and 0 for the
// month. Rows already there keep what they hold. Runs under the write lock
// and changes nothing once the period has been run (the refusal is given).
QString sync_workload_rows(db::Connection& connection, const SysPublic& state);

// The current period's rows for the entry window: `gzbh`, `gzl`, `qcgzl`
// (and `yue`) of `gdzc_gzl`, in number order, batch-optimistic.
void open_workload_rows(db::Query& rows, const SysPublic& state);

// The first row (1-based, in the rows' order) whose workload so far plus the
// month's exceeds the card's expected total, with its message; 0 when none.
struct WorkloadRowRefusal {
    int row = 0;
    QString text;
};
WorkloadRowRefusal workload_row_refusal(db::Connection& connection, db::Query& rows);

// Writes the typed workloads once the row check passes and, under the lock,
// the period is still not run. Returns the refusal with nothing written.
QString save_workload(db::Connection& connection, const SysPublic& state, db::Query& rows);

} // namespace assets
