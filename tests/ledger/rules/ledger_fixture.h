#pragma once
// A real account set on SQLite, made from the program's own schema, with the
// login state of an operator in a chosen period, and small helpers to put
// accounts, balance rows and vouchers into it.

#include "accountcode.h"
#include "dialect.h"
#include "fixture.h"
#include "schema.h"
#include "syspublic.h"
#include "voucher.h"

#include <QDate>
#include <QString>

#include <initializer_list>

class LedgerSet {
public:
    explicit LedgerSet(const ledger::CodeLengths& lengths = {4, 2, 2, 0, 0, 0}, int year = 2024, int month = 3)
    {
        // A test set need not survive a power cut; without waiting for the
        // disk the whole suite runs in a second or two.
        conn().exec(QStringLiteral("pragma synchronous = off"));
        // In one transaction: a set is made in a few milliseconds.
        conn().beginTransaction();
        for (const QString& statement : schema::createTablesSql(schema::setTables(), schema::SqliteDialect()))
            conn().exec(statement);
        conn().commit();
        resetSys();
        SysPublic& s = sys();
        s.code_len = lengths;
        s.setCurrentPeriod(year, month);
        s.open_year = quint16(year);
        s.open_month = 1;
        s.operator_name = QStringLiteral("张三");
        s.operator_id = 1;
        s.right_entry = QStringLiteral("1");
        conn().exec(QStringLiteral("insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
                                   "values (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {year, year, month, lengths[0], lengths[1], lengths[2], lengths[3], lengths[4], lengths[5]});
    }
    ~LedgerSet() { resetSys(); }

    db::Connection& conn() { return m_set.conn(); }
    SetFixture& set() { return m_set; }
    QString dataDir() const { return m_set.dataDir(); }
    ledger::CodeContext codes() { return {conn(), sys()}; }
    qint64 count(const QString& sql, const QVariantList& values = {})
    {
        return conn().scalar(sql, values).toLongLong();
    }

    // An account with its level from the code's length; flags as given.
    void account(const QString& code, const QString& name, int zl = 1, int jhd = 1, int bmhs = 0, int xmhs = 0,
                 int wbhs = 0, const QString& wbmc = {})
    {
        const int level = ledger::CodeLevels(sys().code_len).levelOf(int(code.size()));
        conn().exec(QStringLiteral("insert into iteminfo (itembm, itemmc, zl, jhd, kmjc, bmhs, xmhs, wbhs, wbmc) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {code, name, zl, jhd, level, bmhs, xmhs, wbhs, wbmc.isEmpty() ? QVariant() : QVariant(wbmc)});
    }
    // A zero balance row for every account of the chart (the year opened).
    void openYear(int year)
    {
        conn().exec(QStringLiteral("insert into accountcount (itembm, kjnf) select itembm, ? from iteminfo"), {year});
    }
    // A month column of a balance row, in cents; -1 when there is no row.
    qint64 balance(const QString& code, const QString& column, int year = 2024)
    {
        const QVariant v = conn().scalar(QStringLiteral("select %1 from accountcount where kjnf = ? and itembm = ?").arg(column),
                                         {year, code});
        return v.isNull() ? -1 : v.toLongLong();
    }

    // A voucher line for the save: account, debit and credit in text, summary.
    static ledger::VoucherLine line(const QString& code, const char* debit, const char* credit,
                                    const QString& summary = QStringLiteral("摘要"))
    {
        ledger::VoucherLine l;
        l.itembm = code;
        l.jfje = *Money::parse(debit);
        l.dfje = *Money::parse(credit);
        l.pzzy = summary;
        return l;
    }
    // Saves a new voucher through the rules; returns its number (0 on refusal).
    quint16 saveVoucher(const QDate& date, std::initializer_list<ledger::VoucherLine> lines, quint16 number = 0)
    {
        ledger::Voucher v(conn());
        v.header.date = date;
        v.startNew();
        if (number)
            v.header.number = number;
        v.lines.assign(lines);
        const ledger::VoucherOutcome o = v.save_pz([](const QString&) { return true; });
        return o.ok && o.written ? v.header.number : 0;
    }

    // The same, saved by another operator.
    quint16 saveVoucherAs(const QString& preparer, const QDate& date, std::initializer_list<ledger::VoucherLine> lines,
                          quint16 number = 0)
    {
        const QString me = sys().operator_name;
        sys().operator_name = preparer;
        const quint16 n = saveVoucher(date, lines, number);
        sys().operator_name = me;
        return n;
    }

private:
    SetFixture m_set;
};
