#pragma once
// A real account set on the engine under test, made from the program's own schema, with the
// login state of an operator in a chosen period, and small helpers to put
// accounts, balance rows and vouchers into it.

#include "core/syspublic.h"
#include "ledger/rules/accountcode.h"
#include "ledger/rules/voucher.h"
#include "tests/core/fixture.h"

#include <QDate>
#include <QString>

#include <initializer_list>

class LedgerSet {
public:
    explicit LedgerSet(const ledger::CodeLengths& lengths = {4, 2, 2, 0, 0, 0}, int year = 2024,
                       int month = 3);
    ~LedgerSet();

    db::Connection& conn() { return m_set.conn(); }
    qint64 count(const QString& sql, const QVariantList& values = {});

    // An account with its level from the code's length; flags as given.
    void account(const QString& code, const QString& name, int zl = 1, int jhd = 1, int bmhs = 0,
                 int xmhs = 0, int wbhs = 0, const QString& wbmc = {});
    // A zero balance row for every account of the chart (the year opened).
    void openYear(int year);
    // A column of a balance row, in cents; -1 when there is no row.
    qint64 balance(const QString& code, const QString& column, int year = 2024);

    // A voucher line for the save: account, debit and credit in text, summary.
    static ledger::VoucherLine line(const QString& code, const char* debit, const char* credit,
                                    const QString& summary = QStringLiteral("摘要"));
    // Saves a new voucher through the rules, answering Yes to the
    // foreign-amount question; returns its number (0 on refusal).
    quint16 saveVoucher(const QDate& date, std::initializer_list<ledger::VoucherLine> lines,
                        quint16 number = 0);
    // The same, saved by another operator.
    quint16 saveVoucherAs(const QString& preparer, const QDate& date,
                          std::initializer_list<ledger::VoucherLine> lines, quint16 number = 0);

private:
    SetFixture m_set;
};
