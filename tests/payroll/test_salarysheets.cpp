// The allocation window and the three salary sheets on real sets under the
// offscreen platform. The allocation: 15 rows at first, the formula editor,
// 制作凭证 filling the voucher form (merged), the amounts saved, the one
// voucher a month, all amounts 0 and a bad formula. The sheets: the
// summary's rows and its single 合计, the payment sheet's 合计 over the rows
// the filter shows, the pay slips without one, the columns of the items in
// use, the pickers' guard, and printing with the period.

#include "core/formfactory.h"
#include "core/windows.h"
#include "ledger/voucher/zw_kjpz.h"
#include "payroll/allocation.h"
#include "payroll/gz_gzffb.h"
#include "payroll/gz_gzffb1.h"
#include "payroll/gz_gzhzb.h"
#include "payroll/gz_gzhzb1.h"
#include "payroll/gz_gzt.h"
#include "payroll/gz_gzt1.h"
#include "payroll/gz_xmdy2.h"
#include "payroll/gz_zzpz.h"
#include "payroll/salarydata.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "tests/ledger/base/window_answers.h"
#include "tests/ledger/books/bookcheck.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/payroll/print_capture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace payroll;

namespace {

// March 2024 over departments 01 (0101, 0102), 02 and 03 (no salaries).
class SheetSet : public PayrollSet {
public:
    // Departments are passed as code/name pairs and items as triples; employee 0004 sits in 01
    // itself, not in a sub-department. March gross is 1000 + 2000 + 700 + 300 = 4000, and the
    // deductions come to 10 + 30 + 0 = 40. Employee 0002's "6=" leaves je6 empty rather than 0,
    // and April holds one row for 0001 only.
    SheetSet() {
        departments({"01", "总部", "0101", "办公室", "0102", "财务部", "02", "工厂", "03", "仓库"});
        items({"基本工资", "增项", "", "停用", "增项", "", "扣款", "减项", ""});
        // Runs after items() so that the row exists; with sybz = 0 the item 停用 must not get a
        // column on any sheet, even though 0001 has an amount (5=9) in it.
        conn().exec(QStringLiteral("update gz_xm set sybz = 0 where xmmc = '停用'"));
        employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("0101"));
        employee(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("0102"));
        employee(QStringLiteral("0003"), QStringLiteral("丙"), QStringLiteral("02"));
        employee(QStringLiteral("0004"), QStringLiteral("丁"), QStringLiteral("01"));
        salary(2024, 3, QStringLiteral("0001"), QStringLiteral("0101"), {"1=1000", "4=1000", "5=9", "6=10"});
        salary(2024, 3, QStringLiteral("0002"), QStringLiteral("0102"), {"1=2000", "4=2000", "6="});
        salary(2024, 3, QStringLiteral("0003"), QStringLiteral("02"), {"1=700", "4=700", "6=30"});
        salary(2024, 3, QStringLiteral("0004"), QStringLiteral("01"), {"1=300", "4=300", "6=0"});
        salary(2024, 4, QStringLiteral("0001"), QStringLiteral("0101"), {"1=1", "4=1"});
    }
};

// The rows a sheet shows as "department|number|je1|je4|je6", amounts as
// stored or empty.
QStringList shown(SalarySheet& sheet) {
    // Rows are read straight from the sheet's query, so whatever filter the sheet applies is what
    // comes back. The walk leaves the cursor at eof.
    QStringList out;
    db::Query* q = sheet.ADOQuery1;
    for (q->first(); !q->eof(); q->next()) {
        QStringList cells{q->asString(QStringLiteral("bmmc")), q->asString(QStringLiteral("ygbh"))};
        // A null amount becomes an empty cell while a stored 0 becomes "0.00", so the expected
        // lists can tell 0002's empty je6 apart from 0004's zero.
        for (const char* f : {"je1", "je4", "je6"})
            cells << (q->isNull(QString::fromLatin1(f)) ? QString()
                                                        : q->asMoney(QString::fromLatin1(f)).toString());
        out << cells.join(u'|');
    }
    return out;
}

// Captions come back in the grid's column order, so a comparison also checks the order of the
// columns.
QStringList captions(controls::DBGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << grid->column(c).caption;
    return out;
}

void chooseFilter(SalarySheet& sheet, const QString& entry) {
    // The change handler is called directly after selecting the entry so the filter is applied
    // within this call. An entry that is not in the list gives findText -1, which leaves the box
    // with no selection.
    sheet.ComboBox1->setCurrentIndex(sheet.ComboBox1->findText(entry));
    sheet.ComboBox1Change();
}

Tzw_kjpz* voucherForm() {
    // The voucher form is the auto-created one, so register_windows and createAutoWindows must
    // have run first; qobject_cast yields nullptr if no window of that type exists.
    return qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
}

QStringList formLines() {
    // Each voucher line is rendered as "account:debit/credit summary source", which lets the tests
    // compare merged and unmerged vouchers as plain text.
    QStringList out;
    for (const ledger::VoucherLine& l : voucherForm()->voucher().lines)
        out << l.itembm + u':' + l.jfje.toString() + u'/' + l.dfje.toString() + u' ' + l.pzzy + u' ' + l.pzly;
    return out;
}

// An allocation row typed into the window's grid.
void putRow(Tgz_zzpz& w, int row, const QString& department, const QString& formula, const QString& debit,
            const QString& credit) {
    // Record numbers start at 1. post() only writes into the window's dataset; nothing reaches
    // gz_ftxm until the window itself saves.
    w.ADOQuery1->setRecNo(row);
    w.ADOQuery1->setValue(QStringLiteral("bmbm"), department);
    w.ADOQuery1->setValue(QStringLiteral("exp"), formula);
    w.ADOQuery1->setValue(QStringLiteral("jfkm"), debit);
    w.ADOQuery1->setValue(QStringLiteral("dfkm"), credit);
    w.ADOQuery1->post();
}

} // namespace

class TestSalarySheets : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function. Leftover sheets and allocation windows are
    // deleted first, then the auto windows in creation order; unregisterAll lets the next test's
    // register_windows start from nothing.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SalarySheet*>(w) || qobject_cast<Tgz_zzpz*>(w))
                delete w;
        for (const QString& c : formfactory::autoCreationOrder())
            delete formfactory::autoWindow(c);
        formfactory::unregisterAll();
    }

    // --- the allocation voucher -------------------------------------------

    // A's rows were read before B typed a formula into one of them: A's
    // delete of that row is refused with our message and nothing of A's
    // save is written; B's formula in another row stays when A deletes a
    // row nobody changed, under its new number.
    void aDeleteOfAnAllocationRowAnotherDesktopChangedIsRefused_data() {
        // changedByB is the gz_ftxm id that the second connection edits, and stored lists the
        // expected "id:exp" for ids 1 to 5, with "-" where no formula is set.
        QTest::addColumn<int>("changedByB");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("the row deleted") << 2 << QStringList{"1:-", "2:扣款", "3:-", "4:-", "5:-"};
        QTest::newRow("a later row") << 4 << QStringList{"1:-", "2:-", "3:扣款", "4:-", "5:-"};
    }
    // The window is A and the second connection is B. A always deletes row 2. When B edited row 2,
    // the delete is refused and all 15 rows stay. When B edited row 4, A's delete goes through and
    // the rows are renumbered, so B's formula is found under id 3 and 14 rows remain.
    void aDeleteOfAnAllocationRowAnotherDesktopChangedIsRefused() {
        QFETCH(int, changedByB);
        QFETCH(QStringList, stored);
        SheetSet set;
        dialogs::ScriptedResponder answers;
        Tgz_zzpz w(set.conn());
        w.FormShow();
        // A second connection opened from the same connection string stands in as the other
        // desktop writing to the same table.
        db::Connection other(set.conn().connectionString());
        other.open();
        other.exec(QStringLiteral("update gz_ftxm set exp = '扣款' where id = ?"), {changedByB});
        w.ADOQuery1->setRecNo(2);
        answers.answer(dialogs::Button::Yes);
        w.Button2->click();
        const bool refused = changedByB == 2;
        // toldOnDelete builds the expected message list from the confirmation text and whether the
        // delete was refused.
        QCOMPARE(answers.messageTexts(), toldOnDelete(QStringLiteral("确实要删除吗?"), refused));
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select id || ':' || coalesce(exp, '-') from "
                                                               "gz_ftxm where id <= 5 order by id")),
                 stored);
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_ftxm")), refused ? 15 : 14);
    }

    void theAllocationMakesOneVoucherAMonth() {
        SheetSet set;
        set.chart({"2151", "应付工资", "5101", "管理费用", "5102", "制造费用"});
        register_windows();
        formfactory::createAutoWindows();
        dialogs::ScriptedResponder answers;
        Tgz_zzpz w(set.conn());
        w.FormShow();
        // On an empty table the window starts with 15 blank rows, each with amount 0 and no
        // formula.
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select id from gz_ftxm order by id")).size(),
                 15);
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_ftxm where je = 0 and exp is null")), 15);

        // The formula through its editor.
        w.ADOQuery1->setRecNo(1);
        // The editor dialog is handled when it opens: it must start empty, gets the formula typed
        // in, and BitBtn1 confirms it back into the current row.
        onNextWindow(answers, [](QDialog* d) {
            auto* editor = static_cast<Tgz_xmdy2*>(d);
            QCOMPARE(editor->Memo1->text(), QString());
            editor->Memo1->setText(QStringLiteral("应发合计"));
            editor->BitBtn1->click();
        });
        w.dxDBGrid1Column2ButtonClick();
        QCOMPARE(w.ADOQuery1->asString(QStringLiteral("exp")), QStringLiteral("应发合计"));
        // Department 01 covers 0101, 0102 and 01 itself, so its gross is 1000 + 2000 + 300 = 3300.
        putRow(w, 1, QStringLiteral("01"), QStringLiteral("应发合计"), QStringLiteral("5101"),
               QStringLiteral("2151"));
        putRow(w, 2, QStringLiteral("02"), QStringLiteral("应发合计"), QStringLiteral("5102"),
               QStringLiteral("2151"));
        // Row 3 books the deductions of department 02, which is 0003's 30.
        putRow(w, 3, QStringLiteral("02"), QStringLiteral("扣款"), QStringLiteral("5102"),
               QStringLiteral("2151"));

        // Yes to the merge question combines equal accounts: credit 2151 = 3300 + 700 + 30 = 4030,
        // and debit 5102 = 700 + 30 = 730.
        answers.answer(dialogs::Button::Yes); // merge
        w.Button1->click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("是否需要合并相同的科目?  ")});
        QCOMPARE(answers.messages().first().defaultButton, dialogs::Button::Yes);
        Tzw_kjpz* form = voucherForm();
        QVERIFY(form->isVisible());
        QCOMPARE(form->formMode(), int(Tzw_kjpz::voucher_mode_new));
        QCOMPARE(formLines(), (QStringList{"2151:0.00/4030.00 结转工资费用 sys_jzgz",
                                           "5101:3300.00/0.00 结转工资费用 sys_jzgz",
                                           "5102:730.00/0.00 结转工资费用 sys_jzgz"}));
        // The amounts are saved with the rows.
        QCOMPARE(testengine::column(set.conn(),
                                    QStringLiteral("select je from gz_ftxm where id <= 4 order by id")),
                 (QStringList{"330000", "70000", "3000", "0"}));
        QVERIFY(form->save_pz());
        // Each of the 3 lines is written with source sys_jzgz, and that source is what the next
        // attempt in the month checks for.
        QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzly = 'sys_jzgz'")), 3);

        // A second making in the month is refused, the rows saved first.
        putRow(w, 4, QStringLiteral("03"), QStringLiteral("应发合计"), QStringLiteral("5101"),
               QStringLiteral("2151"));
        answers.answer(dialogs::Button::Ok);
        w.Button1->click();
        QCOMPARE(answers.messageTexts().last(),
                 QStringLiteral("工资结转凭证已生成过，如有必要删除后再结转。"));
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_ftxm where bmbm = '03'")), 1);
        QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzly = 'sys_jzgz'")), 3);

        // Deleted, it can be made again (not merged: a pair per row).
        set.conn().exec(QStringLiteral("delete from account"));
        answers.answer(dialogs::Button::No);
        w.Button1->click();
        QCOMPARE(
            formLines(),
            (QStringList{"2151:0.00/3300.00 结转工资费用 sys_jzgz", "5101:3300.00/0.00 结转工资费用 sys_jzgz",
                         "2151:0.00/700.00 结转工资费用 sys_jzgz", "5102:700.00/0.00 结转工资费用 sys_jzgz",
                         "2151:0.00/30.00 结转工资费用 sys_jzgz", "5102:30.00/0.00 结转工资费用 sys_jzgz"}));
        form->close();
        // Any dialog that the responder was not told to expect is counted here, so 0 means no
        // extra prompt appeared.
        QCOMPARE(answers.unexpected(), 0);
    }

    void noVoucherIsMadeWhenNothingIsToBookOrAFormulaFails_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        // All three cases must leave the voucher form hidden and empty. Both failing formulas are
        // reported with the formula quoted in the message.
        QTest::newRow("every sum 0") << "应发合计*0"
                                     << QStringLiteral("没有要结转的数据，请检查分摊定义是否正确。");
        QTest::newRow("a bad formula") << "应发合计**2"
                                       << "公式定义错'应发合计**2'";
        QTest::newRow("a division by an employee's 0") << "应发合计/扣款"
                                                       << "公式定义错'应发合计/扣款'";
    }
    void noVoucherIsMadeWhenNothingIsToBookOrAFormulaFails() {
        QFETCH(QString, formula);
        SheetSet set;
        register_windows();
        formfactory::createAutoWindows();
        // Because a row is already stored, the window shows only that row and not the 15 blank
        // ones.
        set.conn().exec(QStringLiteral("insert into gz_ftxm (id, bmbm, exp, jfkm, dfkm, je) values "
                                       "(1, '01', '应发合计', '5101', '2151', 5000)"));
        dialogs::ScriptedResponder answers;
        Tgz_zzpz w(set.conn());
        w.FormShow();
        QCOMPARE(w.ADOQuery1->recordCount(), 1);
        putRow(w, 1, QStringLiteral("0"), formula, QStringLiteral("5101"), QStringLiteral("2151"));
        answers.answer(dialogs::Button::Ok);
        w.Button1->click();
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("message")});
        QVERIFY(!voucherForm()->isVisible());
        QVERIFY(voucherForm()->voucher().lines.empty());
        // The rows were saved before the sums; an amount computed stays in the window.
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select exp || ':' || je from gz_ftxm")),
                 QStringList{formula + QStringLiteral(":5000")});
        QCOMPARE(answers.unexpected(), 0);
    }

    // A row inserted at position 2 and saved with BitBtn1 takes id 2, and the rows after it shift
    // up, so the highest id becomes 16.
    void theRowsAreRenumberedWhenSaved() {
        SheetSet set;
        dialogs::ScriptedResponder answers;
        Tgz_zzpz w(set.conn());
        w.FormShow();
        w.ADOQuery1->setRecNo(2);
        w.ADOQuery1->insert();
        w.ADOQuery1->setValue(QStringLiteral("bmbm"), QStringLiteral("02"));
        w.ADOQuery1->post();
        w.BitBtn1->click();
        QCOMPARE(set.count(QStringLiteral("select id from gz_ftxm where bmbm = '02'")), 2);
        QCOMPARE(set.count(QStringLiteral("select max(id) from gz_ftxm")), 16);
        // 删除 asks, default No, and writes at once.
        answers.answer(dialogs::Button::No);
        w.Button2->click();
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_ftxm")), 16);
        w.ADOQuery1->setRecNo(2);
        answers.answer(dialogs::Button::Yes);
        w.Button2->click();
        QCOMPARE(answers.messageTexts(), (QStringList{"确实要删除吗?", "确实要删除吗?"}));
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_ftxm where bmbm = '02'")), 0);
        QCOMPARE(set.count(QStringLiteral("select max(id) from gz_ftxm")), 15);
        // 取消 drops what was not saved.
        w.ADOQuery1->setRecNo(1);
        w.ADOQuery1->setValue(QStringLiteral("bmbm"), QStringLiteral("03"));
        // 取消 throws away the unsaved edit of row 1, so no row in gz_ftxm gets 03.
        w.BitBtn2->click();
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_ftxm where bmbm = '03'")), 0);
    }

    // --- the sheets ---------------------------------------------------------

    void theSummaryTotalsEachDepartmentAndDeletesFromTheSheetOnly() {
        SheetSet set;
        dialogs::ScriptedResponder answers;
        Tgz_gzhzb w(set.conn());
        w.FormShow();
        // The summary has no 编号 or 姓名 columns and no column for the item that is not in use.
        QCOMPARE(captions(w.dxDBGrid1),
                 (QStringList{"部门", "基本工资", "应发合计", "扣款", "应扣合计", "实发合计"}));
        // March is opened again after April to show that the rows and the single 合计 are rebuilt
        // for the month and that nothing is left over from April. April's 合计 holds only 0001's
        // 1.00.
        for (int month : {3, 4, 3}) {
            w.openMonth(2024, month);
            if (month == 4)
                QCOMPARE(shown(w).last(), QStringLiteral("合计||1.00|1.00|"));
        }
        // 总部 adds its sub-departments and 0004 (1000 + 2000 + 300 = 3300). 合计 adds only the
        // top-level departments (3300 + 700 = 4000), so no amount is counted twice, and 仓库 shows
        // an empty row.
        QCOMPARE(shown(w), (QStringList{"总部||3300.00|3300.00|10.00", "办公室||1000.00|1000.00|10.00",
                                        "财务部||2000.00|2000.00|", "工厂||700.00|700.00|30.00", "仓库||||",
                                        "合计||4000.00|4000.00|40.00"}));
        QCOMPARE(w.Panel2->text(), QStringLiteral("工资月份：2024年3月"));
        // 删除 takes the row off the sheet only.
        w.ADOQuery1->setRecNo(5);
        answers.answer(dialogs::Button::Yes);
        w.Button1->click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("确实要删除吗?   ")});
        QCOMPARE(answers.messages().first().defaultButton, dialogs::Button::No);
        QCOMPARE(shown(w).size(), 5);
        QVERIFY(!shown(w).contains(QStringLiteral("仓库||||")));
        QCOMPARE(set.count(QStringLiteral("select count(*) from bmbm where bmbm = '03'")), 1);
    }

    void thePaymentSheetAndThePaySlipsShowTheMonthByDepartment() {
        SheetSet set;
        dialogs::ScriptedResponder answers;
        Tgz_gzffb payment(set.conn());
        payment.FormShow();
        payment.openMonth(2024, 3);
        QCOMPARE(captions(payment.dxDBGrid1), (QStringList{"部门", "编号", "姓名", "基本工资", "应发合计",
                                                           "扣款", "应扣合计", "实发合计"}));
        // There is one row per employee, named by department. The total row has an empty
        // department and 合计 in the number column, and 0002's empty je6 stays empty in the row
        // while the 合计 is 10 + 30 + 0 = 40.
        QCOMPARE(shown(payment),
                 (QStringList{"总部|0004|300.00|300.00|0.00", "办公室|0001|1000.00|1000.00|10.00",
                              "财务部|0002|2000.00|2000.00|", "工厂|0003|700.00|700.00|30.00",
                              "|合计|4000.00|4000.00|40.00"}));
        payment.ADOQuery1->first();
        QCOMPARE(payment.ADOQuery1->asString(QStringLiteral("name")), QStringLiteral("丁"));
        // The 合计 follows the filter: for 02 it is just 0003's amounts, and for 03, which has no
        // salaries, only an empty 合计 row remains.
        chooseFilter(payment, QStringLiteral("02-工厂"));
        QCOMPARE(shown(payment), (QStringList{"工厂|0003|700.00|700.00|30.00", "|合计|700.00|700.00|30.00"}));
        chooseFilter(payment, QStringLiteral("03-仓库"));
        QCOMPARE(shown(payment), QStringList{"|合计|||"});
        chooseFilter(payment, QStringLiteral("全部部门"));
        QCOMPARE(shown(payment).last(), QStringLiteral("|合计|4000.00|4000.00|40.00"));
        // Nothing was written.
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_data")), 5);

        Tgz_gzt slips(set.conn());
        slips.FormShow();
        slips.openMonth(2024, 3);
        QCOMPARE(captions(slips.dxDBGrid1), captions(payment.dxDBGrid1));
        // The pay slips have no 合计, so March shows the four employees. Filtering on 01 also brings
        // in 0101 and 0102.
        QCOMPARE(shown(slips).size(), 4);
        chooseFilter(slips, QStringLiteral("01-总部"));
        QCOMPARE(shown(slips),
                 (QStringList{"总部|0004|300.00|300.00|0.00", "办公室|0001|1000.00|1000.00|10.00",
                              "财务部|0002|2000.00|2000.00|"}));
        for (int c = 0; c < slips.dxDBGrid1->columnCount(); ++c)
            QVERIFY(slips.dxDBGrid1->column(c).readOnly);
        QCOMPARE(answers.unexpected(), 0);
    }

    void eachPickerOpensItsSheetWhichPrintsUnderItsKey_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("key");
        // The payment sheet shows 4 employees plus 合计 and the summary 5 departments plus 合计.
        QTest::addColumn<int>("rows"); // shown in March
        QTest::newRow("pay slips") << "Tgz_gzt1"
                                   << "gz_gzt"
                                   << "gz_gzt" << 4;
        QTest::newRow("payment sheet") << "Tgz_gzffb1"
                                       << "gz_gzffb"
                                       << "gz_gzffb" << 5;
        QTest::newRow("summary") << "Tgz_gzhzb1"
                                 << "gz_gzhzb"
                                 << "gz_gzhzb" << 6;
    }
    void eachPickerOpensItsSheetWhichPrintsUnderItsKey() {
        QFETCH(QString, sheet);
        QFETCH(QString, key);
        SheetSet set;
        // With the books opened in month 3, choosing February is refused with a message and no
        // sheet form is created.
        sys().open_month = 3;
        PrintService service;
        dialogs::ScriptedResponder answers;
        auto* picker = qobject_cast<SalaryMonthPicker*>(formfactory::create(fetched<QString>("picker")));
        QVERIFY(picker);
        picker->show();
        picker->setPeriod(2024, 2, 2);
        answers.answer(dialogs::Button::Ok);
        picker->BitBtn1->click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("不能小于开帐日期")});
        QCOMPARE(find_form(sheet), nullptr);
        picker->setPeriod(2024, 3, 3);
        picker->BitBtn1->click();
        auto* w = qobject_cast<SalarySheet*>(find_form(sheet));
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->Panel2->text(), QStringLiteral("工资月份：2024年3月"));
        // The grid shows the sheet's rows, amounts whole, and has the keyboard.
        QAbstractItemModel* view = w->dxDBGrid1->view()->model();
        QTEST(view->rowCount(), "rows");
        QStringList gross;
        for (int row = 0; row < view->rowCount(); ++row)
            gross << view->index(row, w->dxDBGrid1->columnOfField(QStringLiteral("je1"))).data().toString();
        QVERIFY(gross.contains(QStringLiteral("2,000.00")));
        QCOMPARE(w->focusWidget(), w->dxDBGrid1->view());
        // print output is captured into printedTexts; the print parameter is the period text from
        // Panel2.
        service.capture(answers, printedTexts);
        w->Button3->click();
        QCOMPARE(service.key(), key);
        QCOMPARE(service.parameter(), QStringLiteral("期间=工资月份：2024年3月"));
        QVERIFY(defaultTemplate(key).has_value());
        // The built-in template says which month it prints.
        QVERIFY2(service.printError().isEmpty(), qPrintable(service.printError()));
        QVERIFY(service.printed().contains(QStringLiteral("工资月份：2024年3月")));
        QVERIFY(service.printed().contains(QStringLiteral("2,000.00")));
        // An empty sheet prints nothing.
        w->openMonth(2025, 1);
        if (w->kind() != SalarySheet::Summary) {
            QVERIFY(w->kind() == SalarySheet::PaySlips || shown(*w) == QStringList{"|合计|||"});
            if (w->kind() == SalarySheet::PaySlips) {
                w->Button3->click();
                QCOMPARE(answers.unexpected(), 0);
            }
        }
        QCOMPARE(answers.unexpected(), 0);
    }
};

QTEST_MAIN(TestSalarySheets)
#include "test_salarysheets.moc"
