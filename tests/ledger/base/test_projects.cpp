// The project list and its dialog on real sets under the offscreen
// platform: empty and duplicate codes, the empty name, the delete checks,
// the code box of a used project, the picker's hand-back, and the saves
// that check again inside the locked transaction.

#include "ledger/base/projects.h"
#include "ledger/base/xmzd.h"
#include "ledger/base/xmzd1.h"
#include "platform/controls/dbgrid.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/base/base_fixture.h"
#include "tests/ledger/base/window_answers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// A BaseSet whose xmbm table is filled and read back directly through its connection, so each test
// seeds projects and then checks what the window actually wrote.
class ProjectSet : public BaseSet {
public:
    // Takes codes and names in pairs, code first: {"A1", "甲工程", "B1", "乙工程"} inserts two rows. A
    // trailing element without a partner is skipped because the loop needs i + 1 inside the list.
    void projects(const QStringList& codesAndNames) {
        for (int i = 0; i + 1 < codesAndNames.size(); i += 2)
            conn().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"),
                        {codesAndNames[i], codesAndNames[i + 1]});
    }
    // Every project as "code:name", names that are null as "null", in code order.
    QStringList stored() {
        return testengine::column(
            conn(), QStringLiteral("select xmbm || ':' || coalesce(xmmc, 'null') from xmbm order by xmbm"));
    }
};

// Owns a project list window on the set's connection for one test, showing it in the constructor
// and closing it in the destructor.
struct Window {
    Txmzd w;
    explicit Window(ProjectSet& set, const QString& code = {}) : w(set.conn()) {
        w.FormShow();
        // An empty code leaves the list on the row it opened at. Otherwise the list moves to that
        // code, so the change, delete and back buttons act on it.
        if (!code.isEmpty())
            w.list()->locate(QStringLiteral("xmbm"), code);
    }
    ~Window() { w.FormClose(); }
    // The answer is registered before the click because the click runs the dialog modally, and
    // `act` runs inside that exec.
    void dialog(QPushButton* button, const std::function<void(Txmzd1&)>& act,
                dialogs::ScriptedResponder& answers) {
        onNextWindow(answers, [act](QDialog* d) { act(*static_cast<Txmzd1*>(d)); });
        button->click();
    }
};

} // namespace

class TestProjects : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the button used (add or change), the code and name typed, the single refusal
    // expected (empty when the save goes through), and every stored project afterwards in code
    // order.
    void addAndChange_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("stored");
        const QStringList before{"A1:甲工程", "B1:乙工程"};
        // The code " C1 " is stored as C1, and the blank name as an empty string, which stored()
        // shows as "C1:" rather than "C1:null".
        QTest::newRow("add, empty name") << true << " C1 "
                                         << "  "
                                         << "" << QStringList{"A1:甲工程", "B1:乙工程", "C1:"};
        QTest::newRow("add, no code") << true << "  "
                                      << "丙"
                                      << "请输入编码。" << before;
        // Adding B1 collides with an existing code, and the table must stay exactly as seeded.
        QTest::newRow("add, taken") << true << "B1"
                                    << "丙"
                                    << "编码重复,请重新输入。" << before;
        // Keeping A1 while changing A1's name is not a collision with itself.
        QTest::newRow("change, own code kept") << false << "A1"
                                               << "甲工程二期"
                                               << "" << QStringList{"A1:甲工程二期", "B1:乙工程"};
        // Renaming A1 to B1 collides with the other row and is refused just like an add.
        QTest::newRow("change, another's code") << false << "B1"
                                                << "甲"
                                                << "编码重复,请重新输入。" << before;
        // Renaming to an unused code replaces the row: A1 is gone and A2 sorts before B1.
        QTest::newRow("change, free code") << false << "A2"
                                           << "甲"
                                           << "" << QStringList{"A2:甲", "B1:乙工程"};
    }
    void addAndChange() {
        QFETCH(bool, adding);
        QFETCH(QString, refusal);
        ProjectSet set;
        set.projects({"A1", "甲工程", "B1", "乙工程"});
        dialogs::ScriptedResponder answers;
        // The list starts on A1, so a change edits A1, while an add starts from an empty code box.
        Window win(set, QStringLiteral("A1"));
        bool accepted = false;
        win.dialog(
            adding ? win.w.addButton : win.w.changeButton,
            [&](Txmzd1& d) {
                // Mode 1 is an add and 2 a change. A change fills the code box from the current
                // row and leaves it editable because nothing uses A1.
                QCOMPARE(d.mode(), adding ? 1 : 2);
                QCOMPARE(d.keyEdit->text(), adding ? QString() : QStringLiteral("A1"));
                QVERIFY(d.keyEdit->isEnabled());
                d.keyEdit->setText(fetched<QString>("code"));
                d.nameEdit->setText(fetched<QString>("name"));
                d.okButton->click();
                // A refused save leaves the result short of Accepted, which is how refusal rows
                // are told apart below.
                accepted = d.result() == QDialog::Accepted;
            },
            answers);
        QCOMPARE(accepted, refusal.isEmpty());
        // Exactly one message for a refusal and none for a successful save.
        QCOMPARE(answers.messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (!refusal.isEmpty())
            QCOMPARE(answers.messages().first().caption, QStringLiteral("提示"));
        // Table and list must agree on the outcome, and the list must have no pending edit even
        // after a refusal.
        QCOMPARE(set.stored(), fetched<QStringList>("stored"));
        QCOMPARE(win.w.list()->recordCount(), fetched<QStringList>("stored").size());
        QVERIFY(!win.w.list()->isModified());
    }

    void theListIsInCodeOrderAndADoubleClickChanges() {
        ProjectSet set;
        // Inserted out of order, so a first row of A1 proves the list sorts by code rather than by
        // insertion.
        set.projects({"B1", "乙", "A1", "甲"});
        dialogs::ScriptedResponder answers;
        Window win(set);
        QCOMPARE(win.w.list()->asString(QStringLiteral("xmbm")), QStringLiteral("A1"));
        win.w.list()->next();
        int mode = 0;
        // The act clicks nothing, so the change dialog keeps its own result and nothing is saved.
        // Only its mode and prefilled code are checked.
        onNextWindow(answers, [&](QDialog* d) {
            mode = static_cast<Txmzd1*>(d)->mode();
            QCOMPARE(static_cast<Txmzd1*>(d)->keyEdit->text(), QStringLiteral("B1"));
        });
        // After next() the current row is B1, and a double-click must act like the change button
        // on it.
        emit win.w.grid()->rowDoubleClicked(1);
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(mode, 2);
    }

    void anEmptyListChangesAndDeletesNothing() {
        ProjectSet set;
        dialogs::ScriptedResponder answers;
        Window win(set);
        // With no rows, a double-click on no row and both buttons must neither open a dialog nor
        // show a message. The sum catches either.
        emit win.w.grid()->rowDoubleClicked(-1);
        win.w.changeButton->click();
        win.w.deleteButton->click();
        QCOMPARE(answers.execCount() + answers.messages().size(), 0);
    }

    void theCodeOfAUsedProjectCannotChange_data() {
        QTest::addColumn<QString>("fixture");
        // A project counts as used through a voucher line or an opening balance row naming A1.
        QTest::newRow("voucher line")
            << "insert into account (kjnf, kjyf, pzbh, xmbm) values (2024, 1, 1, 'A1')";
        QTest::newRow("opening balance")
            << "insert into xmqc (kjnf, itembm, xmbm, qcye) values (2024, '1001', 'A1', 5)";
    }
    void theCodeOfAUsedProjectCannotChange() {
        ProjectSet set;
        set.projects({"A1", "甲工程"});
        set.conn().exec(fetched<QString>("fixture"));
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("A1"));
        win.dialog(
            win.w.changeButton,
            [](Txmzd1& d) {
                // A used project's code box is disabled, yet its name still changes and saves
                // without any message.
                QVERIFY(!d.keyEdit->isEnabled());
                d.nameEdit->setText(QStringLiteral("甲工程二期"));
                d.okButton->click();
            },
            answers);
        QVERIFY(answers.messageTexts().isEmpty());
        QCOMPARE(set.stored(), QStringList{"A1:甲工程二期"});
    }

    void deleteChecks_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("voucher line")
            << "insert into account (kjnf, kjyf, pzbh, xmbm) values (2024, 1, 1, 'A1')";
        QTest::newRow("opening balance")
            << "insert into xmqc (kjnf, itembm, xmbm, qcye) values (2024, '1001', 'A1', 5)";
    }
    void deleteChecks() {
        ProjectSet set;
        set.projects({"A1", "甲工程"});
        set.conn().exec(fetched<QString>("fixture"));
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("A1"));
        win.w.deleteButton->click();
        // The refusal is the only message, so the use check comes before any yes/no question, and
        // nothing is deleted.
        QCOMPARE(answers.messageTexts(), QStringList{"已使用不能删除。"});
        QCOMPARE(answers.messages().first().caption, QStringLiteral("提示"));
        QCOMPARE(set.stored(), QStringList{"A1:甲工程"});
    }

    void deleteAsksYesOrNo() {
        ProjectSet set;
        set.projects({"A1", "甲工程", "B1", "乙工程"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("B1"));
        // The queued No answers the confirmation question and must leave both rows.
        answers.answer(dialogs::Button::No);
        win.w.deleteButton->click();
        QCOMPARE(set.stored().size(), 2);
        const dialogs::MessageRequest& asked = answers.messages().first();
        QCOMPARE(asked.text, QStringLiteral("确实要删除吗?"));
        QCOMPARE(asked.caption, QStringLiteral("确认信息"));
        QCOMPARE(asked.icon, dialogs::Icon::Warning);
        QCOMPARE(asked.buttons, (QList<dialogs::Button>{dialogs::Button::Yes, dialogs::Button::No}));
        // The second delete is answered Yes after positioning on B1 again, and only A1 remains.
        answers.answer(dialogs::Button::Yes);
        win.w.list()->locate(QStringLiteral("xmbm"), QStringLiteral("B1"));
        win.w.deleteButton->click();
        QCOMPARE(set.stored(), QStringList{"A1:甲工程"});
    }

    void backHandsTheProjectBack_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("返回") << false;
        QTest::newRow("Escape") << true;
    }
    void backHandsTheProjectBack() {
        ProjectSet set;
        set.projects({"A1", "甲工程", "B1", "乙工程"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("B1"));
        // Escape and the back button must both hand back the current row: its code in return_text
        // and its name in return_text2, with the window accepted.
        if (fetched<bool>("escape"))
            QTest::keyClick(&win.w, Qt::Key_Escape);
        else
            win.w.backButton->click();
        QCOMPARE(sys().return_text, QStringLiteral("B1"));
        QCOMPARE(sys().return_text2, QStringLiteral("乙工程"));
        QCOMPARE(win.w.result(), int(QDialog::Accepted));
    }

    void theSaveChecksAgainInsideItsTransaction_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        // The one row changes A1 while a voucher line naming A1 is written after the dialog has
        // opened.
        QTest::newRow("changed code used")
            << false << "insert into account (kjnf, kjyf, pzbh, xmbm) values (2024, 1, 1, 'A1')"
            << "编码已使用不能修改。";
    }
    void theSaveChecksAgainInsideItsTransaction() {
        QFETCH(bool, adding);
        ProjectSet set;
        set.projects({"A1", "甲工程"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("A1"));
        QStringList before;
        win.dialog(
            adding ? win.w.addButton : win.w.changeButton,
            [&](Txmzd1& d) {
                d.keyEdit->setText(QStringLiteral("C1"));
                d.nameEdit->setText(QStringLiteral("丙"));
                // The dialog opened while A1 was still unused, so its code box is editable. The
                // voucher line arrives only after that check.
                set.conn().exec(fetched<QString>("meanwhile"));
                // Taken after the insert, so it is the table the refused save must leave
                // untouched.
                before = set.stored();
                d.okButton->click();
                // The save must check use again inside its transaction and refuse the code change,
                // leaving the dialog unaccepted.
                QVERIFY(d.result() != QDialog::Accepted);
            },
            answers);
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("refusal")});
        QCOMPARE(set.stored(), before);
    }

    // Two desktops adding the same code: the one that writes second sees
    // the first one's row inside its locked transaction.
    void aCodeTakenMeanwhileIsRefusedInsideTheTransaction() {
        ProjectSet set;
        Window win(set);
        db::Query& list = *win.w.list();
        // A pending new row with code C1 is made on the window's own list. Then another writer's
        // C1 row is stored before the save runs.
        list.append();
        list.setValue(QStringLiteral("xmbm"), QStringLiteral("C1"));
        set.projects({"C1", "别人的"});
        // Saving directly returns the refusal instead of showing it. The table keeps only the
        // other writer's row, and the list keeps its unsaved row.
        QCOMPARE(ledger::save_project(set.conn(), list, {}, QStringLiteral("C1")),
                 QStringLiteral("编码重复,请重新输入。"));
        QCOMPARE(set.stored(), QStringList{"C1:别人的"});
        QVERIFY(list.isModified());
    }
};

// QTEST_MAIN creates the application object the windows need and runs each private slot once per
// data row.
QTEST_MAIN(TestProjects)
#include "test_projects.moc"
