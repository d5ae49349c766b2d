#pragma once
// A real account set for the base-data tests: the rules' set with the tree
// fields of the chart filled in, balance rows of several years, voucher
// lines, and writes made to fail on purpose.

#include "ledger/base/chart.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QStringList>
#include <QTest>

// The value of a test's data column, read where it is compared.
template <typename T> T fetched(const char* column) {
    return *static_cast<T*>(QTest::qData(column, qMetaTypeId<T>()));
}

class BaseSet : public LedgerSet {
public:
    using LedgerSet::LedgerSet;

    // Accounts as "code name" pairs in class `zl`, with `parent` set from
    // the codes and a zero balance row in each of `years`.
    void chart(const QStringList& accounts, int zl = 1, const QList<int>& years = {2024}) {
        for (int i = 0; i + 1 < accounts.size(); i += 2)
            account(accounts[i], accounts[i + 1], zl, ledger::default_direction(zl));
        const ledger::CodeLevels levels(sys().code_len);
        db::Query q(&conn());
        q.setSql(QStringLiteral("select itembm from iteminfo"));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString code = q.asString(QStringLiteral("itembm"));
            const QVariant parent = conn().scalar(QStringLiteral("select id from iteminfo where itembm = ?"),
                                                  {levels.parent(code)});
            conn().exec(QStringLiteral("update iteminfo set parent = ? where itembm = ?"),
                        {parent.isNull() ? QVariant(-1) : parent, code});
        }
        for (int year : years)
            for (int i = 0; i + 1 < accounts.size(); i += 2)
                conn().exec(QStringLiteral("insert into accountcount (itembm, kjnf) values (?, ?)"),
                            {accounts[i], year});
    }
    // A voucher line naming the account, written directly.
    void line(const QString& code, int year = 2024) {
        conn().exec(QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje) "
                                   "values (?, 1, 1, 1, ?, 100, 0)"),
                    {year, code});
    }
    // Rows of `table` naming the account.
    qint64 rows(const QString& table, const QString& code) {
        return count(QStringLiteral("select count(*) from %1 where itembm = ?").arg(table), {code});
    }
    // Makes every write of `what` ("insert", "update", "delete") on `table` fail.
    void failOn(const QString& table, const QString& what) {
        testengine::failWrites(conn(), QStringLiteral("fail_%1_%2").arg(table, what), table, what, {},
                               QStringLiteral("injected failure"));
    }
};
