/*
 * Checks the data layer end to end against whichever engine the test build runs on, SQLite or a
 * PostgreSQL server, with branches where the two differ. It covers connection-string parsing,
 * failed opens, server-address parsing, transaction guards and savepoints, consistent reads, named
 * placeholders and binding, and the engine seam for portable tables, expressions, prefix searches
 * and databases. Most tests build a DbFixture, which gives an open connection to KT on a fresh
 * server. Some open a second Connection on the same base string to see what is committed from
 * outside. The data-driven tests pair a _data function with QFETCH.
 */
#include "platform/db/postgres_engine.h"
#include "platform/db/sqlite_engine.h"
#include "tests/platform/db/db_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <thread>

using namespace db;

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    // Key lookup ignores case ("data source" finds "Data Source") and values are trimmed. An empty
    // "Initial Catalog=" reads as no catalog, and appending a name to that base text has the same
    // effect as withCatalog().
    void connectionStringKeepsBaseShape() {
        const ConnectionString cs(QStringLiteral("Provider=sqlite; Data Source=/d/data ;Initial Catalog="));
        QCOMPARE(cs.provider(), QStringLiteral("sqlite"));
        QCOMPARE(cs.value(QStringLiteral("data source")), QStringLiteral("/d/data"));
        QCOMPARE(cs.catalog(), QString());
        const ConnectionString full(cs.withCatalog(QStringLiteral("TEST")));
        QCOMPARE(full.catalog(), QStringLiteral("TEST"));
        QCOMPARE(full.dataSource(), QStringLiteral("/d/data"));
        // Appending the name to the base string gives the same result.
        QCOMPARE(ConnectionString(cs.text() + QStringLiteral("TEST")).catalog(), QStringLiteral("TEST"));
    }

    // Each row is a connection-string template: "%base" becomes the fixture's base string and
    // "%dir" its temporary folder. The "unknown provider" and "wrong password" rows point at
    // master, which exists, so only the changes failedOpenThrows makes for those tags cause the
    // failure.
    void failedOpenThrows_data() {
        // "%base" is the fixture's base string, ending in "Initial Catalog=".
        QTest::addColumn<QString>("text");
        QTest::newRow("database not created") << "%baseNOSUCH";
        QTest::newRow("no catalogue") << "%base";
        // A name carrying a relative path, or a quote as in the next row, must be refused rather
        // than opened.
        QTest::newRow("path in the name") << "%base../KT";
        QTest::newRow("quote in the name") << "%baseK\"T";
        QTest::newRow("unknown provider") << "%basemaster";
        if (testengine::onPostgres()) {
            QTest::newRow("wrong password") << "%basemaster";
            QTest::newRow("nothing listening")
                << "Provider=postgresql;Data Source=127.0.0.1:1;User ID=x;Password=y;"
                   "Initial Catalog=KT";
        } else {
            // Opening master on a fresh server creates it, but when the data folder is missing the
            // open must still throw.
            QTest::newRow("missing folder")
                << "Provider=sqlite;Data Source=%dir/nowhere;Initial Catalog=master";
        }
    }
    void failedOpenThrows() {
        QFETCH(QString, text);
        DbFixture f;
        QString base = f.base();
        // Swaps the provider for a name the engine does not support.
        if (QByteArray(QTest::currentDataTag()) == "unknown provider")
            base.replace(QStringLiteral("Provider=") + testengine::engineName(),
                         QStringLiteral("Provider=SQLOLEDB.1"));
        // Puts "wrong" in front of the password value, so the login no longer matches.
        if (QByteArray(QTest::currentDataTag()) == "wrong password")
            base.replace(QStringLiteral("Password="), QStringLiteral("Password=wrong"));
        // QString::replace edits text in place and returns it, so both substitutions chain.
        Connection c(
            text.replace(QStringLiteral("%base"), base).replace(QStringLiteral("%dir"), f.dir.path()));
        QVERIFY_THROWS_EXCEPTION(Error, c.open());
        // A failed open leaves the connection closed.
        QVERIFY(!c.isOpen());
        // A fresh master connection checks, for every row, that the failed open did not create
        // NOSUCH as a side effect.
        db::Connection master(f.base() + QStringLiteral("master"));
        master.open();
        QVERIFY(!master.engine().databaseExists(master, QStringLiteral("NOSUCH")));
    }

    // The server box: host, host:port, [v6]:port, a socket folder; with the
    // operating system's login this computer's names go to the local socket.
    void serverBoxForms_data() {
        // Port 0 means no port was given. The boolean is the operating-system login.
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("integrated");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "db.example" << false << "db.example" << 0;
        QTest::newRow("host and port") << "db.example:5433" << false << "db.example" << 5433;
        QTest::newRow("v6 with port") << "[::1]:5434" << false << "::1" << 5434;
        // Without brackets the colons of an IPv6 address are not read as a port separator.
        QTest::newRow("bare v6") << "fe80::1" << false << "fe80::1" << 0;
        QTest::newRow("socket folder and port") << "/tmp/pg:5435" << true << "/tmp/pg" << 5435;
        // localhost with the own login gives an empty host, which selects the local socket.
        // "#local#" with a password gives localhost over the network instead.
        QTest::newRow("this computer, own login") << "localhost" << true << "" << 0;
        QTest::newRow("this computer, password") << "#local#" << false << "localhost" << 0;
        QTest::newRow("other computer, own login") << "db.example:5436" << true << "db.example" << 5436;
    }
    void serverBoxForms() {
        QFETCH(QString, server);
        QFETCH(bool, integrated);
        QFETCH(QString, host);
        QFETCH(int, port);
        // parseServer is static, so no connection or server is needed.
        const PostgresEngine::Address a = PostgresEngine::parseServer(server, integrated);
        QCOMPARE(a.host, host);
        QCOMPARE(a.port, port);
    }

    void serverLoginTakesTheConnectTimeout() {
        // The 6 seconds of the connection dialog reach the client library;
        // the operating system's login sends no password.
        const PostgresEngine engine;
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("timeout-probe"));
        // Configures a bare QSqlDatabase without opening it, so the test runs even without a
        // PostgreSQL server.
        engine.configure(
            d,
            ConnectionString(QStringLiteral("Provider=postgresql;Integrated Security=SSPI;User ID=sa;"
                                            "Password=secret;Data Source=localhost:5439;Initial Catalog=KT")),
            6, 30);
        QVERIFY(d.connectOptions().contains(QStringLiteral("connect_timeout=6")));
        // Integrated Security=SSPI replaces User ID=sa with the system user and drops the given
        // password.
        QCOMPARE(d.userName(), PostgresEngine::systemUser());
        QVERIFY(d.password().isEmpty());
        QCOMPARE(d.port(), 5439);
        // The handle must be let go before removeDatabase, because Qt warns when a connection is
        // removed while a QSqlDatabase still refers to it.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("timeout-probe"));
    }

    void operatingSystemLoginOverTheLocalSocket() {
        if (!testengine::onPostgres())
            QSKIP("a server login");
        const QString socket = qEnvironmentVariable("KESTREL_TEST_PG_SOCKET");
        if (socket.isEmpty())
            QSKIP("KESTREL_TEST_PG_SOCKET names no socket folder of the test server");
        DbFixture f;
        // The Database Prefix is copied from the fixture's base string so that catalog KT names
        // the fixture's database on the server.
        Connection c(
            QStringLiteral(
                "Provider=postgresql;Persist Security Info=False;User ID=sa;Integrated Security=SSPI;"
                "Data Source=%1;Database Prefix=%2;Initial Catalog=KT")
                .arg(socket, ConnectionString(f.base()).value(QStringLiteral("Database Prefix"))));
        c.open();
        QCOMPARE(c.scalar(QStringLiteral("select current_user")).toString(), PostgresEngine::systemUser());
    }

    // Opening master on a fresh server creates it. On PostgreSQL the real database name comes from
    // serverDatabase and the parsed string; on SQLite it is master.db in the data folder.
    void registerDatabaseIsCreatedOnFirstUse() {
        QTemporaryDir dir;
        QString base = testengine::freshServer(dir.path());
        Connection c(base + QStringLiteral("master"));
        c.open();
        QVERIFY(c.isOpen());
        if (testengine::onPostgres())
            QCOMPARE(c.scalar(QStringLiteral("select current_database()")).toString(),
                     PostgresEngine::serverDatabase(c.parsed(), QStringLiteral("master")));
        else
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("master.db"))));
        c.close();
        QVERIFY(!c.isOpen());
    }

    void safetySettingsAreOn() {
        DbFixture f;
        // A second connection of its own shows that the settings are set on each open, not only on
        // the fixture's connection.
        Connection c(f.base() + QStringLiteral("KT"));
        c.open();
        if (testengine::onPostgres()) {
            // A lock of another desktop is waited for as long as the command time-out.
            QCOMPARE(c.scalar(QStringLiteral("select current_setting('lock_timeout')")).toString(),
                     QStringLiteral("30s"));
        } else {
            QCOMPARE(c.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
            QCOMPARE(c.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
        }
        // Codes compare byte-wise, also through like.
        QCOMPARE(f.conn.scalar(QStringLiteral("select 'abc' like 'A%'")).toInt(), 0);
        QCOMPARE(f.conn.scalar(QStringLiteral("select 'a' = 'A'")).toInt(), 0);
        // Text columns of the seam sort by bytes whatever the server's locale.
        const Engine& e = f.conn.engine();
        f.conn.exec(e.createTableSql(
            {QStringLiteral("codes"), {{QStringLiteral("code"), ColumnType::Text, 10, true, {}}}, {}}));
        // Inserted out of order. Byte order puts '1' (0x31) before '10', then 'B' (0x42), '_'
        // (0x5F) and 'a' (0x61). A locale collation could fold case or move the underscore.
        for (const char* code : {"a", "B", "_", "10", "1"})
            f.conn.exec(QStringLiteral("insert into codes values (?)"), {QString::fromLatin1(code)});
        QStringList order;
        // A raw QSqlQuery on the connection's database, so the order comes from the server alone.
        QSqlQuery q(f.conn.database());
        q.exec(QStringLiteral("select code from codes order by code"));
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order, QStringList({"1", "10", "B", "_", "a"}));
    }

    // First the explicit begin and rollback, then a Transaction guard that rolls back on scope
    // exit, then a committed guard. Only row 4 survives, and a separate connection sees it.
    void rolledBackTransactionLeavesNothing() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table t (id integer primary key, name text)")));
        f.conn.beginTransaction();
        f.conn.exec(QStringLiteral("insert into t values (1, 'a')"));
        f.conn.exec(QStringLiteral("insert into t values (2, 'b')"));
        f.conn.rollback();
        QCOMPARE(f.count(QStringLiteral("t")), 0);
        {
            Transaction guard(f.conn);
            f.conn.exec(QStringLiteral("insert into t values (3, 'c')"));
            // leaving the scope without commit() rolls back
        }
        QCOMPARE(f.count(QStringLiteral("t")), 0);
        QVERIFY(!f.conn.inTransaction());
        {
            Transaction guard(f.conn);
            f.conn.exec(QStringLiteral("insert into t values (4, 'd')"));
            guard.commit();
        }
        // Committed data is there for another connection.
        Connection other(f.base() + QStringLiteral("KT"));
        other.open();
        QCOMPARE(other.scalar(QStringLiteral("select name from t")).toString(), QStringLiteral("d"));
    }

    // The thread opens its own connection, holds the row lock for 300 ms, then commits. The main
    // thread waits until the lock is taken before it writes.
    void secondWriterWaitsForTheFirst() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table t (id integer, n integer)")));
        f.conn.exec(QStringLiteral("insert into t values (1, 0)"));
        std::atomic<bool> locked{false};
        std::thread other([&] {
            // Another program's save holding the lock on the row for a moment.
            Connection c(f.base() + QStringLiteral("KT"));
            c.open();
            c.beginTransaction();
            c.exec(QStringLiteral("update t set n = n + 1 where id = 1"));
            // Set only after the update, so the row is already locked when the main thread starts.
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            c.commit();
        });
        while (!locked)
            std::this_thread::yield();
        // The timer spans both begin and update, so the wait counts wherever the engine makes the
        // second writer block. The 200 ms bound leaves slack below the 300 ms hold.
        QElapsedTimer timer;
        timer.start();
        f.conn.beginTransaction(); // waits, then gets the lock
        f.conn.exec(QStringLiteral("update t set n = n + 1 where id = 1"));
        f.conn.commit();
        other.join();
        QVERIFY(timer.elapsed() >= 200);
        // 2 shows both increments applied; neither overwrote the other.
        QCOMPARE(f.conn.scalar(QStringLiteral("select n from t")).toInt(), 2);
    }

    // A guard made inside a running transaction is a savepoint: it takes back
    // only its own writes, a failed statement included, and the outer
    // transaction decides about everything kept.
    void guardInsideATransactionIsASavepoint() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table t (id integer primary key, name text)")));
        const auto names = [&] {
            return testengine::column(f.conn, QStringLiteral("select name from t order by id"))
                .join(QLatin1Char(','));
        };
        {
            // No transaction is running yet, so this guard starts a real one rather than a
            // savepoint.
            Transaction outer(f.conn);
            QVERIFY(!outer.isSavepoint());
            f.conn.exec(QStringLiteral("insert into t values (1, 'kept')"));
            {
                Transaction inner(f.conn);
                QVERIFY(inner.isSavepoint());
                f.conn.exec(QStringLiteral("insert into t values (2, 'dropped')"));
                // A failed statement inside the savepoint: on PostgreSQL it
                // would abort the whole transaction without one.
                QVERIFY_THROWS_EXCEPTION(Error, f.conn.exec(QStringLiteral("insert into t values (1, 'x')")));
            } // not committed: back to the savepoint
            QVERIFY(f.conn.inTransaction());
            QCOMPARE(names(), QStringLiteral("kept"));
            {
                Transaction inner(f.conn);
                f.conn.exec(QStringLiteral("insert into t values (3, 'inner')"));
                {
                    // The innermost commit hands row 4 to inner, and inner's commit hands rows 3
                    // and 4 to outer.
                    Transaction innermost(f.conn);
                    f.conn.exec(QStringLiteral("insert into t values (4, 'innermost')"));
                    innermost.commit();
                }
                inner.commit();
            }
            QCOMPARE(names(), QStringLiteral("kept,inner,innermost"));
            // Nothing is committed before the outer guard commits.
            Connection other(f.base() + QStringLiteral("KT"));
            other.open();
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
            outer.commit();
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from t")).toInt(), 3);
        }
        QVERIFY(!f.conn.inTransaction());
        {
            // The outer rollback takes back what a committed savepoint kept.
            Transaction outer(f.conn);
            {
                Transaction inner(f.conn);
                f.conn.exec(QStringLiteral("insert into t values (5, 'gone')"));
                inner.commit();
            }
        }
        QVERIFY(!f.conn.inTransaction());
        QCOMPARE(names(), QStringLiteral("kept,inner,innermost"));
        {
            // A guard outliving its transaction ends quietly.
            Transaction outer(f.conn);
            // outer.rollback() ends the transaction while inner still exists. inner is destroyed
            // first at scope end and must not fail, and row 6 is gone.
            Transaction inner(f.conn);
            f.conn.exec(QStringLiteral("insert into t values (6, 'gone too')"));
            outer.rollback();
        }
        QCOMPARE(names(), QStringLiteral("kept,inner,innermost"));
    }

    // A second beginTransaction throws, unlike a Transaction guard, which would become a
    // savepoint. The rollback ends the open transaction before the fixture goes away.
    void nestedBeginIsRefused() {
        DbFixture f;
        f.conn.beginTransaction();
        QVERIFY_THROWS_EXCEPTION(Error, f.conn.beginTransaction());
        f.conn.rollback();
    }

    // A read of several statements sees one state of the database: what
    // another desktop commits meanwhile stays out until the read ends; inside
    // a running transaction it reads that transaction's own writes.
    void consistentReadSeesOneState() {
        // Inside the read the sum stays 1 although the other connection has committed (2, 10).
        // After the read it is 11. Within a write transaction a nested read sees its own row (3,
        // 100), giving 111, and leaves the transaction running.
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table t (id integer primary key, n integer)")));
        f.conn.exec(QStringLiteral("insert into t values (1, 1)"));
        const auto sum = [](Connection& c) {
            return c.scalar(QStringLiteral("select sum(n) from t")).toInt();
        };
        Connection other(f.base() + QStringLiteral("KT"));
        other.open();
        {
            ConsistentRead read(f.conn);
            QCOMPARE(sum(f.conn), 1);
            other.exec(QStringLiteral("insert into t values (2, 10)")); // does not wait for the reader
            QCOMPARE(sum(f.conn), 1);
        }
        QVERIFY(!f.conn.inTransaction());
        QCOMPARE(sum(f.conn), 11);
        {
            Transaction write(f.conn);
            f.conn.exec(QStringLiteral("insert into t values (3, 100)"));
            {
                ConsistentRead read(f.conn);
                QCOMPARE(sum(f.conn), 111);
            }
            QVERIFY(f.conn.inTransaction());
            write.commit();
        }
        QCOMPARE(sum(other), 111);
    }

    // Placeholders inside single quotes, double quotes and a -- comment are skipped, and a::int
    // stays a cast. The names list keeps every occurrence in order, kjnf twice, and each becomes
    // one "?", three in all.
    void placeholdersAreFoundOutsideQuotes() {
        const PreparedText p =
            prepareNamed(QStringLiteral("select ':no', \"a:b\" from t where x = :kjnf and y = :Kjyf -- "
                                        ":comment\n and z = :kjnf and c = a::int"));
        QCOMPARE(p.names,
                 (QStringList{QStringLiteral("kjnf"), QStringLiteral("Kjyf"), QStringLiteral("kjnf")}));
        QVERIFY(p.sql.contains(QStringLiteral("':no'")));
        QVERIFY(p.sql.contains(QStringLiteral("a::int")));
        QCOMPARE(p.sql.count(QLatin1Char('?')), 3);
        QCOMPARE(p.positional, 0);
        // A question mark inside text is no placeholder.
        DbFixture f;
        QCOMPARE(f.conn.scalar(QStringLiteral("select 'why?'")).toString(), QStringLiteral("why?"));
        // Only the bare ? is bound, to "a"; the quoted one stays text, giving "a?".
        QCOMPARE(f.conn.scalar(QStringLiteral("select ? || '?'"), {QStringLiteral("a")}).toString(),
                 QStringLiteral("a?"));
    }

    void valuesAreBoundNotSpliced() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table t (id integer, name text)")));
        // Stored and read back exactly as given, which shows the value is bound rather than pasted
        // into the SQL.
        const QString nasty = QStringLiteral("O'Brien'); drop table t; --");
        // A list binds by order of appearance, so :id gets 1 and :name gets the text.
        f.conn.exec(QStringLiteral("insert into t values (:id, :name)"), {1, nasty});
        QCOMPARE(f.conn.scalar(QStringLiteral("select name from t where id = :id"), {1}).toString(), nasty);
        // Map keys match placeholders regardless of case ("NAME" fills :name). exec returns the
        // affected row count, 1.
        QVariantMap named{{QStringLiteral("NAME"), QStringLiteral("x")}, {QStringLiteral("id"), 2}};
        QCOMPARE(f.conn.exec(QStringLiteral("insert into t values (:id, :name)"), named), 1);
        QCOMPARE(f.count(QStringLiteral("t")), 2);
        // One value for two placeholders throws instead of leaving :name unbound.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 f.conn.exec(QStringLiteral("insert into t values (:id, :name)"), {1}));
    }

    void failingStatementThrowsWithText() {
        DbFixture f;
        try {
            f.conn.exec(QStringLiteral("select * from no_such_table"));
            QFAIL("no error");
        } catch (const Error& e) {
            // The error text names the missing table, so the cause can be seen without the SQL.
            QVERIFY(e.message().contains(QStringLiteral("no_such_table")));
        }
    }

    void seamBuildsPortableTables() {
        DbFixture f;
        const Engine& e = f.conn.engine();
        // The table is built through the engine's createTableSql so the same definition works on
        // both engines.
        TableDef t{QStringLiteral("zwcl_ztmc"),
                   {{QStringLiteral("id"), ColumnType::Integer, 0, true, {}},
                    {QStringLiteral("code"), ColumnType::Text, 20, true, {}},
                    {QStringLiteral("ztmc"), ColumnType::Text, 50, false, {}},
                    {QStringLiteral("je"), ColumnType::Money, 0, true, QVariant::fromValue(Money())}},
                   {QStringLiteral("id")}};
        QVERIFY(!e.tableExists(f.conn, QStringLiteral("zwcl_ztmc")));
        f.conn.exec(e.createTableSql(t));
        QVERIFY(e.tableExists(f.conn, QStringLiteral("zwcl_ztmc")));
        // Table lookup ignores case.
        QVERIFY(e.tableExists(f.conn, QStringLiteral("ZWCL_ZTMC")));
        QCOMPARE(e.primaryKey(f.conn, QStringLiteral("zwcl_ztmc")), QStringList{QStringLiteral("id")});
        f.conn.exec(QStringLiteral("insert into zwcl_ztmc (id, code) values (1, 'test')"));
        // je was left out of the insert and takes its Money() default, read back as 0.
        QCOMPARE(f.conn.scalar(QStringLiteral("select je from zwcl_ztmc")).toLongLong(), 0);
        // The primary key on id rejects a second row with id 1.
        QVERIFY_THROWS_EXCEPTION(
            Error, f.conn.exec(QStringLiteral("insert into zwcl_ztmc (id, code) values (1, 'x')")));
    }

    void identityColumnIsAssignedAndBusinessKeyStaysUnique() {
        DbFixture f;
        const Engine& e = f.conn.engine();
        // The key is (kjnf, pzbh) while id is an identity column outside it.
        TableDef t{QStringLiteral("account"),
                   {{QStringLiteral("kjnf"), ColumnType::SmallInt, 0, true, {}},
                    {QStringLiteral("pzbh"), ColumnType::SmallInt, 0, true, {}},
                    {QStringLiteral("id"), ColumnType::Identity, 0, false, {}}},
                   {QStringLiteral("kjnf"), QStringLiteral("pzbh")}};
        f.conn.exec(e.createTableSql(t));
        const QList<ColumnInfo> cols = e.columns(f.conn, QStringLiteral("account"));
        QCOMPARE(cols.size(), 3);
        // Only the third column, id, is reported as identity.
        QVERIFY(cols[2].identity && !cols[0].identity);
        Query q(&f.conn);
        q.setLockType(LockType::BatchOptimistic);
        q.setSql(QStringLiteral("select * from account"));
        q.open();
        // Two appends leave id unset. applyUpdates inserts them in order, and the engine assigns 1
        // and 2.
        for (int no : {1, 2}) {
            q.append();
            q.setValue(QStringLiteral("kjnf"), 2024);
            q.setValue(QStringLiteral("pzbh"), no);
        }
        q.applyUpdates();
        q.first();
        QCOMPARE(q.asInt(QStringLiteral("id")), 1);
        q.next();
        QCOMPARE(q.asInt(QStringLiteral("id")), 2);
        // The (kjnf, pzbh) key rejects a second (2024, 1) even though id would differ.
        QVERIFY_THROWS_EXCEPTION(
            Error, f.conn.exec(QStringLiteral("insert into account (kjnf, pzbh) values (2024, 1)")));
    }

    void seamExpressions_data() {
        // Each row names one engine expression builder, the text bound to :v, and the expected
        // result.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date style 120") << "date120"
                                        << "2024-02-29 13:45:00"
                                        << "2024-02-29 13:45:00";
        // A day without a time gives midnight.
        QTest::newRow("date style 20 from a day") << "date20"
                                                  << "2024-02-29"
                                                  << "2024-02-29 00:00:00";
        QTest::newRow("text to integer") << "int"
                                         << "0042"
                                         << "42";
        // Counts characters, not bytes: four characters, which take 12 bytes in UTF-8.
        QTest::newRow("length of Chinese text") << "len"
                                                << "会计凭证"
                                                << "4";
    }
    void seamExpressions() {
        QFETCH(QString, expression);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        DbFixture f;
        const Engine& e = f.conn.engine();
        QString sql;
        if (expression == QLatin1String("date120"))
            sql = e.textToDate(QStringLiteral(":v"), DateStyle::Canonical120);
        else if (expression == QLatin1String("date20"))
            sql = e.textToDate(QStringLiteral(":v"), DateStyle::Canonical20);
        else if (expression == QLatin1String("int"))
            sql = e.textToInteger(QStringLiteral(":v"));
        else
            sql = e.textLength(QStringLiteral(":v"));
        // Each builder wraps the :v placeholder, and input is bound to it.
        const QVariant value = f.conn.scalar(QStringLiteral("select ") + sql, {input});
        // Text on one engine, a native date-time on the other: read as the data layer reads it.
        if (expression.startsWith(QLatin1String("date")))
            QCOMPARE(Engine::parseDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), expected);
        else
            QCOMPARE(value.toString(), expected);
    }

    void likePrefixMatchesOnlyThePrefix() {
        DbFixture f;
        const Engine& e = f.conn.engine();
        f.conn.exec(testengine::ddl(QStringLiteral("create table bmbm (bmbm text)")));
        for (const char* code : {"01", "0101", "0102", "02", "0_1x", "0_", "01%"})
            f.conn.exec(QStringLiteral("insert into bmbm values (?)"), {QString::fromLatin1(code)});
        const QString sql = QStringLiteral("select count(*) from bmbm where ") +
                            e.likeClause(QStringLiteral("bmbm"), QStringLiteral(":p"));
        // "01" matches 01, 0101, 0102 and 01%, giving 4.
        QCOMPARE(f.conn.scalar(sql, {Engine::likePrefixPattern(QStringLiteral("01"))}).toInt(), 4);
        // A typed "_" or "%" is a character, not a wildcard.
        QCOMPARE(f.conn.scalar(sql, {Engine::likePrefixPattern(QStringLiteral("0_"))}).toInt(), 2);
        // The escaped "01%" matches only the literal 01%, where a wildcard would take all four 01
        // codes.
        QCOMPARE(f.conn.scalar(sql, {Engine::likePrefixPattern(QStringLiteral("01%"))}).toInt(), 1);
    }

    void databasesAreCreatedListedAndDropped() {
        // The fixture opens master itself and creates nothing.
        DbFixture f(QStringLiteral("master"));
        const Engine& e = f.conn.engine();
        e.createDatabase(f.conn, QStringLiteral("A1"));
        QVERIFY(e.databaseExists(f.conn, QStringLiteral("A1")));
        // Creating an existing name, a name with a path, or dropping master all throw, as does
        // dropping A1 a second time.
        QVERIFY_THROWS_EXCEPTION(Error, e.createDatabase(f.conn, QStringLiteral("A1")));
        QVERIFY(e.listDatabases(f.conn).contains(QStringLiteral("A1")));
        QVERIFY_THROWS_EXCEPTION(Error, e.createDatabase(f.conn, QStringLiteral("../evil")));
        QVERIFY_THROWS_EXCEPTION(Error, e.dropDatabase(f.conn, QStringLiteral("master")));
        e.dropDatabase(f.conn, QStringLiteral("A1"));
        QVERIFY(!e.databaseExists(f.conn, QStringLiteral("A1")));
        QVERIFY_THROWS_EXCEPTION(Error, e.dropDatabase(f.conn, QStringLiteral("A1")));
    }

    void backupRestoresIntoANewDatabase() {
        DbFixture f;
        const Engine& e = f.conn.engine();
        // On PostgreSQL both backup and restore throw, and no file is left behind.
        if (testengine::onPostgres()) {
            // A server database moves through the set container only; the
            // engine never runs a dump program.
            const QString bak = f.dir.filePath(QStringLiteral("KT.bak"));
            QVERIFY_THROWS_EXCEPTION(Error, e.backupDatabase(f.conn, bak));
            QVERIFY(!QFile::exists(bak));
            QVERIFY_THROWS_EXCEPTION(Error, e.restoreDatabase(f.conn, QStringLiteral("COPY"), bak));
            return;
        }
        f.conn.exec(testengine::ddl(QStringLiteral("create table t (id integer primary key, name text)")));
        f.conn.exec(QStringLiteral("insert into t values (1, '实验帐套')"));
        const QString bak = f.dir.filePath(QStringLiteral("KT-2024-1-5.bak"));
        e.backupDatabase(f.conn, bak);
        // Backing up twice to the same path replaces the file instead of failing.
        e.backupDatabase(f.conn, bak); // overwrites
        // Deleted after the backup, so the row in COPY can only have come from the backup.
        f.conn.exec(QStringLiteral("delete from t"));
        QVERIFY_THROWS_EXCEPTION(Error, e.restoreDatabase(f.conn, QStringLiteral("KT"), bak)); // open here
        e.restoreDatabase(f.conn, QStringLiteral("COPY"), bak);
        Connection copy(f.base() + QStringLiteral("COPY"));
        copy.open();
        QCOMPARE(copy.scalar(QStringLiteral("select name from t")).toString(), QStringLiteral("实验帐套"));
        QFile junk(f.dir.filePath(QStringLiteral("junk.bak")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database at all");
        junk.close();
        // A file that is not a backup throws instead of creating OTHER.
        QVERIFY_THROWS_EXCEPTION(Error, e.restoreDatabase(f.conn, QStringLiteral("OTHER"), junk.fileName()));
    }
};

// No application with widgets is needed here, unlike the grid test.
QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
