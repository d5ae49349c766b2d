/*
 * Tests the shared system helpers against a fresh set database: month boundaries, the usage log
 * table sjlog with its id assignment and id limit, department lookups that report through sys(),
 * form lookup by object name, per-table money columns, and the status-bar and main-window-size
 * callbacks. Database tests build their own set through SetFixture from the core tables' DDL. The
 * concurrency test opens two connections to one set from two threads to check that log ids stay
 * distinct.
 */
#include "core/syspublic.h"
#include "platform/db/query.h"
#include "tests/core/fixture.h"

#include <QWidget>
#include <QtTest>

#include <atomic>
#include <thread>

class TestSysPublic : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function and every data row, so each test starts from the state
    // resetSys() gives, whatever an earlier test set in sys().
    void init() { resetSys(); }

    // 2024 is a leap year and 1900 is not, being a century not divisible by 400; December checks
    // that the last day does not roll into the next year, and April checks a 30-day month.
    void periodDays_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("leap february") << 2024 << 2 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("common february") << 2023 << 2 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("century not leap") << 1900 << 2 << QDate(1900, 2, 1) << QDate(1900, 2, 28);
        QTest::newRow("december same year") << 2011 << 12 << QDate(2011, 12, 1) << QDate(2011, 12, 31);
        QTest::newRow("thirty days") << 2011 << 4 << QDate(2011, 4, 1) << QDate(2011, 4, 30);
    }
    void periodDays() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QCOMPARE(period_first_day(year, month), first);
        QCOMPARE(period_last_day(year, month), last);
    }

    void usageLogIdsAndLimit() {
        SetFixture f(coreTablesDdl());
        sys().operator_name = QStringLiteral("管理员");
        write_usage_log(QStringLiteral("进入录入凭证"));
        // The first entry in an empty table gets id 1, one above the highest id, of which there is
        // none.
        QCOMPARE(f.count("select count(*) from sjlog"), 1);
        QCOMPARE(f.count("select id from sjlog"), 1);
        db::Query q(&f.conn());
        q.setSql("select czy, title, rq from sjlog");
        q.open();
        QCOMPARE(q.asString("czy"), QString("管理员"));
        QCOMPARE(q.asString("title"), QString("进入录入凭证"));
        const QDateTime rq = q.asDateTime("rq");
        // The stamp is kept to the minute, so seconds are zero; the 120-second window covers both
        // that cut and a minute boundary passing during the test.
        QCOMPARE(rq.time().second(), 0);
        QVERIFY(qAbs(rq.secsTo(QDateTime::currentDateTime())) < 120);
        q.close();

        // A full log takes nothing more, silently.
        f.conn().exec("insert into sjlog (id, czy, title) values (20000, 'x', 'y')");
        // With id 20000 present the next id would be 20001, so the write adds nothing and raises
        // nothing: the count stays 2 and the highest id stays 20000.
        write_usage_log(QStringLiteral("完成备份"));
        QCOMPARE(f.count("select count(*) from sjlog"), 2);
        QCOMPARE(f.count("select max(id) from sjlog"), 20000);

        // Once rows are deleted, ids go on from the highest remaining one.
        f.conn().exec("delete from sjlog where id = 20000");
        // Now the highest id is 19999, so the next one, 20000, is accepted; there are two rows
        // before the write in both cases, so the limit is on the id, not on the row count.
        f.conn().exec("insert into sjlog (id, czy, title) values (19999, 'x', 'y')");
        write_usage_log(QStringLiteral("完成恢复"));
        QCOMPARE(f.count("select max(id) from sjlog"), 20000);
        QCOMPARE(f.count("select count(*) from sjlog where title = '完成恢复'"), 1);
    }

    // Two desktops on one set log at once: every entry is kept, each with an
    // id of its own, though both take "highest + 1".
    void twoConnectionsLoggingAtOnceLoseNothing() {
        SetFixture fx(coreTablesDdl());
        // Each thread opens its own Connection from this string, so no connection object is shared
        // between threads.
        const QString setString = fx.conn().connectionString();
        constexpr int perDesktop = 40;
        // Atomic because both threads increment it; a false return and a thrown db::Error both
        // count as a lost entry.
        std::atomic<int> failures{0};
        auto desktop = [&](const QString& who) {
            db::Connection c(setString);
            c.open();
            for (int i = 0; i < perDesktop; ++i) {
                try {
                    if (!append_usage_log(c, who, QStringLiteral("进入录入凭证"),
                                          QDateTime::currentDateTime()))
                        ++failures;
                } catch (const db::Error&) {
                    ++failures;
                }
            }
        };
        std::thread a(desktop, QStringLiteral("甲")), b(desktop, QStringLiteral("乙"));
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        // 80 rows with 80 distinct ids, the highest being 80, means that no id was taken twice and
        // none was skipped.
        QCOMPARE(fx.count("select count(*) from sjlog"), 2 * perDesktop);
        QCOMPARE(fx.count("select count(distinct id) from sjlog"), 2 * perDesktop);
        QCOMPARE(fx.count("select max(id) from sjlog"), 2 * perDesktop);
        QCOMPARE(fx.count("select count(*) from sjlog where czy = '甲'"), perDesktop);
    }

    void usageLogInsideATransactionKeepsTheTransaction() {
        SetFixture fx(coreTablesDdl());
        // Row 1 is committed before the transaction; row 2 exists only inside it, on the same
        // connection.
        fx.conn().exec("insert into sjlog (id, czy, title) values (1, 'a', 'x')");
        fx.conn().beginTransaction();
        fx.conn().exec("insert into sjlog (id, czy, title) values (2, 'a', 'y')");
        // Running on the caller's connection, the append sees the uncommitted id 2 and takes 3,
        // and the caller still commits afterwards.
        QVERIFY(append_usage_log(fx.conn(), QStringLiteral("a"), QStringLiteral("z"),
                                 QDateTime::currentDateTime()));
        fx.conn().commit();
        QCOMPARE(fx.count("select max(id) from sjlog"), 3);
    }

    // The name and title carry quotes, a semicolon and SQL text; because they are bound as
    // parameters they are stored as written, and the table is still there to count.
    void usageLogTextIsBound() {
        SetFixture f(coreTablesDdl());
        sys().operator_name = QStringLiteral("o'brien");
        write_usage_log(QStringLiteral("it's \"quoted\"; drop table sjlog"));
        // The doubled quote is SQL escaping in the check query only.
        QCOMPARE(f.count("select count(*) from sjlog where czy = 'o''brien'"), 1);
    }

    void detailDepartment_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        // Results: 3 means the code is empty or not found, and lookup_name is left alone; 2 means
        // it has a child row, such as 01 being the parent of 0101; 1 means it has none, such as
        // 0101 or the top-level 02.
        QTest::newRow("empty") << "" << false << 3 << "unchanged";
        QTest::newRow("unknown") << "09" << false << 3 << "unchanged";
        QTest::newRow("parent") << "01" << false << 2 << "办公室";
        QTest::newRow("detail child") << "0101" << true << 1 << "文秘";
        QTest::newRow("detail leaf at top") << "02" << true << 1 << "财务部";
        // "010" matches no row exactly even though "0101" begins with it, so it is treated as
        // unknown.
        QTest::newRow("prefix of a sibling is not a child") << "010" << false << 3 << "unchanged";
    }
    void detailDepartment() {
        QFETCH(QString, code);
        QFETCH(bool, detail);
        QFETCH(int, result);
        QFETCH(QString, name);
        SetFixture f(coreTablesDdl());
        f.conn().exec("insert into bmbm (id, parent, bmbm, bmmc) values (1, -1, '01', '办公室'), "
                      "(2, 1, '0101', '文秘'), (3, -1, '02', '财务部')");
        // Preset so that rows where the lookup leaves the name alone can be told apart from rows
        // where it writes a name.
        sys().lookup_name = QStringLiteral("unchanged");
        QCOMPARE(is_detail_department(code), detail);
        QCOMPARE(int(sys().lookup_result), result);
        QCOMPARE(sys().lookup_name, name);
    }

    void formLookupIsExactAndCaseSensitive() {
        // A live widget carrying the object name; a different case or a mere prefix of the name
        // does not match.
        QWidget w;
        w.setObjectName(QStringLiteral("pzcx1"));
        QVERIFY(is_form_open(QStringLiteral("pzcx1")));
        QVERIFY(!is_form_open(QStringLiteral("PZCX1")));
        QVERIFY(!is_form_open(QStringLiteral("pzcx")));
    }

    // ncye holds hundredths, so 12345 reads as 123.45; ljzj is a plain int in iteminfo but money
    // in gdzc_kp, so 250 reads as 2.50. The kind is decided by table and column together.
    void schemaKindsReachTheDataLayer() {
        // Amounts come out as Money by the schema, per table where a name is
        // money in one table and a flag in another.
        SetFixture f(
            {testengine::ddl("create table accountcount (kjnf int, itembm varchar(20), ncye integer)"),
             testengine::ddl("create table iteminfo (itembm varchar(20), ljzj int)"),
             testengine::ddl("create table gdzc_kp (zcbh varchar(20), ljzj integer)")});
        f.conn().exec("insert into accountcount values (2011, '1001', 12345)");
        f.conn().exec("insert into iteminfo values ('1001', 1)");
        f.conn().exec("insert into gdzc_kp values ('A1', 250)");
        db::Query q(&f.conn());
        q.setSql("select * from accountcount");
        q.open();
        QCOMPARE(q.value("ncye").value<Money>(), *Money::parse("123.45"));
        q.setSql("select * from iteminfo");
        q.open();
        QCOMPARE(q.value("ljzj").toInt(), 1);
        q.setSql("select * from gdzc_kp");
        q.open();
        QCOMPARE(q.value("ljzj").value<Money>(), *Money::parse("2.50"));
    }

    // The status line goes wherever the registered sink puts it, and
    // nowhere once the sink is gone.
    void theStatusLineGoesToTheRegisteredSink() {
        QString caption;
        QStringList panels;
        // The sink captures the locals by reference; it is removed at the end of this test, before
        // they go out of scope.
        set_status_sink([&](const QString& c, const QStringList& p) {
            caption = c;
            panels = p;
        });
        sys().set_name = QStringLiteral("样板公司");
        sys().setCurrentPeriod(2024, 7);
        sys().operator_name = QStringLiteral("张三");
        refresh_status_bar();
        QCOMPARE(caption, QStringLiteral("Quorvane"));
        // The three panels are the set name, the period written as year年month月, and the operator.
        QCOMPARE(panels, (QStringList{QStringLiteral("帐套：样板公司"), QStringLiteral("会计期间：2024年7月"),
                                      QStringLiteral("操作员：张三")}));
        // An empty function removes the sink; panels is cleared first so that any delivery would
        // show up.
        set_status_sink({});
        panels.clear();
        refresh_status_bar();
        QVERIFY(panels.isEmpty());
    }

    // A result window is sized from the registered main window's size as
    // it is when the window is placed, and keeps its own without one.
    void aResultWindowIsSizedFromTheRegisteredMainWindow() {
        QSize main(1000, 700);
        // The provider reads main by reference, so each placement uses the size current at that
        // moment.
        set_main_window_size([&] { return main; });
        QWidget window;
        place_result_window(&window);
        // The window is 8 narrower and 58 shorter than the main window: 1000x700 gives 992x642,
        // and 800x600 gives 792x542.
        QCOMPARE(window.size(), QSize(992, 642));
        main = QSize(800, 600);
        place_result_window(&window);
        QCOMPARE(window.size(), QSize(792, 542));
        // With no provider, placing leaves the window at whatever size it has, here 300x200.
        set_main_window_size({});
        window.resize(300, 200);
        place_result_window(&window);
        QCOMPARE(window.size(), QSize(300, 200));
    }

    void currentPeriodMovesTogether() {
        sys().setCurrentPeriod(2011, 3);
        // cur_period counts months as year*12+month, so 2011 and 3 give 24135, while cur_month
        // keeps 3.
        QCOMPARE(int(sys().cur_period), 2011 * 12 + 3);
        QCOMPARE(int(sys().cur_month), 3);
    }
};

QTEST_MAIN(TestSysPublic)
#include "test_syspublic.moc"
