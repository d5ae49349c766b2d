/*
 * Writes the rows the closing tests need straight into the account set's tables through conn() and
 * reads back what a closing left behind. Amounts go in as decimal yuan text, parsed by yuan() and
 * bound as Money values. Column and table names are spliced into the SQL text. The readers return
 * a month's voucher numbers, the stored period, a text snapshot and a row count of one year's
 * balance, department-opening and project-opening tables, which the tests compare before and after
 * closing.
 */
#include "tests/ledger/closing/closingset.h"

#include <QSqlQuery>
#include <QSqlRecord>

Money yuan(const char* text) {
    // The text must parse, because the optional result is dereferenced with no check.
    return *Money::parse(text);
}

namespace {
QVariant m(const char* text) {
    return QVariant::fromValue(yuan(text));
}
} // namespace

void ClosingSet::balanceRow(const QString& code, int year,
                            std::initializer_list<std::pair<const char*, const char*>> columns) {
    // Only the key columns are named, so every other column starts from the table default, which
    // the header gives as 0. Each listed column then gets its own update, its name spliced in
    // because a column name cannot be bound. An empty list leaves a row of zeros, as the
    // removed-account test uses.
    conn().exec(QStringLiteral("insert into accountcount (itembm, kjnf) values (?, ?)"), {code, year});
    for (const auto& [column, amount] : columns)
        conn().exec(QStringLiteral("update accountcount set %1 = ? where itembm = ? and kjnf = ?")
                        .arg(QLatin1String(column)),
                    {m(amount), code, year});
}

void ClosingSet::line(int year, int month, int pzbh, const QString& code, const char* debit,
                      const char* credit, int jzbz, const QString& bmbm, const QString& xmbm) {
    // Lines of one voucher take the next place in it, as a save numbers them.
    const QVariant next = conn().scalar(
        QStringLiteral(
            "select coalesce(max(pzfl), 0) + 1 from account where kjnf = ? and kjyf = ? and pzbh = ?"),
        {year, month, pzbh});
    // Each line also gets a fixed summary, zero foreign amounts, fhbz 1 and the first of the month
    // at midnight as its date. An empty department or project is bound as a null QVariant, so the
    // line names none. E.g. the second line of voucher 1 gets pzfl 2.
    conn().exec(QStringLiteral(
                    "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, wbjf, wbdf, "
                    "fhbz, jzbz, bmbm, xmbm) values (?, ?, ?, ?, ?, ?, '摘要', ?, ?, 0, 0, 1, ?, ?, ?)"),
                {year, month, pzbh, next, QDateTime(QDate(year, month, 1), QTime()), code, m(debit),
                 m(credit), jzbz, bmbm.isEmpty() ? QVariant() : QVariant(bmbm),
                 xmbm.isEmpty() ? QVariant() : QVariant(xmbm)});
}

void ClosingSet::department(const QString& code) {
    conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, ?, ?)"), {code, code});
}

void ClosingSet::project(const QString& code) {
    conn().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"), {code, code});
}

void ClosingSet::deptOpening(int year, const QString& code, const QString& dept, const char* amount) {
    conn().exec(QStringLiteral("insert into bmqc (kjnf, itembm, bmbm, qcye) values (?, ?, ?, ?)"),
                {year, code, dept, m(amount)});
}

void ClosingSet::projectOpening(int year, const QString& code, const QString& project, const char* amount) {
    conn().exec(QStringLiteral("insert into xmqc (kjnf, itembm, xmbm, qcye) values (?, ?, ?, ?)"),
                {year, code, project, m(amount)});
}

QList<int> ClosingSet::voucherNumbers(int year, int month) {
    QList<int> out;
    QSqlQuery q(conn().database());
    q.prepare(QStringLiteral("select distinct pzbh from account where kjnf = ? and kjyf = ? order by pzbh"));
    q.addBindValue(year);
    q.addBindValue(month);
    q.exec();
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

int ClosingSet::storedPeriod() {
    // E.g. 2024/3 reads back as 24291.
    return int(count(QStringLiteral("select kjnf * 12 + kjyf from ztxx")));
}

// Rows are ordered by their first three columns, so the text does not depend on insertion order; a
// row reads like "bmqc|2025|1221|0101|10000".
QStringList ClosingSet::snapshot(int year) {
    QStringList out;
    for (const char* table : {"accountcount", "bmqc", "xmqc"}) {
        QSqlQuery q(conn().database());
        q.exec(QStringLiteral("select * from %1 where kjnf = %2 order by 1, 2, 3")
                   .arg(QLatin1String(table))
                   .arg(year));
        while (q.next()) {
            QStringList cells{QLatin1String(table)};
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(u'|');
        }
    }
    return out;
}

// Zero means none of the three tables holds a row of that year.
int ClosingSet::rowsOfYear(int year) {
    return int(
        count(QStringLiteral(
                  "select (select count(*) from accountcount where kjnf = ?) + "
                  "(select count(*) from bmqc where kjnf = ?) + (select count(*) from xmqc where kjnf = ?)"),
              {year, year, year}));
}
