#include "platform/db/query_writer.h"

#include "platform/db/value_compare.h"

namespace db {

bool columnChanged(const QVariant& now, const QVariant& read) {
    const bool nowNull = !now.isValid() || now.isNull();
    const bool readNull = !read.isValid() || read.isNull();
    if (nowNull || readNull)
        return nowNull != readNull;
    return !valuesEqual(now, read);
}

// A set that may be written names its table's key, the column the engine
// fills in and the defaults a new row starts with; a read-only set, or one
// without a table of its own, holds none of it.
void Query::findWriteTarget(const QString& table) {
    m_target.reset();
    m_updateTable = table;
    if (m_lock == LockType::ReadOnly || table.isEmpty())
        return;
    m_target = std::make_unique<WriteTarget>();
    if (!m_connection || !m_connection->isOpen())
        return; // a set loaded from a file before its connection opened: keyed by every column
    WriteTarget& target = *m_target;
    const Engine& engine = m_connection->engine();
    const QList<ColumnInfo> cols = engine.columns(*m_connection, m_updateTable);
    QStringList keys;
    target.defaults = QVariantList(m_baseCount);
    for (const ColumnInfo& c : cols) {
        const int f = fieldIndex(c.name);
        if (f >= 0 && f < m_baseCount) {
            m_fields[f].inBaseTable = true;
            // A new row starts with the table's defaults, as an insert that
            // left the column out would get them (money columns start at 0).
            if (!c.identity) {
                try {
                    target.defaults[f] = fromStored(c.defaultValue, m_fields[f].kind);
                } catch (const Error&) {
                    // A default this layer cannot read is left to the engine.
                }
            }
        }
        if (c.primaryKey)
            keys << c.name;
        if (c.identity && f >= 0 && f < m_baseCount)
            target.identityColumn = m_fields[f].name;
    }
    bool allKeysRead = !keys.isEmpty();
    for (const QString& k : keys)
        allKeysRead = allKeysRead && fieldIndex(k) >= 0 && fieldIndex(k) < m_baseCount;
    if (allKeysRead)
        for (const QString& k : keys)
            target.keyColumns << m_fields[fieldIndex(k)].name;
}

Query::Writer::Writer(Query& query) : m_q(query) {
    if (!m_q.m_connection || !m_q.m_connection->isOpen())
        throw Error(QStringLiteral("no open connection to write to"));
    if (m_q.m_updateTable.isEmpty() || !m_q.m_target)
        throw Error(QStringLiteral("the data set has no single table to write to"));
    m_target = m_q.m_target.get();
    m_engine = &m_q.m_connection->engine();
    for (int i = 0; i < m_q.m_baseCount; ++i)
        if (m_q.m_fields[i].inBaseTable)
            m_columns << i;
    if (m_columns.isEmpty())
        throw Error(QStringLiteral("no column of the data set belongs to table %1").arg(m_q.m_updateTable));
    m_identity = m_target->identityColumn.isEmpty() ? -1 : m_q.fieldIndex(m_target->identityColumn);
    if (m_target->keyColumns.isEmpty()) {
        m_keys = m_columns;
    } else {
        for (const QString& k : m_target->keyColumns)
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

QSqlQuery& Query::Writer::prepared(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(m_q.m_connection->database());
        Connection::check(q.prepare(sql), q, sql);
        it = m_statements.insert(sql, q);
    }
    return it.value();
}

// The row by its key; a table without one by all its columns as read,
// empty equal to empty.
QString Query::Writer::keyClause() const {
    QStringList parts;
    for (int k : m_keys)
        parts << (m_target->keyColumns.isEmpty() ? m_engine->nullSafeEquals(column(k), QStringLiteral("?"))
                                                 : column(k) + QStringLiteral(" = ?"));
    return parts.join(QStringLiteral(" AND "));
}

QVariant Query::Writer::insert(const Row& row) {
    const bool engineAssigns = m_identity >= 0 && row.values[m_identity].isNull();
    QList<int> cols;
    for (int c : m_columns)
        if (!(engineAssigns && c == m_identity))
            cols << c;
    QStringList names, marks;
    for (int c : cols) {
        names << column(c);
        marks << QStringLiteral("?");
    }
    const QString body = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table())
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(table(), names.join(QStringLiteral(", ")),
                                                   marks.join(QStringLiteral(", ")));
    QSqlQuery& q =
        prepared(body + (engineAssigns ? m_engine->insertReturning(column(m_identity)) : QString()));
    int p = 0;
    for (int c : cols)
        q.bindValue(p++, bound(row.values[c]));
    Connection::check(q.exec(), q, QStringLiteral("insert into %1").arg(m_q.m_updateTable));
    return engineAssigns ? m_engine->lastInsertId(q) : QVariant();
}

void Query::Writer::update(const Row& row) {
    QList<int> changed;
    for (int c : m_columns)
        if (c != m_identity && columnChanged(row.values[c], row.original.value(c)))
            changed << c;
    if (changed.isEmpty())
        return;
    // Each changed column is compared with what was read; with the key, the
    // row is the one read and no one has written those columns since.
    const QList<int> compared = besideKey(changed);
    QStringList sets;
    for (int c : changed)
        sets << column(c) + QStringLiteral(" = ?");
    QSqlQuery& q = prepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(table(), sets.join(QStringLiteral(", ")), asReadClause(compared)));
    int p = 0;
    for (int c : changed)
        q.bindValue(p++, bound(row.values[c]));
    bindAsRead(q, p, row, compared);
    Connection::check(q.exec(), q, QStringLiteral("update of %1").arg(m_q.m_updateTable));
    expectOne(q, row);
}

void Query::Writer::remove(const Row& row) {
    // Every column is compared with what was read: a row another desktop
    // changed since is not the row the operator chose to delete.
    const QList<int> compared = besideKey(m_columns);
    QSqlQuery& q = prepared(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table(), asReadClause(compared)));
    int p = 0;
    bindAsRead(q, p, row, compared);
    Connection::check(q.exec(), q, QStringLiteral("delete from %1").arg(m_q.m_updateTable));
    expectOne(q, row);
}

// A table without a key compares every column in its key clause already.
QList<int> Query::Writer::besideKey(const QList<int>& columns) const {
    QList<int> out;
    if (!m_target->keyColumns.isEmpty())
        for (int c : columns)
            if (!m_keys.contains(c))
                out << c;
    return out;
}

// The row by its key, and each of `compared` holding the value read (empty
// equal to empty).
QString Query::Writer::asReadClause(const QList<int>& compared) const {
    QStringList checks{keyClause()};
    for (int c : compared)
        checks << m_engine->nullSafeEquals(column(c), QStringLiteral("?"));
    return checks.join(QStringLiteral(" AND "));
}

void Query::Writer::bindAsRead(QSqlQuery& q, int& position, const Row& row,
                               const QList<int>& compared) const {
    for (int k : m_keys)
        q.bindValue(position++, bound(row.original.value(k)));
    for (int c : compared)
        q.bindValue(position++, bound(row.original.value(c)));
}

// A row that is no longer there as it was read must not be reported as
// written.
void Query::Writer::expectOne(const QSqlQuery& q, const Row& row) const {
    const int n = q.numRowsAffected();
    if (n == 0) {
        QStringList key;
        for (int k : m_target->keyColumns.isEmpty() ? QList<int>() : m_keys)
            key << m_q.m_fields[k].name + QLatin1Char('=') + plainText(row.original.value(k));
        throw Error(
            QStringLiteral("a row of %1%2 was changed or deleted by someone else since it was read")
                .arg(m_q.m_updateTable,
                     key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key.join(QStringLiteral(", ")))),
            {}, Error::Reason::RowChanged);
    }
    if (n > 1)
        throw Error(
            QStringLiteral("a row of %1 is not unique; %2 rows would change").arg(m_q.m_updateTable).arg(n));
}

} // namespace db
