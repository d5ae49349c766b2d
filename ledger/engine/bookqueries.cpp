#include "ledger/engine/bookqueries.h"

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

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
    // Each end through the date index by itself: the two in one select
    // would have the embedded engine read every date to find them.
    const QDateTime any(QDate(1900, 1, 1), QTime(0, 0));
    db::Reader r(connection,
                 QStringLiteral("select (select min(rq) from account where rq >= ?), "
                                "(select max(rq) from account where rq >= ?)"),
                 {any, any});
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
    bool most = true;
    if (!dates.parts.isEmpty()) {
        const QString part = dates.parts.join(QStringLiteral(" and "));
        most = datesCoverMostLines(*rows.connection(), c.dates);
        w.parts << (most ? rows.connection()->engine().mostRowsMatch(u'(' + part + u')') : part);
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
    // line for a month. The key is unique, so the order is the same. Most of
    // the lines on an engine that reads a list as it is shown come in
    // voucher order from the engine instead, through the key's index, so
    // the first of them are there at once.
    const QString order = QStringLiteral("kjnf, kjyf, pzbh, pzfl");
    QString sql =
        QStringLiteral("select kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, fhbz, jzbz, id "
                       "from account") +
        w.text();
    rows.setSort({});
    if (most && rows.fetchesAsShown())
        sql += QStringLiteral(" order by ") + order;
    else
        rows.setSort(order);
    rows.setSql(sql);
    w.bindTo(rows);
}

std::vector<int> voucherShading(const db::Query& rows) {
    std::vector<int> out;
    extendVoucherShading(rows, out);
    return out;
}

void extendVoucherShading(const db::Query& rows, std::vector<int>& shading) {
    if (!rows.isOpen())
        return;
    const int month = rows.fieldIndex(QStringLiteral("kjyf"));
    const int number = rows.fieldIndex(QStringLiteral("pzbh"));
    const int from = int(shading.size());
    shading.reserve(std::size_t(rows.recordCount()));
    int hh = from > 0 ? shading.back() : 0;
    qint64 lastMonth = from > 0 ? rows.integerAt(from - 1, month) : 0;
    qint64 lastNumber = from > 0 ? rows.integerAt(from - 1, number) : 0;
    for (int r = from; r < rows.recordCount(); ++r) {
        const qint64 m = rows.integerAt(r, month);
        const qint64 n = rows.integerAt(r, number);
        if (r == 0 || m != lastMonth || n != lastNumber)
            ++hh;
        shading.push_back(hh);
        lastMonth = m;
        lastNumber = n;
    }
}

void setAccountSummary(db::Query& rows, const AccountSummaryConditions& c, int level1Length) {
    Where w;
    addDates(w, c.dates);
    addFlag(w, QStringLiteral("fhbz"), c.reviewed);
    addFlag(w, QStringLiteral("jzbz"), c.posted);
    addNumbers(w, c.numberFrom, c.numberTo);
    w.values.insert(QStringLiteral("len"), qMax(1, level1Length));

    // Each account is totalled first from the index in code order that
    // holds the dates, amounts and numbers (no sorting of the lines, no read
    // of the table), then the accounts by level-1 code. For most of the
    // lines a server planner would rather scan the table and hash every
    // line by its code: it is led to that index. A review or posting
    // condition needs the line itself, and the planner picks its own way.
    QString from = QStringLiteral("account");
    if (c.reviewed == FlagChoice::All && c.posted == FlagChoice::All &&
        datesCoverMostLines(*rows.connection(), c.dates))
        from = rows.connection()->engine().tableThroughIndex(from, QStringLiteral("account_item_date"),
                                                             {QStringLiteral("itembm"), QStringLiteral("rq"),
                                                              QStringLiteral("jfje"), QStringLiteral("dfje"),
                                                              QStringLiteral("pzbh")});
    rows.close();
    rows.setSql(QStringLiteral("select kmbm as itembm, sum(jfje) as jfje, sum(dfje) as dfje from "
                               "(select substr(itembm, 1, :len) as kmbm, jfje, dfje from "
                               "(select itembm, sum(jfje) as jfje, sum(dfje) as dfje from ") +
                from + w.text() + QStringLiteral(" group by itembm) a) t group by kmbm order by kmbm"));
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
