/*
 * Tests the operator login dialog Tlogin2, the password module behind it, and how the main form
 * reacts to an operator's rights and to a change of operator. Most tests first restore the sample
 * set through openSampleWithClerk, which adds a second operator. They then log in either with the
 * login helper, which runs the dialog directly and reads sys().dialog_result, or with answerLogin,
 * which scripts the dialog that the main form's MenuItem69 opens. Results are checked on sys(), on
 * the passwords stored in czyxx, and on the main form's menu items, tool buttons and status
 * panels. cleanup unregisters the window factories after each test.
 */
#include "core/accountsets.h"
#include "core/formfactory.h"
#include "core/functions.h"
#include "core/login2.h"
#include "core/main.h"
#include "core/password.h"
#include "core/setsettings.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/loginfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

namespace {

// The sample set restored as "test" and open on the set connection, with a
// second operator "张三" whose rights are all granted but `bz4`.
void openSampleWithClerk(LoginFixture& fx, const QString& clerkPassword) {
    // The set is created through the master connection first, then opened by appending its name
    // "test" to the base string, whose catalog is empty.
    accountsets::firstRunSetup(fx.master(), sys().exe_dir);
    fx.set().setConnectionString(sys().base_conn_str + "test");
    fx.set().open();
    QString flags, values;
    // Builds the column list ", bz1" through ", bz17" and the matching values, all 1 except at i
    // == 4. For example, i = 4 adds ", bz4" and ", 0".
    for (int i = 1; i <= 17; ++i) {
        flags += QString(", bz%1").arg(i);
        values += i == 4 ? ", 0" : ", 1";
    }
    fx.set().exec("insert into czyxx (id, name, mm" + flags + ") values (2, ?, ?" + values + ")",
                  {QString("张三"), clerkPassword});
}

QString storedPassword(LoginFixture& fx, int id) {
    // A NULL password reads back as an empty string.
    return fx.set().scalar("select mm from czyxx where id = ?", {id}).toString();
}

// Answers the next operator login: picks list row `row`, types `typed` and
// presses 进入系统; a refused entry is cancelled so the dialog ends.
void answerLogin(dialogs::ScriptedResponder& answers, int row, const QString& typed) {
    answers.answerExec([row, typed](QDialog* d) {
        auto* login = qobject_cast<Tlogin2*>(d);
        login->setCurrentOperator(row);
        login->Edit1->setText(typed);
        // A refused entry leaves the dialog open, so it is rejected here; otherwise the modal exec
        // opened by the main form would never return.
        login->BitBtn1Click();
        if (login->result() != QDialog::Accepted)
            login->reject();
        return -1;
    });
}

bool login(int row, const QString& typed, Tlogin2::Mode mode = Tlogin2::Mode::Normal) {
    // Resetting the result to "0" keeps a "1" left by an earlier login from counting as success.
    // The row counts in list order: as the tests show, row 0 is the administrator (id 1) and row 1
    // the clerk (id 2).
    sys().dialog_result = "0";
    Tlogin2 d(nullptr, mode);
    d.setCurrentOperator(row);
    d.Edit1->setText(typed);
    d.BitBtn1Click();
    return sys().dialog_result == QLatin1String("1");
}

QStringList bz4Items() {
    // Menu items the clerk, who lacks bz4, finds disabled and the administrator finds enabled.
    return {"N76", "N83", "N80", "N84"};
}

} // namespace

class TestLogin2 : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test, so a window registered by one test is not found by the next.
    void cleanup() { formfactory::unregisterAll(); }

    // First, before any test lowers the limits: the test-only cheap hash is
    // out of reach of the environment a shipped program runs in.
    void environmentCannotLowerTheHashCost() {
        // Even with the variable asking for "min", the limits stay Interactive and a hash carries
        // m=65536.
        qputenv("KESTREL_PWHASH_LIMITS", "min");
        QCOMPARE(password::limits(), password::Limits::Interactive);
        QVERIFY(password::hash("pw").contains("m=65536"));
        qunsetenv("KESTREL_PWHASH_LIMITS");
    }

    void storedFormsMatch_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("replace");
        // Minimum limits keep the hashing fast; the hash is made once, so every row compares
        // against the same salted text.
        password::setLimits(password::Limits::Minimum);
        const QString hashed = password::hash("abc");
        // An empty stored password matches only an empty entry. A plain one matches only the exact
        // text, trailing blank included, and a match asks for it to be replaced by a hash. A hash
        // matches its own text and never asks for replacement.
        QTest::newRow("no password, empty entry") << ""
                                                  << "" << true << false;
        QTest::newRow("no password, any entry") << ""
                                                << "x" << false << false;
        QTest::newRow("plain, same") << "abc"
                                     << "abc" << true << true;
        QTest::newRow("plain, other") << "abc"
                                      << "abd" << false << false;
        QTest::newRow("plain, trailing blank kept") << "abc"
                                                    << "abc " << false << false;
        QTest::newRow("hash, same") << hashed << "abc" << true << false;
        QTest::newRow("hash, other") << hashed << "ab" << false << false;
        QTest::newRow("hash, empty") << hashed << "" << false << false;
    }
    void storedFormsMatch() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QFETCH(bool, replace);
        const password::Check c = password::check(stored, typed);
        QCOMPARE(c.matches, matches);
        QCOMPARE(c.replaceByHash, replace);
    }

    void hashIsSaltedArgon2idText() {
        password::setLimits(password::Limits::Minimum);
        const QString a = password::hash("pw"), b = password::hash("pw");
        QVERIFY(a.startsWith("$argon2id$"));
        QVERIFY(password::isHashed(a));
        // Two hashes of the same text differ, so each carries its own salt.
        QVERIFY(a != b);
        QVERIFY(a.size() <= 255);
        // An empty password is stored as empty, not as the hash of an empty text, so a "no
        // password" operator stays so.
        QCOMPARE(password::storedForm(""), QString());
    }

    void administratorOfANewSetHasNoPassword() {
        LoginFixture fx;
        openSampleWithClerk(fx, "");
        dialogs::ScriptedResponder answers;
        QVERIFY(login(0, ""));
        QCOMPARE(sys().operator_name, QString("管理员"));
        QCOMPARE(sys().operator_id, 1);
        QCOMPARE(storedPassword(fx, 1), QString());
        QVERIFY(!login(0, "x"));
        QCOMPARE(answers.messageTexts(), QStringList({"请重新输入密码！   "}));
    }

    // The list of 选择操作员 holds ids and names only: no cell of it, hidden
    // or not, holds an operator's stored password.
    void theListHoldsNoStoredPassword() {
        LoginFixture fx;
        password::setLimits(password::Limits::Minimum);
        const QString hash = password::hash("pw");
        openSampleWithClerk(fx, hash);
        Tlogin2 d;
        const QAbstractItemModel* m = d.ListBox1->model();
        // Each column names its field in the UserRole header data. Only id and name may appear,
        // and no display or edit cell of either row may hold the hash.
        QCOMPARE(m->rowCount(), 2);
        QStringList fields;
        for (int c = 0; c < m->columnCount(); ++c) {
            fields << m->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toLower();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int role : {Qt::DisplayRole, Qt::EditRole})
                    QVERIFY(!m->index(r, c).data(role).toString().contains(hash));
        }
        QCOMPARE(fields, QStringList({"id", "name"}));
        // The typed password is still checked, and the rights still applied.
        dialogs::ScriptedResponder answers;
        d.setCurrentOperator(1);
        d.Edit1->setText("pw");
        sys().dialog_result = "0";
        d.BitBtn1Click();
        QCOMPARE(sys().dialog_result, QString("1"));
        QCOMPARE(sys().operator_name, QString("张三"));
        QVERIFY(!sys().hasRight(4) && sys().hasRight(3));
        // An operator deleted on another desktop meanwhile logs in no more.
        fx.set().exec("delete from czyxx where id = 2");
        sys().dialog_result = "0";
        d.setCurrentOperator(1);
        d.BitBtn1Click();
        // The same list row is now refused: the click checks the current table, not the list the
        // dialog loaded.
        QCOMPARE(sys().dialog_result, QString("0"));
        QCOMPARE(answers.messageTexts(), QStringList({"请重新输入密码！   "}));
    }

    void legacyPlainPasswordWorksOnceThenIsHashed() {
        LoginFixture fx;
        openSampleWithClerk(fx, "old pw");
        dialogs::ScriptedResponder answers;
        // A wrong entry leaves the plain password as it was. The first right entry replaces it
        // with a hash, and that hash still accepts the old text.
        QVERIFY(!login(1, "wrong"));
        QCOMPARE(storedPassword(fx, 2), QString("old pw"));
        QVERIFY(login(1, "old pw"));
        QVERIFY(password::isHashed(storedPassword(fx, 2)));
        QVERIFY(!storedPassword(fx, 2).contains("old pw"));
        QVERIFY(login(1, "old pw"));
        QVERIFY(!login(1, "wrong"));
        QCOMPARE(answers.messageTexts(), QStringList({"请重新输入密码！   ", "请重新输入密码！   "}));
        QCOMPARE(sys().operator_name, QString("张三"));
    }

    void rightEntryFollowsBz1Exactly_data() {
        QTest::addColumn<QVariant>("bz1");
        QTest::addColumn<QString>("expected");
        // Only exactly 1 grants entry; 0, 2 and NULL all give "0".
        QTest::newRow("1") << QVariant(1) << "1";
        QTest::newRow("0") << QVariant(0) << "0";
        QTest::newRow("2") << QVariant(2) << "0";
        QTest::newRow("null") << QVariant() << "0";
    }
    void rightEntryFollowsBz1Exactly() {
        QFETCH(QVariant, bz1);
        QFETCH(QString, expected);
        // The callback stands for the operator's row: every flag but bz1 answers 1.
        apply_operator_rights([&](const QString& flag) { return flag == "bz1" ? bz1 : QVariant(1); });
        QCOMPARE(sys().right_entry, expected);
    }

    void rightsFollowTheOperatorAndChangeOfOperator() {
        LoginFixture fx;
        openSampleWithClerk(fx, "");
        formfactory::registerWindow("Tlogin2", [] { return new Tlogin2; });
        Tmainform m;
        dialogs::ScriptedResponder answers;
        QVERIFY(login(1, ""));
        for (const QString& c : bz4Items())
            QVERIFY2(!m.menuItem(c)->isEnabled(), qPrintable(c));
        QVERIFY(m.menuItem("N70")->isEnabled());                         // 更换帐套 needs no right
        // The tool button checks the logged-in rights and only shows the refusal message.
        QTest::mouseClick(m.toolButton("SpeedButton1"), Qt::LeftButton); // 月末结转
        QCOMPARE(answers.messageTexts(), QStringList({"您没有使用授权！  "}));

        // A cancelled change keeps the clerk.
        refresh_status_bar();
        // Rejecting the dialog that MenuItem69 opens stands for a change of operator that is
        // cancelled.
        answers.answerExec([](QDialog* d) {
            d->reject();
            return -1;
        });
        m.runFunction("MenuItem69", false);
        QCOMPARE(sys().operator_name, QString("张三"));
        QCOMPARE(m.statusPanel(2), QString("操作员：张三"));
        QVERIFY(!m.menuItem("N76")->isEnabled());

        // Row 0 with an empty entry logs in the administrator, whose password is empty in a new
        // set.
        answerLogin(answers, 0, "");
        m.runFunction("MenuItem69", false);
        QCOMPARE(sys().operator_name, QString("管理员"));
        QCOMPARE(m.statusPanel(2), QString("操作员：管理员"));
        for (const QString& c : bz4Items())
            QVERIFY2(m.menuItem(c)->isEnabled(), qPrintable(c));
    }

    // The rights the rules test are those of the last login, not of the
    // menu nor a fresh read of the operators.
    void loginStateHoldsTheOperatorsRights() {
        LoginFixture fx;
        openSampleWithClerk(fx, "");
        QVERIFY(login(1, ""));
        for (int flag = 1; flag <= 30; ++flag)
            QCOMPARE(sys().hasRight(flag), flag <= 17 && flag != 4);
        // Changed in the operators window: only the next login sees it.
        fx.set().exec("update czyxx set bz4 = 1 where id = 2");
        QVERIFY(!sys().hasRight(4));
        QVERIFY(login(1, ""));
        QVERIFY(sys().hasRight(4));
    }

    // The administrator had the posting window open; the operator who logs
    // in next finds no window of the earlier login. A cancelled change
    // keeps them.
    void changeOfOperatorClosesTheWindowsOfTheEarlierLogin() {
        LoginFixture fx;
        openSampleWithClerk(fx, "");
        formfactory::registerWindow("Tlogin2", [] { return new Tlogin2; });
        Tmainform m;
        m.show();
        dialogs::ScriptedResponder answers;
        QVERIFY(login(0, ""));
        // The QPointer becomes null once the window is deleted. WA_DeleteOnClose makes closing
        // delete it through deleteLater, which runs on a later pass of the event loop, so
        // QTRY_VERIFY below waits for it.
        QPointer<QWidget> posting = new QWidget(&m, Qt::Window);
        posting->setObjectName("pzjz");
        posting->setAttribute(Qt::WA_DeleteOnClose);
        posting->show();
        answers.answerExec([](QDialog* d) {
            d->reject();
            return -1;
        });
        m.runFunction("MenuItem69", false);
        QVERIFY(posting && posting->isVisible());

        answerLogin(answers, 1, "");
        m.runFunction("MenuItem69", false);
        QCOMPARE(sys().operator_name, QString("张三"));
        QTRY_VERIFY(!posting);
        QVERIFY(m.isVisible());
    }

    // Another desktop closed the month and changed an option after this
    // one logged in: the operator who logs in next works in the set's
    // period as it is now, and the status bar shows it. The confirmation
    // login changes none of it.
    void changeOfOperatorReadsTheSetsPeriodAgain() {
        LoginFixture fx;
        openSampleWithClerk(fx, "");
        formfactory::registerWindow("Tlogin2", [] { return new Tlogin2; });
        Tmainform m;
        dialogs::ScriptedResponder answers;
        QVERIFY(login(0, ""));
        // Reads the period and options as they stand before the other desktop changes them.
        apply_set_settings(*read_set_settings(fx.set()), sys());
        const int year = sys().cur_year, month = sys().cur_month;
        const int sameReviewer = sys().opt_same_reviewer;
        // The next period wraps the year: month 12 gives month 1 of year + 1, month 5 gives month
        // 6 of the same year.
        const int nextYear = month == 12 ? year + 1 : year, nextMonth = month % 12 + 1;
        // A separate connection on the same set stands for the other desktop.
        db::Connection other(fx.set().connectionString());
        other.open();
        other.exec("update ztxx set kjnf = ?, kjyf = ?, bz1 = ?", {nextYear, nextMonth, 1 - sameReviewer});
        other.close();

        // The confirmation login leaves the period this desktop logged in with.
        QVERIFY(login(0, "", Tlogin2::Mode::Confirm));
        QCOMPARE(sys().cur_month, quint16(month));

        answerLogin(answers, 1, "");
        m.runFunction("MenuItem69", false);
        QCOMPARE(sys().operator_name, QString("张三"));
        QCOMPARE(int(sys().cur_year), nextYear);
        QCOMPARE(int(sys().cur_month), nextMonth);
        QCOMPARE(sys().opt_same_reviewer, 1 - sameReviewer);
        // Status panel 1 shows the period read again.
        QCOMPARE(m.statusPanel(1), QString("会计期间：%1年%2月").arg(nextYear).arg(nextMonth));
    }

    void confirmationProvesTheAdministratorAndChangesNothingElse() {
        LoginFixture fx;
        openSampleWithClerk(fx, "");
        // Gives the administrator the password "admin" in hashed form, so an empty entry must
        // fail.
        fx.set().exec("update czyxx set mm = ? where id = 1", {password::hash("admin")});
        Tmainform m;
        dialogs::ScriptedResponder answers;
        QVERIFY(login(1, ""));
        Tlogin2 confirm(nullptr, Tlogin2::Mode::Confirm);
        // In Confirm mode the list holds only the administrator.
        QCOMPARE(confirm.ListBox1->model()->rowCount(), 1);
        QCOMPARE(confirm.ListBox1->model()->index(0, confirm.ListBox1->modelColumn()).data().toString(),
                 QString("管理员"));
        // Confirmation needs the administrator's real password; once given, the clerk stays logged
        // in, with the same id and rights.
        QVERIFY(!login(0, "", Tlogin2::Mode::Confirm));
        QVERIFY(login(0, "admin", Tlogin2::Mode::Confirm));
        QCOMPARE(sys().operator_name, QString("张三"));
        QCOMPARE(sys().operator_id, 2);
        QVERIFY(!m.menuItem("N76")->isEnabled());
    }
};

QTEST_MAIN(TestLogin2)
#include "test_login2.moc"
