#include "query_writer.h"

namespace db {

Query::Writer::Writer(Query& query) : m_q(query) {
    if (!m_q.m_connection || !m_q.m_connection->isOpen())
        throw Error(QStringLiteral("no open connection to write to"));
    if (m_q.m_updateTable.isEmpty())
        throw Error(QStringLiteral("the data set has no single table to write to"));
    m_engine = &m_q.m_connection->engine();
    for (int i = 0; i < m_q.m_baseCount; ++i)
        if (m_q.m_fields[i].inBaseTable)
            m_columns << i;
    if (m_columns.isEmpty())
        throw Error(QStringLiteral("no column of the data set belongs to table %1").arg(m_q.m_updateTable));
    m_identity = m_q.m_identityColumn.isEmpty() ? -1 : m_q.fieldIndex(m_q.m_identityColumn);
    if (m_q.m_keyColumns.isEmpty()) {
        m_keys = m_columns;
    } else {
        for (const QString& k : m_q.m_keyColumns)
            m_keys << m_q.fieldIndex(k);
    }
}

QVariant Query::Writer::write(const Row& row) {
    switch (row.state) {
    case RowState::New:
        return insert(row);
    case RowState::Changed:
        update(row);
        break;
    case RowState::Deleted:
        remove(row);
        break;
    case RowState::Unchanged:
        break;
    }
    return QVariant();
}

QString Query::Writer::table() const {
    return m_engine->quoteIdentifier(m_q.m_updateTable);
}

QString Query::Writer::column(int field) const {
    return m_engine->quoteIdentifier(m_q.m_fields[field].name);
}

QVariant Query::Writer::bound(const QVariant& v) const {
    return m_engine->toEngine(toStored(v));
}

void Query::Writer::prepare(QSqlQuery& q, bool& ready, const QString& sql) {
    if (ready)
        return;
    q = QSqlQuery(m_q.m_connection->database());
    Connection::check(q.prepare(sql), q, sql);
    ready = true;
}

QString Query::Writer::whereClause() const {
    QStringList parts;
    for (int k : m_keys)
        parts << (m_q.m_keyColumns.isEmpty() ? m_engine->nullSafeEquals(column(k), QStringLiteral("?"))
                                             : column(k) + QStringLiteral(" = ?"));
    return parts.join(QStringLiteral(" AND "));
}

QVariant Query::Writer::insert(const Row& row) {
    const bool engineAssigns = m_identity >= 0 && row.values[m_identity].isNull();
    QSqlQuery& q = engineAssigns ? m_insertAuto : m_insert;
    bool& ready = engineAssigns ? m_insertAutoReady : m_insertReady;
    QList<int> cols;
    for (int c : m_columns)
        if (!(engineAssigns && c == m_identity))
            cols << c;
    if (!ready) {
        QStringList names, marks;
        for (int c : cols) {
            names << column(c);
            marks << QStringLiteral("?");
        }
        const QString body = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table())
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(table(), names.join(QStringLiteral(", ")),
                                                       marks.join(QStringLiteral(", ")));
        prepare(q, ready, body + (engineAssigns ? m_engine->insertReturning(column(m_identity)) : QString()));
    }
    int p = 0;
    for (int c : cols)
        q.bindValue(p++, bound(row.values[c]));
    Connection::check(q.exec(), q, QStringLiteral("insert into %1").arg(m_q.m_updateTable));
    return engineAssigns ? m_engine->lastInsertId(q) : QVariant();
}

void Query::Writer::update(const Row& row) {
    QList<int> cols;
    for (int c : m_columns)
        if (c != m_identity)
            cols << c;
    if (!m_updateReady) {
        QStringList sets;
        for (int c : cols)
            sets << column(c) + QStringLiteral(" = ?");
        prepare(m_update, m_updateReady,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(table(), sets.join(QStringLiteral(", ")), whereClause()));
    }
    int p = 0;
    for (int c : cols)
        m_update.bindValue(p++, bound(row.values[c]));
    for (int k : m_keys)
        m_update.bindValue(p++, bound(row.original.value(k)));
    Connection::check(m_update.exec(), m_update, QStringLiteral("update of %1").arg(m_q.m_updateTable));
    expectOne(m_update);
}

void Query::Writer::remove(const Row& row) {
    if (!m_deleteReady)
        prepare(m_delete, m_deleteReady,
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(table(), whereClause()));
    int p = 0;
    for (int k : m_keys)
        m_delete.bindValue(p++, bound(row.original.value(k)));
    Connection::check(m_delete.exec(), m_delete, QStringLiteral("delete from %1").arg(m_q.m_updateTable));
    expectOne(m_delete);
}

// A row that is no longer there as it was read (someone else changed or
// deleted it) must not be reported as written.
void Query::Writer::expectOne(const QSqlQuery& q) const {
    const int n = q.numRowsAffected();
    if (n == 0)
        throw Error(
            QStringLiteral("a row of %1 was changed or deleted by someone else").arg(m_q.m_updateTable));
    if (n > 1)
        throw Error(
            QStringLiteral("a row of %1 is not unique; %2 rows would change").arg(m_q.m_updateTable).arg(n));
}

} // namespace db
