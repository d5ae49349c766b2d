/*
 * Builds a fresh account set from the program's own schema inside one open transaction, then fills
 * it through small writers. The writers cover chart rows, balance rows, voucher lines and
 * department and project openings. Amounts arrive as decimal text, become Money through yuan, and
 * are bound as query parameters.
 */
#include "tests/ledger/engine/setdata.h"

#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/schema/setfile.h"

#include <QVariant>

// The parse result is dereferenced without a check, so callers pass text that Money::parse
// accepts.
Money yuan(const char* text) {
    return *Money::parse(text);
}

namespace {
QVariant m(const char* text) {
    return QVariant::fromValue(yuan(text));
}
} // namespace

SetData::SetData() {
    // One transaction for the whole set keeps a test's writes from waiting
    // on the disk one by one; the engine reads on the same connection.
    conn().beginTransaction();
    // The tables come from schema::setTables in the connection's own SQL dialect, so tests run on
    // the tables the program uses.
    for (const QString& sql :
         schema::createTablesSql(schema::setTables(), schema::dialectFor(conn().database())))
        conn().exec(sql);
}

void SetData::account(const QString& code, const QString& name, int jhd) {
    // Only code, name and jhd vary; parent is always -1, and zl and kmjc are always 1.
    conn().exec(
        QStringLiteral(
            "insert into iteminfo (parent, itembm, itemmc, zl, jhd, kmjc) values (-1, ?, ?, 1, ?, 1)"),
        {code, name, jhd});
}

void SetData::balance(const QString& code, int year, const char* ncye,
                      std::initializer_list<std::tuple<int, const char*, const char*>> months) {
    // The row must exist before the month loop, whose updates match on itembm and kjnf. For
    // example, {3, "1000", "600"} sets jf3 to 1000 and df3 to 600.
    conn().exec(QStringLiteral("insert into accountcount (itembm, kjnf, ncye) values (?, ?, ?)"),
                {code, year, m(ncye)});
    for (const auto& [month, debit, credit] : months) {
        setBalanceColumn(code, year, QStringLiteral("jf%1").arg(month), debit);
        setBalanceColumn(code, year, QStringLiteral("df%1").arg(month), credit);
    }
}

void SetData::setBalanceColumn(const QString& code, int year, const QString& column, const char* amount) {
    // A column name cannot be a bound parameter, so it is formatted into the text and must name a
    // real accountcount column.
    conn().exec(QStringLiteral("update accountcount set %1 = ? where itembm = ? and kjnf = ?").arg(column),
                {m(amount), code, year});
}

void SetData::line(int year, const LineSpec& s) {
    // wbdf is always written as zero; every other column comes from the spec, whose defaults set
    // jzbz and fhbz to 1 with zero amounts.
    conn().exec(
        QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, wbjf, "
                       "wbdf, jzbz, fhbz, dfkm, bmbm, xmbm) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {year, s.kjyf, s.pzbh, s.pzfl, s.rq, s.itembm, s.pzzy, m(s.jfje), m(s.dfje), m(s.wbjf), m("0"),
         s.jzbz, s.fhbz, s.dfkm, s.bmbm, s.xmbm});
}

void SetData::deptOpening(int year, const QString& code, const QString& dept, const char* amount) {
    conn().exec(QStringLiteral("insert into bmqc (kjnf, itembm, bmbm, qcye) values (?, ?, ?, ?)"),
                {year, code, dept, m(amount)});
}

void SetData::projectOpening(int year, const QString& code, const QString& project, const char* amount) {
    conn().exec(QStringLiteral("insert into xmqc (kjnf, itembm, xmbm, qcye) values (?, ?, ?, ?)"),
                {year, code, project, m(amount)});
}
