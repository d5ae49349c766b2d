#include "dialogs.h"
#include "formfactory.h"
#include "login2.h"
#include "main.h"
#include "maintfixture.h"
#include "schema.h"
#include "setbackup.h"
#include "setbackup_ui.h"
#include "setfile.h"

#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A voucher of two posted lines with its balances, and both options on.
void addBookkeeping(MaintFixture& fx) {
    for (int line = 1; line <= 2; ++line)
        fx.set().exec("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, zd, jzbz) "
                      "values (2026, 1, 1, ?, ?, ?, '提现', ?, ?, '管理员', 1)",
                      {line, QDateTime(QDate(2026, 1, 9), QTime(10, 0)), line == 1 ? "1001" : "1002",
                       line == 1 ? 123456 : 0, line == 1 ? 0 : 123456});
    fx.set().exec("update accountcount set jf1 = 123456 where itembm = '1001'");
    fx.set().exec("update accountcount set df1 = 123456 where itembm = '1002'");
    fx.set().exec("update ztxx set bz1 = 1, bz2 = 1");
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
        embedded.exec("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, zd) "
                      "values (2026, 2, 7, 1, ?, '1001', '嵌入', 4200, '管理员')",
                      {QDateTime(QDate(2026, 2, 3), QTime(8, 30))});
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
        QCOMPARE(embedded.scalar("select count(*) from account").toInt(), 3);
    }

    void backupThenRestoreRoundTripsEveryTable() {
        MaintFixture fx;
        addBookkeeping(fx);
        const QMap<QString, QStringList> before = everyTable(fx);
        QVERIFY(before["account"].size() == 2 && !before["accountcount"].isEmpty() &&
                !before["iteminfo"].isEmpty());
        const QString file = fx.path("round.bak");
        QString error;
        QVERIFY2(setbackup::backup(fx.set(), file, "test", &error), qPrintable(error));
        QVERIFY(!QFile::exists(file + ".part"));
        for (const schema::TableDef& t : schema::setTables())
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
        QCOMPARE(answers.messageTexts(), QStringList({"确认进行帐套恢复吗？  ", "恢复出错！   "}));
        QVERIFY(fx.set().isOpen());
        QCOMPARE(everyTable(fx), before);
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

QTEST_MAIN(TestSetBackup)
#include "test_setbackup.moc"
