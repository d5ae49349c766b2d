/*
 * Tests the multi-column book: the column definitions kept in dlzzd, the checks run when one is
 * saved, the list dialog Tdlz1 that opens the editor Tdlz2 and builds the result window Tdlz, and
 * the printing of that window. The Set fixture makes the accounts, the opening figures, two
 * definitions and two March vouchers, and each test builds its own Set. Run holds the list dialog
 * under the name the menu gives it, and it deletes the result window when it ends.
 * ScriptedResponder answers the dialogs: answerExec callbacks run inside each modal exec, such as
 * the editor, the chart or the voucher form, and answer() queues the buttons given to message
 * boxes.
 */
#include "core/formfactory.h"
#include "core/printform.h"
#include "core/syspublic.h"
#include "ledger/books/bookwindows.h"
#include "ledger/books/dlz.h"
#include "ledger/books/dlz1.h"
#include "ledger/books/dlz2.h"
#include "ledger/books/multicolumn.h"
#include "ledger/engine/linereader.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/layout.h"
#include "tests/ledger/books/bookcheck.h"
#include "tests/ledger/closing/closingset.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace ledger;

namespace {

// The book year. The Set makes March of it the current month, so month 4 is refused as later than
// the current month and the year before is refused as before the opening.
constexpr int kYear = 2024;

// Expenses 6602 with three sub-accounts (one of them with its own
// sub-account, one of credit direction), cash, and two definitions.
class Set : public ClosingSet {
public:
    // The last argument is the account's side. 660203 is made with 0, and arrange_columns lists it
    // as 贷, so 1 stands for debit and 0 for credit here.
    Set() : ClosingSet(kYear, 3) {
        account("1001", "现金", 1, 1);
        account("6602", "管理费用", 5, 1);
        account("660201", "工资", 5, 1);
        account("660202", "差旅", 5, 1);
        account("66020201", "国内", 5, 1);
        account("660203", "利息", 5, 0);
        account("2241", "其他应付款", 2, 0);
        account("224101", "押金", 2, 0);
        openYear(kYear);
        // 1100 shows as 11.00 in the book's opening row, so these figures are in hundredths.
        // Putting it on 660201 as well as 6602 is what makes wages (d1) add up to 21.00 for the
        // year.
        conn().exec("update accountcount set jf1 = 1100 where itembm in ('6602', '660201')");
        conn().exec("update accountcount set df1 = 1100 where itembm = '1001'");
        // 费用 analyses 6602 in two debit columns, and 其他 analyses 2241 in one credit column. The
        // tests then choose these definitions by name.
        define("费用", "6602", {{"660201", "工资", "借"}, {"660202", "差旅", "借"}});
        define("其他", "2241", {{"224101", "押金", "贷"}});
        // March: voucher 1 debits wages and travel and credits interest;
        // voucher 2 debits interest, analysed only on its credit side.
        line(kYear, 3, 1, "660201", "10", "0");
        // 66020201 lies below 660202, so this 4 lands in the 差旅 column (d2) and not in a column of
        // its own.
        line(kYear, 3, 1, "66020201", "4", "0");
        line(kYear, 3, 1, "660203", "0", "1");
        line(kYear, 3, 1, "1001", "0", "13");
        line(kYear, 3, 2, "660203", "6", "0");
        line(kYear, 3, 2, "1001", "0", "6");
    }

    // Writes one dlzzd row per column straight into the table, leaving out save_definition and its
    // checks, so a test can set up definitions the editor would refuse.
    void define(const QString& name, const QString& code, const std::vector<DefinitionColumn>& columns) {
        for (const DefinitionColumn& c : columns)
            conn().exec("insert into dlzzd (name, itembm, columnbm, columnmc, fx) values (?, ?, ?, ?, ?)",
                        {name, code, c.columnbm, c.columnmc, c.fx});
    }

    // The rows come back as "code|column|caption|side", ordered by columnbm, so a comparison does
    // not depend on the order of insertion. A name with no rows gives an empty list.
    QStringList rowsOf(const QString& name) {
        QStringList out;
        db::Reader r(conn(),
                     "select itembm, columnbm, columnmc, fx from dlzzd where name = ? order by columnbm",
                     {name});
        while (r.next())
            out << QStringList{r.text(0), r.text(1), r.text(2), r.text(3)}.join(u'|');
        return out;
    }
};

// "field/width"; the date column as "rq/fits" when its width holds a date.
QStringList fields(const controls::DBGrid& grid) {
    // Each column is given as "field/width". A date column reads "fits" instead of a number, so
    // the expectations hold whatever the font.
    QStringList out;
    const QFontMetrics metrics(grid.view()->font());
    for (int c = 0; c < grid.columnCount(); ++c) {
        const controls::Column& column = grid.column(c);
        // A date column fits only when it is at least 65 wide and also wider than a sample date
        // drawn in the grid's own font.
        const bool dateFits = column.width >= 65 && column.width > metrics.horizontalAdvance("2024-03-01");
        out << column.field + "/" +
                   (column.kind == controls::ColumnKind::Date
                        ? (dateFits ? QString("fits") : QString::number(column.width))
                        : QString::number(column.width));
    }
    return out;
}

// One row of the shown book: "summary|number|debit|credit|d1|...|dN|direction|balance".
QString rowText(db::Query& q, int row) {
    // The analysis fields d1, d2 and so on are found by probing fieldIndex until it returns a
    // negative index, so the number of cells follows the chosen definition.
    QStringList columns{"pzzy", "pzbh", "jfje", "dfje"};
    for (int i = 1; q.fieldIndex(QString("d%1").arg(i)) >= 0; ++i)
        columns << QString("d%1").arg(i);
    columns << "jhdmc"
            << "ye";
    QStringList cells;
    for (const QString& f : columns) {
        const QVariant v = q.valueAt(row, q.fieldIndex(f));
        // Null values become empty cells, which is why the opening row reads "期初余额||||||借|11.00".
        // Money values use their own formatting, such as "14.00".
        cells << (v.isNull()                           ? QString()
                  : v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().toString()
                                                       : v.toString());
    }
    return cells.join(u'|');
}

// The dialog as the main menu makes it, the definition chosen by name.
struct Run {
    // The object name "dlz1" is the one the main menu gives this dialog. Showing the dialog reads
    // its list of definitions, and the list is read again at every showing.
    explicit Run(Set& set) : dialog(&set.conn()) {
        dialog.setObjectName("dlz1");
        dialog.show();
    }
    // Deletes the result window when the Run ends, so the next test starts without one. If no
    // window was built, findWindow gives null and delete does nothing.
    ~Run() { delete books::findWindow("dlz"); }
    static Tdlz* window() { return qobject_cast<Tdlz*>(books::findWindow("dlz")); }
    // locate moves the dialog's current row to the named definition. The dialog builds from that
    // row, so a choice that fails to locate stops the test here.
    void choose(const QString& name) { QVERIFY(dialog.ADOQuery1->locate("name", name)); }
    QStringList list() {
        QStringList out;
        db::Query& q = *dialog.ADOQuery1;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.fieldIndex("name")).toString();
        return out;
    }
    Tdlz1 dialog;
};

Definition definition(const QString& name, const QString& code,
                      const std::vector<DefinitionColumn>& columns) {
    return Definition{name, code, columns};
}

// The book windows with the print service made at start, as the program has them.
Tprintform* printService() {
    // The windows are registered before createAutoWindows runs, so the print service already
    // exists when autoWindow is asked for it. This is the same order the program follows at start.
    register_book_windows();
    formfactory::registerWindow(
        "Tprintform", [] { return new Tprintform; }, true);
    formfactory::createAutoWindows();
    return qobject_cast<Tprintform*>(formfactory::autoWindow("Tprintform"));
}

} // namespace

class TestDlz : public QObject {
    Q_OBJECT
private slots:
    // Every book window a test left behind is dropped, including windows the test never deleted
    // itself.
    void cleanup() { dropWindows(); }

    // Every account below 6602 is listed at any depth, including 66020201, and each takes 借 or 贷
    // from its account's side. A detail account such as 1001 gives an empty list.
    void arrangingTakesEveryAccountBelowWithItsDirection() {
        Set set;
        QCOMPARE(arrange_columns(set.conn(), "6602"),
                 (std::vector<DefinitionColumn>{{"660201", "工资", "借"},
                                                {"660202", "差旅", "借"},
                                                {"66020201", "国内", "借"},
                                                {"660203", "利息", "贷"}}));
        QVERIFY(arrange_columns(set.conn(), "1001").empty());
    }

    // The refusal texts end in spaces, and the test compares them exactly. The code and the name
    // are trimmed, so " 6602 " and " 新的 " are accepted. A blank code gives the message with
    // nothing in front of it.
    void definitionChecks_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("refusal");
        const QStringList ok{"660201", "660202"};
        QTest::newRow("a detail account") << ""
                                          << "1001"
                                          << "新" << ok << "1001不是汇总科目!  ";
        QTest::newRow("no such account") << ""
                                         << "9999"
                                         << "新" << ok << "9999不是汇总科目!  ";
        QTest::newRow("no account") << ""
                                    << " "
                                    << "新" << ok << "不是汇总科目!  ";
        QTest::newRow("blank name") << ""
                                    << "6602"
                                    << "  " << ok << "多栏帐名称不能为空!  ";
        QTest::newRow("no columns") << ""
                                    << "6602"
                                    << "新" << QStringList{} << "栏目不能为空!  ";
        // Every column is checked, not only the first.
        QTest::newRow("a column outside")
            << ""
            << "6602"
            << "新" << QStringList{"660201", "224101"} << "栏目不是多栏帐下级科目!  ";
        QTest::newRow("another definition's name") << ""
                                                   << "6602"
                                                   << "其他" << ok << "多栏帐名称重复,请重新输入。  ";
        QTest::newRow("renamed to another's name") << "费用"
                                                   << "6602"
                                                   << " 其他 " << ok << "多栏帐名称重复,请重新输入。  ";
        QTest::newRow("keeps its own name") << "费用"
                                            << "6602"
                                            << "费用" << ok << "";
        QTest::newRow("new") << ""
                             << " 6602 "
                             << " 新的 " << ok << "";
    }

    // The rows are taken before the save, so a refusal can be shown to write nothing. A definition
    // named "其他" with code 6602 is refused because the name is already used.
    void definitionChecks() {
        QFETCH(QString, oldName);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, columns);
        QFETCH(QString, refusal);
        Set set;
        std::vector<DefinitionColumn> cs;
        for (const QString& c : columns)
            cs.push_back({c, "栏" + c, "借"});
        // With no old name the save is treated as new, starting from a default-constructed
        // Definition. Otherwise the stored definition is read first, as the editor does.
        const Definition loaded = oldName.isEmpty() ? Definition() : read_definition(set.conn(), oldName);
        const QStringList before = set.rowsOf("费用") + set.rowsOf("其他");
        QCOMPARE(save_definition(CodeContext{set.conn(), sys()}, loaded, definition(name, code, cs)),
                 refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(set.rowsOf("费用") + set.rowsOf("其他"), before);
            return;
        }
        QCOMPARE(set.rowsOf(name.trimmed()),
                 (QStringList{"6602|660201|栏660201|借", "6602|660202|栏660202|借"}));
    }

    // The definition read at opening is compared with what is stored when saving. Once a column
    // has been deleted, a save that renames 费用 is refused, and neither the old rows nor the new
    // name change.
    void aSaveRefusesADefinitionChangedMeanwhile() {
        Set set;
        const Definition loaded = read_definition(set.conn(), "费用");
        QCOMPARE(loaded.itembm, QString("6602"));
        QCOMPARE(int(loaded.columns.size()), 2);
        // Another desktop deletes a column meanwhile.
        set.conn().exec("delete from dlzzd where name = '费用' and columnbm = '660202'");
        Definition edited = loaded;
        edited.name = "费用二";
        QCOMPARE(save_definition(CodeContext{set.conn(), sys()}, loaded, edited),
                 QStringLiteral("该多栏帐已被其他操作员修改或删除，请重新打开后再保存。"));
        QCOMPARE(set.rowsOf("费用"), QStringList{"6602|660201|工资|借"});
        QVERIFY(set.rowsOf("费用二").isEmpty());
        // A name longer than the column is cut, and the cut name checked.
        edited = read_definition(set.conn(), "费用");
        // The 40 characters are stored as the first 30. Only one row comes back because 660202 was
        // deleted above and 660201 is all that is left.
        edited.name = QString(40, u'长');
        QCOMPARE(save_definition(CodeContext{set.conn(), sys()}, read_definition(set.conn(), "费用"), edited),
                 QString());
        QCOMPARE(set.rowsOf(QString(30, u'长')).size(), 1);
    }

    // A new definition: mode 1, an empty account, a name limited to 30 characters. The chart is
    // opened in mode 2, and only a summary account is taken from it.
    void theEditorArrangesAndSavesANewDefinition() {
        Set set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        QCOMPARE(run.list(), (QStringList{"其他", "费用"}));
        standIn("Tzw_kmzd");
        answers.answerExec([&](QDialog* d) {
            auto* e = qobject_cast<Tdlz2*>(d);
            if (!e)
                return -1;
            // QCOMPARE and QVERIFY return from the function they are in. Wrapping them in a lambda
            // means a failed check still reaches e->result(), so the modal exec ends.
            [&] {
                QCOMPARE(e->mode(), 1);
                QVERIFY(e->dxButtonEdit1->text().isEmpty());
                QCOMPARE(e->dxEdit1->maxLength(), 30);
                QCOMPARE(e->windowTitle(), QString("多栏帐定义"));
                // The account from the chart: a summary account gives its name too.
                int chartMode = 0;
                answers.answerExec([&](QDialog*) {
                    chartMode = sys().open_mode;
                    sys().return_text = "6602";
                    sys().return_text2 = "管理费用";
                    return int(QDialog::Accepted);
                });
                e->dxButtonEdit1ButtonClick();
                QCOMPARE(chartMode, 2);
                QCOMPARE(e->dxButtonEdit1->text(), QString("6602"));
                QCOMPARE(e->dxEdit1->text(), QString("管理费用"));
                // The same account again leaves a typed name alone.
                e->dxEdit1->setText("期间费用");
                answers.answerExec([&](QDialog*) {
                    sys().return_text = "6602";
                    sys().return_text2 = "管理费用";
                    return int(QDialog::Accepted);
                });
                e->dxButtonEdit1ButtonClick();
                QCOMPARE(e->dxEdit1->text(), QString("期间费用"));
                // A detail account is refused.
                answers.answerExec([&](QDialog*) {
                    sys().return_text = "1001";
                    sys().return_text2 = "现金";
                    return int(QDialog::Accepted);
                });
                e->dxButtonEdit1ButtonClick();
                QCOMPARE(answers.messageTexts().last(), QString("1001不是汇总科目!  "));
                QCOMPARE(e->dxButtonEdit1->text(), QString("6602"));

                // The first click fills the grid with the four accounts below 6602 and stands on
                // row 1. A second click on a grid that already has rows changes nothing.
                e->Button1Click();
                QCOMPARE(e->ADOQuery1->recordCount(), 4);
                QCOMPARE(e->ADOQuery1->recNo(), 1);
                e->Button1Click(); // not on a grid that has rows
                QCOMPARE(e->ADOQuery1->recordCount(), 4);
                // Drop the interest column, asked first.
                e->ADOQuery1->setRecNo(4);
                answers.answer(dialogs::Button::No);
                e->Button2Click();
                QCOMPARE(e->ADOQuery1->recordCount(), 4);
                answers.answer(dialogs::Button::Yes);
                e->Button2Click();
                QCOMPARE(e->ADOQuery1->recordCount(), 3);
                // The grid appends no row of its own.
                QVERIFY(!e->dxDBGrid1->appendRow());
                e->ADOQuery1->setRecNo(1);
                // This changes wages to the credit side, which is why the saved rows read
                // "6602|660201|工资|贷".
                e->ADOQuery1->setValue("fx", "贷");
                e->BitBtn1Click();
            }();
            return e->result();
        });
        // After the editor saves, return_text holds kVoucherModified and the list is read again,
        // so the new name 期间费用 appears.
        run.dialog.Button1Click();
        QCOMPARE(sys().return_text, books::kVoucherModified);
        QCOMPARE(set.rowsOf("期间费用"),
                 (QStringList{"6602|660201|工资|贷", "6602|660202|差旅|借", "6602|66020201|国内|借"}));
        QCOMPARE(run.list(), (QStringList{"其他", "期间费用", "费用"}));
    }

    // 分析方向 takes 借 or 贷 from its list and nothing typed beside it.
    void theSideIsChosenFromItsListOnly() {
        Set set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        run.choose("费用");
        answers.answerExec([&](QDialog* d) {
            auto* e = qobject_cast<Tdlz2*>(d);
            if (!e)
                return -1;
            [&] {
                e->show();
                QVERIFY(QTest::qWaitForWindowExposed(e));
                e->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(e));
                QTableView* view = e->dxDBGrid1->view();
                const QModelIndex cell = view->model()->index(0, e->dxDBGrid1->columnOfField("fx"));
                const QPoint at = view->visualRect(cell).center();
                // The click picks the cell, and the double click opens its editor, which gets the
                // focus.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                auto* side = qobject_cast<QComboBox*>(QApplication::focusWidget());
                QVERIFY(side);
                QVERIFY(!side->isEditable());
                QCOMPARE(side->count(), 2);
                QCOMPARE(side->itemText(0), QString("借"));
                QCOMPARE(side->itemText(1), QString("贷"));
                // A character typed through the input method changes nothing.
                QTest::sendKeyEvent(QTest::Press, side, Qt::Key_unknown, QString("左"), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, side, Qt::Key_unknown, QString("左"), Qt::NoModifier);
                QCOMPARE(side->currentText(), QString("借"));
                QTest::keyClick(side, Qt::Key_Down);
                QCOMPARE(side->currentText(), QString("贷"));
                QTest::keyClick(side, Qt::Key_Return);
                QCOMPARE(e->ADOQuery1->valueAt(0, e->ADOQuery1->fieldIndex("fx")).toString(), QString("贷"));
                // Clicking the button saves through the real OK path. The stored rows then show 贷
                // on 660201.
                QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
            }();
            return e->result();
        });
        run.dialog.Button2Click();
        QCOMPARE(set.rowsOf("费用"), (QStringList{"6602|660201|工资|贷", "6602|660202|差旅|借"}));
    }

    // Editing opens in mode 2, with the old name and the stored account and columns. Saving under
    // 管理 replaces the rows of 费用.
    void renamingKeepsThePlaceInTheList() {
        Set set;
        set.define("预提", "2241", {{"224101", "押金", "贷"}});
        dialogs::ScriptedResponder answers;
        Run run(set);
        QCOMPARE(run.list(), (QStringList{"其他", "费用", "预提"}));
        run.choose("费用");
        QString shownName;
        answers.answerExec([&](QDialog* d) {
            auto* e = qobject_cast<Tdlz2*>(d);
            shownName = e->dxEdit1->text();
            [&] {
                QCOMPARE(e->mode(), 2);
                QCOMPARE(e->oldName(), QString("费用"));
                QCOMPARE(e->dxButtonEdit1->text(), QString("6602"));
                QCOMPARE(e->ADOQuery1->recordCount(), 2);
                e->dxEdit1->setText("管理");
                e->BitBtn1Click();
            }();
            return e->result();
        });
        run.dialog.Button2Click();
        QCOMPARE(shownName, QString("费用"));
        QVERIFY(set.rowsOf("费用").isEmpty());
        QCOMPARE(set.rowsOf("管理"), (QStringList{"6602|660201|工资|借", "6602|660202|差旅|借"}));
        // The list read again, at the same row.
        QCOMPARE(run.list(), (QStringList{"其他", "管理", "预提"}));
        // The list read again keeps the current row at the renamed entry, number 2 counted from 1,
        // between 其他 and 预提.
        QCOMPARE(run.dialog.ADOQuery1->recNo(), 2);
        // Cancelled: nothing is read again.
        answers.answerExec([&](QDialog* d) {
            qobject_cast<Tdlz2*>(d)->BitBtn2Click();
            return int(QDialog::Rejected);
        });
        run.dialog.Button2Click();
        QVERIFY(sys().return_text != books::kVoucherModified);
        QCOMPARE(set.rowsOf("管理").size(), 2);
    }

    // A deletion is asked first. No keeps the definition and Yes removes it, and both questions
    // are recorded with the same text.
    void deletingAskedFirstAndTheListReadAtEveryShowing() {
        Set set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        run.choose("其他");
        answers.answer(dialogs::Button::No);
        run.dialog.Button3Click();
        QCOMPARE(set.rowsOf("其他").size(), 1);
        answers.answer(dialogs::Button::Yes);
        run.dialog.Button3Click();
        QCOMPARE(answers.messageTexts(), (QStringList{"确实要删除吗?    ", "确实要删除吗?    "}));
        QVERIFY(set.rowsOf("其他").isEmpty());
        QCOMPARE(run.list(), QStringList{"费用"});
        // Another desktop adds one while the dialog is hidden.
        run.dialog.BitBtn2Click();
        QVERIFY(!run.dialog.ADOQuery1->isOpen());
        set.define("后加", "6602", {{"660203", "利息", "贷"}});
        run.dialog.show();
        QCOMPARE(run.list(), (QStringList{"后加", "费用"}));
        // Without definitions "确定" asks for one.
        set.conn().exec("delete from dlzzd");
        run.dialog.BitBtn2Click();
        run.dialog.show();
        answers.clear();
        run.dialog.BitBtn1Click();
        QCOMPARE(answers.messageTexts(), QStringList{"请选择多栏帐    "});
        QVERIFY(!Run::window());
        QVERIFY(run.dialog.isVisible());
    }

    // No definition is chosen here, so the first listed one is used. Month 4 is later than the
    // current month 3, and the year before is earlier than the opening.
    void thePeriodIsCheckedAfterTheChoice() {
        Set set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        run.dialog.setPeriod(kYear, 4, 4);
        run.dialog.BitBtn1Click();
        run.dialog.setPeriod(kYear - 1, 1, 12);
        run.dialog.BitBtn1Click();
        QCOMPARE(answers.messageTexts(),
                 (QStringList{"起始月份不能大于当前会计月份", "起始月份不能小于开帐日期"}));
        QVERIFY(!Run::window());
    }

    // The d numbers follow columnbm order, which puts 66020201 (国内) at d1 before 660203. Columns
    // on the account's own side come first with their total. The other side follows, as a single
    // amount column or as its own columns with their total.
    void theColumnsFollowTheAccountsSide_data() {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("debit account, debit columns")
            << "费用"
            << QStringList{"日期", "凭证号", "摘要", "工资", "差旅", "借方合计", "贷方", "方向", "余额"}
            << QStringList{"rq/fits", "pzbh/42", "pzzy/120", "d1/60", "d2/60",
                           "jfje/60", "dfje/60", "jhdmc/30", "ye/60"};
        QTest::newRow("debit account, credit columns only")
            << "贷栏"
            << QStringList{"日期", "凭证号", "摘要", "借方", "国内", "利息", "贷方合计", "方向", "余额"}
            << QStringList{"rq/fits", "pzbh/42", "pzzy/120", "jfje/60", "d1/60",
                           "d2/60",   "dfje/60", "jhdmc/30", "ye/60"};
        QTest::newRow("credit account, both sides")
            << "两边" << QStringList{"日期",   "凭证号",   "摘要", "押金贷", "贷方合计",
                                     "押金借", "借方合计", "方向", "余额"}
            << QStringList{"rq/fits", "pzbh/42", "pzzy/120", "d2/60", "dfje/60",
                           "d1/60",   "jfje/60", "jhdmc/30", "ye/60"};
    }

    // 2241011 is not an account in the Set, yet its column is still laid out from the definition.
    void theColumnsFollowTheAccountsSide() {
        QFETCH(QString, definition);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, fields);
        Set set;
        set.define("贷栏", "6602", {{"660203", "利息", "贷"}, {"66020201", "国内", "贷"}});
        set.define("两边", "2241", {{"224101", "押金借", "借"}, {"2241011", "押金贷", "贷"}});
        Run run(set);
        run.choose(definition);
        run.dialog.BitBtn1Click();
        Tdlz* w = Run::window();
        QVERIFY(w);
        QCOMPARE(gridCaptions(*w->dxDBGrid1), captions);
        QCOMPARE(::fields(*w->dxDBGrid1), fields);
        QCOMPARE(w->dxDBGrid1->column(1).alignment, Qt::AlignCenter);
        QCOMPARE(w->dxDBGrid1->column(7).alignment, Qt::AlignCenter);
        QCOMPARE(w->dxDBGrid1->column(0).captionAlignment, Qt::AlignCenter);
    }

    // Row 1 is voucher 1: debits 10+4=14 and a credit of 1 on 660203, so the balance is
    // 11+14-1=24. Row 2 is voucher 2: a debit of 6 on 660203 goes into no column of 费用, so the
    // balance is 30. For the year, debits are 11+20=31 and wages are 11+10=21. The cash lines are
    // not below 6602, so they do not appear.
    void aVoucherIsOneRowWithEachAmountInItsColumn() {
        Set set;
        set.define("贷栏", "6602", {{"660203", "利息", "贷"}});
        dialogs::ScriptedResponder answers;
        Run run(set);
        run.choose("费用");
        run.dialog.BitBtn1Click();
        Tdlz* w = Run::window();
        QVERIFY(w && w->isVisible());
        QVERIFY(!run.dialog.isVisible());
        QCOMPARE(w->Label4->text(), QString("2024年"));
        QCOMPARE(w->Label5->text(), QString("3月--3月"));
        QCOMPARE(w->Label6->text(), QString("6602  管理费用"));
        db::Query& q = *w->ADOQuery1;
        // pzzy|pzbh|jfje|dfje|d1|d2|jhdmc|ye
        QCOMPARE(q.recordCount(), 5);
        QCOMPARE(rowText(q, 0), QString("期初余额||||||借|11.00"));
        QCOMPARE(rowText(q, 1), QString("摘要|1|14.00|1.00|10.00|4.00|借|24.00"));
        QCOMPARE(rowText(q, 2), QString("摘要|2|6.00||||借|30.00"));
        QCOMPARE(rowText(q, 3), QString("本月合计||20.00|1.00|10.00|4.00|借|30.00"));
        QCOMPARE(rowText(q, 4), QString("本年累计||31.00|1.00|21.00|4.00||"));

        // A debit on an account analysed only on its credit side adds to no column.
        run.dialog.show();
        run.choose("贷栏");
        run.dialog.CheckBox1->setChecked(false); // posted lines only: all of them are
        run.dialog.BitBtn1Click();
        QCOMPARE(Run::window(), w);
        QCOMPARE(rowText(q, 1), QString("摘要|1|14.00|1.00|1.00|借|24.00"));
        QCOMPARE(rowText(q, 2), QString("摘要|2|6.00|||借|30.00"));
        QVERIFY(w->conditions().definition.name == "贷栏");
        QCOMPARE(w->conditions().direction, Direction::Debit);

        // A figure wider than its column widens it; the others keep their width.
        set.line(kYear, 3, 3, "660203", "0", "1234567.89");
        run.dialog.show();
        run.choose("贷栏");
        run.dialog.BitBtn1Click();
        const QFontMetrics metrics(w->dxDBGrid1->view()->font());
        QVERIFY(w->dxDBGrid1->column(4).width > metrics.horizontalAdvance("1,234,568.89"));  // d1
        QVERIFY(w->dxDBGrid1->column(7).width > metrics.horizontalAdvance("-1,234,537.89")); // ye
        QCOMPARE(w->dxDBGrid1->column(3).width, 60);                                         // jfje
        set.conn().exec("delete from account where pzbh = 3");

        // The voucher of a row opens by its key; a change rebuilds the book.
        QDialog* form = standIn("Tzw_kjpz");
        // Record 3, counted from 1, is voucher 2, so the voucher form is given the key (2024, 3,
        // 2). Deleting that voucher and reporting the change rebuilds the book to 4 rows.
        q.setRecNo(3);
        QList<int> key;
        answers.answerExec([&](QDialog* d) {
            key = {sys().voucher_year, sys().voucher_month, sys().voucher_no};
            set.conn().exec("delete from account where kjnf = 2024 and kjyf = 3 and pzbh = 2");
            sys().return_text = books::kVoucherModified;
            return d == form ? int(QDialog::Accepted) : -1;
        });
        w->BitBtn2Click();
        QCOMPARE(key, (QList<int>{2024, 3, 2}));
        QCOMPARE(q.recordCount(), 4);
    }

    // The rows print in the type of the other books; a definition of many
    // columns takes a smaller one, never so small, and its amounts still
    // fit their cells.
    void printedRowsAreReadable_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("two columns") << 2;
        QTest::newRow("twelve columns") << 12;
    }
    // The columns alternate between wages and travel. Only the wages columns carry 10.00, which
    // are the amounts this test measures.
    void printedRowsAreReadable() {
        QFETCH(int, columns);
        Set set;
        std::vector<DefinitionColumn> many;
        for (int i = 0; i < columns; ++i)
            many.push_back({i % 2 ? "660202" : "660201", QString("栏%1").arg(i + 1), "借"});
        set.define("宽", "6602", many);
        dialogs::ScriptedResponder answers;
        Tprintform* service = printService();
        Run run(set);
        run.choose("宽");
        run.dialog.BitBtn1Click();
        std::optional<report::PreparedReport> prepared;
        QString error;
        answers.answerExec([&](QDialog*) {
            printedTexts(*service, &error);
            prepared = service->engine().prepare(&error);
            return int(QDialog::Rejected);
        });
        Run::window()->BitBtn3Click();
        QVERIFY2(prepared, qPrintable(error));
        // A default-constructed item supplies the usual font size. Books of up to six columns must
        // print at that size, and wider books must stay at 70 or more and fit their cells.
        const report::Item plain;
        int title = 0, amounts = 0;
        for (const report::PreparedItem& p : prepared->pages.first().items) {
            const report::Item& i = p.item;
            if (i.text == "多栏帐")
                title = i.fontSize;
            if (i.text != "10.00")
                continue;
            ++amounts;
            if (columns <= 6)
                QCOMPARE(i.fontSize, plain.fontSize);
            QVERIFY2(i.fontSize >= 70, qPrintable(QString::number(i.fontSize)));
            const QFontMetrics metrics(report::itemFont(i));
            QVERIFY(metrics.horizontalAdvance(i.text) <= i.rect.width() - 2 * report::kTextPadding);
        }
        QCOMPARE(title, 160);
        QVERIFY(amounts > 0);
    }

    void printingLaysOutEachDefinitionsColumns() {
        Set set;
        dialogs::ScriptedResponder answers;
        Tprintform* service = printService();
        Run run(set);
        // Shows the dialog, chooses a definition, builds the book and prints it. The texts are
        // captured inside the print service's exec. The error starts as "not printed", so a print
        // that never reaches the service fails the check.
        auto printed = [&](const QString& name, const std::function<void()>& inService = {}) {
            run.dialog.show();
            run.choose(name);
            run.dialog.BitBtn1Click();
            QStringList texts;
            QString error = "not printed";
            answers.answerExec([&](QDialog*) {
                texts = printedTexts(*service, &error);
                if (inService)
                    inService();
                return int(QDialog::Rejected);
            });
            Run::window()->BitBtn3Click();
            // QVERIFY2 returns from the function it is in, so it sits in a void lambda to keep
            // this lambda returning a QStringList.
            [&] { QVERIFY2(error.isEmpty(), qPrintable(error)); }();
            return texts;
        };
        const QStringList first = printed("费用");
        QCOMPARE(sys().print_form_key, QString("dlz"));
        for (const char* t : {"多栏帐", "会计年度：2024年    期间：3月--3月", "科目：6602  管理费用", "工资",
                              "差旅", "借方合计", "10.00", "03-01"})
            QVERIFY2(first.contains(t), qPrintable(t));
        // Nothing stored: the next definition prints its own columns.
        QCOMPARE(set.count("select count(*) from report where form = 'dlz'"), 0);
        const QStringList second = printed("其他");
        QVERIFY(second.contains("押金"));
        QVERIFY(!second.contains("工资"));
        // Deleted in the service, the laid-out template is simply gone: the
        // visit closes without an error and stores nothing.
        answers.clear();
        // Deleting the template inside the service asks first and empties its list. The visit
        // still ends without an error and stores nothing.
        printed("其他", [&] {
            answers.answer(dialogs::Button::Yes);
            service->BitBtn2Click();
            QVERIFY(service->templates()->isEmpty());
        });
        QCOMPARE(answers.messageTexts(), QStringList{"确定要删除所选择的报表吗?    "});
        QCOMPARE(set.count("select count(*) from report where form = 'dlz'"), 0);
        // A design the operator saves is stored, and used from then on as for any key.
        printed("其他", [&] {
            answers.answerExec([](QDialog*) { return int(QDialog::Accepted); });
            answers.answer(dialogs::Button::Yes);
            service->DesignBtnClick();
        });
        QCOMPARE(set.count("select count(*) from report where form = 'dlz'"), 1);
        const QStringList stored = printed("费用");
        QVERIFY(stored.contains("押金"));
        QVERIFY(!stored.contains("工资"));
    }
};

QTEST_MAIN(TestDlz)
#include "test_dlz.moc"
