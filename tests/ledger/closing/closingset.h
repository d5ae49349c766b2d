#pragma once
// A real account set for the closing tests: the rules' test set plus
// writers for balance columns, voucher lines, departments, projects and
// their opening balances, and a snapshot of a year's stored balances.

#include "tests/ledger/rules/ledger_fixture.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class ClosingSet : public LedgerSet {
public:
    explicit ClosingSet(int year = 2024, int month = 3) : LedgerSet({4, 2, 2, 0, 0, 0}, year, month) {}

    // A balance row of the year with the given columns ("ncye", "jf3", ...)
    // in yuan; every other column 0.
    void balanceRow(const QString& code, int year,
                    std::initializer_list<std::pair<const char*, const char*>> columns);
    // A voucher line of the year, posted unless told otherwise.
    void line(int year, int month, int pzbh, const QString& code, const char* debit, const char* credit,
              int jzbz = 1, const QString& bmbm = {}, const QString& xmbm = {});
    void department(const QString& code);
    void project(const QString& code);
    void deptOpening(int year, const QString& code, const QString& dept, const char* amount);
    void projectOpening(int year, const QString& code, const QString& project, const char* amount);

    // The voucher numbers of a month, ascending.
    QList<int> voucherNumbers(int year, int month);
    // The period stored in ztxx as year * 12 + month.
    int storedPeriod();
    // Every row of the year in `accountcount`, `bmqc` and `xmqc` as text,
    // in key order; equal snapshots mean equal rows.
    QStringList snapshot(int year);
    int rowsOfYear(int year);
};

Money yuan(const char* text);
