#include "bookqueries.h"

#include "connection.h"
#include "engine.h"
#include "query.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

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

} // namespace

void setVoucherQuery(db::Query& rows, const VoucherQueryConditions& c) {
    Where w;
    addDates(w, c.dates);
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
    rows.setSql(QStringLiteral("select kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, fhbz, jzbz "
                               "from account") +
                w.text() + QStringLiteral(" order by kjnf, kjyf, pzbh, pzfl"));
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
    QVariant lastMonth, lastNumber;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QVariant m = rows.valueAt(r, month);
        const QVariant n = rows.valueAt(r, number);
        if (r == 0 || m.toInt() != lastMonth.toInt() || n.toInt() != lastNumber.toInt())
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
