// The rules of the chart of accounts and the currencies on a real set: code
// splitting, the refusals in their order, and saves and deletes that either
// write every row they touch or, on a failure, leave the database and the
// cached sets as they were.

#include "ledger/base/batch.h"
#include "ledger/base/chart.h"
#include "ledger/base/currency.h"
#include "tests/ledger/base/base_fixture.h"

#include <QTest>

using namespace ledger;

// Tests the base-data rules of the ledger directly on a BaseSet database, with no windows: code
// splitting over tables of level lengths, the order of the delete refusals, account deletes, saves
// and renames, and currency keys and renames. Each test builds its own set with chart(), line() or
// plain SQL. Where a rule works on cached sets, the test opens a Cached pair and puts the chart's
// cursor on the account before calling. Checks compare table row counts with the cached queries'
// record counts, row states and modified flags, so a failed write has to leave both sides as they
// were. The metatype declaration lets CodeLengths serve as a QTest data column.
Q_DECLARE_METATYPE(ledger::CodeLengths)

namespace {

// The chart window's two cached sets over a class and a year.
struct Cached {
    // The iteminfo rows of one class. The batch-optimistic lock keeps edits pending in the query,
    // which is why isModified, rowState and cancelUpdates are checked on it below.
    db::Query chart;
    // The accountcount rows of a single year only; rows of other years exist just in the table,
    // and several tests rely on that to show that a delete or rename reaches rows the cache never
    // held.
    db::Query balances;
    // Both queries use the same connection as the rule under test, so a second Connection is
    // needed to stand for another desktop.
    Cached(db::Connection& c, int zl, int year) : chart(&c), balances(&c) {
        chart.setSql(QStringLiteral("select * from iteminfo where zl=:param1"));
        chart.setLockType(db::LockType::BatchOptimistic);
        chart.setParam(QStringLiteral("param1"), zl);
        chart.open();
        balances.setSql(QStringLiteral("select * from accountcount where kjnf=:kjnf"));
        balances.setLockType(db::LockType::BatchOptimistic);
        balances.setParam(QStringLiteral("kjnf"), year);
        balances.open();
    }
};

} // namespace

class TestBaseRules : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a level-length layout, a mode and a code, and the head, tail, tail length and
    // level expected back. Going by the row names, mode 1 is a sibling, 2 a child and 3 a change.
    // Worked example, "change level 2": under 4-3-2 the code "1001001" ends level 2 (4 + 3 = 7
    // characters), so the head is the first 4 characters "1001", the tail is "001" and its length
    // is 3.
    void splitCode_data() {
        QTest::addColumn<CodeLengths>("lengths");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("tailLength");
        QTest::addColumn<int>("level");
        // Zeros mark unused levels: 4-2-2 uses three levels, 4-3-2-2-2-2 all six.
        const CodeLengths l422{4, 2, 2, 0, 0, 0};
        const CodeLengths l432{4, 3, 2, 2, 2, 2};
        // An empty code still yields level 1 and the first level's length, 4, so a first account
        // can be proposed.
        QTest::newRow("sibling of nothing") << l422 << 1 << ""
                                            << ""
                                            << "" << 4 << 1;
        QTest::newRow("sibling at level 1") << l422 << 1 << "1001"
                                            << ""
                                            << "" << 4 << 1;
        // "10010101" under 4-2-2 ends level 3 (4 + 2 + 2). Its head is the parent "100101", and a
        // sibling's tail is 2 characters long.
        QTest::newRow("sibling at level 3") << l422 << 1 << "10010101"
                                            << "100101"
                                            << "" << 2 << 3;
        QTest::newRow("child of level 1, 4-3") << l432 << 2 << "1001"
                                               << "1001"
                                               << "" << 3 << 2;
        // "1001001010101" is 13 characters (4 + 3 + 2 + 2 + 2), so it ends level 5, and a child is
        // at level 6 with a 2-character tail.
        QTest::newRow("child of level 5") << l432 << 2 << "1001001010101"
                                          << "1001001010101"
                                          << "" << 2 << 6;
        QTest::newRow("change level 2") << l432 << 3 << "1001001"
                                        << "1001"
                                        << "001" << 3 << 2;
        QTest::newRow("change level 1") << l422 << 3 << "1001"
                                        << ""
                                        << "1001" << 4 << 1;
        // With unused trailing levels a length is the lowest level it ends.
        QTest::newRow("change last used level") << l422 << 3 << "10010101"
                                                << "100101"
                                                << "01" << 2 << 3;
    }
    void splitCode() {
        QFETCH(CodeLengths, lengths);
        QFETCH(int, mode);
        QFETCH(QString, code);
        // The layout is wrapped in CodeLevels, the same type the fixture's chart() uses to find a
        // parent code.
        const CodeSplit s = split_account_code(CodeLevels(lengths), mode, code);
        QCOMPARE(s.head, fetched<QString>("head"));
        QCOMPARE(s.tail, fetched<QString>("tail"));
        QCOMPARE(s.tailLength, fetched<int>("tailLength"));
        QCOMPARE(s.level, fetched<int>("level"));
    }

    // The fixture in the test gives each detail account one check fewer than the one before it.
    // 100101 has a voucher line plus department and project balances, 100102 has both balances,
    // 100103 has only a project balance, and 100104 has nothing. The refusal each row expects
    // therefore shows which check comes first. The summary row is told it has children, and an
    // empty refusal means the delete is allowed.
    void deleteRefusalsInOrder_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("hasChildren");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("summary account") << "1001" << true << "不能删除汇总科目。";
        QTest::newRow("voucher lines before opening balances") << "100101" << false << "科目已使用不能删除。";
        QTest::newRow("department before project balances")
            << "100102" << false << "部门核算中已使用不能删除。";
        QTest::newRow("project balances") << "100103" << false << "项目核算中已使用不能删除。";
        QTest::newRow("unused") << "100104" << false << "";
    }
    void deleteRefusalsInOrder() {
        QFETCH(QString, code);
        BaseSet set;
        set.chart({"1001", "现金", "100101", "a", "100102", "b", "100103", "c", "100104", "d"});
        set.line("100101");
        // A bmqc row keyed by bmbm and an xmqc row keyed by xmbm for both 100101 and 100102; the
        // key column is picked from the table name.
        for (const char* table : {"bmqc", "xmqc"})
            for (const char* c : {"100101", "100102"})
                set.conn().exec(QStringLiteral("insert into %1 (kjnf, itembm, %2) values (2024, ?, '01')")
                                    .arg(QLatin1String(table), QLatin1String(table) == QLatin1String("bmqc")
                                                                   ? QStringLiteral("bmbm")
                                                                   : QStringLiteral("xmbm")),
                                {QString::fromLatin1(c)});
        set.conn().exec(
            QStringLiteral("insert into xmqc (kjnf, itembm, xmbm) values (2024, '100103', '01')"));
        // Whether the account has children is passed in by the caller; delete_refusal is not
        // expected to find it out.
        QCOMPARE(delete_refusal(set.conn(), code, fetched<bool>("hasChildren")), fetched<QString>("refusal"));
    }

    // Only 2024 is cached, yet all three years of 1002's balance rows must go, while 1001 keeps
    // its three. The cached chart drops the row, and neither cache keeps anything pending.
    void deleteRemovesBalanceRowsOfEveryYear() {
        BaseSet set;
        set.chart({"1001", "现金", "1002", "银行"}, 1, {2022, 2023, 2024});
        Cached c(set.conn(), 1, 2024);
        // The chart's cursor is put on the account before each delete; the refused-delete test
        // below checks that it is still there afterwards.
        QVERIFY(c.chart.locate(QStringLiteral("itembm"), QStringLiteral("1002")));
        delete_account(set.conn(), c.chart, c.balances, QStringLiteral("1002"), 2024);
        QCOMPARE(set.rows(QStringLiteral("iteminfo"), QStringLiteral("1002")), 0);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("1002")), 0);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("1001")), 3);
        QCOMPARE(c.chart.recordCount(), 1);
        QVERIFY(!c.chart.isModified() && !c.balances.isModified());
    }

    // The chart was read before B renamed the account or changed its
    // opening figure: the delete is refused as a stale update is, nothing
    // of it is written, and the chart shows the account as it was read.
    void aDeleteOfAnAccountAnotherDesktopChangedIsRefused_data() {
        QTest::addColumn<QString>("byB");
        QTest::newRow("renamed") << "update iteminfo set itemmc = '银行存款' where itembm = '1002'";
        QTest::newRow("opening figure typed") << "update accountcount set ncye = 500 where itembm = '1002'";
        QTest::newRow("deleted") << "delete from iteminfo where itembm = '1002'";
    }
    // Another connection opened on the same connection string stands for desktop B and changes or
    // deletes 1002 after Cached read it. Whatever B did, the delete must throw a db::Error that
    // reports a changed row. The iteminfo count is taken after B's write (0 in the "deleted" row).
    // Both balance rows stay, because no row of B touches more than one table.
    void aDeleteOfAnAccountAnotherDesktopChangedIsRefused() {
        QFETCH(QString, byB);
        BaseSet set;
        set.chart({"1001", "现金", "1002", "银行"}, 1, {2023, 2024});
        Cached c(set.conn(), 1, 2024);
        QVERIFY(c.chart.locate(QStringLiteral("itembm"), QStringLiteral("1002")));
        db::Connection other(set.conn().connectionString());
        other.open();
        other.exec(byB);
        const QString rows = QStringLiteral("select count(*) from accountcount where itembm = '1002'");
        const qint64 accounts = set.rows(QStringLiteral("iteminfo"), QStringLiteral("1002"));
        try {
            delete_account(set.conn(), c.chart, c.balances, QStringLiteral("1002"), 2024);
            // Reached only when delete_account returns without throwing.
            QFAIL("the delete went through");
        } catch (const db::Error& e) {
            QVERIFY2(e.rowChanged(), qPrintable(e.message()));
        }
        QCOMPARE(set.rows(QStringLiteral("iteminfo"), QStringLiteral("1002")), accounts);
        QCOMPARE(set.conn().scalar(rows).toInt(), 2);
        QCOMPARE(c.chart.recordCount(), 2);
        QCOMPARE(c.chart.asString(QStringLiteral("itembm")), QStringLiteral("1002"));
        QVERIFY(!c.chart.isModified() && !c.balances.isModified());
    }

    // "delete" makes every accountcount delete fail, which hits the cached balance batch.
    // "delete-others" fails only on rows with kjnf 2023, which this set caches nowhere, so only
    // the statement for the other years fails.
    void failedDeleteLeavesTablesAndCacheAsTheyWere_data() {
        QTest::addColumn<QString>("failingWrite");
        // The cached balance row is the second batch; the other years' rows
        // go by a statement after it.
        QTest::newRow("second batch") << "delete";
        QTest::newRow("statement after the batches") << "delete-others";
    }
    void failedDeleteLeavesTablesAndCacheAsTheyWere() {
        QFETCH(QString, failingWrite);
        BaseSet set;
        set.chart({"1001", "现金", "1002", "银行"}, 1, {2023, 2024});
        // The trigger names must match those given to stopFailing below; failOn builds its name as
        // fail_<table>_<what>, here "fail_accountcount_delete".
        if (failingWrite == QLatin1String("delete"))
            set.failOn(QStringLiteral("accountcount"), QStringLiteral("delete"));
        else
            testengine::failWrites(set.conn(), QStringLiteral("fail_old"), QStringLiteral("accountcount"),
                                   QStringLiteral("delete"), QStringLiteral("old.kjnf = 2023"),
                                   QStringLiteral("injected failure"));
        Cached c(set.conn(), 1, 2024);
        QVERIFY(c.chart.locate(QStringLiteral("itembm"), QStringLiteral("1002")));
        // In both rows, after the throw, the account and its two balance rows are still stored.
        // Each cached set is back to two rows with nothing pending, and the chart's cursor is back
        // on 1002.
        QVERIFY_THROWS_EXCEPTION(
            db::Error, delete_account(set.conn(), c.chart, c.balances, QStringLiteral("1002"), 2024));
        QCOMPARE(set.rows(QStringLiteral("iteminfo"), QStringLiteral("1002")), 1);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("1002")), 2);
        QCOMPARE(c.chart.recordCount(), 2);
        QCOMPARE(c.balances.recordCount(), 2);
        QVERIFY(!c.chart.isModified() && !c.balances.isModified());
        QCOMPARE(c.chart.asString(QStringLiteral("itembm")), QStringLiteral("1002"));
        // The restored sets still write: a later delete goes through.
        testengine::stopFailing(set.conn(),
                                failingWrite == QLatin1String("delete")
                                    ? QStringLiteral("fail_accountcount_delete")
                                    : QStringLiteral("fail_old"),
                                QStringLiteral("accountcount"));
        // The same cached sets, once the failure trigger is dropped, now delete the account and
        // all its balance rows, so restoring them did not leave them in a state that cannot write.
        delete_account(set.conn(), c.chart, c.balances, QStringLiteral("1002"), 2024);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("1002")), 0);
    }

    // Renaming 1002 to 1009 must move every row that names it by itembm: the account, both years'
    // balance rows although only 2024 is cached, the 2023 department row and the 2024 project row.
    void renameMovesEveryRowNamingTheAccount() {
        BaseSet set;
        set.chart({"1001", "现金", "1002", "银行"}, 1, {2023, 2024});
        set.conn().exec(QStringLiteral("insert into bmqc (kjnf, itembm, bmbm) values (2023, '1002', '01')"));
        set.conn().exec(QStringLiteral("insert into xmqc (kjnf, itembm, xmbm) values (2024, '1002', '01')"));
        Cached c(set.conn(), 1, 2024);
        QVERIFY(c.chart.locate(QStringLiteral("itembm"), QStringLiteral("1002")));
        c.chart.setValue(QStringLiteral("itembm"), QStringLiteral("1009"));
        // It returns true here because 1002 already has a 2024 row; newBalanceRowIsZero shows
        // false when a row had to be added.
        QVERIFY(find_or_add_balance_row(c.balances, QStringLiteral("1002"), 2024));
        c.balances.setValue(QStringLiteral("itembm"), QStringLiteral("1009"));
        // The old code and the new one are both passed; the rule uses the old code to find rows in
        // the tables.
        save_account(set.conn(), c.chart, c.balances, QStringLiteral("1002"), QStringLiteral("1009"));
        for (const char* table : {"iteminfo", "accountcount", "bmqc", "xmqc"})
            QCOMPARE(set.rows(QString::fromLatin1(table), QStringLiteral("1002")), 0);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("1009")), 2);
        QCOMPARE(set.rows(QStringLiteral("bmqc"), QStringLiteral("1009")), 1);
        QCOMPARE(set.rows(QStringLiteral("xmqc"), QStringLiteral("1009")), 1);
    }

    // The accountcount insert is made to fail, so save_account throws. The iteminfo row for 1002
    // is not stored either, which means the two writes stand or fall together.
    void failedSaveKeepsPendingChangesAndWritesNothing() {
        BaseSet set;
        set.chart({"1001", "现金"});
        set.failOn(QStringLiteral("accountcount"), QStringLiteral("insert"));
        Cached c(set.conn(), 1, 2024);
        // Puts a pending new row in each cached set, which the setValue calls then fill.
        insert_account_rows(c.chart, c.balances, 1, 1, -1, 2024);
        c.chart.setValue(QStringLiteral("itembm"), QStringLiteral("1002"));
        c.chart.setValue(QStringLiteral("itemmc"), QStringLiteral("银行"));
        c.balances.setValue(QStringLiteral("itembm"), QStringLiteral("1002"));
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 save_account(set.conn(), c.chart, c.balances, {}, QStringLiteral("1002")));
        QCOMPARE(set.rows(QStringLiteral("iteminfo"), QStringLiteral("1002")), 0);
        // The account is still the pending new row it was, not a row the
        // cache believes written.
        QCOMPARE(c.chart.rowState(), db::RowState::New);
        QCOMPARE(c.chart.asString(QStringLiteral("itemmc")), QStringLiteral("银行"));
        QCOMPARE(c.balances.rowState(), db::RowState::New);
        // Dropping the pending rows leaves only 1001 in the chart cache.
        c.chart.cancelUpdates();
        c.balances.cancelUpdates();
        QCOMPARE(c.chart.recordCount(), 1);
    }

    // An empty year list gives the account no balance row. find_or_add_balance_row reports false
    // and adds one, applyUpdates writes it, and its opening and closing figures read back as 0.
    void newBalanceRowIsZero() {
        BaseSet set;
        set.chart({"1001", "现金"}, 1, {});
        Cached c(set.conn(), 1, 2024);
        QVERIFY(!find_or_add_balance_row(c.balances, QStringLiteral("1001"), 2024));
        c.balances.applyUpdates();
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")), 0);
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("df12")), 0);
    }

    // Codes compare case-sensitively, so "a001" is free. The third argument leaves the account's
    // own code out, so A001 does not count as taken by itself.
    void codesCompareExactly() {
        BaseSet set;
        set.chart({"A001", "大写"});
        QVERIFY(account_code_taken(set.conn(), QStringLiteral("A001")));
        QVERIFY(!account_code_taken(set.conn(), QStringLiteral("a001")));
        QVERIFY(!account_code_taken(set.conn(), QStringLiteral("A001"), QStringLiteral("A001")));
    }

    // The typed name is trimmed before both checks. All blanks gives the empty-name refusal, and "
    // 美元 " collides with the stored name. A name equal to oldName passes, while a rename onto
    // another stored name is refused.
    void currencyKey_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blank") << "   "
                               << ""
                               << "请输入币种名称。";
        QTest::newRow("taken") << "美元"
                               << ""
                               << "币种名称重复,请重新输入。";
        QTest::newRow("taken, typed with blanks") << " 美元 "
                                                  << ""
                                                  << "币种名称重复,请重新输入。";
        QTest::newRow("kept own name") << "美元"
                                       << "美元"
                                       << "";
        QTest::newRow("renamed onto another") << "日元"
                                              << "美元"
                                              << "币种名称重复,请重新输入。";
        QTest::newRow("new name") << "欧元"
                                  << ""
                                  << "";
    }
    void currencyKey() {
        BaseSet set;
        set.conn().exec(
            QStringLiteral("insert into moneyhl (name, hl) values ('美元', 7000000), ('日元', 50000)"));
        QCOMPARE(
            key_refusal(set.conn(), currency_key(), fetched<QString>("typed"), fetched<QString>("oldName")),
            fetched<QString>("refusal"));
    }

    // Account 1002 uses the currency by name in wbmc. save_currency, given the old and new names,
    // must rewrite it there, after which the old name is no longer in use.
    void renamedCurrencyMovesWithItsAccounts() {
        BaseSet set;
        set.account(QStringLiteral("1002"), QStringLiteral("银行"), 1, 1, 0, 0, 1, QStringLiteral("美元"));
        set.conn().exec(QStringLiteral("insert into moneyhl (name, hl) values ('美元', 7000000)"));
        QVERIFY(currency_in_use(set.conn(), QStringLiteral("美元")));
        db::Query list(&set.conn());
        list.setSql(QStringLiteral("select * from moneyhl"));
        list.setLockType(db::LockType::BatchOptimistic);
        list.open();
        // The list holds a single currency, so setValue changes that row without locating it.
        list.setValue(QStringLiteral("name"), QStringLiteral("USD"));
        save_currency(set.conn(), list, QStringLiteral("美元"), QStringLiteral("USD"));
        QCOMPARE(
            set.conn().scalar(QStringLiteral("select wbmc from iteminfo where itembm = '1002'")).toString(),
            QStringLiteral("USD"));
        QVERIFY(!currency_in_use(set.conn(), QStringLiteral("美元")));
    }

    // With iteminfo updates failing, save_currency throws. The moneyhl name and the account's wbmc
    // both keep the old name, so the list's own write is not kept either.
    void failedCurrencyRenameWritesNothing() {
        BaseSet set;
        set.account(QStringLiteral("1002"), QStringLiteral("银行"), 1, 1, 0, 0, 1, QStringLiteral("美元"));
        set.conn().exec(QStringLiteral("insert into moneyhl (name, hl) values ('美元', 7000000)"));
        set.failOn(QStringLiteral("iteminfo"), QStringLiteral("update"));
        db::Query list(&set.conn());
        list.setSql(QStringLiteral("select * from moneyhl"));
        list.setLockType(db::LockType::BatchOptimistic);
        list.open();
        list.setValue(QStringLiteral("name"), QStringLiteral("USD"));
        QVERIFY_THROWS_EXCEPTION(
            db::Error, save_currency(set.conn(), list, QStringLiteral("美元"), QStringLiteral("USD")));
        QCOMPARE(set.conn().scalar(QStringLiteral("select name from moneyhl")).toString(),
                 QStringLiteral("美元"));
        QCOMPARE(set.conn().scalar(QStringLiteral("select wbmc from iteminfo")).toString(),
                 QStringLiteral("美元"));
        // Still pending, as typed, until the dialog closes.
        QCOMPARE(list.rowState(), db::RowState::Changed);
        QCOMPARE(list.asString(QStringLiteral("name")), QStringLiteral("USD"));
    }
};

// No window is made in these tests, so the guiless main is enough.
QTEST_GUILESS_MAIN(TestBaseRules)
#include "test_baserules.moc"
