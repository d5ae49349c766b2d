/*
 * Builds a throwaway account set for ledger rule tests. The constructor creates the program's set
 * tables, fills the shared sys() login state with period, operator and rights, and writes the
 * matching ztxx row. The helpers then add accounts, open a year's balance rows, read balances and
 * save vouchers through the voucher rules, all on the same connection and shared sys() state. The
 * destructor resets that state.
 */
#include "tests/ledger/rules/ledger_fixture.h"

#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/schema/setfile.h"
#include "tests/testengine.h"

LedgerSet::LedgerSet(const ledger::CodeLengths& lengths, int year, int month) {
    // A test set need not survive a power cut; without waiting for the
    // disk the whole suite runs in a second or two.
    testengine::fastCommits(conn());
    // In one transaction: a set is made in a few milliseconds.
    conn().beginTransaction();
    for (const QString& statement :
         schema::createTablesSql(schema::setTables(), schema::dialectFor(conn().database())))
        conn().exec(statement);
    conn().commit();
    // sys() is reset before it is filled, and again in the destructor, so one test's period,
    // operator or rights do not carry into the next.
    resetSys();
    SysPublic& s = sys();
    s.code_len = lengths;
    s.setCurrentPeriod(year, month);
    s.open_year = quint16(year);
    s.open_month = 1;
    s.operator_name = QStringLiteral("张三");
    s.operator_id = 1;
    s.right_entry = QStringLiteral("1");
    s.rights = right_flag::all;
    // Bound in order: qykjnf and kjnf both take year, kjyf takes month, and kmcd1 to kmcd6 take
    // the six code lengths; the open month is fixed at 1, matching open_month above.
    conn().exec(QStringLiteral(
                    "insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
                    "values (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {year, year, month, lengths[0], lengths[1], lengths[2], lengths[3], lengths[4], lengths[5]});
}

LedgerSet::~LedgerSet() {
    resetSys();
}

qint64 LedgerSet::count(const QString& sql, const QVariantList& values) {
    return conn().scalar(sql, values).toLongLong();
}

void LedgerSet::account(const QString& code, const QString& name, int zl, int jhd, int bmhs, int xmhs,
                        int wbhs, const QString& wbmc) {
    // The level comes from the code's length under sys().code_len, which the constructor has
    // already set. An empty wbmc is stored as NULL.
    const int level = ledger::CodeLevels(sys().code_len).levelOf(int(code.size()));
    conn().exec(QStringLiteral("insert into iteminfo (itembm, itemmc, zl, jhd, kmjc, bmhs, xmhs, wbhs, wbmc) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {code, name, zl, jhd, level, bmhs, xmhs, wbhs, wbmc.isEmpty() ? QVariant() : QVariant(wbmc)});
}

void LedgerSet::openYear(int year) {
    conn().exec(QStringLiteral("insert into accountcount (itembm, kjnf) select itembm, ? from iteminfo"),
                {year});
}

qint64 LedgerSet::balance(const QString& code, const QString& column, int year) {
    // The column name is put into the SQL text rather than bound, so it must be a real
    // accountcount column. A NULL result is returned as -1.
    const QVariant v =
        conn().scalar(QStringLiteral("select %1 from accountcount where kjnf = ? and itembm = ?").arg(column),
                      {year, code});
    return v.isNull() ? -1 : v.toLongLong();
}

ledger::VoucherLine LedgerSet::line(const QString& code, const char* debit, const char* credit,
                                    const QString& summary) {
    ledger::VoucherLine l;
    l.itembm = code;
    l.jfje = *Money::parse(debit);
    l.dfje = *Money::parse(credit);
    l.pzzy = summary;
    return l;
}

quint16 LedgerSet::saveVoucher(const QDate& date, std::initializer_list<ledger::VoucherLine> lines,
                               quint16 number) {
    ledger::Voucher v(conn());
    v.header.date = date;
    v.startNew();
    // A nonzero number replaces the header number after startNew(); zero keeps it.
    if (number)
        v.header.number = number;
    v.lines.assign(lines);
    // The callback always answers yes.
    const ledger::VoucherOutcome o = v.save_pz([](const QString&) { return true; });
    // Returns 0 unless the save both succeeded and wrote the voucher.
    return o.ok && o.written ? v.header.number : 0;
}

quint16 LedgerSet::saveVoucherAs(const QString& preparer, const QDate& date,
                                 std::initializer_list<ledger::VoucherLine> lines, quint16 number) {
    // The operator name is swapped only for this save, so the voucher is prepared under the given
    // preparer, and then put back.
    const QString me = sys().operator_name;
    sys().operator_name = preparer;
    const quint16 n = saveVoucher(date, lines, number);
    sys().operator_name = me;
    return n;
}
