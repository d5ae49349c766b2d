#include "statement.h"

#include "connection.h"
#include "engine.h"
#include "kinds.h"

namespace db {

namespace {

void bindInOrder(QSqlQuery& query, const Engine& engine, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, engine.toEngine(toStored(values[i])));
}

int digits(QStringView s, int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss[...]", the form dates are kept in as
// text; read without a time-zone lookup, which a year of lines would repeat
// for every line.
bool readDateText(QStringView s, QDate& date, QTime& time) {
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    date = QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
    time = QTime(0, 0);
    if (s.size() >= 19 && (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':')
        time = QTime(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2));
    return date.isValid() && time.isValid();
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
