// The department window and its dialog on real sets under the offscreen
// platform: heads and tails of added codes, the refusals of adding, saving
// and deleting with their exact texts, the code box of a used department,
// and the saves that check again inside the locked transaction.

#include "ledger/base/bmzdnew.h"
#include "ledger/base/bmzdnew1.h"
#include "ledger/base/codetree.h"
#include "ledger/base/departments.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/base/base_fixture.h"
#include "tests/ledger/base/window_answers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The set with its departments, each "code name", under their parents.
class DeptSet : public BaseSet {
public:
    // Inserts departments from alternating code and name entries. A code longer than two
    // characters gets as parent the row whose code is the same string with its last two characters
    // dropped, so parents must be listed before their children. A trailing code without a name is
    // skipped by the loop bound.
    void departments(const QStringList& codesAndNames) {
        for (int i = 0; i + 1 < codesAndNames.size(); i += 2) {
            const QString code = codesAndNames[i];
            // For "010203" the lookup is for "0102", and for "0102" it is for "01". A
            // two-character code gets -1, which matches no row's id, so stored() shows its parent
            // as "-".
            const QVariant parent = code.size() > 2
                                        ? conn().scalar(QStringLiteral("select id from bmbm where bmbm = ?"),
                                                        {code.left(code.size() - 2)})
                                        : QVariant(-1);
            // Placeholders bind in order: the parent found above, the code, then the name that
            // follows the code in the list.
            conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (?, ?, ?)"),
                        {parent, code, codesAndNames[i + 1]});
        }
    }
    // Every department as "code:name:parent code", in code order.
    QStringList stored() {
        // The left join keeps departments whose parent matches no row, and coalesce turns that
        // missing parent into "-" and a null name into an empty field. Sorting by code makes
        // whole-list comparisons independent of insert order, so {"01","总部","0102","财务部"} reads
        // back as "01:总部:-" then "0102:财务部:01".
        return testengine::column(conn(),
                                  QStringLiteral("select d.bmbm || ':' || coalesce(d.bmmc, '') || ':' || "
                                                 "coalesce(p.bmbm, '-') from bmbm d left join bmbm p "
                                                 "on p.id = d.parent order by d.bmbm"));
    }
};

// The window shown, its cursor on `code`.
struct Window {
    // The window is built on the set's own connection, so rows written through `set.conn()` are
    // the ones the window reads.
    Tbmzdnew w;
    // FormShow runs before locate because the query must be open before the cursor can be moved.
    // An empty code leaves the cursor wherever FormShow put it.
    explicit Window(DeptSet& set, const QString& code = {}) : w(set.conn()) {
        w.FormShow();
        if (!code.isEmpty())
            w.ADOQuery1->locate(QStringLiteral("bmbm"), code);
    }
    // FormClose runs when each test's Window goes out of scope, before the set is destroyed,
    // because members of a test function are destroyed in reverse order of declaration.
    ~Window() { w.FormClose(); }
    // Opens the dialog by `button` and runs `act` on it.
    void dialog(QPushButton* button, const std::function<void(Tbmzdnew1&)>& act,
                dialogs::ScriptedResponder& answers) {
        // The scripted exec hands the dialog to `act`, which runs while the button's click is
        // still being handled. The cast assumes every button passed here opens a Tbmzdnew1. The -1
        // returned is neither QDialog::Accepted nor QDialog::Rejected, so the tests judge the
        // outcome from the table and from the dialog's own result().
        answers.answerExec([act](QDialog* d) {
            act(*static_cast<Tbmzdnew1*>(d));
            return -1;
        });
        // The click is synchronous, so by the time it returns `act` has run and the dialog has
        // closed.
        button->click();
    }
};

} // namespace

// Each slot builds a fresh DeptSet and ScriptedResponder, so no state carries over between rows or
// tests.
class TestDepartments : public QObject {
    Q_OBJECT
private slots:
    // `head` is the fixed code prefix the dialog should show in Edit1, and `parent` is the parent
    // code the new row should be stored under. A sibling of a top department has no head and "-"
    // as parent.
    void headsAndTails_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("child");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("parent");
        QTest::newRow("sibling of a top department") << "01" << false << ""
                                                     << "-";
        QTest::newRow("sibling of 0102") << "0102" << false << "01"
                                         << "01";
        // A child of "01" shows head "01", and with tail "09" it is stored as "0109" under "01".
        QTest::newRow("child of 01") << "01" << true << "01"
                                     << "01";
        QTest::newRow("child of 0102") << "0102" << true << "0102"
                                       << "0102";
    }
    // BitBtn2 adds a sibling and BitBtn3 adds a child, which matches the mode-to-button mapping
    // used later in theSaveChecksAgainInsideItsTransaction.
    void headsAndTails() {
        QFETCH(QString, focused);
        QFETCH(bool, child);
        QFETCH(QString, head);
        QFETCH(QString, parent);
        DeptSet set;
        set.departments({"01", "总部", "0102", "财务部"});
        dialogs::ScriptedResponder answers;
        Window win(set, focused);
        win.dialog(
            child ? win.w.BitBtn3 : win.w.BitBtn2,
            [&](Tbmzdnew1& d) {
                // A new row opens with the head prefilled and the tail box empty.
                QCOMPARE(d.Edit1->text(), head);
                QCOMPARE(d.Edit2->text(), QString());
                // For a top-level department the head box and its separator label are hidden,
                // since there is no prefix to show.
                QCOMPARE(d.Edit1->isVisibleTo(&d), !head.isEmpty());
                QCOMPARE(d.Label_sep->isVisibleTo(&d), !head.isEmpty());
                QVERIFY(d.Edit2->isEnabled());
                d.Edit2->setText(QStringLiteral("09"));
                d.Edit3->setText(QStringLiteral("新部门"));
                d.BitBtn1->click();
            },
            answers);
        QVERIFY(answers.messageTexts().isEmpty());
        // The stored code is head plus tail. For the "sibling of 0102" row that gives
        // "0109:新部门:01", and for the "sibling of a top department" row it gives "09:新部门:-".
        QVERIFY(set.stored().contains(head + QStringLiteral("09:新部门:") + parent));
        // After a successful save the window's query must hold no pending edit.
        QVERIFY(!win.w.ADOQuery1->isModified());
    }

    // With no rows there is nothing under the cursor, so only the sibling button may open the
    // dialog.
    void anEmptyTableTakesATopDepartmentOnly() {
        DeptSet set;
        dialogs::ScriptedResponder answers;
        Window win(set);
        // Nothing to add under, change or delete.
        win.w.BitBtn3->click();
        win.w.BitBtn4->click();
        win.w.BitBtn5->click();
        QCOMPARE(answers.execCount() + answers.messages().size(), 0);
        win.dialog(
            win.w.BitBtn2,
            [](Tbmzdnew1& d) {
                QVERIFY(!d.Edit1->isVisibleTo(&d));
                d.Edit2->setText(QStringLiteral("01"));
                d.Edit3->setText(QStringLiteral("总部"));
                // Saved, and a sibling is started beside it.
                d.BitBtnSaveAdd->click();
                QCOMPARE(d.mode(), int(ledger::edit_mode_add_sibling));
                d.Edit2->setText(QStringLiteral("02"));
                d.Edit3->setText(QStringLiteral("分部"));
                d.BitBtn1->click();
            },
            answers);
        // Both the row saved by save-and-add and the one saved by BitBtn1 are stored as top
        // departments.
        QCOMPARE(set.stored(), (QStringList{"01:总部:-", "02:分部:-"}));
    }

    void addingAChildIsRefused_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("usedBy");
        QTest::addColumn<QString>("text");
        // The third-level row needs no usage fixture, because "010203" is already at the deepest
        // level the codes allow.
        QTest::newRow("third level") << "010203"
                                     << ""
                                     << "代码最多3级。";
        // A department that rows name must stay a detail department: the
        // year-end carries the openings of detail departments only, and
        // employees and asset cards are given detail departments.
        QTest::newRow("voucher lines")
            << "0102"
            << "insert into account (kjnf, kjyf, pzbh, bmbm) values (2024, 1, 1, ?)"
            << "编码已使用不能增加下级。";
        QTest::newRow("an employee") << "0102"
                                     << "insert into gz_ygzd (ygbh, bmbm) values ('1', ?)"
                                     << "编码已使用不能增加下级。";
        QTest::newRow("an opening balance")
            << "0102"
            << "insert into bmqc (kjnf, itembm, bmbm, qcye) values (2024, '1001', ?, 100)"
            << "编码已使用不能增加下级。";
        QTest::newRow("an asset card") << "0102"
                                       << "insert into gdzc_kp (gzbh, bmbm) values ('0001', ?)"
                                       << "编码已使用不能增加下级。";
    }
    // `usedBy` binds the focused code as its only parameter, so every usage row names exactly the
    // department under the cursor.
    void addingAChildIsRefused() {
        QFETCH(QString, focused);
        QFETCH(QString, usedBy);
        DeptSet set;
        set.departments({"01", "总部", "0102", "财务部", "010203", "出纳"});
        // The third-level row has an empty `usedBy`, so only its depth causes the refusal.
        if (!usedBy.isEmpty())
            set.conn().exec(usedBy, {focused});
        dialogs::ScriptedResponder answers;
        Window win(set, focused);
        // The refusal comes before the dialog opens, so no exec is expected.
        win.w.BitBtn3->click();
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("text")});
        QCOMPARE(answers.messages().first().caption, QStringLiteral("提示"));
        QCOMPARE(answers.execCount(), 0);
    }

    // The depreciation records keep the department a card had when it was
    // run; they keep it from being deleted, not from getting sub-departments.
    void aDepartmentNamedOnlyByPastDepreciationTakesAChild() {
        // The depreciation row names "01", but the child refusal still returns an empty string,
        // meaning adding a child is allowed. deleteChecks shows that the same kind of row does
        // block a delete.
        DeptSet set;
        set.departments({"01", "总部"});
        set.conn().exec(
            QStringLiteral("insert into gdzc_zjjl (yue, gzbh, bmbm) values (24289, '0001', '01')"));
        QCOMPARE(ledger::code_add_child_refusal(set.conn(), ledger::department_codes(), QStringLiteral("01")),
                 QString());
    }

    // `onTail` says whether the refusal must leave keyboard focus in Edit2, the tail box. For the
    // missing-name row it is false because the error is about the name, not the code.
    void saveRefusals_data() {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onTail");
        QTest::newRow("one character") << "1"
                                       << "部门"
                                       << "每级编码长度为2位" << true;
        QTest::newRow("three characters") << "123"
                                          << "部门"
                                          << "每级编码长度为2位" << true;
        // A name of only spaces is refused like an empty one, so the check must not accept
        // whitespace as a name.
        QTest::newRow("no name") << "05"
                                 << "  "
                                 << "请输入部门名称" << false;
        // "02" exists as a top department, and a sibling of "01" with tail "02" would have that
        // same full code.
        QTest::newRow("taken") << "02"
                               << "部门"
                               << "编码已经被使用" << true;
    }
    // The tails "1" and "123" are both refused with the same text, so the length check must be
    // exactly two characters and not just a minimum.
    void saveRefusals() {
        QFETCH(QString, tail);
        QFETCH(QString, name);
        QFETCH(bool, onTail);
        DeptSet set;
        set.departments({"01", "总部", "02", "分部"});
        const QStringList before = set.stored();
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        bool stayed = false;
        bool tailFocused = false;
        win.dialog(
            win.w.BitBtn2,
            [&](Tbmzdnew1& d) {
                // The dialog is shown and activated explicitly so that QApplication::focusWidget
                // can report where the refusal put focus. The wait makes sure activation has
                // finished under the offscreen platform.
                d.show();
                d.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&d));
                d.Edit2->setText(tail);
                d.Edit3->setText(name);
                d.BitBtn1->click();
                // A refused save must leave the dialog without the Accepted result.
                stayed = d.result() != QDialog::Accepted;
                tailFocused = QApplication::focusWidget() == d.Edit2;
                // Hiding the dialog before `act` returns lets the scripted exec finish.
                d.hide();
            },
            answers);
        QVERIFY(stayed);
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("text")});
        QCOMPARE(tailFocused, onTail);
        // Nothing is written to the table on any refusal.
        QCOMPARE(set.stored(), before);
        // Closing dropped the added row from the cache as well.
        QCOMPARE(win.w.ADOQuery1->recordCount(), 2);
        QVERIFY(!win.w.ADOQuery1->isModified());
    }

    // Cancelling a child add after typing a code and name must leave neither a stored row nor a
    // cached one.
    void cancelAfterAnAddLeavesNoRow() {
        DeptSet set;
        set.departments({"01", "总部"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        win.dialog(
            win.w.BitBtn3,
            [](Tbmzdnew1& d) {
                d.Edit2->setText(QStringLiteral("01"));
                d.Edit3->setText(QStringLiteral("财务部"));
                // Inside the dialog BitBtn2 closes it without saving. The main window's BitBtn2 is
                // a different button.
                d.BitBtn2->click();
            },
            answers);
        QCOMPARE(set.stored(), QStringList{"01:总部:-"});
        QCOMPARE(win.w.ADOQuery1->recordCount(), 1);
        QVERIFY(!win.w.ADOQuery1->isModified());
    }

    // An empty `fixture` means the test adds the child "0101" instead, which makes "01" a summary
    // department. The expected texts keep their exact leading and trailing spaces, and two rows
    // expect a different caption.
    void deleteChecks_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sub-departments") << ""
                                         << "     不能删除汇总编码。"
                                         << "提示";
        QTest::newRow("voucher line")
            << "insert into account (kjnf, kjyf, pzbh, bmbm) values (2024, 1, 1, '01')"
            << "     编码已使用不能删除。"
            << "提示";
        QTest::newRow("opening balance")
            << "insert into bmqc (kjnf, itembm, bmbm, qcye) values (2024, '1001', '01', 100)"
            << "已使用不能删除。"
            << "提示";
        QTest::newRow("employee") << "insert into gz_ygzd (ygbh, bmbm) values ('001', '01')"
                                  << "已使用不能删除。"
                                  << "提示";
        QTest::newRow("asset card") << "insert into gdzc_kp (gzbh, bmbm) values ('A1', '01')"
                                    << "固资卡片已使用不能删除。  "
                                    << "提示信息";
        QTest::newRow("depreciation") << "insert into gdzc_zjjl (yue, gzbh, bmbm) values (24289, 'A1', '01')"
                                      << "折旧已使用不能删除。  "
                                      << "提示信息";
    }
    // Every row puts its blocker on "01", the department under the cursor, and expects the delete
    // to be refused without any confirmation question.
    void deleteChecks() {
        QFETCH(QString, fixture);
        DeptSet set;
        set.departments({"01", "总部"});
        if (fixture.isEmpty())
            set.departments({"0101", "财务部"});
        else
            set.conn().exec(fixture);
        const QStringList before = set.stored();
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        win.w.BitBtn5->click();
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("text")});
        QCOMPARE(answers.messages().first().caption, fetched<QString>("caption"));
        QCOMPARE(set.stored(), before);
        // locate returning true shows that "01" is still in the window's cache after the refusal.
        QVERIFY(win.w.ADOQuery1->locate(QStringLiteral("bmbm"), QStringLiteral("01")));
    }

    // The first delete is answered with Cancel and must keep both rows. Only the second, answered
    // with Ok, deletes.
    void deleteAsksAndDeletes() {
        DeptSet set;
        set.departments({"01", "总部", "02", "分部"});
        // Salary data and allocation rules do not keep a department.
        set.conn().exec(
            QStringLiteral("insert into gz_data (nian, yue, ygbh, bmbm) values (2024, 1, '1', '02')"));
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("02"));
        answers.answer(dialogs::Button::Cancel);
        win.w.BitBtn5->click();
        QCOMPARE(answers.messageTexts(), QStringList{"     确认要删除？   "});
        QCOMPARE(set.stored().size(), 2);
        // The old messages and answers are cleared so the second click's message is not mixed with
        // the first.
        answers.clear();
        answers.answer(dialogs::Button::Ok);
        // The cursor is placed on "02" again so the second delete acts on it, wherever the
        // cancelled one left the cursor.
        win.w.ADOQuery1->locate(QStringLiteral("bmbm"), QStringLiteral("02"));
        win.w.BitBtn5->click();
        QCOMPARE(set.stored(), QStringList{"01:总部:-"});
        QCOMPARE(win.w.ADOQuery1->recordCount(), 1);
    }

    // "children" is not SQL. The test reads it as a request to add "0101" under "01".
    void theCodeOfAUsedDepartmentCannotChange_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("changeable");
        QTest::newRow("free") << "" << true;
        QTest::newRow("sub-departments") << "children" << false;
        QTest::newRow("voucher line")
            << "insert into account (kjnf, kjyf, pzbh, bmbm) values (2024, 1, 1, '01')" << false;
        QTest::newRow("opening balance")
            << "insert into bmqc (kjnf, itembm, bmbm, qcye) values (2024, '1001', '01', 1)" << false;
        QTest::newRow("employee") << "insert into gz_ygzd (ygbh, bmbm) values ('001', '01')" << false;
        QTest::newRow("asset card") << "insert into gdzc_kp (gzbh, bmbm) values ('A1', '01')" << false;
        QTest::newRow("depreciation")
            << "insert into gdzc_zjjl (yue, gzbh, bmbm) values (1, 'A1', '01')" << false;
    }
    // Editing a top department shows no head and the whole code in Edit2. Edit2 is enabled only
    // when nothing names or sits under the department.
    void theCodeOfAUsedDepartmentCannotChange() {
        QFETCH(QString, fixture);
        QFETCH(bool, changeable);
        DeptSet set;
        set.departments({"01", "总部"});
        if (fixture == QLatin1String("children"))
            set.departments({"0101", "财务部"});
        else if (!fixture.isEmpty())
            set.conn().exec(fixture);
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        win.dialog(
            win.w.BitBtn4,
            [&](Tbmzdnew1& d) {
                QCOMPARE(d.mode(), int(ledger::edit_mode_change));
                QCOMPARE(d.Edit1->text(), QString());
                QCOMPARE(d.Edit2->text(), QStringLiteral("01"));
                // When Edit2 is disabled the test leaves the code alone, so the stored row must
                // keep "01" with only the new name.
                QCOMPARE(d.Edit2->isEnabled(), changeable);
                if (changeable)
                    d.Edit2->setText(QStringLiteral("05"));
                // The name can always be changed.
                d.Edit3->setText(QStringLiteral("公司总部"));
                d.BitBtn1->click();
            },
            answers);
        QVERIFY(answers.messageTexts().isEmpty());
        QVERIFY(set.stored().contains(changeable ? QStringLiteral("05:公司总部:-")
                                                 : QStringLiteral("01:公司总部:-")));
    }

    // Next and previous move the dialog through the departments in code order while it stays in
    // change mode, and each move starts from the department the dialog shows.
    void previousAndNextAskBeforeLeavingAChange() {
        DeptSet set;
        set.departments({"01", "总部", "02", "分部", "03", "车间"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        win.dialog(
            win.w.BitBtn4,
            [&](Tbmzdnew1& d) {
                // Unchanged: no question.
                d.BitBtnNext->click();
                QCOMPARE(d.Edit2->text(), QStringLiteral("02"));
                QVERIFY(answers.messages().isEmpty());
                d.Edit3->setText(QStringLiteral("一分部"));
                // With the name of "02" changed, Cancel answers the question by discarding the
                // edit and moving on, so "02" keeps "分部".
                answers.answer(dialogs::Button::Cancel);
                d.BitBtnNext->click();
                QCOMPARE(d.Edit2->text(), QStringLiteral("03"));
                d.Edit3->setText(QStringLiteral("一车间"));
                // Ok saves "一车间" onto "03" before moving back to "02". The dialog then closes with
                // nothing pending, which gives exactly two questions.
                answers.answer(dialogs::Button::Ok);
                d.BitBtnPrior->click();
                QCOMPARE(d.Edit2->text(), QStringLiteral("02"));
                d.BitBtn2->click();
            },
            answers);
        QCOMPARE(answers.messageTexts(), (QStringList{"是否保存已做的修改？", "是否保存已做的修改？"}));
        QCOMPARE(set.stored(), (QStringList{"01:总部:-", "02:分部:-", "03:一车间:-"}));
    }

    // What another desktop did between the dialog's checks and the save is
    // seen inside the locked transaction: nothing is written.
    void theSaveChecksAgainInsideItsTransaction_data() {
        // Each row runs `meanwhile` after the dialog has opened and passed its own checks, and
        // `mode` picks the button that opens it.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        // Deleting "01" while a child of it is being added must make the save find the parent
        // gone.
        QTest::newRow("parent deleted")
            << "delete from bmbm where bmbm = '01'" << int(ledger::edit_mode_add_child)
            << "上级编码已被删除，不能增加下级。";
        QTest::newRow("parent used")
            << "insert into account (kjnf, kjyf, pzbh, bmbm) values (2024, 1, 1, '01')"
            << int(ledger::edit_mode_add_child) << "编码已使用不能增加下级。";
        QTest::newRow("changed code used") << "insert into gz_ygzd (ygbh, bmbm) values ('1', '01')"
                                           << int(ledger::edit_mode_change) << "编码已使用不能修改。";
    }
    // `before` is taken after `meanwhile` runs, so comparing against it shows the save itself
    // wrote nothing. In the "parent deleted" row, `before` no longer contains "01".
    void theSaveChecksAgainInsideItsTransaction() {
        QFETCH(QString, meanwhile);
        QFETCH(int, mode);
        DeptSet set;
        set.departments({"01", "总部"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        // The data rows here use only add_child and change, so the BitBtn2 branch is never taken.
        QPushButton* button = mode == ledger::edit_mode_add_sibling ? win.w.BitBtn2
                              : mode == ledger::edit_mode_add_child ? win.w.BitBtn3
                                                                    : win.w.BitBtn4;
        QStringList before;
        win.dialog(
            button,
            [&](Tbmzdnew1& d) {
                // Tail "05" is typed in both modes. In change mode it would rename the code of
                // "01".
                d.Edit2->setText(QStringLiteral("05"));
                d.Edit3->setText(QStringLiteral("部门"));
                set.conn().exec(meanwhile);
                before = set.stored();
                d.BitBtn1->click();
                QVERIFY(d.result() != QDialog::Accepted);
            },
            answers);
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("text")});
        QCOMPARE(set.stored(), before);
    }

    // Two desktops adding the same code: the one that writes second sees
    // the first one's row inside its locked transaction.
    void aCodeTakenMeanwhileIsRefusedInsideTheTransaction() {
        // The window starts on an empty table, and the save is driven through save_code directly
        // instead of through a dialog.
        DeptSet set;
        Window win(set);
        db::Query& rows = *win.w.ADOQuery1;
        // appendUnder(-1) appends a top-level row to the window's cache, and the setValue calls
        // fill that row before anything is written.
        win.w.dxDBTreeList1->appendUnder(-1);
        rows.setValue(QStringLiteral("bmbm"), QStringLiteral("05"));
        rows.setValue(QStringLiteral("bmmc"), QStringLiteral("部门"));
        // The competing row is written straight to the table after the cache row exists, as a
        // second desktop would do.
        set.departments({"05", "别人的"});
        QCOMPARE(
            ledger::save_code(set.conn(), ledger::department_codes(), rows, {}, QStringLiteral("05"), -1, {}),
            QStringLiteral("编码已经被使用"));
        QCOMPARE(set.stored(), QStringList{"05:别人的:-"});
        // The cached row stays modified, so the user's entry is kept in the window after the
        // refusal.
        QVERIFY(rows.isModified());
    }

    // A's window was read before B renamed (or moved) a department: A's
    // delete of it is refused with our message, B's change stays, and the
    // department is shown again. A department nobody changed goes.
    void aDeleteOfADepartmentAnotherDesktopChangedIsRefused_data() {
        // `stored` is the expected table after A's delete. Two entries mean the delete was
        // refused, and one means it went through.
        QTest::addColumn<QString>("byB");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("renamed") << "update bmbm set bmmc = '办公室' where bmbm = '02'"
                                 << QStringList{"01:总部:-", "02:办公室:-"};
        QTest::newRow("moved under 01") << "update bmbm set parent = (select id from bmbm where bmbm = '01') "
                                           "where bmbm = '02'"
                                        << QStringList{"01:总部:-", "02:工厂:01"};
        // Here B changed "01", not the department being deleted, so A's delete of "02" proceeds.
        QTest::newRow("another renamed")
            << "update bmbm set bmmc = '公司' where bmbm = '01'" << QStringList{"01:公司:-"};
    }
    void aDeleteOfADepartmentAnotherDesktopChangedIsRefused() {
        QFETCH(QString, byB);
        QFETCH(QStringList, stored);
        DeptSet set;
        set.departments({"01", "总部", "02", "工厂"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("02"));
        // A second connection opened from the same connection string writes as another desktop,
        // outside the window's own connection.
        db::Connection other(set.conn().connectionString());
        other.open();
        other.exec(byB);
        // Ok answers the confirmation question, so any refusal comes from the delete's own check
        // and not from the user.
        answers.answer(dialogs::Button::Ok);
        win.w.BitBtn5->click();
        const bool refused = stored.size() == 2;
        QCOMPARE(answers.messageTexts(), toldOnDelete(QStringLiteral("     确认要删除？   "), refused));
        QCOMPARE(set.stored(), stored);
        // After a refusal the department is read back into the window and the cursor rests on
        // "02". After a delete only "01" remains.
        QCOMPARE(win.w.ADOQuery1->recordCount(), refused ? 2 : 1);
        if (refused)
            QCOMPARE(win.w.ADOQuery1->asString(QStringLiteral("bmbm")), QStringLiteral("02"));
    }

    // The voucher row is inserted after the window has opened, and delete_code is called directly,
    // so only the check inside its transaction can catch it.
    void aDeleteChecksAgainInsideItsTransaction() {
        DeptSet set;
        set.departments({"01", "总部"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        // Another desktop names the department on a voucher line after the
        // window's checks let the delete go on.
        set.conn().exec(
            QStringLiteral("insert into account (kjnf, kjyf, pzbh, bmbm) values (2024, 1, 1, '01')"));
        // The returned text matches the voucher-line refusal from deleteChecks, including its
        // leading spaces.
        QCOMPARE(ledger::delete_code(set.conn(), ledger::department_codes(), *win.w.ADOQuery1,
                                     QStringLiteral("01"))
                     .text,
                 QStringLiteral("     编码已使用不能删除。"));
        QCOMPARE(set.stored(), QStringList{"01:总部:-"});
        // The refused row stays in the window's cache with the cursor still on it.
        QCOMPARE(win.w.ADOQuery1->recordCount(), 1);
        QCOMPARE(win.w.ADOQuery1->asString(QStringLiteral("bmbm")), QStringLiteral("01"));
    }

    // failOn makes inserts into the department table fail, so the save fails after passing every
    // check.
    void aFailedSaveKeepsTheDialogAndWritesNothing() {
        DeptSet set;
        set.departments({"01", "总部"});
        set.failOn(QStringLiteral("bmbm"), QStringLiteral("insert"));
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("01"));
        win.dialog(
            win.w.BitBtn2,
            [&](Tbmzdnew1& d) {
                d.Edit2->setText(QStringLiteral("02"));
                d.Edit3->setText(QStringLiteral("分部"));
                d.BitBtn1->click();
                // After the failure the dialog is not accepted and still holds the typed code, so
                // the user can try again.
                QVERIFY(d.result() != QDialog::Accepted);
                QCOMPARE(d.Edit2->text(), QStringLiteral("02"));
            },
            answers);
        QCOMPARE(answers.messages().size(), 1);
        // Only the start of the message is compared, since whatever follows the fixed prefix is
        // not fixed by this test.
        QVERIFY(answers.messageTexts().first().startsWith(QStringLiteral("保存失败，数据未作修改。")));
        QCOMPARE(set.stored(), QStringList{"01:总部:-"});
    }
};

// QTEST_MAIN creates the QApplication that the windows, focus and dialogs in these tests require.
QTEST_MAIN(TestDepartments)
#include "test_departments.moc"
