#include "linereader.h"

#include "connection.h"
#include "engine.h"
#include "kinds.h"

#include <tuple>

namespace ledger {

bool bookOrderLess(const Line& a, const Line& b) {
    return std::tie(a.rqOrder, a.pzbh, a.pzfl, a.kjyf) < std::tie(b.rqOrder, b.pzbh, b.pzfl, b.kjyf);
}

Reader::Reader(db::Connection& connection, const QString& sql, const QVariantList& values)
    : m_sql(sql), m_query(connection.database()) {
    m_query.setForwardOnly(true);
    db::Connection::check(m_query.prepare(sql), m_query, sql);
    const db::Engine& engine = connection.engine();
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, engine.toEngine(db::toStored(values[i])));
    db::Connection::check(m_query.exec(), m_query, sql);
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
    const QVariant v = db::fromStored(m_query.value(column), db::Kind::Money);
    if (v.isNull())
        return std::nullopt;
    return v.value<Money>();
}

std::optional<Rate> Reader::rate(int column) const {
    const QVariant v = db::fromStored(m_query.value(column), db::Kind::Rate);
    if (v.isNull())
        return std::nullopt;
    return v.value<Rate>();
}

namespace {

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

QDateTime Reader::dateTime(int column) const {
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return QDateTime();
    QDate date;
    QTime time;
    if (v.typeId() == QMetaType::QString && readDateText(v.toString(), date, time))
        return QDateTime(date, time, Qt::UTC);
    return db::Engine::parseDateTime(v);
}

QString lineColumns(const QString& alias) {
    const QString p = alias.isEmpty() ? QString() : alias + u'.';
    QString out;
    for (const char* c :
         {"kjyf", "pzbh", "pzfl", "rq", "itembm", "pzzy", "jfje", "dfje", "wbjf", "wbdf", "hl", "dfkm"}) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += p + QString::fromLatin1(c);
    }
    return out;
}

Line readLine(const Reader& r) {
    Line l;
    l.kjyf = r.integer(0);
    l.pzbh = r.integer(1);
    l.pzfl = r.integer(2);
    const QDateTime rq = r.dateTime(3);
    l.rq = rq.date();
    l.rqOrder = rq.isValid() ? l.rq.toJulianDay() * 86400000 + rq.time().msecsSinceStartOfDay() : 0;
    l.itembm = r.text(4);
    l.pzzy = r.text(5);
    l.jfje = r.money(6);
    l.dfje = r.money(7);
    // The voucher form keeps a line's foreign amount in `wbjf` on either
    // side; a line that carries it in `wbdf` instead is read the same way.
    const Money wbjf = r.money(8);
    l.wb = wbjf.isZero() ? r.money(9) : wbjf;
    l.hl = r.rate(10);
    l.dfkm = r.text(11);
    return l;
}

QString prefixSuccessor(const QString& prefix) {
    QString s = prefix;
    while (!s.isEmpty()) {
        const char16_t last = s.back().unicode();
        if (last != 0xFFFF) {
            s.back() = QChar(char16_t(last + 1));
            return s;
        }
        s.chop(1);
    }
    return s; // no upper bound
}

} // namespace ledger
