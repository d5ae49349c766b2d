/*
 * Tests the server login dialog Tlogin and the serverlink helpers it relies on, each inside a
 * LoginFixture that supplies a scratch folder, an ini file and a master connection. Most tests
 * prepare the ini file or the environment, then drive the dialog by setting its edits and radio
 * buttons and calling BitBtn1Click. They then check the dialog result, sys().dialog_result,
 * whether the master connection is open, and what the ini file holds. A dialogs::ScriptedResponder
 * captures the messages the dialog would show so their texts and captions can be compared. The
 * later tests call serverlink's ini path, read/write, data folder and connection-string functions
 * directly.
 */
#include "core/login.h"
#include "core/password.h"
#include "core/serverlink.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"
#include "platform/secret/secret.h"
#include "tests/core/loginfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

namespace {

// Reads one key of the "servers" group as text; a missing key gives an empty string, because the
// invalid QVariant converts to an empty QString.
QString iniValue(const QString& file, const QString& key) {
    return QSettings(file, QSettings::IniFormat).value("servers/" + key).toString();
}

// The QSettings object saves its changes when it is destroyed at the end of this function, so the
// file is complete on disk before any dialog reads it.
void writeIni(const QString& file, const QMap<QString, QString>& values) {
    QSettings ini(file, QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        ini.setValue("servers/" + it.key(), it.value());
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // With no ini file, the dialog proposes this computer and Windows authentication, so the user
    // and password boxes start disabled while the user box already holds "sa". Merely opening the
    // dialog writes no file.
    void firstStartShowsThisComputerWithWindowsAuthentication() {
        LoginFixture fx;
        Tlogin d;
        QCOMPARE(d.Edit1->text(), serverlink::computerName());
        QVERIFY(d.RadioButton1->isChecked());
        QVERIFY(!d.Edit2->isEnabled());
        QVERIFY(!d.Edit3->isEnabled());
        QCOMPARE(d.Edit2->text(), QString("sa"));
        d.RadioButton2->setChecked(true);
        QVERIFY(d.Edit2->isEnabled() && d.Edit3->isEnabled());
        d.RadioButton1->setChecked(true);
        QVERIFY(!d.Edit2->isEnabled() && !d.Edit3->isEnabled());
        QVERIFY(!QFileInfo::exists(fx.iniFile()));
    }

    // The master connection is closed first so the test can see the click reopen it; the dialog
    // lives in its own block and is destroyed before the results are checked.
    void successConnectsMasterAndStoresThePasswordProtected() {
        LoginFixture fx;
        fx.master().close();
        writeIni(fx.iniFile(), {{"name", "#local#"}});
        dialogs::ScriptedResponder answers;
        {
            Tlogin d;
            d.RadioButton2->setChecked(true);
            d.Edit2->setText("bob");
            d.Edit3->setText("s3cret pw");
            d.BitBtn1Click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // An empty list means neither the connection nor the write of the answers raised a
        // message.
        QCOMPARE(answers.messageTexts(), QStringList());
        QCOMPARE(sys().dialog_result, QString("1"));
        QVERIFY(fx.master().isOpen());
        QCOMPARE(fx.master().databaseName(), QString("master"));
        // The base string ends with an empty catalog so a set's database name can be appended to
        // it, as openSampleWithClerk in test_login2 does with "test".
        QVERIFY(sys().base_conn_str.endsWith(";Initial Catalog="));
        // "#local#" is replaced by the computer's name from now on.
        QCOMPARE(iniValue(fx.iniFile(), "name"), serverlink::computerName());
        QCOMPARE(iniValue(fx.iniFile(), "user"), QString("bob"));
        QCOMPARE(iniValue(fx.iniFile(), "fs"), QString("0"));
        const QString mm = iniValue(fx.iniFile(), "mm");
        // Only the protected form of the password is stored; the second dialog below shows it is
        // unprotected again on reading, with the login option restored.
        QVERIFY(secret::Protector::isProtected(mm));
        QVERIFY(!mm.contains("s3cret"));
        // No Provider key is written when the file had none.
        QVERIFY(!QSettings(fx.iniFile(), QSettings::IniFormat).contains("servers/Provider"));
        Tlogin again;
        QCOMPARE(again.Edit3->text(), QString("s3cret pw"));
        QVERIFY(again.RadioButton2->isChecked());
    }

    // Without a key to protect the password nothing is written, the
    // operator is told, and the chain goes on to the set chooser.
    void aPasswordThatCannotBeProtectedIsNotWritten() {
        LoginFixture fx;
        fx.master().close();
        writeIni(fx.iniFile(), {{"name", "#local#"}});
        // The key's folder cannot be made: a file stands where it would be.
        QFile blocker(fx.path("blocked"));
        // A plain file named "blocked" means no folder can ever be created beneath that path.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("KESTREL_SECRET_DIR", fx.path("blocked/secret").toUtf8());
        dialogs::ScriptedResponder answers;
        {
            Tlogin d;
            d.RadioButton2->setChecked(true);
            d.Edit2->setText("bob");
            d.Edit3->setText("s3cret pw");
            d.BitBtn1Click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(answers.messageTexts(),
                 QStringList{"密码无法加密保存，本次的连接设置未写入配置文件，下次启动时请重新输入。"});
        QCOMPARE(answers.messages().first().caption, QString("提示信息"));
        QCOMPARE(sys().dialog_result, QString("1"));
        QVERIFY(fx.master().isOpen());
        // The name is still "#local#", so the whole set of answers was left unwritten, not only
        // the password.
        QCOMPARE(iniValue(fx.iniFile(), "name"), QString("#local#"));
        QVERIFY(!QSettings(fx.iniFile(), QSettings::IniFormat).contains("servers/mm"));
        QFile ini(fx.iniFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The raw bytes are searched as well, so the clear password is found nowhere in the file,
        // under any key.
        QVERIFY(!ini.readAll().contains("s3cret"));
    }

    // "Provider" chooses the engine; the server box names the host and port,
    // "Register" the register database; a wrong password fails as any
    // refused login does.
    void serverEngineFromTheIniFile() {
        // Runs only when the test engine is PostgreSQL; otherwise the slot is skipped.
        if (!testengine::onPostgres())
            QSKIP("needs the PostgreSQL test server");
        LoginFixture fx;
        fx.master().close();
        // The fixture's own connection string supplies the host, user, password and database
        // prefix that the ini entries are built from.
        const db::ConnectionString test(sys().base_conn_str);
        writeIni(fx.iniFile(), {{"Provider", "postgresql"},
                                {"name", test.dataSource()},
                                {"fs", "0"},
                                {"user", test.value("User ID")},
                                {"Register", test.value("Database Prefix") + "reg"}});
        dialogs::ScriptedResponder answers;
        {
            Tlogin d;
            // A wrong password raises the same failure message as any refused connection and
            // leaves the dialog open, so a second click with the right password can still accept
            // it.
            d.Edit3->setText("wrong");
            d.BitBtn1Click();
            QCOMPARE(answers.messageTexts(), QStringList({"数据库连接失败！    "}));
            d.Edit3->setText(test.value("Password"));
            d.BitBtn1Click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(sys().dialog_result, QString("1"));
        QVERIFY(fx.master().isOpen());
        // The master connection lands on the database named by "Register", here the prefix
        // followed by "reg".
        QCOMPARE(fx.master().scalar("select current_database()").toString(),
                 test.value("Database Prefix") + "reg");
        // The provider named in the ini file leads the base string.
        QVERIFY(sys().base_conn_str.startsWith("Provider=postgresql;"));
        QVERIFY(sys().base_conn_str.endsWith(";Initial Catalog="));
    }

    void handWrittenClearPasswordWorksOnceThenIsProtected() {
        LoginFixture fx;
        writeIni(fx.iniFile(),
                 {{"name", "localhost"}, {"user", "sa"}, {"mm", "typed-in-clear"}, {"fs", "0"}});
        dialogs::ScriptedResponder answers;
        {
            Tlogin d;
            // The clear text under "mm" is shown in the password box as it stands.
            QCOMPARE(d.Edit3->text(), QString("typed-in-clear"));
            d.BitBtn1Click();
        }
        QCOMPARE(sys().dialog_result, QString("1"));
        const QString mm = iniValue(fx.iniFile(), "mm");
        QVERIFY(secret::Protector::isProtected(mm));
        // Unprotecting with the default key file gives the hand-written text back.
        QCOMPARE(secret::Protector(secret::defaultKeyFile()).unprotect(mm),
                 std::optional<QString>("typed-in-clear"));
    }

    void refusedEntriesFailAndWriteNothing_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("windowsAuth");
        QTest::addColumn<QString>("password");
        // The first two rows ask for Windows authentication against a server the dialog must
        // refuse. The third puts a semicolon and a Data Source inside the password, and the test
        // expects that connection refused too.
        QTest::newRow("another computer") << "db.example.org" << true << "";
        QTest::newRow("a folder as server") << "/tmp" << true << "";
        QTest::newRow("password splitting the string") << "localhost" << false << "x;Data Source=/tmp";
    }
    void refusedEntriesFailAndWriteNothing() {
        QFETCH(QString, server);
        QFETCH(bool, windowsAuth);
        QFETCH(QString, password);
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin d;
        d.Edit1->setText(server);
        (windowsAuth ? d.RadioButton1 : d.RadioButton2)->setChecked(true);
        d.Edit3->setText(password);
        d.BitBtn1Click();
        QCOMPARE(answers.messageTexts(), QStringList({"数据库连接失败！    "}));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // A refusal leaves dialog_result empty and the master connection closed, and creates no
        // ini file.
        QCOMPARE(sys().dialog_result, QString());
        QVERIFY(!fx.master().isOpen());
        QVERIFY(!QFileInfo::exists(fx.iniFile()));
        // The entries stay for the user to correct.
        QCOMPARE(d.Edit1->text(), server);
    }

    // An installed program whose folder cannot be written keeps its
    // answers beside the user's data folder, where its databases go too;
    // what the installation put beside the program still holds.
    void theIniFileGoesWhereItCanBeWritten() {
        LoginFixture fx;
        // When the program's folder can be written, the ini file sits beside the program under the
        // program's name with ".ini".
        QCOMPARE(serverlink::iniPathFor(fx.path("prog/kestrel"), fx.path("user")),
                 fx.path("prog/kestrel.ini"));
        // As root every folder is writable: a file stands where the program's folder would be.
        QFile blocker(fx.path("installed"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString own = serverlink::iniPathFor(fx.path("installed/kestrel"), fx.path("user"));
        // Since "installed" is a file, no folder can be made there, so the path falls back to the
        // user folder.
        QCOMPARE(own, fx.path("user/kestrel.ini"));
        // The installation's file (here the fixture's) names the engine and the
        // server; the user's file keeps the user's answers.
        writeIni(fx.iniFile(), {{"Provider", "postgresql"}, {"name", "db.office.lan"}, {"Register", "reg"}});
        // The user's file does not exist yet, so these reads fall back to the fixture's file. Once
        // the user's file holds answers, those answers win, and the fixture's file keeps its own
        // server name.
        QCOMPARE(serverlink::readProvider(own), QString("postgresql"));
        QCOMPARE(serverlink::readRegister(own), QString("reg"));
        QCOMPARE(serverlink::readIni(own, secret::Protector()).server, QString("db.office.lan"));
        serverlink::Entries e;
        e.server = "db2";
        e.user = "bob";
        e.windowsAuth = false;
        QVERIFY(serverlink::writeIni(own, e, secret::Protector()));
        const serverlink::Entries back = serverlink::readIni(own, secret::Protector());
        QCOMPARE(back.server, QString("db2"));
        QCOMPARE(back.user, QString("bob"));
        QVERIFY(!back.windowsAuth);
        QCOMPARE(iniValue(fx.iniFile(), "name"), QString("db.office.lan"));
        // A file that cannot be written is said to be so.
        QVERIFY(!serverlink::writeIni(fx.path("installed/kestrel.ini"), e, secret::Protector()));
    }

    // A write of the answers that fails is told, and the chain goes on.
    void aFailedWriteOfTheAnswersIsTold() {
        LoginFixture fx;
        fx.master().close();
        QFile blocker(fx.path("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The variable's earlier value is saved here and put back after the dialog, so later tests
        // still see the fixture's ini path.
        const QByteArray forced = qgetenv("KESTREL_INI_FILE");
        qputenv("KESTREL_INI_FILE", fx.path("blocked/kestrel.ini").toUtf8());
        dialogs::ScriptedResponder answers;
        {
            Tlogin d;
            // The default answers still connect and accept the dialog; the failed write only adds
            // a message that names the file with native separators.
            d.BitBtn1Click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        qputenv("KESTREL_INI_FILE", forced);
        QCOMPARE(answers.messageTexts(),
                 QStringList{"连接设置无法写入配置文件" +
                             QDir::toNativeSeparators(fx.path("blocked/kestrel.ini")) +
                             "，下次启动时请重新输入。"});
        QCOMPARE(sys().dialog_result, QString("1"));
        QVERIFY(fx.master().isOpen());
    }

    void dataFolderIsBesideTheProgramUnlessASettingNamesOne() {
        LoginFixture fx;
        // Under the fixture, dataFolder returns the fixture's data folder whatever program folder
        // it is given. With the variable unset it returns a "data" folder beside the program and
        // creates it, as the isDir check shows.
        QCOMPARE(serverlink::dataFolder(fx.path("prog")), fx.dataDir());
        const QByteArray forced = qgetenv("KESTREL_DATA_DIR");
        qunsetenv("KESTREL_DATA_DIR");
        const QString beside = serverlink::dataFolder(fx.path("prog"));
        qputenv("KESTREL_DATA_DIR", forced);
        QCOMPARE(beside, QDir(fx.path("prog")).filePath("data"));
        QVERIFY(QFileInfo(beside).isDir());
    }

    void baseStringFollowsTheAuthenticationOption_data() {
        QTest::addColumn<bool>("windowsAuth");
        QTest::addColumn<QString>("expected");
        // With Windows authentication the entered user and password are left out: User ID stays
        // "sa" and Integrated Security=SSPI is added. The login row carries "bob" and "pw". Both
        // rows use the given folder as Data Source and end with an empty catalog.
        QTest::newRow("windows")
            << true
            << "Provider=sqlite;Persist Security Info=False;User ID=sa;Integrated Security=SSPI;"
               "Data Source=/d;Initial Catalog=";
        QTest::newRow("login") << false
                               << "Provider=sqlite;Persist Security Info=True;User ID=bob;Password=pw;"
                                  "Data Source=/d;Initial Catalog=";
    }
    void baseStringFollowsTheAuthenticationOption() {
        QFETCH(bool, windowsAuth);
        QFETCH(QString, expected);
        serverlink::Entries e;
        e.server = serverlink::computerName();
        e.user = "bob";
        e.password = "pw";
        e.windowsAuth = windowsAuth;
        // value_or turns an empty result into a text that can never match, so a refused entry
        // fails the comparison.
        QCOMPARE(serverlink::baseConnectionString("sqlite", e, "/d").value_or("none"), expected);
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
