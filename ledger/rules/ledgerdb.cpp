/*
 * Gives the voucher rules' write transactions their shared steps: take the write lock, check the
 * period and listed lines still hold, and refresh planner statistics after a large write.
 */
#include "ledger/rules/ledgerdb.h"

#include "platform/db/engine.h"

namespace ledger {

void lock_for_write(db::Connection& connection) {
    // The update changes no value but still writes the row, and that write is what takes the lock.
    connection.exec(QStringLiteral("update ztxx set bz1 = bz1"));
}

bool period_moved(db::Connection& connection, const SysPublic& state) {
    const QVariant changed =
        connection.scalar(QStringLiteral("select count(*) from ztxx where kjnf <> ? or kjyf <> ?"),
                          {state.cur_year, state.cur_month});
    return changed.toLongLong() > 0;
}

bool voucher_line_stands(db::Connection& connection, qint64 lineId, int year, int month, int number) {
    return connection
               .scalar(
                   QStringLiteral("select count(*) from account where id = ? and kjnf = ? and kjyf = ? and "
                                  "pzbh = ?"),
                   {lineId, year, month, number})
               .toLongLong() > 0;
}

void keep_statistics(db::Connection& connection, qint64 linesChanged) {
    // For example, 999 changed lines skip the refresh and 1000 run it.
    if (linesChanged >= kManyLines)
        connection.engine().refreshStatistics(connection);
}

} // namespace ledger
