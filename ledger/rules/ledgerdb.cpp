#include "ledgerdb.h"

#include "engine.h"

namespace ledger {

void lock_for_write(db::Connection& connection) {
    connection.exec(QStringLiteral("update ztxx set bz1 = bz1"));
}

bool period_moved(db::Connection& connection, const SysPublic& state) {
    const QVariant changed =
        connection.scalar(QStringLiteral("select count(*) from ztxx where kjnf <> ? or kjyf <> ?"),
                          {state.cur_year, state.cur_month});
    return changed.toLongLong() > 0;
}

void keep_statistics(db::Connection& connection, qint64 linesChanged) {
    if (linesChanged >= kManyLines)
        connection.engine().refreshStatistics(connection);
}

} // namespace ledger
