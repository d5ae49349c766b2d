#include "core/formfactory.h"
#include "core/login2.h"
#include "core/main.h"
#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/schema/setfile.h"
#include "core/setbackup.h"
#include "core/setbackup_ui.h"
#include "core/setsettings.h"
#include "ledger/rules/posting.h"
#include "ledger/rules/voucher.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/money.h"
#include "tests/core/maintfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// A voucher of two posted lines with its balances, and both options on.
void addBookkeeping(MaintFixture& fx) {
    for (int line = 1; line <= 2; ++line)
        fx.set().exec("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, zd, jzbz, "
                      "total, linecount) values (2026, 1, 1, ?, ?, ?, '提现', ?, ?, '管理员', 1, 123456, 2)",
                      {line, QDateTime(QDate(2026, 1, 9), QTime(10, 0)), line == 1 ? "1001" : "1002",
                       line == 1 ? 123456 : 0, line == 1 ? 0 : 123456});
    fx.set().exec("update accountcount set jf1 = 123456 where itembm = '1001'");
    fx.set().exec("update accountcount set df1 = 123456 where itembm = '1002'");
    fx.set().exec("update ztxx set bz1 = 1, bz2 = 1");
}

// A backup of the set of addBookkeeping() with `craft` run on the file, or
// empty when one of them fails.
QString craftedBackup(MaintFixture& fx, const QStringList& craft) {
    addBookkeeping(fx);
    const QString file = fx.path("crafted.bak");
    if (!setbackup::backup(fx.set(), file, "test", nullptr))
        return {};
    schema::SqliteFile crafted(file);
    for (const QString& sql : craft) {
        QSqlQuery q(crafted.db());
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return {};
        }
    }
    return file;
}

QMap<QString, QStringList> everyTable(MaintFixture& fx) {
    QMap<QString, QStringList> out;
    for (const schema::TableDef& t : schema::setTables())
        out[t.name] = fx.rows(t.name);
    return out;
}

void answerBackup(dialogs::ScriptedResponder& answers, const QString& path) {
    answers.answer(dialogs::Button::Yes);
    answers.answerFile(path);
}

int logRows(MaintFixture& fx, const QString& title) {
    return fx.count("select count(*) from sjlog where title = ?", {title});
}

// Every row of every set table as text, dates in one form whatever engine
// handed them back, to compare a set across engines.
QMap<QString, QStringList> portableTables(db::Connection& set) {
    QMap<QString, QStringList> out;
    for (const schema::TableDef& t : schema::setTables()) {
        QSqlQuery q(set.database());
        q.exec("select * from " + t.name);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                values << (v.isNull() ? QStringLiteral("<null>")
                           : v.typeId() == QMetaType::QDateTime
                               ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")
                               : v.toString());
            }
            out[t.name] << values.join('|');
        }
        out[t.name].sort();
    }
    return out;
}

// `count` reviewed, unposted vouchers of two lines in 2026/1, of 100.00
// and up, in one transaction.
void addReviewedVouchers(MaintFixture& fx, int count) {
    db::Transaction tx(fx.set());
    for (int n = 1; n <= count; ++n)
        for (int line = 1; line <= 2; ++line)
            fx.set().exec("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, zd, "
                          "fhbz, fh, total, "
                          "linecount) values (2026, 1, ?, ?, ?, ?, '备用金', ?, ?, '李四', 1, '王五', ?, 2)",
                          {n, line, QDateTime(QDate(2026, 1, 9), QTime(10, 0)), line == 1 ? "1001" : "2001",
                           line == 1 ? 10000 + n : 0, line == 1 ? 0 : 10000 + n, 10000 + n});
    tx.commit();
}

// The login state of the set as it is stored (code lengths for posting).
SysPublic loggedIn(MaintFixture& fx) {
    SysPublic state = sys();
    apply_set_settings(*read_set_settings(fx.set()), state);
    return state;
}

// Run by the test program itself, as a second process: backs up the set of
// the connection string in the variable to the file named after it, and
// stops for good once the first table is in the new file, to be killed there.
constexpr char kBackupUntilKilled[] = "KESTREL_TEST_BACKUP_UNTIL_KILLED";

// The same for a restore of the file over the set, stopped for good once
// the voucher lines of the file are in the set's transaction.
constexpr char kRestoreUntilKilled[] = "KESTREL_TEST_RESTORE_UNTIL_KILLED";

// Marks the file and waits to be killed, once `table` is copied.
schema::TableCopied stopAfter(const QString& table, const QString& path) {
    return [table, path](const QString& copied) {
        if (copied != table)
            return;
        QFile(path + ".started").open(QIODevice::WriteOnly);
        for (;;)
            QThread::sleep(60);
    };
}

int untilKilled() {
    const bool backup = qEnvironmentVariableIsSet(kBackupUntilKilled);
    const QStringList args =
        qEnvironmentVariable(backup ? kBackupUntilKilled : kRestoreUntilKilled).split(u'\n');
    db::Connection set(args.value(0));
    set.open();
    SysPublic state;
    state.rights = right_flag::all;
    const QString path = args.value(1);
    if (backup)
        setbackup::backup(set, path, "test", nullptr, state, stopAfter("ztxx", path));
    else
        setbackup::restore(set, path, nullptr, state, stopAfter("account", path));
    return 1;
}

// Runs this test program as a second process on the set of `fx` and the
// file `path` (`variable` says what it does) until it stopped.
void startHalfway(QProcess& child, MaintFixture& fx, const char* variable, const QString& path) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, fx.set().connectionString() + u'\n' + path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + ".started"), 60000);
}

// The same, then kills it (SIGKILL) there.
void killHalfway(MaintFixture& fx, const char* variable, const QString& path) {
    QProcess child;
    startHalfway(child, fx, variable, path);
    child.kill();
    QVERIFY(child.waitForFinished());
}

// The indexes and key constraints of every set table as the engine states
// them.
QStringList setIndexes(MaintFixture& fx) {
    QStringList out;
    const schema::Dialect& dialect = schema::dialectFor(fx.set().database());
    for (const schema::TableDef& t : schema::setTables())
        for (const QString& sql : {dialect.tableIndexesSql(), dialect.tableKeysSql()}) {
            if (sql.isEmpty())
                continue;
            QSqlQuery q(fx.set().database());
            q.prepare(sql);
            q.addBindValue(t.name);
            if (!q.exec())
                return {q.lastError().text()};
            while (q.next())
                out << q.value(0).toString() + ": " + q.value(1).toString();
        }
    out.sort();
    return out;
}

} // namespace

class TestSetBackup : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { formfactory::unregisterAll(); }

    void defaultFileName_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("no leading zeros") << "test" << QDate(2012, 11, 9) << "test-2012-11-9.bak";
        QTest::newRow("two-digit day") << "ACME" << QDate(2026, 1, 31) << "ACME-2026-1-31.bak";
    }
    void defaultFileName() {
        QFETCH(QString, code);
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(setbackup::defaultFileName(code, day), name);
    }

    // The container is the same on both engines: a backup of the embedded
    // engine restores on the server and the other way round, every table alike.
    void backupTakenOnOneEngineRestoresOnTheOther() {
        if (!testengine::onPostgres())
            QSKIP("needs the PostgreSQL test server beside the embedded engine");
        MaintFixture fx; // the sample set on the server
        QTemporaryDir folder;
        db::Connection master(
            QStringLiteral("Provider=sqlite;Data Source=%1;Initial Catalog=master").arg(folder.path()));
        master.open();
        accountsets::restoreSet(master, "test", accountsets::preparedSet(KESTREL_BIN_DIR, "test"));
        db::Connection embedded(master.parsed().withCatalog("test"));
        embedded.open();
        for (int line = 1; line <= 2; ++line)
            embedded.exec(
                "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, zd, total, "
                "linecount) values (2026, 2, 7, ?, ?, ?, '嵌入', ?, ?, '管理员', 4200, 2)",
                {line, QDateTime(QDate(2026, 2, 3), QTime(8, 30)), line == 1 ? "1001" : "1002",
                 line == 1 ? 4200 : 0, line == 1 ? 0 : 4200});
        QString error;
        const QString fromEmbedded = fx.path("embedded.bak");
        QVERIFY2(setbackup::backup(embedded, fromEmbedded, "test", &error), qPrintable(error));
        QVERIFY2(setbackup::restore(fx.set(), fromEmbedded, &error), qPrintable(error));
        QCOMPARE(portableTables(fx.set()), portableTables(embedded));

        addBookkeeping(fx);
        const QString fromServer = fx.path("server.bak");
        QVERIFY2(setbackup::backup(fx.set(), fromServer, "test", &error), qPrintable(error));
        QVERIFY2(setbackup::restore(embedded, fromServer, &error), qPrintable(error));
        QCOMPARE(portableTables(embedded), portableTables(fx.set()));
        QCOMPARE(embedded.scalar("select count(*) from account").toInt(), 4);
    }

    void backupThenRestoreRoundTripsEveryTable() {
        MaintFixture fx;
        addBookkeeping(fx);
        // Bytes and text that the copy into a server must carry unchanged.
        fx.set().exec("insert into report (form, id, reportname, report) values ('mxz', 1, ?, ?)",
                      {QString("制表\t换行\n反斜杠\\N"), QByteArray("\0\t\n\\x00\r", 6)});
        const QMap<QString, QStringList> before = everyTable(fx);
        QVERIFY(before["account"].size() == 2 && !before["accountcount"].isEmpty() &&
                !before["iteminfo"].isEmpty());
        const QString file = fx.path("round.bak");
        QString error;
        QVERIFY2(setbackup::backup(fx.set(), file, "test", &error), qPrintable(error));
        QVERIFY(!QFile::exists(file + ".part"));
        const QStringList indexes = setIndexes(fx);
        for (const schema::TableDef& t : schema::setTables())
            fx.set().exec("delete from " + t.name);
        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QCOMPARE(everyTable(fx), before);
        // The set's indexes, set aside while the rows went in, are back.
        QCOMPARE(setIndexes(fx), indexes);
        QCOMPARE(fx.set().scalar("select report from report").toByteArray(), QByteArray("\0\t\n\\x00\r", 6));
    }

    // A file whose voucher lines hold the set's columns in another order, or
    // a column more, restores each value into its own column.
    void restoreTakesEachColumnByName_data() {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("extra");
        QTest::newRow("columns last first") << true << false;
        QTest::newRow("a column more") << false << true;
    }
    void restoreTakesEachColumnByName() {
        QFETCH(bool, reversed);
        QFETCH(bool, extra);
        MaintFixture fx;
        addBookkeeping(fx);
        const QMap<QString, QStringList> before = everyTable(fx);
        const QString file = fx.path("columns.bak");
        QString error;
        QVERIFY2(setbackup::backup(fx.set(), file, "test", &error), qPrintable(error));
        {
            QStringList columns;
            for (const schema::ColumnDef& c : schema::findTable(u"account")->columns)
                reversed ? columns.prepend(c.name) : columns.append(c.name);
            if (extra)
                columns << "7 as spare";
            schema::SqliteFile crafted(file);
            for (const QString& sql :
                 {"create table moved as select " + columns.join(", ") + " from account",
                  QString("drop table account"), QString("alter table moved rename to account")}) {
                QSqlQuery q(crafted.db());
                QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
            }
        }
        for (const schema::TableDef& t : schema::setTables())
            fx.set().exec("delete from " + t.name);
        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QCOMPARE(everyTable(fx), before);
    }

    // A set whose every amount lies at the edge of the range backs up and
    // restores unchanged: every money column of every table at +limit on
    // one row and -limit on another, and the posted lines and their balance
    // rows at the limit wherever their sums allow it.
    void setAtTheEdgesOfTheRangeRoundTrips() {
        MaintFixture fx;
        constexpr qint64 limit = 999'999'999'999;
        const Money high = Money::fromCents(limit);
        const Money low = Money::fromCents(-limit);
        QVERIFY(high == Money::amountLimit());
        db::Transaction tx(fx.set());
        // A one-line voucher a month on each account, both sides at the limit.
        for (int month = 1; month <= 12; ++month)
            for (int n = 1; n <= 2; ++n) {
                const Money at = n == 1 ? high : low;
                fx.set().exec(
                    "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, wbjf, "
                    "wbdf, zd, fhbz, jzbz, total, linecount) values (2026, ?, ?, 1, ?, ?, '边', ?, ?, "
                    "?, ?, '管理员', 1, 1, ?, 1)",
                    {month, n, QDateTime(QDate(2026, month, 1), QTime(9, 0)), n == 1 ? "1001" : "1002",
                     QVariant::fromValue(at), QVariant::fromValue(at),
                     QVariant::fromValue(n == 1 ? high : Money()),
                     QVariant::fromValue(n == 1 ? Money() : low), QVariant::fromValue(at)});
            }
        for (const char* code : {"1001", "1002"}) {
            const Money at = QLatin1String(code) == QLatin1String("1001") ? high : low;
            QStringList sets;
            QVariantList values;
            for (const char* column : {"ncye", "ljjf", "ljdf", "wbncye", "wbljjf", "wbljdf"}) {
                sets << QString(column) + " = ?";
                values << QVariant::fromValue(at);
            }
            for (int month = 1; month <= 12; ++month)
                for (const char* column : {"jf", "df", "wbjf"}) {
                    sets << QString(column) + QString::number(month) + " = ?";
                    values << QVariant::fromValue(at);
                }
            values << code;
            fx.set().exec("update accountcount set " + sets.join(", ") + " where itembm = ?", values);
        }
        // Every other table with an amount: a row at each edge.
        for (const schema::TableDef& t : schema::setTables()) {
            if (t.name == "account" || t.name == "accountcount")
                continue;
            QStringList columns;
            for (const schema::ColumnDef& c : t.columns)
                if (c.kind != schema::Kind::Identity)
                    columns << c.name;
            if (std::none_of(t.columns.begin(), t.columns.end(),
                             [](const schema::ColumnDef& c) { return c.kind == schema::Kind::Money; }))
                continue;
            for (int n = 0; n < 2; ++n) {
                QVariantList values;
                for (const schema::ColumnDef& c : t.columns) {
                    switch (c.kind) {
                    case schema::Kind::Identity:
                        continue;
                    case schema::Kind::Money:
                        values << QVariant::fromValue(n == 0 ? high : low);
                        break;
                    case schema::Kind::Text:
                        values << QString("边%1").arg(n).left(c.width > 0 ? c.width : 10);
                        break;
                    case schema::Kind::Date:
                        values << QDate(2026, 1, 1 + n);
                        break;
                    case schema::Kind::DateTime:
                        values << QDateTime(QDate(2026, 1, 1 + n), QTime(8, 0));
                        break;
                    case schema::Kind::Blob:
                        values << QByteArray("edge");
                        break;
                    case schema::Kind::Rate:
                        values << QVariant::fromValue(Rate::one());
                        break;
                    default:
                        values << (c.range ? c.range->first + n : qint64(90 + n));
                        break;
                    }
                }
                fx.set().exec("insert into " + t.name + " (" + columns.join(", ") + ") values (" +
                                  QStringList(columns.size(), "?").join(", ") + ")",
                              values);
            }
        }
        tx.commit();
        const QMap<QString, QStringList> before = everyTable(fx);
        QVERIFY(before["account"].join('\n').contains("999999999999"));
        QVERIFY(before["account"].join('\n').contains("-999999999999"));

        const QString file = fx.path("edges.bak");
        QString error;
        QVERIFY2(setbackup::backup(fx.set(), file, "test", &error), qPrintable(error));
        for (const schema::TableDef& t : schema::setTables())
            if (t.name != "ztxx" && t.name != "czyxx")
                fx.set().exec("delete from " + t.name);
        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QCOMPARE(everyTable(fx), before);
    }

    void secondBackupToTheSameFileReplacesTheFirst() {
        MaintFixture fx;
        const QString file = fx.path("twice.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        fx.set().exec("update ztxx set kjyf = 7");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        QVERIFY(!QFile::exists(file + ".part"));
        fx.set().exec("update ztxx set kjyf = 1");
        QVERIFY(setbackup::restore(fx.set(), file, nullptr));
        QCOMPARE(fx.count("select kjyf from ztxx"), 7);
    }

    void restoreOfAnEarlierPeriodMovesTheLoginStateBack() {
        MaintFixture fx;
        Tmainform main;
        refresh_status_bar();
        const QString file = fx.path("before-close.bak");
        dialogs::ScriptedResponder answers;
        answerBackup(answers, file);
        MenuItem63Click();
        QCOMPARE(answers.messageTexts(), QStringList({"确认进行帐套备份吗？  ", "备份完成！   "}));
        QCOMPARE(logRows(fx, "完成备份"), 1);
        QVERIFY(answers.files().at(0).directory.endsWith(
            "/bak/test-" + QString::number(QDate::currentDate().year()) + "-" +
            QString::number(QDate::currentDate().month()) + "-" +
            QString::number(QDate::currentDate().day()) + ".bak"));

        // The month is closed after the backup.
        fx.set().exec("update ztxx set kjyf = 2");
        sys().setCurrentPeriod(2026, 2);
        refresh_status_bar();
        QCOMPARE(main.statusPanel(1), QString("会计期间：2026年2月"));

        answers.clear();
        answerBackup(answers, file);
        MenuItem64Click();
        QCOMPARE(answers.messageTexts(), QStringList({"确认进行帐套恢复吗？  ", "恢复完成！   "}));
        QCOMPARE(fx.count("select kjyf from ztxx"), 1);
        QCOMPARE(int(sys().cur_month), 1);
        QCOMPARE(int(sys().cur_period), 2026 * 12 + 1);
        QCOMPARE(main.statusPanel(1), QString("会计期间：2026年1月"));
        QCOMPARE(logRows(fx, "完成恢复"), 1);
    }

    void restoreWithoutTheLoggedInOperatorRunsTheLogin() {
        MaintFixture fx;
        Tmainform main;
        const QString file = fx.path("admin-only.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        fx.set().exec("insert into czyxx (id, name, mm, bz15) values (2, '李四', '', 1)");
        sys().operator_id = 2;
        sys().operator_name = "李四";
        formfactory::registerWindow("Tlogin2", [] { return new Tlogin2; });
        dialogs::ScriptedResponder answers;
        answerBackup(answers, file);
        answers.answerExec([](QDialog* d) {
            auto* login = qobject_cast<Tlogin2*>(d);
            login->setCurrentOperator(0);
            login->BitBtn1Click();
            return -1;
        });
        MenuItem64Click();
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(sys().operator_id, 1);
        QCOMPARE(main.statusPanel(2), QString("操作员：管理员"));
    }

    void unreadableFileLeavesTheSetAsItWas_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("foreign text") << "text";
        QTest::newRow("foreign database") << "database";
    }
    void unreadableFileLeavesTheSetAsItWas() {
        QFETCH(QString, kind);
        MaintFixture fx;
        addBookkeeping(fx);
        const QString file = fx.path("bad.bak");
        if (kind == "truncated") {
            QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == "text") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a backup at all\n");
        } else {
            schema::SqliteFile other(file);
            QSqlQuery(other.db()).exec("create table ztxx (kjnf int)");
        }
        fx.set().exec("update ztxx set kjyf = 5");
        const QMap<QString, QStringList> before = everyTable(fx);
        dialogs::ScriptedResponder answers;
        answerBackup(answers, file);
        MenuItem64Click();
        // The message names the file below "恢复出错！   ".
        const QStringList texts = answers.messageTexts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QString("确认进行帐套恢复吗？  "));
        QVERIFY2(texts[1].startsWith("恢复出错！   \nbad.bak ") ||
                     texts[1].startsWith("恢复出错！   \n备份文件 bad.bak "),
                 qPrintable(texts[1]));
        QVERIFY(fx.set().isOpen());
        QCOMPARE(everyTable(fx), before);
    }

    // The backup reads lines and balances as of one moment: a voucher saved
    // and a posting committed by another desktop between the read of the
    // lines and of the balances reach neither (and wait for nothing). A
    // file with unposted lines but posted balances would double every
    // figure of the month once restored and posted again.
    void backupIsOneSnapshotWhileAnotherDesktopPosts() {
        MaintFixture fx;
        constexpr int kVouchers = 2500;
        addReviewedVouchers(fx, kVouchers);
        SysPublic desktop = loggedIn(fx);
        db::Connection other(fx.set().connectionString());
        other.open();
        QStringList during;
        const QString file = fx.path("during.bak");
        QString error;
        const bool written =
            setbackup::backup(fx.set(), file, "test", &error, sys(), [&](const QString& table) {
                if (table != QLatin1String("account"))
                    return;
                ledger::Voucher v(other, desktop);
                v.startNew();
                v.lines.resize(2);
                v.lines[0].itembm = "1001";
                v.lines[0].jfje = Money::fromUnits(7);
                v.lines[0].pzzy = "备份时";
                v.lines[1].itembm = "2001";
                v.lines[1].dfje = Money::fromUnits(7);
                v.lines[1].pzzy = "备份时";
                during << v.save_pz([](const QString&) { return true; }).message;
                during << ledger::post_period(other, desktop).message;
            });
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(during, QStringList({QString(), QStringLiteral("登帐成功    ")}));
        QCOMPARE(fx.count("select count(*) from account where jzbz = 1"), 2 * kVouchers);
        other.close(); // a restore waits for the other desktop to leave the set

        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QCOMPARE(fx.count("select count(*) from account"), 2 * kVouchers);
        QCOMPARE(fx.count("select count(*) from account where jzbz = 1"), 0);
        QCOMPARE(fx.count("select count(*) from accountcount where jf1 <> 0 or df1 <> 0"), 0);
        QCOMPARE(ledger::post_period(fx.set(), desktop).result, ledger::PostingOutcome::Done);
        const qint64 lines = fx.set().scalar("select sum(jfje) from account where jzbz = 1").toLongLong();
        QCOMPARE(fx.set().scalar("select sum(jf1) from accountcount where itembm = '1001'").toLongLong(),
                 lines);
        QCOMPARE(fx.set().scalar("select sum(df1) from accountcount where itembm = '2001'").toLongLong(),
                 lines);
    }

    // A backup killed halfway leaves the earlier backup under the name
    // whole and no journal; the next backup to that name clears the part
    // file and leaves only itself.
    void killedBackupLeavesTheEarlierOneWhole() {
        MaintFixture fx;
        const QString file = fx.path("killed.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        fx.set().exec("update ztxx set kjyf = 7");
        killHalfway(fx, kBackupUntilKilled, file);
        // The part file keeps no journal beside it, and what it holds is
        // never taken for the backup.
        QVERIFY(QFile::exists(file + ".part"));
        QVERIFY(!QFile::exists(file + ".part-journal"));
        QCOMPARE(QDir(fx.path(QString())).entryList({"killed.bak*"}, QDir::Files),
                 QStringList({"killed.bak", "killed.bak.part", "killed.bak.started"}));

        QString error;
        QVERIFY2(setbackup::checkFile(file, &error), qPrintable(error));
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        QVERIFY(!QFile::exists(file + ".part"));
        QVERIFY(!QFile::exists(file + ".part-journal"));
        fx.set().exec("update ztxx set kjyf = 1");
        QVERIFY(setbackup::restore(fx.set(), file, nullptr));
        QCOMPARE(fx.count("select kjyf from ztxx"), 7);
    }

    // A backup to another name in the folder (the next day's default name)
    // removes what a killed backup left there, and only that: the part file
    // of a backup still being written by another desktop stays, and goes
    // with the first backup after that one was killed too.
    void nextBackupRemovesWhatAKilledOneLeft() {
        MaintFixture fx;
        const QString killed = fx.path("set-2026-1-8.bak");
        killHalfway(fx, kBackupUntilKilled, killed);
        QVERIFY(QFile::exists(killed + ".part"));
        QProcess writing;
        const QString alive = fx.path("desk2.bak");
        startHalfway(writing, fx, kBackupUntilKilled, alive);
        QVERIFY(QFile::exists(alive + ".part"));
        QFile other(fx.path("notes.part"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a backup of ours");
        other.close();

        QVERIFY(setbackup::backup(fx.set(), fx.path("set-2026-1-9.bak"), "test", nullptr));
        const auto parts = [&] { return QDir(fx.path(QString())).entryList({"*.part*"}, QDir::Files); };
        QCOMPARE(parts(), QStringList({"desk2.bak.part", "notes.part"}));
        writing.kill();
        QVERIFY(writing.waitForFinished());
        QVERIFY(setbackup::backup(fx.set(), fx.path("set-2026-1-10.bak"), "test", nullptr));
        QCOMPARE(parts(), QStringList({"notes.part"}));
        QString error;
        QVERIFY2(setbackup::checkFile(fx.path("set-2026-1-9.bak"), &error), qPrintable(error));
    }

    // Another desktop has the set open: the restore would replace the set
    // under it without its knowing, so it is refused and the set stays;
    // once the other desktop has left the set, the restore goes ahead.
    void restoreWhileAnotherDesktopHasTheSetOpenIsRefused() {
        MaintFixture fx;
        addBookkeeping(fx);
        const QString file = fx.path("shared.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        fx.set().exec("update ztxx set kjyf = 5");
        const QMap<QString, QStringList> before = everyTable(fx);
        auto other = std::make_unique<db::Connection>(fx.set().connectionString());
        other->open();
        dialogs::ScriptedResponder answers;
        answerBackup(answers, file);
        MenuItem64Click();
        QCOMPARE(answers.messageTexts(),
                 QStringList({"确认进行帐套恢复吗？  ",
                              "恢复出错！   \n另一台电脑正打开着这个帐套，请在那里退出这个帐套后再恢复"}));
        QCOMPARE(everyTable(fx), before);
        // The other desktop goes on working on the set as it was.
        QCOMPARE(other->scalar("select kjyf from ztxx").toInt(), 5);

        other.reset();
        answers.clear();
        answerBackup(answers, file);
        MenuItem64Click();
        QCOMPARE(answers.messageTexts(), QStringList({"确认进行帐套恢复吗？  ", "恢复完成！   "}));
        QCOMPARE(fx.count("select kjyf from ztxx"), 1);
    }

    // A list of this program still reading its rows as they are shown (the
    // voucher query over a year) holds a snapshot of the set on the reader
    // connection; the restore has it take in the rest of its rows first,
    // instead of waiting for it and failing, and the list is whole.
    void restoreWhileAListIsStillReadingFinishesTheList() {
        MaintFixture fx;
        addReviewedVouchers(fx, 2000);
        const QString file = fx.path("reading.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        db::Query list(&fx.set());
        list.setFetchAsShown(true);
        list.setSql("select kjnf, kjyf, pzbh, pzfl, pzzy, jfje, dfje from account where kjnf = 2026");
        list.open();
        QVERIFY(list.moreToFetch());
        QVERIFY(list.recordCount() < 4000);
        fx.set().exec("update ztxx set kjyf = 5");
        QElapsedTimer took;
        took.start();
        QString error;
        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!list.moreToFetch());
        QCOMPARE(list.recordCount(), 4000);
        QCOMPARE(fx.count("select kjyf from ztxx"), 1);
        // The list reads again as it is shown, on a reader of its own again.
        list.open();
        QVERIFY(list.moreToFetch());
        list.fetchAll();
        QCOMPARE(list.recordCount(), 4000);
    }

    // A restore killed halfway, with the file's voucher lines copied and the
    // set's indexes dropped for the copy, leaves every row and every index
    // of the set as it was; the set takes the restore again afterwards.
    void killedRestoreLeavesTheSetAsItWas() {
        MaintFixture fx;
        addBookkeeping(fx);
        const QString file = fx.path("earlier.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        fx.set().exec("delete from account");
        fx.set().exec("update ztxx set kjyf = 5");
        const QMap<QString, QStringList> before = everyTable(fx);
        const QStringList indexes = setIndexes(fx);
        QVERIFY2(indexes.size() > 20, qPrintable(indexes.join('\n')));
        // The restoring program is the only one on the set.
        fx.set().close();
        killHalfway(fx, kRestoreUntilKilled, file);
        fx.set().open();
        // The server notices the killed program's session gone a moment later.
        QTRY_VERIFY(fx.set().engine().takeSoleUse(fx.set()) != nullptr);

        QCOMPARE(everyTable(fx), before);
        QCOMPARE(setIndexes(fx), indexes);
        QString error;
        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QCOMPARE(fx.count("select count(*) from account"), 2);
        QCOMPARE(fx.count("select kjyf from ztxx"), 1);
        QCOMPARE(setIndexes(fx), indexes);
    }

    // A file that looks like a backup but would leave a set nobody can log
    // in to, that no longer opens, or whose figures break posting later, is
    // refused before the set is touched, naming the first fault.
    void craftedBackupIsRefused_data() {
        QTest::addColumn<QStringList>("craft");
        QTest::addColumn<QString>("fault");
        // A table of the file rebuilt without its constraints, as a crafted
        // file would have it.
        const auto loose = [](const QString& t) {
            return QStringList{"create table loose as select * from " + t, "drop table " + t,
                               "alter table loose rename to " + t};
        };
        QTest::newRow("no settings") << QStringList{"drop table ztxx"} << "备份文件中没有数据表 ztxx";
        QTest::newRow("no operators") << QStringList{"drop table czyxx"} << "备份文件中没有数据表 czyxx";
        QTest::newRow("no chart") << QStringList{"drop table iteminfo"} << "备份文件中没有数据表 iteminfo";
        QTest::newRow("two settings rows") << QStringList{"insert into ztxx select * from ztxx"}
                                           << "数据表 ztxx 应恰有一行帐套设置，备份文件中有 2 行";
        QTest::newRow("no administrator")
            << QStringList{"update czyxx set id = 2"} << "数据表 czyxx 中没有管理员（编号 1 的操作员）";
        QTest::newRow("fraction of a cent") << QStringList{"update account set jfje = 1234.5 where pzfl = 2"}
                                            << "数据表 account 第 2 行的 jfje 金额不是整分";
        QTest::newRow("amount as text") << QStringList{"update account set dfje = 'abc' where pzfl = 1"}
                                        << "数据表 account 第 1 行的 dfje 不是金额";
        QTest::newRow("month 13") << QStringList{"update account set kjyf = 13 where pzfl = 2"}
                                  << "数据表 account 第 2 行的 kjyf 13 不在 1 到 12 之间";
        QTest::newRow("right flag 2")
            << QStringList{"update czyxx set bz3 = 2"} << "数据表 czyxx 第 1 行的 bz3 2 不在 0 到 1 之间";
        QTest::newRow("empty right flag") << loose("czyxx") + QStringList{"update czyxx set bz1 = null"}
                                          << "数据表 czyxx 第 1 行的 bz1 不能为空";
        QTest::newRow("name too long")
            << loose("account") + QStringList{"update account set zd = '一二三四五六七八九十十一'"}
            << "数据表 account 第 1 行的 zd 超过 10 个字符";
        QTest::newRow("no such day")
            << QStringList{"update account set rq = '2026-02-30 10:00:00' where pzfl = 2"}
            << "数据表 account 第 2 行的 rq 不是有效的日期";
        QTest::newRow("day without leading zeros")
            << QStringList{"update account set rq = '2026-1-9 10:00:00' where pzfl = 2"}
            << "数据表 account 第 2 行的 rq 不是有效的日期";
        QTest::newRow("hour 25")
            << QStringList{"update account set rq = '2026-01-09 25:00:00' where pzfl = 1"}
            << "数据表 account 第 1 行的 rq 不是有效的日期";
        QTest::newRow("month missing")
            << QStringList{"drop index if exists account_voucher", "drop index if exists account_item",
                           "drop index if exists account_year_item", "alter table account drop column kjyf"}
            << "数据表 account 缺少列 kjyf";
        // The vouchers as a whole: what posting and the books take for granted.
        QTest::newRow("account not in the chart")
            << QStringList{"update account set itembm = '8888' where pzfl = 2"}
            << "2026年1月第1号凭证第 2 行的科目 8888 不在科目表中";
        QTest::newRow("line without an account")
            << QStringList{"update account set itembm = null where pzfl = 1"}
            << "2026年1月第1号凭证第 1 行没有科目";
        QTest::newRow("debits and credits differ")
            << QStringList{"update account set dfje = 123455 where pzfl = 2"}
            << "2026年1月第1号凭证借方合计 1234.56 与贷方合计 1234.55 不等";
        QTest::newRow("amount beyond a money column")
            << QStringList{"update account set jfje = 1000000000000000000, dfje = 0 where pzfl = 1"}
            << "数据表 account 第 1 行的 jfje 金额 1000000000000000000 超出金额的范围";
        QTest::newRow("largest 64-bit amount")
            << QStringList{"update account set dfje = 9223372036854775807, jfje = 0 where pzfl = 2"}
            << "数据表 account 第 2 行的 dfje 金额 9223372036854775807 超出金额的范围";
        QTest::newRow("one cent past the range")
            << QStringList{"update account set jfje = 1000000000000, dfje = 0 where pzfl = 1"}
            << "数据表 account 第 1 行的 jfje 金额 1000000000000 超出金额的范围";
        QTest::newRow("one cent below the range")
            << QStringList{"update account set wbdf = -1000000000000 where pzfl = 1"}
            << "数据表 account 第 1 行的 wbdf 金额 -1000000000000 超出金额的范围";
        // Each amount fits, their sum does not.
        QTest::newRow("voucher total beyond a money column")
            << QStringList{"update account set jfje = 999999999999, dfje = 0, total = 0"}
            << "2026年1月第1号凭证的借方合计超出金额的范围";
        QTest::newRow("line count") << QStringList{"update account set linecount = 3 where pzfl = 1"}
                                    << "2026年1月第1号凭证有 2 行，行上记的行数不是 2";
        QTest::newRow("line count missing") << QStringList{"update account set linecount = null"}
                                            << "2026年1月第1号凭证有 2 行，行上记的行数不是 2";
        QTest::newRow("line numbers") << QStringList{"update account set pzfl = 3 where pzfl = 2"}
                                      << "2026年1月第1号凭证的行号不是 1 到 2";
        QTest::newRow("voucher total") << QStringList{"update account set total = 1 where pzfl = 2"}
                                       << "2026年1月第1号凭证行上记的合计不是借方合计 1234.56";
        QTest::newRow("line total above the voucher's")
            << QStringList{"update account set total = 123457 where pzfl = 2"}
            << "2026年1月第1号凭证行上记的合计不是借方合计 1234.56";
        // The code structure: what a new set may be given, nothing else.
        QTest::newRow("first level of 99 digits")
            << QStringList{"update ztxx set kmcd1 = 99"}
            << "数据表 ztxx 的各级科目长度 99-3-2-2-2-2 不是帐套允许的结构（第一级 4 位，第二级 3 位，"
               "第三到第六级各 1 到 3 位）";
        QTest::newRow("second level of 2 digits")
            << QStringList{"update ztxx set kmcd2 = 2"}
            << "数据表 ztxx 的各级科目长度 4-2-2-2-2-2 不是帐套允许的结构（第一级 4 位，第二级 3 位，"
               "第三到第六级各 1 到 3 位）";
        QTest::newRow("level without digits")
            << QStringList{"update ztxx set kmcd6 = null"}
            << "数据表 ztxx 的各级科目长度 4-3-2-2-2-空 不是帐套允许的结构（第一级 4 位，第二级 3 位，"
               "第三到第六级各 1 到 3 位）";
        // The balance rows against the posted lines, as posting adds them.
        QTest::newRow("balance not the posted lines")
            << QStringList{"update accountcount set jf1 = 1 where itembm = '1001'"}
            << "数据表 accountcount 中科目 1001 2026年1月的借方发生额 0.01 与已登帐凭证行的合计 1234.56 不符";
        QTest::newRow("balance of an unposted month")
            << QStringList{"update accountcount set df12 = 500 where itembm = '1002001'"}
            << "数据表 accountcount 中科目 1002001 2026年12月的贷方发生额 5.00 与已登帐凭证行的合计 0.00 "
               "不符";
        QTest::newRow("posted line not in its parent's balance")
            << QStringList{"update account set itembm = '1002001' where pzfl = 2",
                           "update accountcount set df1 = 0 where itembm = '1002'",
                           "update accountcount set df1 = 123456 where itembm = '1002001'"}
            << "数据表 accountcount 中科目 1002 2026年1月的贷方发生额 0.00 与已登帐凭证行的合计 1234.56 不符";
        QTest::newRow("foreign amount on the wrong side")
            << QStringList{"update account set wbdf = 100 where pzfl = 2",
                           "update accountcount set wbjf1 = 100 where itembm = '1002'"}
            << "数据表 accountcount 中科目 1002 2026年1月的外币借方发生额 1.00 与已登帐凭证行的合计 0.00 "
               "不符";
        QTest::newRow("posted line without a balance row")
            << QStringList{"delete from accountcount where itembm = '1002'"}
            << "科目 1002 2026年有已登帐的凭证行，数据表 accountcount 中没有它这一年的余额行";
    }
    void craftedBackupIsRefused() {
        QFETCH(QStringList, craft);
        QFETCH(QString, fault);
        MaintFixture fx;
        const QString file = craftedBackup(fx, craft);
        QVERIFY(!file.isEmpty());
        fx.set().exec("update ztxx set kjyf = 5");
        const QMap<QString, QStringList> before = everyTable(fx);
        dialogs::ScriptedResponder answers;
        answerBackup(answers, file);
        MenuItem64Click();
        QCOMPARE(answers.messageTexts(), QStringList({"确认进行帐套恢复吗？  ", "恢复出错！   \n" + fault}));
        QCOMPARE(everyTable(fx), before);
    }

    // A line's time of day as the file holds it comes back as that moment,
    // before 2000 and after, on a leap day, at the ends of the years a
    // date may have; a day alone is its midnight; a time written otherwise
    // than the program writes it (which a server reads from its text) too.
    void restoredTimesAreTheFilesMoments_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("moment");
        const auto at = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
        };
        QTest::newRow("2000") << "2000-01-01 00:00:00" << at(2000, 1, 1, 0, 0, 0);
        QTest::newRow("before 2000") << "1999-12-31 23:59:59" << at(1999, 12, 31, 23, 59, 59);
        QTest::newRow("leap day") << "2024-02-29 12:34:56" << at(2024, 2, 29, 12, 34, 56);
        QTest::newRow("1900") << "1900-03-01 00:00:01" << at(1900, 3, 1, 0, 0, 1);
        QTest::newRow("first year") << "1000-01-01 00:00:00" << at(1000, 1, 1, 0, 0, 0);
        QTest::newRow("last second") << "9999-12-31 23:59:59" << at(9999, 12, 31, 23, 59, 59);
        QTest::newRow("day alone") << "2026-01-09" << at(2026, 1, 9, 0, 0, 0);
        QTest::newRow("written otherwise") << "2026-03-04T05:06:07" << at(2026, 3, 4, 5, 6, 7);
    }
    void restoredTimesAreTheFilesMoments() {
        QFETCH(QString, stored);
        QFETCH(QDateTime, moment);
        MaintFixture fx;
        const QString file = craftedBackup(fx, {"update account set rq = '" + stored + "' where pzfl = 1"});
        QVERIFY(!file.isEmpty());
        fx.set().exec("delete from account");
        QString error;
        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QCOMPARE(fx.count("select count(*) from account"), 2);
        QCOMPARE(fx.set().scalar("select rq from account where pzfl = 1").toDateTime(), moment);
        QCOMPARE(fx.set().scalar("select rq from account where pzfl = 2").toDateTime(),
                 QDateTime(QDate(2026, 1, 9), QTime(10, 0)));
    }

    // A set whose column is wider than the schema's (as an earlier version
    // may have made it on a server) takes the file's rows all the same.
    void restoreIntoAWiderColumnTakesTheRows() {
        MaintFixture fx;
        addBookkeeping(fx);
        const QString file = fx.path("wider.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        if (fx.set().engine().provider() == "postgresql")
            fx.set().exec("alter table account alter column pzbh type integer");
        const QMap<QString, QStringList> before = everyTable(fx);
        fx.set().exec("delete from account");
        QString error;
        QVERIFY2(setbackup::restore(fx.set(), file, &error), qPrintable(error));
        QCOMPARE(everyTable(fx), before);
    }

    // A file whose values pass but whose rows the set cannot take (two
    // balance rows of one account and year) fails while being copied in,
    // and the set stays as it was, on either engine.
    void copyThatFailsHalfwayLeavesTheSet() {
        MaintFixture fx;
        addBookkeeping(fx);
        const QString file = fx.path("doubled.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        {
            schema::SqliteFile crafted(file);
            QSqlQuery q(crafted.db());
            QVERIFY(q.exec("drop index if exists accountcount_year_item"));
            QVERIFY(q.exec("insert into accountcount select * from accountcount where itembm = '1001'"));
        }
        fx.set().exec("update ztxx set kjyf = 5");
        const QMap<QString, QStringList> before = everyTable(fx);
        dialogs::ScriptedResponder answers;
        answerBackup(answers, file);
        MenuItem64Click();
        QCOMPARE(answers.messageTexts().size(), 2);
        QVERIFY2(answers.messageTexts()[1].startsWith("恢复出错！   \n写入帐套时出错，帐套保持原样（"),
                 qPrintable(answers.messageTexts()[1]));
        QCOMPARE(everyTable(fx), before);
        // The connection is usable after the failed copy.
        QCOMPARE(fx.count("select kjyf from ztxx"), 5);
    }

    // An operator who has no right to them is refused at once, before any
    // question, and the rules refuse on their own as well.
    void backupAndRestoreNeedTheirRight() {
        MaintFixture fx;
        const QString file = fx.path("right.bak");
        QVERIFY(setbackup::backup(fx.set(), file, "test", nullptr));
        sys().rights &= ~(1u << (right_flag::backup - 1));
        dialogs::ScriptedResponder answers;
        MenuItem63Click();
        MenuItem64Click();
        QCOMPARE(answers.messageTexts(), QStringList(2, QStringLiteral("您没有使用授权！  ")));
        QString error;
        QVERIFY(!setbackup::backup(fx.set(), fx.path("other.bak"), "test", &error));
        QCOMPARE(error, QStringLiteral("您没有使用授权！  "));
        QVERIFY(!QFile::exists(fx.path("other.bak")));
        fx.set().exec("update ztxx set kjyf = 5");
        QVERIFY(!setbackup::restore(fx.set(), file, &error));
        QCOMPARE(error, QStringLiteral("您没有使用授权！  "));
        QCOMPARE(fx.count("select kjyf from ztxx"), 5);
    }

    void unwritableTargetReportsAnErrorAndLogsNothing() {
        MaintFixture fx;
        dialogs::ScriptedResponder answers;
        answerBackup(answers, fx.path("no/such/folder/x.bak"));
        MenuItem63Click();
        QCOMPARE(answers.messageTexts(), QStringList({"确认进行帐套备份吗？  ", "备份出错！   "}));
        QCOMPARE(logRows(fx, "完成备份"), 0);
        QVERIFY(!QFile::exists(fx.path("no/such/folder/x.bak")));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kBackupUntilKilled) || qEnvironmentVariableIsSet(kRestoreUntilKilled)) {
        QCoreApplication app(argc, argv);
        return untilKilled();
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSetBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_setbackup.moc"
