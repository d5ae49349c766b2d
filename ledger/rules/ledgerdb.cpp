#include "ledgerdb.h"

#include "engine.h"
#include "kinds.h"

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

PreparedStatement::PreparedStatement(db::Connection& connection, const QString& sql)
    : m_connection(connection), m_sql(sql), m_query(connection.database()) {
    m_query.setForwardOnly(true);
    db::Connection::check(m_query.prepare(db::prepareNamed(sql).sql), m_query, sql);
}

int PreparedStatement::run(const QVariantList& values) {
    const db::Engine& engine = m_connection.engine();
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, engine.toEngine(db::toStored(values[i])));
    db::Connection::check(m_query.exec(), m_query, m_sql);
    return m_query.numRowsAffected();
}

} // namespace ledger
