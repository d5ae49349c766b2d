// The item windows and the salary grid on real sets under the offscreen
// platform: the reserved items on first opening, the 100-item limit, the
// dialog's refusals and the formula-only change, the delete refusals, the
// formula editor; the month picker's guard, the copy question, the grid's
// columns, the department filter, hidden columns, the row delete and the
// recalculation with its questions.

#include "core/formfactory.h"
#include "core/main.h"
#include "core/windows.h"
#include "ledger/base/kmqc.h"
#include "ledger/base/kmqc1.h"
#include "payroll/employeecard.h"
#include "payroll/gz_gzlr.h"
#include "payroll/gz_gzlr1.h"
#include "payroll/gz_gzlr2.h"
#include "payroll/gz_xmdy.h"
#include "payroll/gz_xmdy1.h"
#include "payroll/gz_xmdy2.h"
#include "payroll/gz_ygzd.h"
#include "payroll/gz_ygzd2.h"
#include "payroll/salarydata.h"
#include "payroll/salaryitems.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/dialogs.h"
#include "tests/keyboard.h"
#include "tests/ledger/base/window_answers.h"
#include "tests/payroll/payroll_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace payroll;

namespace {

// Answers the next modal window as a Tgz_xmdy1.
void onItemDialog(dialogs::ScriptedResponder& answers, const std::function<void(Tgz_xmdy1&)>& act) {
    // The dialog is cast without a check, so the caller must know that the next modal window is
    // the item dialog. The action runs while that dialog is open, before its exec returns to the
    // window that opened it.
    onNextWindow(answers, [act](QDialog* d) { act(*static_cast<Tgz_xmdy1*>(d)); });
}

// Answers the next formula editor: `formula` typed, then 确定.
void onFormulaEditor(dialogs::ScriptedResponder& answers, const QString& formula) {
    // The lambda captures the formula by value because it runs later, when the editor opens, after
    // this function has returned. Clicking BitBtn1 is what hands the typed text back to the item
    // dialog.
    onNextWindow(answers, [formula](QDialog* d) {
        auto* editor = static_cast<Tgz_xmdy2*>(d);
        editor->Memo1->setText(formula);
        editor->BitBtn1->click();
    });
}

// Each item comes back as one "id:xmmc:field_id:zjbz:exp" string in id order, with a null kind or
// formula written as empty. An item with no formula therefore ends in a colon, as in
// "4:基本工资:4:增项:".
QStringList items(PayrollSet& set) {
    return testengine::column(set.conn(),
                              QStringLiteral("select id || ':' || xmmc || ':' || field_id || ':' || "
                                             "coalesce(zjbz, '') || ':' || coalesce(exp, '') "
                                             "from gz_xm order by id"));
}

QStringList captions(controls::DBGrid* grid) {
    // Captions are gathered in the grid's own column order, so comparing the lists also checks the
    // order of the columns.
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << grid->column(c).caption;
    return out;
}

// The salary grid of March 2024 over departments 01 (0101, 0102) and 02.
class SalarySet : public PayrollSet {
public:
    // The items list is read as triples of name, kind and formula. With the three reserved items
    // first, 基本工资, 奖金 and 养老保险 take ids and fields 4, 5 and 6. 奖金 is 基本工资*0.1 and 养老保险 is
    // 应发合计*0.08, so only 基本工资 is typed. Each employee sits in a different department: 0001 in
    // 0101, 0002 in 0102 and 0003 in 02.
    SalarySet() {
        departments({"01", "总部", "0101", "办公室", "0102", "财务部", "02", "工厂"});
        items({"基本工资", "增项", "", "奖金", "增项", "基本工资*0.1", "养老保险", "减项", "应发合计*0.08"});
        employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("0101"));
        employee(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("0102"));
        employee(QStringLiteral("0003"), QStringLiteral("丙"), QStringLiteral("02"));
    }
};

// March 2024 of department 01: 甲 (0001) and 乙 (0002) with 基本工资 (je4)
// and 个税 (je5).
void twoSalaries(PayrollSet& set) {
    // The two items after the reserved ones take fields 4 and 5, so the "4=" and "5=" pairs given
    // to salary fill 基本工资 and 个税.
    set.departments({"01", "办公室"});
    set.items({"基本工资", "增项", "", "个税", "减项", ""});
    set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
    set.employee(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("01"));
    set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), {"4=5000", "5=100"});
    set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("01"), {"4=4000", "5=80"});
}

// Typed into a cell of the first row, then Down to the second.
void typeAndMoveDown(Tgz_gzlr& w, const QString& field, const char* amount) {
    // The value goes in through the model, not through an editor. Moving the current cell to row 1
    // is what makes the grid leave row 0, and leaving the row is when it tries to write.
    auto* model = qobject_cast<db::DatasetModel*>(w.dxDBGrid1->model());
    w.dxDBGrid1->setCurrentCell(0, w.dxDBGrid1->columnOfField(field));
    // Money::parse is dereferenced without a check, so the amount text must be one it accepts.
    QVERIFY(
        model->setData(model->index(0, model->columnOf(field)), QVariant::fromValue(*Money::parse(amount))));
    w.dxDBGrid1->setCurrentCell(1, w.dxDBGrid1->columnOfField(field));
    // This lets events posted by the row change run before the caller checks messages or stored
    // amounts.
    QCoreApplication::processEvents();
}

class Grid {
public:
    // The window is created here and FormShow runs on it at once. The QPointer becomes null if the
    // window is destroyed elsewhere, and deleting a null pointer does nothing, so the destructor
    // never deletes twice.
    explicit Grid(SalarySet& set) : w(new Tgz_gzlr(set.conn())) { w->FormShow(); }
    ~Grid() { delete w.data(); }
    QStringList shownNumbers() {
        QStringList out;
        // The walk ends with the cursor at eof. A caller that reads a current row afterwards must
        // first move the cursor back.
        for (w->ADOQuery1->first(); !w->ADOQuery1->eof(); w->ADOQuery1->next())
            out << w->ADOQuery1->asString(QStringLiteral("ygbh"));
        return out;
    }
    QPointer<Tgz_gzlr> w;
};

} // namespace

class TestSalaryWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        // Some tests create salary grids or item windows with new and never delete them, and the
        // picker test opens a grid through the month picker. Deleting every window of these two
        // types here means each test starts with none left over.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Tgz_gzlr*>(w) || qobject_cast<Tgz_xmdy*>(w))
                delete w;
    }

    void theMenuOpensEachWindowOnce_data() {
        // Each row gives the menu component to run, the object name of the window it must open,
        // and the title expected in sjlog on each opening. An empty log means no row at all is
        // expected.
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("log");
        QTest::newRow("员工信息") << "MenuItem40"
                                  << "gz_ygzd"
                                  << "进入员工信息";
        QTest::newRow("工资项目") << "MenuItem41"
                                  << "gz_xmdy"
                                  << "进入工资项目";
        QTest::newRow("工资数据录入") << "MenuItem42"
                                      << "gz_gzlr1"
                                      << "进入工资录入";
        QTest::newRow("制作工资凭证") << "MenuItem43"
                                      << "gz_zzpz"
                                      << "进入制作工资凭证";
        // The sheets keep no usage log.
        QTest::newRow("打印工资条") << "MenuItem44"
                                    << "gz_gzt1"
                                    << "";
        QTest::newRow("工资发放表") << "MenuItem45"
                                    << "gz_gzffb1"
                                    << "";
        QTest::newRow("工资汇总表") << "MenuItem46"
                                    << "gz_gzhzb1"
                                    << "";
    }
    void theMenuOpensEachWindowOnce() {
        QFETCH(QString, component);
        QFETCH(QString, name);
        SalarySet set;
        // The windows are registered for this test only. unregisterAll at the end clears them, so
        // later tests that build windows directly do not find these registrations.
        register_windows();
        Tmainform m;
        dialogs::ScriptedResponder answers;
        m.runFunction(component, false);
        QWidget* first = find_form(name);
        QVERIFY(first && first->isVisible());
        // Running the same component a second time must bring back the first window. It must not
        // build another, and the count of top-level widgets with that name below checks this.
        m.runFunction(component, false);
        QCOMPARE(find_form(name), first);
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += w->objectName() == name ? 1 : 0;
        QCOMPARE(windows, 1);
        const QString log = fetched<QString>("log");
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select title from sjlog")),
                 log.isEmpty() ? QStringList() : (QStringList{log, log}));
        first->close();
        // close() only schedules the deletion. Flushing the deferred deletes is what lets
        // find_form give null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(find_form(name), nullptr);
        QCOMPARE(answers.unexpected(), 0);
        formfactory::unregisterAll();
    }

    // --- the items ------------------------------------------------------------

    void aNewSetGetsTheReservedItems() {
        // Unlike the sets below, no items are set up. Opening the window is what creates the three
        // reserved items: ids and fields 1 to 3, with no kind and no formula.
        PayrollSet set;
        Tgz_xmdy w(set.conn());
        w.FormShow();
        QCOMPARE(items(set), (QStringList{"1:应发合计:1::", "2:应扣合计:2::", "3:实发合计:3::"}));
        QCOMPARE(w.ADOQuery1->recordCount(), 3);
        const int field = w.dxDBGrid1->columnOfField(QStringLiteral("field_id"));
        const QAbstractItemModel* shown = w.dxDBGrid1->view()->model();
        // field_id is stored as the number 1, but the grid shows it as "JE1".
        QCOMPARE(shown->data(shown->index(0, field)).toString(), QStringLiteral("JE1"));
    }

    void theHundredthItemIsTheLast_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("99") << 99;
        QTest::newRow("100") << 100;
    }
    void theHundredthItemIsTheLast() {
        QFETCH(int, count);
        PayrollSet set;
        // items({}) leaves only the three reserved items. The loop adds ids 4 to count with
        // field_id equal to the id, so the set holds exactly count items.
        set.items({});
        for (int i = 4; i <= count; ++i)
            set.conn().exec(
                QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz, zjbz) values (?, ?, ?, 1, "
                               "'增项')"),
                {i, QStringLiteral("项%1").arg(i), i});
        dialogs::ScriptedResponder answers;
        Tgz_xmdy w(set.conn());
        w.FormShow();
        int field = 0;
        // This reads the field_id the window gives the new record while the dialog is open. With
        // 99 items, the new one takes field 100. With 100 items no dialog opens, and field stays
        // at its starting 0.
        onItemDialog(answers, [&](Tgz_xmdy1&) { field = w.ADOQuery1->asInt(QStringLiteral("field_id")); });
        w.Button1->click();
        QCOMPARE(answers.execCount(), count < 100 ? 1 : 0);
        QCOMPARE(answers.messageTexts(),
                 count < 100 ? QStringList() : QStringList{QStringLiteral("项目最多100个。  ")});
        QCOMPARE(field, count < 100 ? 100 : 0);
        // The dialog is not saved here, so the count stays as it was with either row.
        QCOMPARE(w.ADOQuery1->recordCount(), count);
    }

    void anAddedItemIsCheckedBeforeItIsSaved_data() {
        QTest::addColumn<QString>("name");
        // kind is the index in the zjbz combo. From the saved rows in these tests, 0 is 增项 and 1
        // is 减项.
        QTest::addColumn<int>("kind"); // -1 none
        QTest::addColumn<QString>("refusal");
        // A name that is part of a reserved name, or one that contains a reserved name, is
        // refused. The other rows cover a name of digits only, a blank name and a missing kind,
        // and the last row is the one that saves.
        QTest::newRow("part of a reserved name")
            << "应发" << 0 << QStringLiteral("该项目名称与'应发合计'重复或是名称的一部分,请重新输入。  ");
        QTest::newRow("containing one")
            << "应发合计补贴" << 0
            << QStringLiteral("该项目名称与'应发合计'重复或是名称的一部分,请重新输入。  ");
        QTest::newRow("a number") << "100" << 0
                                  << QStringLiteral("项目名称不能只由数字和小数点组成,请重新输入。  ");
        QTest::newRow("no name") << "  " << 0 << QStringLiteral("请输入项目名称。   ");
        QTest::newRow("no kind") << "津贴" << -1 << QStringLiteral("请输入增减类别。   ");
        // This name is saved as "津贴" in the expected list, so the surrounding spaces are trimmed
        // before the save.
        QTest::newRow("saved") << " 津贴 " << 1 << "";
    }
    void anAddedItemIsCheckedBeforeItIsSaved() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, refusal);
        PayrollSet set;
        set.items({"基本工资", "增项", ""});
        dialogs::ScriptedResponder answers;
        Tgz_xmdy w(set.conn());
        w.FormShow();
        onItemDialog(answers, [&](Tgz_xmdy1& d) {
            // Mode 1 is adding. The name is editable, and the in-use box starts checked.
            QCOMPARE(d.mode(), 1);
            QVERIFY(d.xmmc->isEnabled());
            QVERIFY(d.sybz->isChecked());
            d.xmmc->setText(name);
            d.zjbz->setCurrentIndex(kind);
            d.BitBtn1->click();
            // The dialog is accepted only when nothing was refused, so a refusal leaves it open.
            QCOMPARE(d.result() == QDialog::Accepted, refusal.isEmpty());
        });
        w.Button1->click();
        QCOMPARE(answers.messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        const QStringList before{"1:应发合计:1::", "2:应扣合计:2::", "3:实发合计:3::", "4:基本工资:4:增项:"};
        // The saved item takes the next id and field, 5, and its kind comes from combo index 1.
        QCOMPARE(items(set), refusal.isEmpty() ? before + QStringList{"5:津贴:5:减项:"} : before);
        QCOMPARE(w.ADOQuery1->recordCount(), refusal.isEmpty() ? 5 : 4);
    }

    void saveAndAddKeepsTheDialogOpen() {
        PayrollSet set;
        set.items({});
        dialogs::ScriptedResponder answers;
        Tgz_xmdy w(set.conn());
        w.FormShow();
        onItemDialog(answers, [&](Tgz_xmdy1& d) {
            d.xmmc->setText(QStringLiteral("基本工资"));
            d.zjbz->setCurrentIndex(0);
            // Button1 saves and clears the name, and the dialog stays in mode 1 for the next item.
            // BitBtn1 then saves the second item and closes.
            d.Button1->click();
            QCOMPARE(d.mode(), 1);
            QCOMPARE(d.xmmc->text(), QString());
            d.xmmc->setText(QStringLiteral("个税"));
            d.zjbz->setCurrentIndex(1);
            d.BitBtn1->click();
        });
        w.Button1->click();
        // The two items are saved in the order they were typed, as ids and fields 4 and 5.
        QCOMPARE(items(set).mid(3), (QStringList{"4:基本工资:4:增项:", "5:个税:5:减项:"}));
    }

    void onlyTheFormulaOfSomeItemsChanges_data() {
        // row is a 1-based record number for setRecNo. Row 1 is the reserved 应发合计, and row 4 is
        // 基本工资, which the formula of 奖金 names.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        // A formula that does not name its own item (that one is refused).
        QTest::addColumn<QString>("formula");
        QTest::newRow("a reserved item") << 1 << ""
                                         << "基本工资*2";
        // Only this case shows a message, which opening the dialog on an item named in a formula
        // produces.
        QTest::newRow("an item named in a formula")
            << 4 << QStringLiteral("公式中已使用只能部分修改，除非先删除公式中的定义") << "奖金+100";
    }
    void onlyTheFormulaOfSomeItemsChanges() {
        QFETCH(int, row);
        QFETCH(QString, message);
        QFETCH(QString, formula);
        PayrollSet set;
        set.items({"基本工资", "增项", "", "奖金", "增项", "基本工资*0.1"});
        dialogs::ScriptedResponder answers;
        Tgz_xmdy w(set.conn());
        w.FormShow();
        w.ADOQuery1->setRecNo(row);
        onItemDialog(answers, [&](Tgz_xmdy1& d) {
            // Mode 2 is editing. The name, the kind and the in-use flag are all locked, and only
            // the formula can change.
            QCOMPARE(d.mode(), 2);
            QVERIFY(!d.xmmc->isEnabled());
            QVERIFY(!d.zjbz->isEnabled());
            QVERIFY(!d.sybz->isEnabled());
            // The formula editor is scripted before Button2 opens it, so the answer is queued
            // ahead of its exec.
            onFormulaEditor(answers, formula);
            d.Button2->click();
            QCOMPARE(d.exp->text(), formula);
            d.BitBtn1->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        w.Button2->click();
        QCOMPARE(answers.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        // items() is 0-based where setRecNo is 1-based, hence row - 1. Section 4 onward of the
        // "id:name:field:kind:exp" string is the stored formula.
        QCOMPARE(items(set).at(row - 1).section(u':', 4), formula);
    }

    void aReservedItemOrOneNamedInAFormulaIsNotDeleted_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("left");
        // There are six items: three reserved plus 基本工资, 奖金 and 补贴. Row 2 is the reserved 应扣合计,
        // row 4 is 基本工资 (named by 奖金), and row 6 is the free 补贴, the only one removed.
        QTest::newRow("reserved") << 2 << QStringLiteral("保留项目不能删除。   ") << 6;
        QTest::newRow("named in a formula")
            << 4 << QStringLiteral("公式中已使用不能删除，除非先删除公式中的定义") << 6;
        QTest::newRow("free") << 6 << "" << 5;
    }
    void aReservedItemOrOneNamedInAFormulaIsNotDeleted() {
        QFETCH(int, row);
        QFETCH(QString, refusal);
        PayrollSet set;
        set.items({"基本工资", "增项", "", "奖金", "增项", "基本工资*0.1", "补贴", "增项", ""});
        dialogs::ScriptedResponder answers;
        Tgz_xmdy w(set.conn());
        w.FormShow();
        w.ADOQuery1->setRecNo(row);
        // Only a free item reaches the confirmation question, so a Yes is queued only for it. A
        // refusal shows its message and asks nothing.
        if (refusal.isEmpty())
            answers.answer(dialogs::Button::Yes);
        w.Button3->click();
        QCOMPARE(answers.messageTexts(),
                 QStringList{refusal.isEmpty() ? QStringLiteral("确实要删除吗?") : refusal});
        if (refusal.isEmpty())
            QCOMPARE(answers.messages().first().caption, QStringLiteral("确认信息"));
        QCOMPARE(items(set).size(), fetched<int>("left"));
    }

    void theFormulaEditorInsertsAtTheCaretAndChecksTheFormula() {
        PayrollSet set;
        set.items({"基本工资", "增项", "", "奖金", "增项", ""});
        // 奖金 is taken out of use, so the list holds the three reserved items and 基本工资, which makes
        // 4 entries.
        set.conn().exec(QStringLiteral("update gz_xm set sybz = 0 where xmmc = '奖金'"));
        dialogs::ScriptedResponder answers;
        // The editor takes its starting text from sys().return_text. It reports through
        // return_number, 1 on acceptance and 0 otherwise, and through return_text for the formula.
        sys().return_text = QStringLiteral("应发合计");
        sys().return_number = 0;
        Tgz_xmdy2 editor(set.conn());
        editor.FormShow();
        QCOMPARE(editor.ListBox1->count(), 4);
        QCOMPARE(editor.Memo1->text(), QStringLiteral("应发合计"));
        // At the caret, not over a selection.
        editor.Memo1->setCaretPosition(2);
        // From the texts checked in this test, operators 2, 3, 4 and 5 insert "*", "/", "(" and
        // ")".
        editor.operators[3]->click();
        QCOMPARE(editor.Memo1->text(), QStringLiteral("应发/合计"));
        editor.Memo1->setText(QString());
        // Row 3 is 基本工资 and row 0 is 应发合计. A double click inserts the selected name at the caret.
        editor.ListBox1->setCurrentRow(3);
        editor.ListBox1DblClick();
        for (int op : {2, 4})
            editor.operators[op]->click();
        editor.ListBox1->setCurrentRow(0);
        editor.ListBox1DblClick();
        editor.operators[5]->click();
        QCOMPARE(editor.Memo1->text(), QStringLiteral("基本工资*(应发合计)"));
        editor.Button1->click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("公式正确。   ")});
        answers.clear();
        // 确定 on a formula that fails the check stays.
        editor.Memo1->setText(QStringLiteral("基本工资+奖金"));
        editor.BitBtn1->click();
        // 奖金 is out of use, so naming it is refused as an illegal character. return_number staying
        // 0 shows that the editor did not accept.
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("含有非法字符,请重新输入公式。")});
        QCOMPARE(sys().return_number, 0);
        // A blank one gives an empty formula.
        editor.Button2->click();
        editor.Memo1->setText(QStringLiteral("  "));
        editor.BitBtn1->click();
        // Blank text counts as an empty formula and is accepted, with return_number 1 and
        // return_text empty.
        QCOMPARE(sys().return_number, 1);
        QCOMPARE(sys().return_text, QString());
    }

    // --- the salary grid --------------------------------------------------------

    void theMonthPickerRefusesAMonthBeforeTheOpening() {
        SalarySet set;
        // The opening is April 2024. The picker starts on 2024 and month "   3", a padded entry
        // that is before the opening, so the first OK is refused and no grid opens.
        sys().open_year = 2024;
        sys().open_month = 4;
        dialogs::ScriptedResponder answers;
        auto* picker = new Tgz_gzlr1(set.conn());
        picker->FormShow();
        QCOMPARE(picker->dxSpinEdit1->value(), 2024);
        QCOMPARE(picker->ComboBox2->currentText(), QStringLiteral("   3"));
        picker->BitBtn1->click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("不能小于开帐日期")});
        QVERIFY(find_form(QStringLiteral("gz_gzlr")) == nullptr);
        // After a month on or after the opening, OK opens the grid for it, and the panel and
        // month() both show September.
        picker->setPeriod(2024, 9, 9);
        picker->BitBtn1->click();
        auto* grid = qobject_cast<Tgz_gzlr*>(find_form(QStringLiteral("gz_gzlr")));
        QVERIFY(grid);
        QCOMPARE(grid->Panel2->text(), QStringLiteral("工资月份：2024年9月"));
        QCOMPARE(grid->month(), 9);
    }

    void anEmptyMonthOffersTheMonthBefore_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("rows");
        // The first two rows copy March from February. The third copies January 2024 from December
        // 2023, across the year.
        QTest::newRow("copied") << 3 << true << 2;
        QTest::newRow("not copied") << 3 << false << 0;
        QTest::newRow("January from December") << 1 << true << 2;
    }
    void anEmptyMonthOffersTheMonthBefore() {
        QFETCH(int, month);
        QFETCH(bool, yes);
        SalarySet set;
        // The month before January is December of the year before. For any other month it is the
        // month minus one in the same year.
        const int fromYear = month == 1 ? 2023 : 2024, fromMonth = month == 1 ? 12 : month - 1;
        set.salary(fromYear, fromMonth, QStringLiteral("0001"), QStringLiteral("0101"), {"4=1000"});
        // 0009 is not one of SalarySet's employees. The copy keeps that row anyway, as the rowsOf
        // check below shows.
        set.salary(fromYear, fromMonth, QStringLiteral("0009"), QStringLiteral("0101"), {"4=800"});
        dialogs::ScriptedResponder answers;
        answers.answer(yes ? dialogs::Button::Yes : dialogs::Button::No);
        Grid g(set);
        g.w->openMonth(2024, month);
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("是否复制上月工资？   ")});
        // The copy question defaults to Yes. A No leaves the month with no rows.
        QCOMPARE(answers.messages().first().defaultButton, dialogs::Button::Yes);
        QCOMPARE(g.w->ADOQuery1->recordCount(), fetched<int>("rows"));
        // One who has left keeps the copied row until the recalculation.
        QCOMPARE(set.rowsOf(2024, month), yes ? (QStringList{"0001", "0009"}) : QStringList());
        // A month with rows, or one whose month before is empty, asks nothing.
        answers.clear();
        // November is empty and so is October, so nothing is offered and no message appears.
        g.w->openMonth(2024, 11);
        QCOMPARE(answers.messages().size(), 0);
    }

    void theGridShowsTheItemsInUseInTheirOrderAndLocksTheComputedOnes() {
        SalarySet set;
        // 个税 is id 8 but field 9, and 补贴 is id 10 but field 11. 停用 has sybz 0. This shows that
        // columns bind to field_id, not id, and that unused items get no column.
        set.conn().exec(QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz, zjbz, exp) values "
                                       "(8, '个税', 9, 1, '减项', null), (9, '停用', 10, 0, '增项', null), "
                                       "(10, '补贴', 11, 1, '增项', null)"));
        Grid g(set);
        // The expected order is the three fixed columns, the in-use 增项 items by id, 应发合计, the 减项
        // items, 应扣合计, then 实发合计.
        QCOMPARE(captions(g.w->dxDBGrid1),
                 (QStringList{"编号", "姓名", "部门", "基本工资", "奖金", "补贴", "应发合计", "养老保险",
                              "个税", "应扣合计", "实发合计"}));
        // A caption that is not found gives a default Column.
        const auto column = [&](const char* caption) {
            for (int c = 0; c < g.w->dxDBGrid1->columnCount(); ++c)
                if (g.w->dxDBGrid1->column(c).caption == QString::fromUtf8(caption))
                    return g.w->dxDBGrid1->column(c);
            return controls::Column();
        };
        QCOMPARE(column("补贴").field, QStringLiteral("je11"));
        QVERIFY(!column("基本工资").readOnly);
        QVERIFY(!column("基本工资").color.isValid());
        // Items with a formula, the three totals and 编号 are read-only and coloured, while a plain
        // amount like 基本工资 is editable with no colour.
        for (const char* computed : {"奖金", "养老保险", "应发合计", "应扣合计", "实发合计", "编号"}) {
            QVERIFY2(column(computed).readOnly, computed);
            QVERIFY2(column(computed).color.isValid(), computed);
        }
    }

    void theDepartmentFilterShowsADepartmentWithItsSubDepartments() {
        SalarySet set;
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("0101"));
        set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("0102"));
        set.salary(2024, 3, QStringLiteral("0003"), QStringLiteral("02"));
        // 0004 has a row in department 01 itself but is not an employee of the set. It shows under
        // the filter and is gone after the recalculation.
        set.salary(2024, 3, QStringLiteral("0004"), QStringLiteral("01"));
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.w->openMonth(2024, 3);
        QCOMPARE(g.w->ComboBox1->itemText(0), QStringLiteral("全部部门"));
        QCOMPARE(g.w->ComboBox1->itemText(1), QStringLiteral("01-总部"));
        // Choosing an entry does not run the filter on its own here, so ComboBox1Change is called
        // after setting the index.
        const auto filter = [&](const QString& entry) {
            g.w->ComboBox1->setCurrentIndex(g.w->ComboBox1->findText(entry));
            g.w->ComboBox1Change();
            return g.shownNumbers();
        };
        // The department code is matched as a prefix: "01" shows rows of 01, 0101 and 0102, while
        // "0102" shows only its own.
        QCOMPARE(filter(QStringLiteral("01-总部")), (QStringList{"0001", "0002", "0004"}));
        QCOMPARE(filter(QStringLiteral("0102-财务部")), QStringList{"0002"});
        QCOMPARE(filter(QStringLiteral("全部部门")), (QStringList{"0001", "0002", "0003", "0004"}));
        filter(QStringLiteral("02-工厂"));
        // The recalculation works on every department and clears the filter.
        answers.answer(dialogs::Button::Yes);
        g.w->Button4->click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("确实要重新计算吗?   ")});
        QCOMPARE(answers.messages().first().defaultButton, dialogs::Button::Yes);
        // The recalculation works on every department, leaves no entry chosen (index -1), and
        // keeps only the employees' rows.
        QCOMPARE(g.w->ComboBox1->currentIndex(), -1);
        QCOMPARE(g.shownNumbers(), (QStringList{"0001", "0002", "0003"}));
    }

    void aTypedAmountIsWrittenWithItsRowAndTheRecalculationAsksFirst() {
        SalarySet set;
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.w->openMonth(2024, 3);
        // March is empty and so is February, so no copy is offered and the grid starts with no
        // rows. The recalculation then gives each of the three employees a row.
        QCOMPARE(g.w->ADOQuery1->recordCount(), 0);
        answers.answer(dialogs::Button::Yes);
        g.w->Button4Click();
        QCOMPARE(g.w->ADOQuery1->recordCount(), 3);
        // Typed into the grid, written when the row is finished.
        auto* model = qobject_cast<db::DatasetModel*>(g.w->dxDBGrid1->model());
        const int basic = g.w->dxDBGrid1->columnOfField(QStringLiteral("je4"));
        QVERIFY(model->setData(model->index(0, model->columnOf(QStringLiteral("je4"))),
                               QVariant::fromValue(Money::fromUnits(1000))));
        // post writes the row at once, so the stored amount is 1000.00 without leaving the row.
        g.w->ADOQuery1->post();
        QCOMPARE(set.amount(2024, 3, "0001", 4), QStringLiteral("1000.00"));
        // An amount cleared in place counts 0.
        g.w->ADOQuery1->setRecNo(2);
        g.w->ADOQuery1->setValue(QStringLiteral("je4"), QVariant());
        // An empty value with an edited cell is stored as 0.00, not null.
        emit g.w->dxDBGrid1->cellEdited(1, basic, QString());
        g.w->ADOQuery1->post();
        QCOMPARE(set.amount(2024, 3, "0002", 4), QStringLiteral("0.00"));
        answers.answer(dialogs::Button::No);
        g.w->Button4Click();
        // Answering No leaves the totals unwritten, so 0001's je3 is still null.
        QCOMPARE(set.amount(2024, 3, "0001", 3), QStringLiteral("null"));
        answers.answer(dialogs::Button::Yes);
        g.w->Button4Click();
        // For 0001, 基本工资 is 1000, so 奖金 is 1000*0.1 = 100 and 应发合计 is 1100. 养老保险 is then 1100*0.08
        // = 88, which makes 实发合计 (je3) 1100 - 88 = 1012.
        QCOMPARE(set.amount(2024, 3, "0001", 3), QStringLiteral("1012.00"));
        g.w->ADOQuery1->first();
        QCOMPARE(g.w->ADOQuery1->asMoney(QStringLiteral("je3")), Money::fromUnits(1012));
        // The recalculated rows also carry the employee's name and department name, read through
        // the query.
        QCOMPARE(g.w->ADOQuery1->asString(QStringLiteral("name")), QStringLiteral("甲"));
        QCOMPARE(g.w->ADOQuery1->asString(QStringLiteral("bmmc")), QStringLiteral("办公室"));

        // A failure says which formula and writes nothing.
        set.conn().exec(QStringLiteral("update gz_xm set exp = '基本工资/基本工资' where xmmc = '奖金'"));
        answers.clear();
        answers.answer(dialogs::Button::Yes);
        g.w->Button4Click();
        QCOMPARE(answers.messageTexts(),
                 (QStringList{QStringLiteral("确实要重新计算吗?   "), "公式定义错'基本工资/基本工资'"}));
        QCOMPARE(set.amount(2024, 3, "0001", 5), QStringLiteral("100.00"));
        QCOMPARE(g.w->ADOQuery1->recordCount(), 3);
    }

    // An amount past the range of an amount is never written: leaving the
    // row says which item, the grid stays on it with what was typed, and the
    // stored row keeps its figures; the top of the range is written.
    void anAmountPastTheRangeIsNotWritten() {
        PayrollSet set;
        twoSalaries(set);
        dialogs::ScriptedResponder answers;
        Tgz_gzlr w(set.conn());
        w.FormShow();
        // 0001 has 5000 and 100, and 0002 has 4000 and 80, in March of department 01.
        w.openMonth(2024, 3);
        const auto type = [&](const QString& field, const char* amount) {
            typeAndMoveDown(w, field, amount);
        };
        // This amount is past the range, so leaving the row names the item, and the stored 个税
        // stays 100.00.
        type(QStringLiteral("je5"), "-92233720368547758.07");
        QCOMPARE(answers.messageTexts(), QStringList{"个税超出金额的范围"});
        QCOMPARE(set.amount(2024, 3, "0001", 5), QStringLiteral("100.00"));
        // The cursor stays on row 0 and the dataset keeps the typed figure, so the operator can
        // correct it.
        QCOMPARE(w.ADOQuery1->currentIndex(), 0);
        QCOMPARE(w.ADOQuery1->asMoney(QStringLiteral("je5")), *Money::parse("-92233720368547758.07"));

        answers.clear();
        // 9999999999.99 has ten integer digits and two decimals, the top of the range, and it is
        // written with no message.
        type(QStringLiteral("je5"), "9999999999.99");
        QCOMPARE(answers.messages().size(), 0);
        QCOMPARE(set.amount(2024, 3, "0001", 5), QStringLiteral("9999999999.99"));
    }

    // Two desktops on one month, each grid read before the other saved. B
    // saves 基本工资 9,999.00 of an employee; A changes that employee's 个税
    // and moves on: both amounts stay. A then types over the 基本工资 it
    // read and moves on: refused with our message, A's grid stays on the row
    // with what was typed, and B's amount stays.
    void aSecondDesktopsAmountIsNeverUndone() {
        PayrollSet set;
        twoSalaries(set);
        dialogs::ScriptedResponder answers;
        Tgz_gzlr a(set.conn());
        a.FormShow();
        a.openMonth(2024, 3);
        // The second desktop gets its own connection on the same database, so each grid reads the
        // rows before the other writes.
        db::Connection other(set.conn().connectionString());
        other.open();
        Tgz_gzlr b(other);
        b.FormShow();
        b.openMonth(2024, 3);
        // This is a plain function pointer, so each call names the window it types into.
        const auto type = typeAndMoveDown;
        type(b, QStringLiteral("je4"), "9999.00");
        type(a, QStringLiteral("je5"), "300.00");
        QCOMPARE(set.amount(2024, 3, "0001", 4), QStringLiteral("9999.00"));
        // A's write of 个税 does not put back the 5000 that A read for 基本工资. Only the changed figure
        // is written.
        QCOMPARE(set.amount(2024, 3, "0001", 5), QStringLiteral("300.00"));
        QCOMPARE(answers.messages().size(), 0);

        // A's grid still holds the 5000 it read, which is now stale, so typing over it is refused.
        type(a, QStringLiteral("je4"), "6000.00");
        QCOMPARE(
            answers.messageTexts(),
            QStringList{"另一操作员已修改或删除了这一行，本次保存没有写入。您输入的内容仍在窗口中，请关闭窗"
                        "口（放弃这一行的修改）后重新打开窗口再修改。"});
        QCOMPARE(answers.messages().first().caption, QStringLiteral("错误"));
        QCOMPARE(set.amount(2024, 3, "0001", 4), QStringLiteral("9999.00"));
        QCOMPARE(a.ADOQuery1->currentIndex(), 0);
        QCOMPARE(a.dxDBGrid1->currentRow(), 0);
        // The dataset stays in edit state on row 0 with 6000, and the grid's current row is row 0.
        QCOMPARE(a.ADOQuery1->state(), db::EditState::Edit);
        QCOMPARE(a.ADOQuery1->asMoney(QStringLiteral("je4")), Money::fromUnits(6000));
        // The grid shows what was typed in the cell of the row it stays on.
        const QAbstractItemModel* shown = a.dxDBGrid1->view()->model();
        // The cell shows what was typed, with thousands separator and two decimals, not B's
        // 9999.00.
        QCOMPARE(shown->data(shown->index(0, a.dxDBGrid1->columnOfField(QStringLiteral("je4")))).toString(),
                 QStringLiteral("6,000.00"));
    }

    // The grids that write a row as the cursor leaves it, 科目年初数据 and
    // 工资录入, on two desktops: B writes a figure of a row, then A types
    // over what it read and moves on, and is refused, told how to go on.
    // Whichever way A then leaves the grid (返回, the close box, Escape,
    // reading the year or month again, 退出系统), A is asked whether to drop
    // the row: 否 keeps the grid and what was typed, 是 drops it and leaves;
    // B's figure stays either way.
    void aRefusedRowNeverKeepsTheOperatorInTheGrid_data() {
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("way");
        // Escape is tried only on the opening-balance grid, and reading again means reopening the
        // year for it or the month for the salary grid.
        for (const char* way : {"返回", "close box", "Escape", "read again", "退出系统"})
            QTest::addRow("科目年初数据, %s", way) << true << QString::fromUtf8(way);
        for (const char* way : {"返回", "close box", "read again", "退出系统"})
            QTest::addRow("工资录入, %s", way) << false << QString::fromUtf8(way);
    }
    void aRefusedRowNeverKeepsTheOperatorInTheGrid() {
        QFETCH(bool, opening);
        QFETCH(QString, way);
        // Earlier tests may leave windows registered, which would change how the main window and
        // leaving behave here.
        formfactory::unregisterAll();
        PayrollSet set;
        set.departments({"01", "办公室"});
        set.items({"基本工资", "增项", ""});
        set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
        set.employee(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("01"));
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), {"4=5000"});
        set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("01"), {"4=4000"});
        set.chart({"1001", "现金", "1002", "银行存款"});
        sys().open_year = 2024;
        sys().open_month = 3;
        // The opening is set both in sys() and in ztxx, so the opening-balance window can read
        // 2024.
        set.conn().exec(QStringLiteral("update ztxx set qykjnf = 2024, qykjyf = 3"));
        dialogs::ScriptedResponder answers;
        Tmainform main;
        main.show();

        QPointer<QWidget> window;
        controls::DBGrid* grid = nullptr;
        QPushButton* back = nullptr;
        QString field;
        // Both branches fill the same four handles, so the rest of the test runs the same way on
        // either grid.
        if (opening) {
            auto* w = new Tkmqc(set.conn());
            w->show();
            QVERIFY(w->openYear(2024));
            window = w;
            grid = w->dxDBGrid1;
            back = w->BitBtnBack;
            field = QStringLiteral("ncye");
        } else {
            auto* w = new Tgz_gzlr(set.conn());
            w->show();
            w->openMonth(2024, 3);
            window = w;
            grid = w->dxDBGrid1;
            back = w->BitBtn1;
            field = QStringLiteral("je4");
        }
        // Both stores hold hundredths, so the 77700 written below reads back as 777.00. The
        // opening balance goes through Money::fromCents, and the salary goes through amount.
        const auto stored = [&] {
            return opening ? Money::fromCents(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")))
                                 .toString()
                           : set.amount(2024, 3, QStringLiteral("0001"), 4);
        };
        db::Connection other(set.conn().connectionString());
        other.open();
        // This write goes through the other connection, after A's grid has read 0001's row, so A's
        // figure is stale.
        other.exec(opening ? QStringLiteral("update accountcount set ncye = 77700 where itembm = '1001'")
                           : QStringLiteral("update gz_data set je4 = 77700 where ygbh = '0001'"));
        QAbstractItemModel* model = grid->view()->model();
        const int column = grid->columnOfField(field);
        grid->setCurrentCell(0, column);
        // A types 1000 on row 0 and moves to row 1. The write is refused, and 777.00 stays stored.
        QVERIFY(model->setData(model->index(0, column), QVariant::fromValue(Money::fromUnits(1000))));
        grid->setCurrentCell(1, column);
        QCoreApplication::processEvents();
        QCOMPARE(
            answers.messageTexts(),
            QStringList{"另一操作员已修改或删除了这一行，本次保存没有写入。您输入的内容仍在窗口中，请关闭窗"
                        "口（放弃这一行的修改）后重新打开窗口再修改。"});
        QCOMPARE(stored(), QStringLiteral("777.00"));

        // Each way of leaving is followed by a flush of deferred deletes, so a window that is
        // dropped is really gone before the checks.
        const auto leave = [&] {
            if (way == QStringLiteral("返回"))
                QTest::mouseClick(back, Qt::LeftButton);
            else if (way == QLatin1String("close box"))
                window->close();
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(grid->view(), Qt::Key_Escape);
            else if (way == QStringLiteral("退出系统"))
                QTest::mouseClick(main.toolButton(QStringLiteral("SpeedButton5")), Qt::LeftButton);
            else if (opening) {
                Tkmqc1 year(set.conn());
                year.show();
                QTest::mouseClick(year.BitBtn1, Qt::LeftButton);
            } else {
                static_cast<Tgz_gzlr*>(window.data())->openMonth(2024, 3);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const QString question =
            QStringLiteral("另一操作员已修改或删除了这一行，您的修改无法保存。放弃这一行的修改吗？");
        answers.clear();
        // The first answer is No. The window and the main window stay, with the typed 1,000.00
        // still in the cell.
        answers.answer(dialogs::Button::No);
        leave();
        QCOMPARE(answers.messageTexts(), QStringList{question});
        QCOMPARE(answers.messages().front().defaultButton, dialogs::Button::No);
        QVERIFY(window && window->isVisible());
        QVERIFY(main.isVisible());
        QCOMPARE(model->data(model->index(0, column)).toString(), QStringLiteral("1,000.00"));
        QCOMPARE(stored(), QStringLiteral("777.00"));

        answers.clear();
        // The second answer is Yes. The row is dropped, and the store still has B's 777.00.
        answers.answer(dialogs::Button::Yes);
        leave();
        QCOMPARE(answers.messageTexts(), QStringList{question});
        QCOMPARE(stored(), QStringLiteral("777.00"));
        // Reading again keeps the window and shows the stored figure. Every other way closes it,
        // and QTRY_VERIFY waits until the QPointer is null.
        if (way == QLatin1String("read again")) {
            QVERIFY(window && window->isVisible());
            QCOMPARE(model->data(model->index(0, column)).toString(), QStringLiteral("777.00"));
        } else {
            QTRY_VERIFY(!window);
        }
        // Only 退出系统 hides the main window.
        QCOMPARE(main.isVisible(), way != QStringLiteral("退出系统"));
        QCOMPARE(answers.unexpected(), 0);
        // This deletes the window that stays open when reading again. For the other ways the
        // pointer is already null.
        delete window.data();
    }

    // The grid left open after a change of operator to one without the
    // payroll right: nothing typed is kept, nothing deleted or recalculated,
    // and no other month is shown.
    void theGridDoesNothingForAnOperatorWithoutTheRight() {
        SalarySet set;
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("0101"), {"4=1000"});
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.w->openMonth(2024, 3);
        // right_flag::payroll counts from 1, so bit payroll - 1 is the one cleared from the
        // operator's rights.
        sys().rights &= ~(1u << (right_flag::payroll - 1));
        const int basic = g.w->dxDBGrid1->columnOfField(QStringLiteral("je4"));
        g.w->ADOQuery1->first();
        g.w->ADOQuery1->setValue(QStringLiteral("je4"), QVariant::fromValue(Money::fromUnits(5)));
        emit g.w->dxDBGrid1->cellEdited(0, basic, QStringLiteral("5"));
        // Neither the typed value nor the delete gets through, and no delete question appears in
        // the expected list.
        g.w->Button1->click();
        answers.answer(dialogs::Button::No);
        g.w->Button4Click();
        answers.answer(dialogs::Button::Yes);
        g.w->Button4Click();
        g.w->openMonth(2024, 4);
        const QString noRight = QStringLiteral("您没有使用授权！  ");
        // The list follows the order of the attempts. Each recalculation still asks its question,
        // and the refusals come around those questions.
        QCOMPARE(answers.messageTexts(),
                 (QStringList{noRight, noRight, QStringLiteral("确实要重新计算吗?   "),
                              QStringLiteral("确实要重新计算吗?   "), noRight, noRight}));
        QCOMPARE(set.amount(2024, 3, "0001", 4), QStringLiteral("1000.00"));
        // The dataset is back to 1000 as well as the store, so nothing typed stays shown.
        QCOMPARE(g.w->ADOQuery1->asMoney(QStringLiteral("je4")), Money::fromUnits(1000));
        QCOMPARE(set.rowsOf(2024, 3), QStringList{"0001"});
        QCOMPARE(g.w->Panel2->text(), QStringLiteral("工资月份：2024年3月"));
    }

    // The formula editor of an item refuses a formula that names the item.
    void theEditorRefusesAFormulaOfItsOwnItem() {
        PayrollSet set;
        set.items({"基本工资", "增项", "", "奖金", "增项", ""});
        dialogs::ScriptedResponder answers;
        // The editor starts from sys().return_text, so the first OK checks 奖金*2 against the item
        // set by setOwnItem.
        sys().return_text = QStringLiteral("奖金*2");
        sys().return_number = 0;
        Tgz_xmdy2 editor(set.conn());
        editor.setOwnItem(QStringLiteral("奖金"));
        editor.FormShow();
        editor.BitBtn1->click();
        QCOMPARE(answers.messageTexts(), QStringList{"公式中不能引用项目本身,请重新输入公式。"});
        // return_number stays 0 after the refusal and becomes 1 once the formula no longer names
        // 奖金.
        QCOMPARE(sys().return_number, 0);
        editor.Memo1->setText(QStringLiteral("基本工资*2"));
        editor.BitBtn1->click();
        QCOMPARE(sys().return_number, 1);
    }

    void theGridShowsWholeAmountsAndKeepsTheKeyboard() {
        SalarySet set;
        // Field 1 is the reserved 应发合计. It is stored directly here, so the test can check its
        // display without a recalculation.
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("0101"), {"4=12345.67", "1=380.3"});
        dialogs::ScriptedResponder answers;
        auto* w = new Tgz_gzlr(set.conn());
        w->show();
        w->openMonth(2024, 3);
        // The keyboard is in the grid as the window opens.
        QCOMPARE(w->focusWidget(), w->dxDBGrid1->view());
        QTableView* view = w->dxDBGrid1->view();
        const int basic = w->dxDBGrid1->columnOfField(QStringLiteral("je4"));
        const int gross = w->dxDBGrid1->columnOfField(QStringLiteral("je1"));
        // Amounts show with a thousands separator and two decimals, and 380.3 shows as 380.30.
        QCOMPARE(view->model()->index(0, basic).data().toString(), QStringLiteral("12,345.67"));
        QCOMPARE(view->model()->index(0, gross).data().toString(), QStringLiteral("380.30"));
        QCOMPARE(view->model()->index(0, basic).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        // The column shows the largest amount whole.
        const QString largest = QStringLiteral("99,999,999.99");
        // The usable width is the section width less the focus frame margin plus one on each side.
        // elidedText giving back the whole text means the column fits it.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        QCOMPARE(view->fontMetrics().elidedText(largest, Qt::ElideRight,
                                                view->horizontalHeader()->sectionSize(basic) - 2 * margin),
                 largest);
        // After 重新计算 the next amount typed goes to the grid, not the button.
        w->Button4->setFocus();
        answers.answer(dialogs::Button::Yes);
        w->Button4->click();
        QCOMPARE(w->focusWidget(), w->dxDBGrid1->view());
    }

    // Typed with the mouse and the keys as the operator types: a figure
    // typed into a cell, or after a click on the cell's open editor,
    // replaces the old one; a digit past the ten of an amount is not taken,
    // and the note names the item. The amounts are read back from the set.
    void aFigureTypedIntoACellReplacesTheOldOne() {
        PayrollSet set;
        set.departments({"01", "办公室"});
        set.items({"基本工资", "增项", "", "个人所得税", "减项", ""});
        set.employee(QStringLiteral("0001"), QStringLiteral("张一"), QStringLiteral("01"));
        set.employee(QStringLiteral("0002"), QStringLiteral("李二"), QStringLiteral("01"));
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), {"4=5000"});
        set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("01"), {"4=6000"});
        dialogs::ScriptedResponder answers;
        auto* w = new Tgz_gzlr(set.conn());
        w->show();
        // Real mouse clicks and key presses need the window active. Otherwise the keys would not
        // reach the grid.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->openMonth(2024, 3);
        controls::DBGrid* grid = w->dxDBGrid1;
        QTableView* view = grid->view();
        const int basic = grid->columnOfField(QStringLiteral("je4"));
        const int tax = grid->columnOfField(QStringLiteral("je5"));
        const auto cell = [&](int row, int column) {
            return view->visualRect(view->model()->index(row, column)).center();
        };
        // 张一's 个人所得税: a click, 260, Enter.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(0, tax));
        keyboard::type(QStringLiteral("260"));
        keyboard::press(Qt::Key_Return);
        // On to 李二's 基本工资, its editor open with the old amount selected.
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->currentColumn(), basic);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), QStringLiteral("6000"));
        // A click on that cell, where the caret would fall inside the figure.
        const QPoint inside = editor->mapFrom(view->viewport(), cell(1, basic));
        QTest::mouseClick(editor, Qt::LeftButton, {}, inside);
        keyboard::type(QStringLiteral("8000"));
        keyboard::press(Qt::Key_Up);
        // Up leaves row 1, which writes 8000. 260 was already written when the grid left row 0.
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(set.amount(2024, 3, "0001", 5), QStringLiteral("260.00"));
        QCOMPARE(set.amount(2024, 3, "0002", 4), QStringLiteral("8000.00"));
        // Twelve digits typed on 张一's 基本工资, clicked on as the current
        // cell: ten are taken.
        QCoreApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(0, basic));
        // A click on the current cell opens the editor, and QTRY waits for it.
        QTRY_VERIFY(grid->isEditing());
        keyboard::type(QStringLiteral("123456789012"));
        // Only ten integer digits are taken, so 123456789012 becomes 1234567890. The note names
        // the item instead of showing a message box, and the message list stays empty.
        QCOMPARE(controls::FigureEntry::shownNote(), QStringLiteral("基本工资：最多 10 位整数、2 位小数"));
        keyboard::press(Qt::Key_Down);
        QCOMPARE(set.amount(2024, 3, "0001", 4), QStringLiteral("1234567890.00"));
        QCOMPARE(answers.messageTexts(), QStringList());
        delete w;
    }

    void aRowIsDeletedOnlyAfterYes_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void aRowIsDeletedOnlyAfterYes() {
        QFETCH(bool, yes);
        SalarySet set;
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("0101"));
        set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("0102"));
        dialogs::ScriptedResponder answers;
        // The answer is queued before the grid opens, because the delete question is the only one
        // asked. March already has rows, so no copy is offered.
        answers.answer(yes ? dialogs::Button::Yes : dialogs::Button::No);
        Grid g(set);
        g.w->openMonth(2024, 3);
        g.w->Button1->click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("确实要删除吗?   ")});
        // The question defaults to No, and Yes removes the current row, the first one, 0001.
        QCOMPARE(answers.messages().first().defaultButton, dialogs::Button::No);
        QCOMPARE(set.rowsOf(2024, 3), yes ? QStringList{"0002"} : (QStringList{"0001", "0002"}));
    }

    void theColumnFilterHidesItemsButNeverOffersTheTotals() {
        SalarySet set;
        dialogs::ScriptedResponder answers;
        Grid g(set);
        onNextWindow(answers, [](QDialog* d) {
            auto* filter = static_cast<Tgz_gzlr2*>(d);
            // The totals are not offered.
            QCOMPARE(filter->dxDBGrid1->rowCount(), 3);
            auto* m = qobject_cast<db::DatasetModel*>(filter->dxDBGrid1->model());
            QVERIFY(m->setData(m->index(1, m->columnOf(QStringLiteral("hh"))), 0));
            filter->BitBtn1->click();
        });
        g.w->Button2->click();
        QCOMPARE(captions(g.w->dxDBGrid1), (QStringList{"编号", "姓名", "部门", "基本工资", "应发合计",
                                                        "养老保险", "应扣合计", "实发合计"}));
        // Hiding a column does not remove the item, so ADOQueryxm still holds the three reserved
        // items and the set's three.
        QCOMPARE(g.w->ADOQueryxm->recordCount(), 6);
    }

    void aDoubleClickShowsTheEmployee() {
        SalarySet set;
        set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("0102"));
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.w->openMonth(2024, 3);
        QString shown;
        // The dialog is the employee card, and the name it shows is read while it is open.
        onNextWindow(answers, [&](QDialog* d) { shown = static_cast<Tgz_ygzd2*>(d)->card->name->text(); });
        emit g.w->dxDBGrid1->rowDoubleClicked(0);
        QCOMPARE(shown, QStringLiteral("乙"));
        // The employee number of the row is left in sys().return_text.
        QCOMPARE(sys().return_text, QStringLiteral("0002"));
    }
};

// QTEST_MAIN builds the application object and runs every private slot, with cleanup after each
// test function.
QTEST_MAIN(TestSalaryWindows)
#include "test_salarywindows.moc"
