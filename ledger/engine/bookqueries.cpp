#include "bookqueries.h"

#include "connection.h"
#include "engine.h"
#include "query.h"
#include "statement.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace ledger {

namespace {

// The conditions of a statement, joined by "and", with their values by name.
struct Where {
    QStringList parts;
    QVariantMap values;

    void add(const QString& part, const QString& name, const QVariant& value) {
        parts << part;
        values.insert(name, value);
    }
    QString text() const {
        return parts.isEmpty() ? QString() : QStringLiteral(" where ") + parts.join(" and ");
    }
    void bindTo(db::Query& q) const {
        for (auto it = values.begin(); it != values.end(); ++it)
            q.setParam(it.key(), it.value());
    }
};

// Dates compare as dates on both engines: the stored value may carry a time
// of day, so the to-date's whole day counts (before the start of the next).
void addDates(Where& w, const DateRange& d) {
    if (d.from.isValid())
        w.add(QStringLiteral("rq >= :rq1"), QStringLiteral("rq1"), QDateTime(d.from, QTime(0, 0)));
    if (d.to.isValid())
        w.add(QStringLiteral("rq < :rq2"), QStringLiteral("rq2"), QDateTime(d.to.addDays(1), QTime(0, 0)));
}

void addFlag(Where& w, const QString& column, FlagChoice choice) {
    if (choice == FlagChoice::All)
        return;
    w.add(column + QStringLiteral(" = :") + column, column, choice == FlagChoice::Yes ? 1 : 0);
}

void addNumbers(Where& w, int from, int to) {
    if (from > 0)
        w.add(QStringLiteral("pzbh >= :pzbh1"), QStringLiteral("pzbh1"), from);
    if (to > 0)
        w.add(QStringLiteral("pzbh <= :pzbh2"), QStringLiteral("pzbh2"), to);
}

// A summary text found anywhere: "%" and "_" stay wildcards, every other
// character stands for itself (the escape character too).
QString containsPattern(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Whether the dates asked for take in most of the lines' dates (a year of
// lines, or more): the embedded engine's planner, which knows nothing of how
// the dates spread, is then told so, and reads the table through instead of
// each line through the date index.
bool datesCoverMostLines(db::Connection& connection, const DateRange& d) {
    // Each end on its own: the embedded engine takes one min() or max() from
    // the end of the date index, but both in one select from every entry.
    const QDateTime start(QDate(1900, 1, 1), QTime(0, 0));
    db::Reader r(connection,
                 QStringLiteral("select (select min(rq) from account where rq >= ?), "
                                "(select max(rq) from account where rq >= ?)"),
                 {start, start});
    if (!r.next())
        return false;
    const QDate first = r.dateTime(0).date(), last = r.dateTime(1).date();
    if (!first.isValid() || !last.isValid())
        return false;
    const QDate from = d.from.isValid() ? std::max(d.from, first) : first;
    const QDate to = d.to.isValid() ? std::min(d.to, last) : last;
    return from <= to && 2 * (from.daysTo(to) + 1) >= first.daysTo(last) + 1;
}

} // namespace

void setVoucherQuery(db::Query& rows, const VoucherQueryConditions& c) {
    Where w;
    Where dates;
    addDates(dates, c.dates);
    if (!dates.parts.isEmpty()) {
        const QString part = dates.parts.join(QStringLiteral(" and "));
        w.parts << (datesCoverMostLines(*rows.connection(), c.dates)
                        ? rows.connection()->engine().mostRowsMatch(u'(' + part + u')')
                        : part);
        w.values.insert(dates.values);
    }
    // Plain text order: a from-code's sub-accounts sort after it and are in,
    // a to-code's sort after it and are out.
    if (!c.fromCode.isEmpty())
        w.add(QStringLiteral("itembm >= :kmbm1"), QStringLiteral("kmbm1"), c.fromCode);
    if (!c.toCode.isEmpty())
        w.add(QStringLiteral("itembm <= :kmbm2"), QStringLiteral("kmbm2"), c.toCode);
    if (!c.summary.isEmpty()) {
        const db::Engine& engine = rows.connection()->engine();
        w.add(engine.likeClause(QStringLiteral("pzzy"), QStringLiteral(":pzzy")), QStringLiteral("pzzy"),
              containsPattern(c.summary));
    }
    const QString amount = QStringLiteral("coalesce(jfje, 0) + coalesce(dfje, 0)");
    if (!c.amountFrom.isZero())
        w.add(amount + QStringLiteral(" >= :je1"), QStringLiteral("je1"), QVariant::fromValue(c.amountFrom));
    if (!c.amountTo.isZero())
        w.add(amount + QStringLiteral(" <= :je2"), QStringLiteral("je2"), QVariant::fromValue(c.amountTo));
    addFlag(w, QStringLiteral("fhbz"), c.reviewed);
    addFlag(w, QStringLiteral("jzbz"), c.posted);
    addNumbers(w, c.numberFrom, c.numberTo);

    rows.close();
    // The lines come in voucher order from the data set, not the engine: an
    // engine that finds the dates through their index would sort a year of
    // lines on disk first, one that scans in voucher order would read every
    // line for a month. The key is unique, so the order is the same.
    rows.setSql(QStringLiteral("select kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, fhbz, jzbz "
                               "from account") +
                w.text());
    rows.setSort(QStringLiteral("kjnf, kjyf, pzbh, pzfl"));
    w.bindTo(rows);
}

std::vector<int> voucherShading(const db::Query& rows) {
    std::vector<int> out;
    if (!rows.isOpen())
        return out;
    const int month = rows.fieldIndex(QStringLiteral("kjyf"));
    const int number = rows.fieldIndex(QStringLiteral("pzbh"));
    out.reserve(std::size_t(rows.recordCount()));
    int hh = 0;
    qint64 lastMonth = 0, lastNumber = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const qint64 m = rows.integerAt(r, month);
        const qint64 n = rows.integerAt(r, number);
        if (r == 0 || m != lastMonth || n != lastNumber)
            ++hh;
        out.push_back(hh);
        lastMonth = m;
        lastNumber = n;
    }
    return out;
}

void setAccountSummary(db::Query& rows, const AccountSummaryConditions& c, int level1Length) {
    Where w;
    addDates(w, c.dates);
    addFlag(w, QStringLiteral("fhbz"), c.reviewed);
    addFlag(w, QStringLiteral("jzbz"), c.posted);
    addNumbers(w, c.numberFrom, c.numberTo);
    w.values.insert(QStringLiteral("len"), qMax(1, level1Length));

    rows.close();
    // Each account is totalled first (an index in code order serves it
    // without sorting the lines), then the accounts by level-1 code.
    rows.setSql(QStringLiteral("select kmbm as itembm, sum(jfje) as jfje, sum(dfje) as dfje from "
                               "(select substr(itembm, 1, :len) as kmbm, jfje, dfje from "
                               "(select itembm, sum(jfje) as jfje, sum(dfje) as dfje from account") +
                w.text() + QStringLiteral(" group by itembm) a) t group by kmbm order by kmbm"));
    rows.setFieldKind(QStringLiteral("jfje"), db::Kind::Money);
    rows.setFieldKind(QStringLiteral("dfje"), db::Kind::Money);
    w.bindTo(rows);
}

QHash<QString, QString> accountNames(db::Connection& connection) {
    QHash<QString, QString> names;
    db::Query q(&connection);
    q.setSql(QStringLiteral("select itembm, itemmc from iteminfo"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        names.insert(q.asString(QStringLiteral("itembm")), q.asString(QStringLiteral("itemmc")));
    return names;
}

std::vector<Account> cashAndBankAccounts(db::Connection& connection) {
    std::vector<Account> out;
    db::Query q(&connection);
    q.setSql(QStringLiteral("select itembm, itemmc, jhd from iteminfo where xjyh = 1 order by itembm"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.asString(QStringLiteral("itembm")), q.asString(QStringLiteral("itemmc")),
                       q.asInt(QStringLiteral("jhd")) == 1 ? Direction::Debit : Direction::Credit});
    return out;
}

} // namespace ledger
