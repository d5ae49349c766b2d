/*
 * Tests the account-set register, which lives in the master database, through three dialogs: the
 * chooser (Tlogin1), the login (Tlogin2) and the new-set form (Tlogin3). Each test builds a fresh
 * LoginFixture and a dialogs::ScriptedResponder. The responder takes the queued answers for modal
 * dialogs and message boxes and records every message text. The tests call the dialogs' button
 * handlers directly. They then compare the register rows, which set databases exist, and the login
 * state in sys(). The helpers in the anonymous namespace prepare a second set, script the
 * administrator's password prompt, and install an engine whose drop always fails.
 */
#include "core/accountsets.h"
#include "core/login1.h"
#include "core/login2.h"
#include "core/login3.h"
#include "core/password.h"
#include "core/syspublic.h"
#include "platform/db/dataset_model.h"
#include "platform/db/postgres_engine.h"
#include "platform/db/query.h"
#include "platform/db/sqlite_engine.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/loginfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

// Renders each register row as "id code name" in id order, so a whole register compares as one
// QStringList; the sample set alone reads "1 test 实验帐套".
QStringList registerRows(db::Connection& master) {
    QStringList rows;
    db::Query q(&master);
    q.setSql("select * from zwcl_ztmc order by id");
    q.open();
    for (; !q.eof(); q.next())
        rows << QString("%1 %2 %3").arg(q.asInt("id")).arg(q.asString("code"), q.asString("ztmc"));
    return rows;
}

// Registers a second set "B2" made from the template, its administrator's
// password "adm".
void addSetB2(LoginFixture& fx) {
    // The template copy must exist before the register row names it; the set's database is then
    // reached the same way the program reaches it, base_conn_str followed by the code.
    accountsets::restoreTemplate(fx.master(), "B2", sys().exe_dir);
    accountsets::registerSet(fx.master(), "B2", "乙公司");
    db::Connection b(sys().base_conn_str + "B2");
    b.open();
    // Row id 1 serves as the set's administrator; storing password::hash("adm") is what lets a
    // confirmation typed as "adm" succeed later.
    b.exec("update czyxx set mm = ? where id = 1", {password::hash("adm")});
}

// Answers the administrator confirmation with `typed`; a refused entry is
// cancelled.
void answerConfirmation(dialogs::ScriptedResponder& answers, const QString& typed, int* listed = nullptr) {
    // The callback settles the dialog itself through its own handlers and returns -1, as the other
    // callbacks here do when the dialog has set its own result.
    answers.answerExec([typed, listed](QDialog* d) {
        auto* login = qobject_cast<Tlogin2*>(d);
        if (listed)
            *listed = login->ListBox1->model()->rowCount();
        login->Edit1->setText(typed);
        login->BitBtn1Click();
        // BitBtn1Click accepts only a matching password; a refused one is turned into a cancel
        // here, so each scripted prompt ends after exactly one attempt.
        if (login->result() != QDialog::Accepted)
            login->reject();
        return -1;
    });
}

// The engine under test with a drop that always fails.
template <typename Base> class FailingDrop : public Base {
public:
    // A provider name of its own lets base_conn_str be redirected to this engine with
    // "Provider=faildrop", while everything except the drop is inherited from Base.
    QString provider() const override { return "faildrop"; }
    void dropDatabase(db::Connection&, const QString&) const override { throw db::Error("drop refused"); }
};

} // namespace

class TestAccountSets : public QObject {
    Q_OBJECT
private slots:
    // The first Tlogin1 alone builds the register and restores the sample set "test", showing no
    // message.
    void firstRunCreatesTheRegisterAndTheSampleSet() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        QVERIFY(accountsets::registerExists(fx.master()));
        QCOMPARE(registerRows(fx.master()), QStringList({"1 test 实验帐套"}));
        QCOMPARE(chooser.model()->rowCount(), 1);
        QVERIFY(fx.setExists("test"));
        QCOMPARE(answers.messageTexts(), QStringList());
        // A second start leaves the register alone.
        fx.master().exec("update zwcl_ztmc set ztmc = '改名' where id = 1");
        // The renamed row survives a second start, so the register is created only when it is
        // missing.
        Tlogin1 again;
        QCOMPARE(registerRows(fx.master()), QStringList({"1 test 改名"}));
    }

    void failedFirstRunSaysSoAndRegistersNothing() {
        LoginFixture fx;
        // With no prepared sets to restore, creation fails, so the error box appears and the
        // register gets no row.
        sys().exe_dir = fx.path("empty"); // no prepared sets here
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        QCOMPARE(answers.messageTexts(), QStringList({"初始化帐套出现错误。   "}));
        QCOMPARE(chooser.model()->rowCount(), 0);
        // With an empty list, the open handler returns without running a login, leaving
        // dialog_result empty.
        chooser.BitBtn1Click(); // nothing to open
        QCOMPARE(sys().dialog_result, QString());
    }

    void openingASetRunsTheLoginAndFillsTheLoginState() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        // A cancelled login keeps the chooser open.
        answers.answerExec([](QDialog* d) {
            d->reject();
            return -1;
        });
        chooser.BitBtn1Click();
        QCOMPARE(sys().dialog_result, QString("0"));
        QCOMPARE(chooser.result(), 0);
        answers.answerExec([](QDialog* d) {
            // The second login is accepted through its own OK handler with the fields as they
            // open, which fills the login state checked below.
            qobject_cast<Tlogin2*>(d)->BitBtn1Click();
            return -1;
        });
        chooser.BitBtn1Click();
        QCOMPARE(sys().dialog_result, QString("1"));
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(sys().set_code, QString("test"));
        QCOMPARE(sys().set_name, QString("实验帐套"));
        QCOMPARE(sys().operator_name, QString("管理员"));
        const int year = fx.set().scalar("select kjnf from ztxx").toInt();
        QCOMPARE(int(sys().cur_year), year);
        // The period is numbered as year * 12 + month; for example, year 2024 and month 3 give
        // 24288 + 3 = 24291.
        QCOMPARE(int(sys().cur_period), year * 12 + int(sys().cur_month));
        QCOMPARE(sys().code_len[0], 4);
        // The fixture's set connection now points at the set just opened.
        QCOMPARE(fx.set().databaseName(), QString("test"));
    }

    void renamedSetIsWrittenWhenTheChooserCloses() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        {
            Tlogin1 chooser;
            db::DatasetModel* m = chooser.model();
            // The code column is read-only and the name column can be edited; the edit reaches the
            // register only when the chooser goes out of scope below.
            QVERIFY(!(m->flags(m->index(0, m->columnOf("code"))) & Qt::ItemIsEditable));
            QVERIFY(m->setData(m->index(0, m->columnOf("ztmc")), "新名字"));
            chooser.reject();
        }
        QCOMPARE(registerRows(fx.master()), QStringList({"1 test 新名字"}));
    }

    void headerClickSortsAndTogglesTheOrder() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        // The first chooser has already created the register, so B2 joins it; a new list is then
        // built so that it loads both rows.
        addSetB2(fx);
        Tlogin1 list;
        const int code = list.model()->columnOf("code");
        auto firstCode = [&] { return list.model()->index(0, code).data().toString(); };
        QCOMPARE(firstCode(), QString("test"));
        // The click lands 5 pixels inside the code column's header section; the first click sorts
        // on code and the second reverses it.
        const QPoint header(list.cxGrid1->horizontalHeader()->sectionViewportPosition(code) + 5, 5);
        QTest::mouseClick(list.cxGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
        QCOMPARE(firstCode(), QString("B2")); // bytes: upper case before lower case
        QTest::mouseClick(list.cxGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
        QCOMPARE(firstCode(), QString("test"));
    }

    void newSetTakesTheOpeningPeriodLengthsAndOptions() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        answers.answerExec([](QDialog* d) {
            // Returning Rejected when the form does not open in its design state makes the checks
            // below fail, instead of creating a set from unexpected defaults.
            auto* n = qobject_cast<Tlogin3*>(d);
            // Design state: 4 and 3 fixed, the rest 2; this year, month 1.
            if (n->SpinEdit[0]->isEnabled() || n->SpinEdit[1]->isEnabled() || n->SpinEdit[0]->value() != 4 ||
                n->SpinEdit[1]->value() != 3 || n->SpinEdit[5]->value() != 2 ||
                n->SpinEdit7->value() != QDate::currentDate().year() || n->ComboBox1->currentText() != "1")
                return int(QDialog::Rejected);
            // Typed lower case, the code is registered as "ABC_1"; the name's surrounding spaces
            // are trimmed, giving "丙公司".
            QTest::keyClicks(n->Edit1, "abc_1");
            n->Edit2->setText(" 丙公司 ");
            n->SpinEdit[2]->setValue(3);
            n->SpinEdit7->setValue(2011);
            // Index 2 is the third month. Index 0 reads "1", as checked above, so the opening
            // month stored is 3.
            n->ComboBox1->setCurrentIndex(2);
            n->CheckBox2->setChecked(true);
            n->BitBtn1Click();
            return -1;
        });
        chooser.BitBtn3Click();
        QCOMPARE(answers.messageTexts(), QStringList({"成功完成！   "}));
        QCOMPARE(registerRows(fx.master()), QStringList({"1 test 实验帐套", "2 ABC_1 丙公司"}));
        QCOMPARE(chooser.model()->rowCount(), 2);
        QCOMPARE(sys().dialog_result, QString()); // created, not opened

        db::Connection set(sys().base_conn_str + "ABC_1");
        set.open();
        db::Query z(&set);
        z.setSql("select * from ztxx");
        z.open();
        QCOMPARE(z.recordCount(), 1);
        QStringList got;
        for (const char* f : {"qykjnf", "kjnf", "qykjyf", "kjyf", "kmcd1", "kmcd2", "kmcd3", "kmcd4", "kmcd5",
                              "kmcd6", "bz1", "bz2"})
            got << z.asString(f);
        // Traced from the inputs: the year 2011 twice, month 3 twice, the lengths 4 3 3 2 2 2 with
        // the third raised to 3, bz1 0, and bz2 1 from CheckBox2.
        QCOMPARE(got, QString("2011 2011 3 3 4 3 3 2 2 2 0 1").split(' '));
        QVERIFY(set.scalar("select count(*) from accountcount").toInt() > 0);
        // Every accountcount row the new set holds belongs to its opening year.
        QCOMPARE(set.scalar("select count(*) from accountcount where kjnf <> 2011").toInt(), 0);
    }

    // Each row is refused with exactly one message, and neither the register nor the list of
    // databases changes.
    void refusedCodesAndNamesCreateNothing_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("separator") << "A;B"
                                   << "甲"
                                   << "请输入帐套代号。   ";
        QTest::newRow("digit first") << "1AB"
                                     << "甲"
                                     << "请输入帐套代号。   ";
        // One over the limit; the twenty-character code accepted below marks the boundary.
        QTest::newRow("21 characters") << QString(21, 'A') << "甲"
                                       << "请输入帐套代号。   ";
        QTest::newRow("empty code") << "  "
                                    << "甲"
                                    << "请输入帐套代号。   ";
        QTest::newRow("chinese code") << "帐套"
                                      << "甲"
                                      << "请输入帐套代号。   ";
        QTest::newRow("empty name") << "GOOD"
                                    << "  "
                                    << "请输入帐套名称。   ";
        // Codes are compared without regard to case, so "Test" collides with "test".
        QTest::newRow("used, other case") << "Test"
                                          << "甲"
                                          << "帐套代号已经使用。   ";
        // "MASTER" passes every input check but names the register's own database, so it fails
        // only when the database is created.
        QTest::newRow("register database") << "MASTER"
                                           << "甲"
                                           << "建立帐套出现错误。   ";
    }
    void refusedCodesAndNamesCreateNothing() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        // Comparing the database lists before and after proves that a refused entry leaves no
        // partly made database behind.
        const QStringList before = fx.master().engine().listDatabases(fx.master());
        Tlogin3 n;
        n.Edit1->setText(code);
        n.Edit2->setText(name);
        n.BitBtn1Click();
        QCOMPARE(answers.messageTexts(), QStringList({message}));
        QCOMPARE(registerRows(fx.master()), QStringList({"1 test 实验帐套"}));
        QCOMPARE(fx.master().engine().listDatabases(fx.master()), before);
        QVERIFY(fx.setExists("test"));
    }

    void twentyCharacterCodeIsAccepted() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        Tlogin3 n;
        // Exactly 20 characters, with an underscore, is the longest code accepted.
        n.Edit1->setText("A_345678901234567890");
        n.Edit2->setText("甲");
        n.BitBtn1Click();
        QCOMPARE(answers.messageTexts(), QStringList({"成功完成！   "}));
        QVERIFY(fx.setExists("A_345678901234567890"));
    }

    // Codes a server would fold to lower case or read as a keyword when
    // unquoted: each makes, opens and drops its own database.
    void codesAServerWouldMisreadWork_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("reserved word") << "USER";
        QTest::newRow("another keyword") << "SELECT";
        QTest::newRow("digits and underscores") << "A1_2B_3";
        QTest::newRow("underscore first") << "_9X";
    }
    void codesAServerWouldMisreadWork() {
        QFETCH(QString, code);
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        {
            Tlogin3 n;
            // The code is typed in lower case; the database exists only under the upper-case code,
            // so the case is kept when the database is named.
            n.Edit1->setText(code.toLower());
            n.Edit2->setText("甲");
            n.BitBtn1Click();
        }
        QCOMPARE(answers.messageTexts(), QStringList({"成功完成！   "}));
        QVERIFY(fx.setExists(code));
        QVERIFY(!fx.setExists(code.toLower()));
        {
            db::Connection set(sys().base_conn_str + code);
            set.open();
            QCOMPARE(set.scalar("select count(*) from ztxx").toInt(), 1);
            // The copied chart keeps its ids, and the next account added
            // follows the highest of them.
            const int top = set.scalar("select max(id) from iteminfo").toInt();
            QVERIFY(top > 0);
            db::Query q(&set);
            // "where 1=2" opens an empty result carrying the table's columns, so append and
            // applyUpdates insert one row; the id read back then shows how new ids are chosen.
            q.setLockType(db::LockType::BatchOptimistic);
            q.setSql("select * from iteminfo where 1=2");
            q.open();
            q.append();
            q.setValue("itembm", "9999");
            q.setValue("itemmc", "新科目");
            q.applyUpdates();
            QCOMPARE(q.asInt("id"), top + 1);
        }
        // The set's connection is closed before dropSet removes its database.
        dm1->ADOConnection1.close();
        accountsets::dropSet(fx.master(), code);
        QVERIFY(!fx.setExists(code));
        // Dropping the set also removes its register row, leaving only the sample set.
        QCOMPARE(registerRows(fx.master()), QStringList({"1 test 实验帐套"}));
    }

    void leavingTheCodeBoxRefusesADigitFirst() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin3 n;
        // The leading space is trimmed, so "1" is the first character: the message appears and the
        // box is cleared. "ab1" then raises no second message.
        n.Edit1->setText(" 1ab");
        n.Edit1Exit();
        QCOMPARE(answers.messageTexts(), QStringList({"帐套代号第一位不能用数字"}));
        QCOMPARE(n.Edit1->text(), QString());
        n.Edit1->setText("ab1");
        n.Edit1Exit();
        QCOMPARE(answers.messageTexts().size(), 1);
    }

    void theOpenSetCannotBeDeleted() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        // The row being deleted is the set marked as open, so the handler stops at the message
        // without any modal dialog.
        sys().set_code = "test";
        chooser.BitBtn4Click();
        QCOMPARE(answers.messageTexts(), QStringList({"正在打开的帐套不能在这里删除！    "}));
        QCOMPARE(answers.execCount(), 0);
        QVERIFY(fx.setExists("test"));
    }

    void deletingAnotherSetNeedsTheAdministratorsPassword() {
        LoginFixture fx;
        dialogs::ScriptedResponder answers;
        { Tlogin1 first; }
        addSetB2(fx);
        sys().set_code = "test";
        // The operator name is set to a distinct value, so that the confirmation prompt can be
        // shown not to overwrite it.
        sys().operator_name = "张三";
        Tlogin1 chooser;
        // Row 1 is B2, since rows are in id order.
        chooser.setCurrentRow(1);

        // No at the question: nothing happens.
        answers.answer(dialogs::Button::No);
        chooser.BitBtn4Click();
        QCOMPARE(answers.execCount(), 0);

        // A wrong password, then cancel: the set stays.
        answers.answer(dialogs::Button::Yes);
        int listed = 0;
        answerConfirmation(answers, "wrong", &listed);
        chooser.BitBtn4Click();
        QCOMPARE(listed, 1);
        QVERIFY(fx.setExists("B2"));
        QCOMPARE(registerRows(fx.master()).size(), 2);

        answers.answer(dialogs::Button::Yes);
        answerConfirmation(answers, "adm");
        chooser.BitBtn4Click();
        // Traced in order: the question for each of the three attempts, and the re-enter message
        // from the wrong password.
        QCOMPARE(answers.messageTexts(), QStringList({"确实要删除吗?    ", "确实要删除吗?    ",
                                                      "请重新输入密码！   ", "确实要删除吗?    "}));
        QVERIFY(!fx.setExists("B2"));
        QCOMPARE(registerRows(fx.master()), QStringList({"1 test 实验帐套"}));
        QCOMPARE(chooser.model()->rowCount(), 1);
        QCOMPARE(sys().operator_name, QString("张三"));
        // Deleting through the confirmation leaves dialog_result "0", the same as a cancelled
        // login.
        QCOMPARE(sys().dialog_result, QString("0"));
    }

    void failedDropKeepsTheRegisterRow() {
        if (testengine::onPostgres())
            db::Engine::registerEngine(std::make_shared<FailingDrop<db::PostgresEngine>>());
        else
            db::Engine::registerEngine(std::make_shared<FailingDrop<db::SqliteEngine>>());
        LoginFixture fx;
        { Tlogin1 first; }
        addSetB2(fx);
        // Each later connection string built from base_conn_str now picks the failing engine;
        // master is reopened under it, so the drop goes through FailingDrop.
        sys().base_conn_str.replace("Provider=" + testengine::engineName(), "Provider=faildrop");
        fx.master().close();
        fx.master().setConnectionString(sys().base_conn_str + "master");
        fx.master().open();
        dialogs::ScriptedResponder answers;
        Tlogin1 chooser;
        chooser.setCurrentRow(1);
        answers.answer(dialogs::Button::Yes);
        answerConfirmation(answers, "adm");
        chooser.BitBtn4Click();
        // The drop's exception ends as the last message, and neither the register row nor the
        // database is removed.
        QCOMPARE(answers.messageTexts().last(), QString("删除出错！    "));
        QCOMPARE(registerRows(fx.master()).size(), 2);
        QVERIFY(fx.setExists("B2"));
    }
};

QTEST_MAIN(TestAccountSets)
#include "test_accountsets.moc"
