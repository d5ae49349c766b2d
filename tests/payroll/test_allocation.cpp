// The salary allocation on real sets: the first rows and their renumbering,
// the sums of the rows' formulas over the month's salaries as one table,
// the voucher lines merged and not, and the one allocation voucher a month
// that the voucher save itself enforces.

#include "ledger/rules/generatedvouchers.h"
#include "ledger/rules/ledgerdb.h"
#include "payroll/allocation.h"
#include "payroll/salarysheets.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/testengine.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

using namespace payroll;
using ledger::VoucherLine;

namespace {

// "dfkm:0.00/100.00" per line: the account, its debit and its credit.
QStringList described(const std::vector<VoucherLine>& lines) {
    QStringList out;
    for (const VoucherLine& l : lines) {
        out << l.itembm + u':' + l.jfje.toString() + u'/' + l.dfje.toString();
        if (l.pzzy != QStringLiteral("结转工资费用") || l.pzly != QStringLiteral("sys_jzgz"))
            out << QStringLiteral("wrong summary or tag");
    }
    return out;
}

// Three departments under 01 and one beside it; items 基本工资 (4), 奖金 (5).
void salaries(PayrollSet& set) {
    set.items({"基本工资", "增项", "", "奖金", "增项", "", "扣款", "减项", ""});
    set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("0101"), {"1=1000", "4=1000", "5=10"});
    set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("0102"), {"1=2000", "4=2000", "5="});
    set.salary(2024, 3, QStringLiteral("0003"), QStringLiteral("01"), {"1=500", "4=0", "5=5"});
    set.salary(2024, 3, QStringLiteral("0004"), QStringLiteral("02"), {"1=700", "4=700", "6=30"});
    set.salary(2024, 3, QStringLiteral("0005"), QStringLiteral("011"), {"1=0.01"});
    set.salary(2024, 3, QStringLiteral("0006"), QStringLiteral("0101"), {"1=0.01"});
    // Another month does not count.
    set.salary(2024, 2, QStringLiteral("0001"), QStringLiteral("0101"), {"1=9999"});
}

AllocationRule rule(const QString& department, const QString& formula, const QString& debit = "5101",
                    const QString& credit = "2151") {
    return AllocationRule{department, formula, debit, credit};
}

quint16 save(PayrollSet& set, const std::vector<VoucherLine>& lines,
             ledger::VoucherOutcome* outcome = nullptr) {
    ledger::Voucher v(set.conn());
    v.header.date = QDate(2024, 3, 31);
    v.startNew();
    v.lines = lines;
    const ledger::VoucherOutcome o = v.save_pz([](const QString&) { return true; });
    if (outcome)
        *outcome = o;
    return o.ok && o.written ? v.header.number : 0;
}

// On PostgreSQL: runs `read` while another desktop commits `change` in the
// middle of it, after the read's first statement on `table` has begun and
// before its next one: the test puts a pause into every read of the table
// that lasts until the other desktop has committed. `paused` tells whether
// the read was held there.
template <typename Read>
auto readAcrossACommit(PayrollSet& set, const QString& table, const QStringList& change, Read read,
                       bool& paused) {
    db::Connection& a = set.conn();
    a.exec(QStringLiteral("alter table %1 rename to %1_rows").arg(table));
    a.exec(QStringLiteral("create function kestrel_pause() returns boolean language plpgsql as $body$ "
                          "begin perform pg_advisory_lock_shared(4711); "
                          "perform pg_advisory_unlock_shared(4711); return true; end $body$"));
    a.exec(QStringLiteral("create view %1 as select * from %1_rows where kestrel_pause()").arg(table));
    std::promise<void> holding;
    std::atomic<bool> sawPause = false;
    std::thread desktopB([&] {
        try {
            db::Connection b(a.connectionString());
            b.open();
            b.exec(QStringLiteral("select pg_advisory_lock(4711)"));
            b.beginTransaction();
            for (const QString& statement : change)
                b.exec(statement);
            holding.set_value();
            const QString waiting = QStringLiteral(
                "select count(*) from pg_locks where locktype = 'advisory' and objid = 4711 and not granted "
                "and database = (select oid from pg_database where datname = current_database())");
            QElapsedTimer waited;
            waited.start();
            while (!(sawPause = b.scalar(waiting).toInt() > 0) && waited.elapsed() < 30000)
                QThread::msleep(10);
            b.commit();
            b.exec(QStringLiteral("select pg_advisory_unlock(4711)"));
        } catch (const db::Error& e) {
            qWarning("desktop B: %s", qPrintable(e.message()));
            holding.set_value();
        }
    });
    holding.get_future().wait();
    const auto result = read();
    desktopB.join();
    paused = sawPause;
    return result;
}

} // namespace

class TestAllocation : public QObject {
    Q_OBJECT
private slots:
    // The allocation sums and the department summary read one state of the
    // set beside another desktop's save in progress: they neither wait for
    // its write lock nor see what it has not committed.
    void theSumsReadBesideAnotherDesktopsSave() {
        PayrollSet set;
        salaries(set);
        set.departments({"01", "一部", "0101", "一组", "0102", "二组", "02", "二部"});
        db::Connection desktopA(set.conn().connectionString());
        // A lock it waited for would fail it within a second.
        desktopA.setConnectTimeout(1);
        desktopA.setCommandTimeout(1);
        desktopA.open();
        const auto read = [&] {
            const AllocationSums sums = allocation_sums(desktopA, 2024, 3, {rule("01", "应发合计")});
            QStringList out{sums.ok() ? QString::number(sums.amounts.value(0)) : sums.message};
            for (const DepartmentSum& d : department_summary(desktopA, 2024, 3))
                out << d.bmmc + QLatin1Char('=') + QString::number(d.je[1].value_or(-1));
            if (desktopA.inTransaction())
                out << QStringLiteral("still reading");
            return out;
        };
        const QStringList before{"350002",      "一部=350002", "一组=100001",
                                 "二组=200000", "二部=70000",  "合计=420002"};
        {
            // Desktop B saves the month: the lock is taken, a row changed.
            db::Transaction saving(set.conn());
            ledger::lock_for_write(set.conn());
            set.conn().exec(
                QStringLiteral("update gz_data set je1 = je1 + 100000 where nian = 2024 and yue = 3 "
                               "and ygbh = '0001'"));
            QCOMPARE(read(), before);
            saving.commit();
        }
        QCOMPARE(read(), (QStringList{"450002", "一部=450002", "一组=200001", "二组=200000", "二部=70000",
                                      "合计=520002"}));
    }

    // On the server a read of several statements must not see another
    // desktop's commit between them: the department summary reads the
    // departments, then the salaries; the allocation the items, then the
    // salaries. Another desktop moves an employee to a new department (and
    // renames an item, raising its amounts) in between: each read shows the
    // month as it was before, never a mix of the two. (The embedded engine
    // lets no commit in between; the test above holds it there.)
    void aReadOnTheServerSeesNoCommitBetweenItsStatements() {
        if (!testengine::onPostgres())
            QSKIP("a pause inside a statement needs the server");
        const QStringList before{"一部=350002", "一组=100001", "二组=200000", "二部=70000", "合计=420002"};
        {
            PayrollSet set;
            salaries(set);
            set.departments({"01", "一部", "0101", "一组", "0102", "二组", "02", "二部"});
            bool paused = false;
            const QStringList shown = readAcrossACommit(
                set, QStringLiteral("bmbm"),
                {QStringLiteral("insert into bmbm_rows (parent, bmbm, bmmc) values (-1, '03', '三部')"),
                 QStringLiteral(
                     "update gz_data set bmbm = '03' where ygbh = '0001' and nian = 2024 and yue = 3")},
                [&] {
                    QStringList out;
                    for (const DepartmentSum& d : department_summary(set.conn(), 2024, 3))
                        out << d.bmmc + QLatin1Char('=') + QString::number(d.je[1].value_or(-1));
                    return out;
                },
                paused);
            QVERIFY(paused);
            QCOMPARE(shown, before);
        }
        PayrollSet set;
        salaries(set);
        bool paused = false;
        const AllocationSums sums = readAcrossACommit(
            set, QStringLiteral("gz_xm"),
            {QStringLiteral("update gz_xm_rows set xmmc = '底薪' where xmmc = '基本工资'"),
             QStringLiteral(
                 "update gz_data set je4 = je4 + 100000 where ygbh = '0001' and nian = 2024 and yue = 3")},
            [&] { return allocation_sums(set.conn(), 2024, 3, {rule("01", "基本工资")}); }, paused);
        QVERIFY(paused);
        QVERIFY2(sums.ok(), qPrintable(sums.message));
        QCOMPARE(sums.amounts, QList<qint64>{300000});
    }

    void fifteenRowsAreMadeOnceAndKeepTheShownOrderWhenRenumbered() {
        PayrollSet set;
        QVERIFY(create_allocation_rows(set.conn()));
        QVERIFY(!create_allocation_rows(set.conn()));
        db::Query rows(&set.conn());
        rows.setSql(kAllocationRowsSql);
        rows.setLockType(db::LockType::BatchOptimistic);
        rows.open();
        QCOMPARE(rows.recordCount(), 15);
        QCOMPARE(
            set.count(QStringLiteral("select count(*) from gz_ftxm where id between 1 and 15 and je = 0")),
            15);
        // A row inserted before the third and the last deleted: 1..15 in the shown order.
        rows.setRecNo(3);
        rows.insert();
        rows.setValue(QStringLiteral("bmbm"), QStringLiteral("02"));
        rows.post();
        rows.last();
        rows.deleteRecord();
        renumber_allocation_rows(set.conn(), rows);
        QCOMPARE(rows.recNo(), 1);
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select id from gz_ftxm where bmbm = '02'")),
                 QStringList{"3"});
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_ftxm")), 15);
        QCOMPARE(set.count(QStringLiteral("select max(id) from gz_ftxm")), 15);
        QCOMPARE(set.count(QStringLiteral("select count(distinct id) from gz_ftxm")), 15);
    }

    void aRuleSumsItsFormulaOverItsDepartmentAndItsSubDepartments_data() {
        QTest::addColumn<QList<AllocationRule>>("rules");
        QTest::addColumn<QString>("expected"); // amounts, or the message
        QTest::newRow("01 covers 0101, 0102, 011 and itself")
            << QList<AllocationRule>{rule("01", "应发合计"), rule("02", "应发合计")} << "3500.02 700.00";
        QTest::newRow("empty amounts are skipped")
            << QList<AllocationRule>{rule("01", "奖金"), rule("01", "基本工资+奖金")} << "15.00 1015.00";
        QTest::newRow("incomplete rows give 0")
            << QList<AllocationRule>{rule("", "应发合计"), rule("01", " "), rule("01", "应发合计", " "),
                                     rule("01", "应发合计", "5101", "")}
            << "0.00 0.00 0.00 0.00";
        QTest::newRow("a department without salaries")
            << QList<AllocationRule>{rule("03", "应发合计")} << "0.00";
        QTest::newRow("a negative sum") << QList<AllocationRule>{rule("02", "0-扣款")} << "-30.00";
        QTest::newRow("fractions of a cent are summed first")
            << QList<AllocationRule>{rule("0101", "应发合计/2"), rule("01", "应发合计/2")}
            << "500.01 1750.01";
        QTest::newRow("a bad formula")
            << QList<AllocationRule>{rule("02", "应发合计"), rule("01", "应发合计+")}
            << "公式定义错'应发合计+'";
        QTest::newRow("a division by an employee's 0")
            << QList<AllocationRule>{rule("01", "应发合计/基本工资")} << "公式定义错'应发合计/基本工资'";
        // Each sum is an amount of the voucher: within ten digits before the point.
        QTest::newRow("the top of the range")
            << QList<AllocationRule>{rule("02", "基本工资*14285714.2857")} << "9999999999.99";
        QTest::newRow("a sum past the range")
            << QList<AllocationRule>{rule("02", "应发合计"), rule("01", "基本工资*10000000")}
            << "第2行的分摊金额超出金额的范围";
        QTest::newRow("a negative sum past the range")
            << QList<AllocationRule>{rule("02", "0-基本工资*14285715")} << "第1行的分摊金额超出金额的范围";
    }
    void aRuleSumsItsFormulaOverItsDepartmentAndItsSubDepartments() {
        QFETCH(QList<AllocationRule>, rules);
        PayrollSet set;
        salaries(set);
        const AllocationSums sums = allocation_sums(set.conn(), 2024, 3, rules);
        QStringList got;
        for (qint64 a : sums.amounts)
            got << Money::fromCents(a).toString();
        QTEST(sums.ok() ? got.join(u' ') : sums.message, "expected");
        QVERIFY(sums.ok() || sums.amounts.isEmpty());
    }

    void eachRuleMakesADebitAndACreditLineMergedByAccountWhenAsked_data() {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("merged") << true
                                << QStringList{"2151:0.00/3501.00", "5101:3501.00/0.00", "2181:0.00/-30.00",
                                               "5102:-30.00/0.00"};
        QTest::newRow("one pair per row")
            << false << QStringList{"2151:0.00/2801.00", "5101:2801.00/0.00", "2181:0.00/-30.00",
                                    "5102:-30.00/0.00",  "2151:0.00/700.00",  "5101:700.00/0.00"};
    }
    void eachRuleMakesADebitAndACreditLineMergedByAccountWhenAsked() {
        QFETCH(bool, merge);
        QFETCH(QStringList, lines);
        const QList<AllocationRule> rules{rule("01", "x"), rule("", "x"), rule("02", "x", "5102", "2181"),
                                          rule("02", "x")};
        QCOMPARE(described(allocation_lines(rules, {280100, 0, -3000, 70000}, merge)), lines);
    }

    void oneAllocationVoucherAMonth() {
        PayrollSet set;
        set.chart({"2151", "应付工资", "5101", "管理费用"});
        salaries(set);
        const QList<AllocationRule> rules{rule("01", "应发合计/3")};
        const AllocationSums sums = allocation_sums(set.conn(), 2024, 3, rules);
        const std::vector<VoucherLine> lines = allocation_lines(rules, sums.amounts, true);
        QVERIFY(!allocation_voucher_exists(set.conn(), 2024, 3));
        const quint16 first = save(set, lines);
        QVERIFY(first > 0);
        // It balances although every employee's third has fractions of a cent.
        QCOMPARE(set.count(QStringLiteral("select sum(jfje) - sum(dfje) from account")), 0);
        QCOMPARE(set.count(QStringLiteral("select sum(jfje) from account")), 116667);
        QVERIFY(allocation_voucher_exists(set.conn(), 2024, 3));
        QVERIFY(!allocation_voucher_exists(set.conn(), 2024, 4));

        // Another desktop prepared the same voucher before the first was saved.
        ledger::VoucherOutcome refused;
        QCOMPARE(save(set, lines, &refused), quint16(0));
        QCOMPARE(refused.message, QStringLiteral("工资结转凭证已生成过，如有必要删除后再结转。"));
        QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzly = 'sys_jzgz'")), 2);

        // The saved one can still be changed.
        ledger::Voucher v(set.conn());
        QVERIFY(v.load({2024, 3, first}));
        v.lines[0].pzzy = QStringLiteral("结转三月工资");
        QVERIFY(v.save_pz([](const QString&) { return true; }).ok);
        // Deleted, it may be made again.
        QVERIFY(v.delete_pz([](const QString&) { return true; }).ok);
        QVERIFY(!allocation_voucher_exists(set.conn(), 2024, 3));
        QVERIFY(save(set, lines) > 0);
    }
};

QTEST_GUILESS_MAIN(TestAllocation)
#include "test_allocation.moc"
