#include "statement.h"

#include "connection.h"
#include "engine.h"
#include "kinds.h"
#include "select.h"

namespace db {

namespace {

void bindInOrder(QSqlQuery& query, const Engine& engine, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, engine.toEngine(toStored(values[i])));
}

} // namespace

PreparedStatement::PreparedStatement(Connection& connection, const QString& sql)
    : m_connection(connection), m_sql(sql), m_query(connection.database()) {
    m_query.setForwardOnly(true);
    Connection::check(m_query.prepare(prepareNamed(sql).sql), m_query, sql);
}

int PreparedStatement::run(const QVariantList& values) {
    bindInOrder(m_query, m_connection.engine(), values);
    Connection::check(m_query.exec(), m_query, m_sql);
    return m_query.numRowsAffected();
}

Reader::Reader(Connection& connection, const QString& sql, const QVariantList& values)
    : m_sql(sql), m_query(connection.database()) {
    m_query.setForwardOnly(true);
    Connection::check(m_query.prepare(prepareNamed(sql).sql), m_query, sql);
    bindInOrder(m_query, connection.engine(), values);
    Connection::check(m_query.exec(), m_query, sql);
}

bool Reader::next() {
    return m_query.next();
}

QString Reader::text(int column) const {
    const QVariant v = m_query.value(column);
    return v.isNull() ? QString() : v.toString();
}

Money Reader::money(int column) const {
    return moneyOrEmpty(column).value_or(Money());
}

std::optional<Money> Reader::moneyOrEmpty(int column) const {
    const QVariant v = fromStored(m_query.value(column), Kind::Money);
    if (v.isNull())
        return std::nullopt;
    return v.value<Money>();
}

std::optional<Rate> Reader::rate(int column) const {
    const QVariant v = fromStored(m_query.value(column), Kind::Rate);
    if (v.isNull())
        return std::nullopt;
    return v.value<Rate>();
}

QDateTime Reader::dateTime(int column) const {
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return QDateTime();
    QDate date;
    QTime time;
    if (v.typeId() == QMetaType::QString && readDateText(v.toString(), date, time))
        return QDateTime(date, time, Qt::UTC);
    return Engine::parseDateTime(v);
}

} // namespace db
