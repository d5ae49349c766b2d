#include "statement.h"

#include "connection.h"
#include "datetext.h"
#include "engine.h"
#include "kinds.h"
#include "postgres_rows.h"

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

Reader::Reader(Connection& connection, const QString& sql, const QVariantList& values) : m_sql(sql) {
    const QString text = prepareNamed(sql).sql;
    const Engine& engine = connection.engine();
    QVariantList engineValues;
    engineValues.reserve(values.size());
    for (const QVariant& v : values)
        engineValues << engine.toEngine(toStored(v));
    m_rows = PostgresRows::open(connection, text, engineValues);
    if (m_rows)
        return;
    m_query = QSqlQuery(connection.database());
    m_query.setForwardOnly(true);
    Connection::check(m_query.prepare(text), m_query, sql);
    for (int i = 0; i < engineValues.size(); ++i)
        m_query.bindValue(i, engineValues[i]);
    Connection::check(m_query.exec(), m_query, sql);
}

Reader::~Reader() = default;

bool Reader::next() {
    return m_rows ? m_rows->next() : m_query.next();
}

QVariant Reader::value(int column) const {
    return m_rows ? m_rows->value(column) : m_query.value(column);
}

bool Reader::isNull(int column) const {
    return m_rows ? m_rows->isNull(column) : m_query.isNull(column);
}

QString Reader::text(int column) const {
    if (m_rows && m_rows->type(column) == PostgresRows::Type::Text)
        return m_rows->isNull(column) ? QString() : QString::fromUtf8(m_rows->raw(column));
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int Reader::integer(int column) const {
    if (m_rows && m_rows->type(column) == PostgresRows::Type::Integer)
        return m_rows->raw(column).toInt();
    return value(column).toInt();
}

qint64 Reader::integer64(int column) const {
    if (m_rows && (m_rows->type(column) == PostgresRows::Type::Integer ||
                   m_rows->type(column) == PostgresRows::Type::BigInteger))
        return m_rows->raw(column).toLongLong();
    return value(column).toLongLong();
}

Money Reader::money(int column) const {
    return moneyOrEmpty(column).value_or(Money());
}

namespace {

// A money or rate column: on a server the whole number as it sent it
// (integers, and numeric values without a fraction: a sum of integers),
// else through the layer's stored-value check.
template <typename T>
std::optional<T> storedWhole(const Reader& reader, const PostgresRows* rows, int column, Kind kind,
                             T (*fromWhole)(qint64)) {
    if (rows) {
        if (rows->isNull(column))
            return std::nullopt;
        const PostgresRows::Type t = rows->type(column);
        if (t == PostgresRows::Type::Integer || t == PostgresRows::Type::BigInteger ||
            t == PostgresRows::Type::Real) {
            bool ok = false;
            const qint64 n = rows->raw(column).toLongLong(&ok);
            if (ok)
                return fromWhole(n);
        }
    }
    const QVariant v = fromStored(reader.value(column), kind);
    if (v.isNull())
        return std::nullopt;
    return v.value<T>();
}

} // namespace

std::optional<Money> Reader::moneyOrEmpty(int column) const {
    return storedWhole<Money>(*this, m_rows.get(), column, Kind::Money, &Money::fromCents);
}

std::optional<Rate> Reader::rate(int column) const {
    return storedWhole<Rate>(*this, m_rows.get(), column, Kind::Rate, &Rate::fromMicros);
}

QDateTime Reader::dateTime(int column) const {
    if (isNull(column))
        return QDateTime();
    QDate date;
    QTime time;
    if (m_rows) {
        if (readDateText(m_rows->raw(column), date, time))
            return QDateTime(date, time, Qt::UTC);
    } else {
        const QVariant v = m_query.value(column);
        if (v.typeId() == QMetaType::QString && readDateText(QStringView(v.toString()), date, time))
            return QDateTime(date, time, Qt::UTC);
    }
    return Engine::parseDateTime(value(column));
}

} // namespace db
