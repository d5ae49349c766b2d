// The voucher form on a real set under the offscreen platform, driven from
// the keyboard: a whole voucher typed with Enter and Tab, the pickers in the
// order currency, department, project, the amount editor, the footers, the
// tool-bar buttons, browsing, and nothing typed lost when a save fails.

#include "core/formfactory.h"
#include "core/printservice.h"
#include "ledger/base/basewindows.h"
#include "ledger/base/zw_kmzd.h"
#include "ledger/base/zw_zy.h"
#include "ledger/voucher/amountcells.h"
#include "ledger/voucher/bmzd2.h"
#include "ledger/voucher/voucherprint.h"
#include "ledger/voucher/voucherwindows.h"
#include "ledger/voucher/wb2.h"
#include "ledger/voucher/xmzd2.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"
#include "platform/report/layout.h"
#include "tests/keyboard.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ledger;
using dialogs::Button;
namespace vt = ledger::voucher_text;

namespace {

// A date inside the period that open() sets (year 2024, month 3); vouchers saved on it beforehand
// are opened later by numbers 1 and 2, so the tests rely on the set numbering them from 1 in the
// order they are saved.
const QDate kMarch(2024, 3, 15);

// A set with a small chart, the voucher form on it, and a responder that
// answers every question the test expects.
struct FormFixture {
    // `set` is declared before `form`, so it is built first and its connection exists when the
    // form's constructor takes it; members are destroyed in reverse order, so the form goes before
    // the set it points into.
    LedgerSet set;
    dialogs::ScriptedResponder answers;
    Tzw_kjpz form;

    // Accounts 1002 and 100201 make 1002 a non-detail account. 1122, with its extra arguments and
    // the currency name, is the account that makes the form open the currency, department and
    // project pickers, as accountPickersOpenInOrderCurrencyDepartmentProject checks.
    FormFixture() : form(&set.conn()) {
        set.account(QStringLiteral("1001"), QStringLiteral("现金"));
        set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
        set.account(QStringLiteral("100201"), QStringLiteral("工行"));
        set.account(QStringLiteral("1122"), QStringLiteral("应收账款"), 1, 1, 1, 1, 1,
                    QStringLiteral("美元"));
        set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
        set.account(QStringLiteral("2002"), QStringLiteral("应付票据"), 2, 0);
        set.conn().exec(QStringLiteral("insert into moneyhl (name, hl) values ('美元', 6800000)"));
        set.conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, '01', '销售部')"));
        set.conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, '02', '管理部')"));
        set.conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (2, '0201', '财务')"));
        set.conn().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values ('P1', '一号工程')"));
    }

    // The form reads the mode, period and voucher number from sys() while it is being shown, so
    // they must be set before show(); a number of 0 goes with the new-voucher mode, which proposes
    // its own number.
    void open(int mode = Tzw_kjpz::voucher_mode_new, quint16 number = 0) {
        sys().open_mode = quint16(mode);
        sys().voucher_year = 2024;
        sys().voucher_month = 3;
        sys().voucher_no = number;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The form is activated and the grid given focus because type() and key() send every event
        // to QApplication::focusWidget(); without this the first keys would go nowhere or to
        // another widget.
        form.activateWindow();
        form.grid()->view()->setFocus();
    }

    controls::DBGrid* grid() { return form.grid(); }
    // Column positions come from the form, so the tests address cells by field and not by a fixed
    // index.
    int col(VoucherLineModel::Field f) { return form.gridColumn(f); }
    QString footer(VoucherLineModel::Field f) { return grid()->footerText(col(f)); }
    // The caption must match the button text exactly, accelerator marker included, as in "保存(&S)".
    void click(const QString& text) { form.button(text)->click(); }

    // Keys as the operator types them, each to whatever has the focus.
    static void type(const QString& text) {
        for (QChar c : text) {
            QWidget* w = QApplication::focusWidget();
            QVERIFY(w);
            // ASCII characters go as real key clicks. The others go as a press and release
            // carrying only text, so widgets that check the key code see Key_unknown and must take
            // the text instead.
            if (c.unicode() < 128) {
                QTest::keyClicks(w, QString(c));
            } else {
                // A character typed through the input method: text, no key.
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    // settle() lets the work queued by the key run before the caller checks focus, current cell or
    // footers; without it those checks could see the state from before the key.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        QTest::keyClick(w, k, m);
        keyboard::settle();
    }

    // Voucher lines are stored as rows of the account table, so with the default condition this
    // counts every stored line in the set.
    qint64 rows(const QString& where = QStringLiteral("1=1")) {
        return set.count(QStringLiteral("select count(*) from account where ") + where);
    }

    // Lines put in as a maker of automatic vouchers does.
    void lines(const QStringList& described) {
        form.clearLines();
        for (const QString& one : described) {
            const QStringList p = one.split(QLatin1Char(','));
            VoucherLine l;
            l.itembm = p.value(0);
            l.jfje = Money::parse(p.value(1)).value_or(Money());
            l.dfje = Money::parse(p.value(2)).value_or(Money());
            l.pzzy = p.value(3, QStringLiteral("摘要"));
            form.appendLine(l);
        }
        // linesDone() is called once, after every line is appended, as the automatic-voucher test
        // does too; the footers checked after lines() are read only after it.
        form.linesDone();
    }
};

// A click of the mouse at `pos` of the grid's rows, on whatever stands there
// (the amount editor lies over the focused amount cell); a double-click is a
// click and then a second press there.
void clickCell(QTableView* view, const QPoint& pos, bool twice) {
    // The lookup is a lambda so it runs again before the second click: the first click can put the
    // amount editor over the cell, and the double-click must reach that editor at coordinates
    // mapped into it, or the viewport when nothing stands there.
    const auto at = [&] {
        QWidget* w = view->viewport()->childAt(pos);
        return std::pair{w ? w : view->viewport(), w ? w->mapFrom(view->viewport(), pos) : pos};
    };
    auto [first, p1] = at();
    QTest::mouseClick(first, Qt::LeftButton, {}, p1);
    if (!twice)
        return;
    auto [second, p2] = at();
    // The second press, the double-click and the release together follow the first click, making
    // up the double-click sequence the form sees.
    QTest::mousePress(second, Qt::LeftButton, {}, p2);
    QTest::mouseDClick(second, Qt::LeftButton, {}, p2);
    QTest::mouseRelease(second, Qt::LeftButton, {}, p2);
}

} // namespace

class TestZwKjpz : public QObject {
    Q_OBJECT
private slots:
    // The long-lived windows a test made go with it, as they go with the program.
    void cleanup() {
        // QtTest calls cleanup() after every test function; each auto window is deleted in
        // creation order and then unregistered, so the next test's registerWindow and
        // createAutoWindows start from an empty factory.
        for (const QString& name : formfactory::autoCreationOrder())
            delete formfactory::autoWindow(name);
        formfactory::unregisterAll();
    }

    // QtTest runs each private slot as a test in declaration order; a slot ending in _data fills
    // the rows for the test of the same name, which then runs once per row.
    void wholeVoucherTypedWithEnterAndTabOnly();
    void accountPickersOpenInOrderCurrencyDepartmentProject();
    void typedCodeThatIsNoDetailAccountOpensTheChart();
    void anAccountAddedMeanwhileKeepsTheNamesLedByTheirLevel1();
    void emptiedAccountMakesTheLineBlank();
    void chartAndSummaryWindowsHandTheirRowToTheLine();
    void amountEditorLiesOverTheFocusedCellAndEscapeKeepsTheValue();
    void anAmountTypedAfterTheMouseIsKept_data();
    void anAmountTypedAfterTheMouseIsKept();
    void aFigureTypedOnAnAmountReplacesItOrGoesOnFromItsEnd_data();
    void aFigureTypedOnAnAmountReplacesItOrGoesOnFromItsEnd();
    void afterEveryPickerTheKeyboardIsInTheGrid();
    void arrowsLeaveTheAmountCellAtTheEdgeOfTheText_data();
    void arrowsLeaveTheAmountCellAtTheEdgeOfTheText();
    void buttonsUpdateTheFooters_data();
    void buttonsUpdateTheFooters();
    void foreignAmountDialog_data();
    void foreignAmountDialog();
    void linePickersGoThroughTheirListsFromTheKeyboard();
    void newVoucherProposesDateAndNumber_data();
    void newVoucherProposesDateAndNumber();
    void browsingBetweenVouchers();
    void browsingAsksBeforeLeavingAChangedVoucher_data();
    void browsingAsksBeforeLeavingAChangedVoucher();
    void exitAsksOnlyWhenSomethingIsTyped();
    void aBlankLineAddedAndDroppedIsNoChange_data();
    void aBlankLineAddedAndDroppedIsNoChange();
    void textStillBeingTypedIsSavedByAButton();
    void failedSaveKeepsTheLinesAndTellsTheOperator();
    void refusedSaveShowsTheLineAndWritesNothing();
    void othersVoucherRefusesAddingLines();
    void deleteMovesToThePreviousVoucher();
    void reviewModeReviewsAndAReviewedVoucherCannotBeChanged();
    void automaticVoucherIsSavedWithItsSource();
    void printingNeedsASavedVoucherAndUsesTheVoucherKey();
    void windowsAreLongLivedInTheFactory();
};

void TestZwKjpz::wholeVoucherTypedWithEnterAndTabOnly() {
    FormFixture f;
    f.open();
    // A new voucher opens on row 0 in the summary column, and the review button stays hidden
    // outside review mode.
    QCOMPARE(f.grid()->currentRow(), 0);
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Pzzy));
    QVERIFY(!f.form.button(QStringLiteral("复核"))->isVisible());
    // Line 1: summary, Enter, account, Enter (the name column is skipped),
    // the debit in the amount editor, Tab, Enter past the credit.
    FormFixture::type(QStringLiteral("收到现金"));
    FormFixture::key(Qt::Key_Return);
    // Enter on the summary moves to the account code; Enter after the code skips the name column
    // and lands on the debit cell.
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Itembm));
    FormFixture::type(QStringLiteral("1001"));
    FormFixture::key(Qt::Key_Return);
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Jfje));
    FormFixture::type(QStringLiteral("100.5"));
    // Typing digits on an amount cell moves the focus into the amount editor, so the Tab that
    // follows is handled there and commits 100.5, which the footer shows as 100.50.
    QVERIFY(f.form.amountEdit()->hasFocus());
    FormFixture::key(Qt::Key_Tab);
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Dfje));
    QCOMPARE(f.footer(VoucherLineModel::Jfje), QStringLiteral("100.50"));
    // Enter on the credit cell of a finished line starts the next line, and that line copies the
    // previous summary, so the second Enter moves straight on to the account.
    FormFixture::key(Qt::Key_Return);
    // Line 2 starts with the summary of line 1.
    QCOMPARE(f.grid()->currentRow(), 1);
    QCOMPARE(f.form.voucher().lines[1].pzzy, QStringLiteral("收到现金"));
    FormFixture::key(Qt::Key_Return);
    FormFixture::type(QStringLiteral("2001"));
    FormFixture::key(Qt::Key_Return);
    f.click(QStringLiteral("平衡"));
    QCOMPARE(f.footer(VoucherLineModel::Dfje), QStringLiteral("100.50"));
    QCOMPARE(f.form.voucher().lines[0].itembm, QStringLiteral("1001"));
    QCOMPARE(f.grid()->view()->model()->index(0, f.col(VoucherLineModel::Kmmc)).data().toString(),
             QStringLiteral("现金"));
    // An empty message list means the save asked and refused nothing.
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList());

    // Ten blank lines were on the form, but only the two filled lines are stored.
    QCOMPARE(f.rows(), 2);
    db::Query q(&f.set.conn());
    // Rows are read in line order (pzfl), so the first row is the debit line and the next is the
    // credit line.
    q.setSql(QStringLiteral("select * from account order by pzfl"));
    q.open();
    QCOMPARE(q.asString("itembm"), QStringLiteral("1001"));
    QCOMPARE(q.asMoney("jfje"), *Money::parse("100.50"));
    QCOMPARE(q.asMoney("dfje"), Money());
    QCOMPARE(q.asString("pzzy"), QStringLiteral("收到现金"));
    QCOMPARE(q.asString("zd"), QStringLiteral("张三"));
    q.next();
    QCOMPARE(q.asString("itembm"), QStringLiteral("2001"));
    QCOMPARE(q.asMoney("jfje"), Money());
    QCOMPARE(q.asMoney("dfje"), *Money::parse("100.50"));
    QCOMPARE(q.asString("pzzy"), QStringLiteral("收到现金"));
    QCOMPARE(f.form.preparerLabel()->text(), QStringLiteral("张三"));
    // A successful save clears the modified flag and leaves vt::modified in sys().return_text for
    // whoever opened the form.
    QVERIFY(!f.form.is_pz_modified());
    QCOMPARE(sys().return_text, vt::modified);
}

void TestZwKjpz::accountPickersOpenInOrderCurrencyDepartmentProject() {
    FormFixture f;
    f.open();
    QStringList opened;
    QString rateShown;
    f.answers.answerExec([&](QDialog* d) {
        opened << d->objectName();
        auto* wb = qobject_cast<Twb2*>(d);
        if (!wb)
            return int(QDialog::Rejected);
        rateShown = wb->rateEdit()->text();
        wb->foreignEdit()->setText(QStringLiteral("10"));
        QTest::keyClick(wb->foreignEdit(), Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    // The department and project answers choose by code; a dialog of another type is still
    // accepted, and its name still lands in `opened`.
    f.answers.answerExec([&](QDialog* d) {
        opened << d->objectName();
        if (auto* p = qobject_cast<Tbmzd2*>(d))
            p->choose(QStringLiteral("01"));
        return int(QDialog::Accepted);
    });
    f.answers.answerExec([&](QDialog* d) {
        opened << d->objectName();
        if (auto* p = qobject_cast<Txmzd2*>(d))
            p->choose(QStringLiteral("P1"));
        return int(QDialog::Accepted);
    });
    FormFixture::type(QStringLiteral("货款"));
    FormFixture::key(Qt::Key_Return);
    FormFixture::type(QStringLiteral("1122"));
    FormFixture::key(Qt::Key_Return);
    QCOMPARE(opened, (QStringList{"wb2", "bmzd2", "xmzd2"}));
    // The account's currency rate was there when the dialog opened.
    QCOMPARE(rateShown, QStringLiteral("6.8"));
    const VoucherLine& l = f.form.voucher().lines[0];
    // 10 foreign units at the rate of 6.8 give a debit of 68, which is also what the debit footer
    // shows.
    QCOMPARE(l.hl, *Rate::parse("6.8"));
    QCOMPARE(l.wbjf, *Money::parse("10"));
    QCOMPARE(l.jfje, *Money::parse("68"));
    QCOMPARE(l.bmbm, QStringLiteral("01"));
    QCOMPARE(l.xmbm, QStringLiteral("P1"));
    QCOMPARE(f.footer(VoucherLineModel::Jfje), QStringLiteral("68.00"));
    // The panel of the line shows what completed it.
    QVERIFY(f.form.panelItem(QStringLiteral("部门："))->isEnabled());
    QCOMPARE(f.form.panelItem(QStringLiteral("部门："))->text(), QStringLiteral("销售部"));
    QCOMPARE(f.form.panelItem(QStringLiteral("项目："))->text(), QStringLiteral("一号工程"));
    QCOMPARE(f.form.panelItem(QStringLiteral("外币："))->text(), QStringLiteral("10"));
    // unexpected() counts dialogs or questions that no queued answer took; 0 means the three
    // pickers were the only ones opened.
    QCOMPARE(f.answers.unexpected(), 0);

    // Putting the same account again keeps what completed it; another one
    // clears it.
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Itembm));
    // A plain QDialog stands in for the chart window. The form takes the chosen code from
    // sys().return_text, which each answer below sets before accepting.
    formfactory::registerWindow(
        QStringLiteral("Tzw_kmzd"), [] { return new QDialog; }, true);
    formfactory::createAutoWindows();
    f.answers.answerExec([](QDialog*) {
        sys().return_text = QStringLiteral("1122");
        return int(QDialog::Accepted);
    });
    // The same account, 1122, opens the three pickers again; they are accepted untouched, and the
    // line keeps department 01.
    for (int i = 0; i < 3; ++i) // the three pickers again, left as they are
        f.answers.answerExec([](QDialog*) { return int(QDialog::Accepted); });
    f.form.DBGrid1Column4ButtonClick(0);
    QCOMPARE(f.form.voucher().lines[0].bmbm, QStringLiteral("01"));
    f.answers.answerExec([](QDialog*) {
        sys().return_text = QStringLiteral("1001");
        return int(QDialog::Accepted);
    });
    // A different account, 1001, clears the department and foreign amount and disables the
    // department panel item.
    f.form.DBGrid1Column4ButtonClick(0);
    QCOMPARE(f.form.voucher().lines[0].bmbm, QString());
    QCOMPARE(f.form.voucher().lines[0].wbjf, Money());
    QVERIFY(!f.form.panelItem(QStringLiteral("部门："))->isEnabled());
}

void TestZwKjpz::typedCodeThatIsNoDetailAccountOpensTheChart() {
    FormFixture f;
    // The chart must be registered and created before the form is shown, so that the form can open
    // it when a typed code is not a detail account.
    formfactory::registerWindow(
        QStringLiteral("Tzw_kmzd"), [] { return new QDialog; }, true);
    formfactory::createAutoWindows();
    f.open();
    quint16 modeSeen = 0;
    QString picker;
    // The answer reads open_mode while the chart is open, so it records the mode the form set for
    // the chart, and it hands back the sub-account 100201.
    f.answers.answerExec([&](QDialog* d) {
        modeSeen = sys().open_mode;
        picker = d->objectName();
        sys().return_text = QStringLiteral("100201");
        return int(QDialog::Accepted);
    });
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Itembm));
    FormFixture::type(QStringLiteral("1002")); // has a sub-account
    FormFixture::key(Qt::Key_Return);
    QCOMPARE(modeSeen, quint16(3));
    QCOMPARE(picker, QStringLiteral("zw_kmzd"));
    QCOMPARE(f.form.voucher().lines[0].itembm, QStringLiteral("100201"));
    // The name of a sub-account is led by its level-1 account's.
    QCOMPARE(f.form.lineModel()->accountName(QStringLiteral("100201")), QStringLiteral("银行存款/工行"));
    // A code not in the chart asks for the chart too; cancelling keeps it.
    f.answers.answerExec([](QDialog*) { return int(QDialog::Rejected); });
    f.grid()->setCurrentCell(1, f.col(VoucherLineModel::Itembm));
    FormFixture::type(QStringLiteral("9999"));
    FormFixture::key(Qt::Key_Return);
    QCOMPARE(f.answers.execCount(), 2);
    QCOMPARE(f.form.voucher().lines[1].itembm, QStringLiteral("9999"));
}

// An account added after the form was shown is read in when typed; every
// sub-account's name stays led by its level-1 account's, as in the review
// and the posting lists.
void TestZwKjpz::anAccountAddedMeanwhileKeepsTheNamesLedByTheirLevel1() {
    FormFixture f;
    f.open();
    // 100202 is written after the form was shown, so the form must read the account when it is
    // typed rather than only on opening.
    f.set.account(QStringLiteral("100202"), QStringLiteral("建行"));
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Itembm));
    FormFixture::type(QStringLiteral("100202"));
    FormFixture::key(Qt::Key_Return);
    QCOMPARE(f.form.voucher().lines[0].itembm, QStringLiteral("100202"));
    QCOMPARE(f.form.lineModel()->accountName(QStringLiteral("100202")), QStringLiteral("银行存款/建行"));
    QCOMPARE(f.form.lineModel()->accountName(QStringLiteral("100201")), QStringLiteral("银行存款/工行"));
    QCOMPARE(f.answers.unexpected(), 0);
}

void TestZwKjpz::chartAndSummaryWindowsHandTheirRowToTheLine() {
    FormFixture f;
    // The only standard summary in the set, so the summaries window's confirm button hands 提现 to
    // the line.
    f.set.conn().exec(QStringLiteral("insert into account_zy (parent, info) values (-1, '提现')"));
    register_ledger_base_windows();
    formfactory::createAutoWindows();
    f.open();
    int chartMode = 0;
    // The answers are used in order, so the chart answer must come first, matching Enter on the
    // account before Enter on the summary below.
    f.answers.answerExec([&](QDialog* d) {
        auto* chart = qobject_cast<Tzw_kmzd*>(d);
        if (!chart)
            return int(QDialog::Rejected);
        chartMode = chart->mode();
        chart->ADOQuery1->locate(QStringLiteral("itembm"), QStringLiteral("100201"));
        chart->BitBtn1Click();
        return int(QDialog::Accepted);
    });
    f.answers.answerExec([](QDialog* d) {
        auto* summaries = qobject_cast<Tzw_zy*>(d);
        if (!summaries)
            return int(QDialog::Rejected);
        summaries->BitBtn1Click();
        return int(QDialog::Accepted);
    });
    // Enter on an empty account opens the chart; on an empty summary, the
    // standard summaries.
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Itembm));
    FormFixture::key(Qt::Key_Return);
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Pzzy));
    FormFixture::key(Qt::Key_Return);
    // The chart was opened in its pick-a-detail-account mode.
    QCOMPARE(chartMode, int(Tzw_kmzd::chart_mode_pick_detail));
    QCOMPARE(f.form.voucher().lines[0].itembm, QStringLiteral("100201"));
    QCOMPARE(f.form.voucher().lines[0].pzzy, QStringLiteral("提现"));
    QCOMPARE(f.answers.unexpected(), 0);
    // The four base windows are deleted while the fixture's set still exists; cleanup runs only
    // after the test function has returned and `f` has been destroyed.
    for (const char* name : {"Tzw_zy", "Tzw_zy1", "Tzw_kmzd", "Tzw_kmzd1"})
        delete formfactory::autoWindow(QString::fromLatin1(name));
}

void TestZwKjpz::emptiedAccountMakesTheLineBlank() {
    FormFixture f;
    f.open();
    f.lines({"1001,50,0,现金"});
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Itembm));
    // The account cell's editor is opened and emptied, then Enter commits the empty code.
    f.grid()->view()->edit(f.grid()->view()->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->clear();
    FormFixture::key(Qt::Key_Return);
    const VoucherLine& l = f.form.voucher().lines[0];
    // Emptying the account blanks the whole line, summary and amount included, and the debit
    // footer becomes empty, not "0.00", once the total is zero.
    QVERIFY(l.itembm.isEmpty() && l.pzzy.isEmpty() && l.jfje.isZero());
    QCOMPARE(f.footer(VoucherLineModel::Jfje), QString());
}

void TestZwKjpz::amountEditorLiesOverTheFocusedCellAndEscapeKeepsTheValue() {
    FormFixture f;
    f.open();
    f.lines({"1001,12.34,0"});
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Jfje));
    AmountEdit* e = f.form.amountEdit();
    QVERIFY(e->isVisible());
    const QRect cell = f.grid()->view()->visualRect(f.grid()->view()->currentIndex());
    // The editor sits one pixel inside the cell's top-left corner and starts with the cell's
    // value.
    QCOMPARE(e->geometry().topLeft(), cell.topLeft() + QPoint(1, 1));
    QCOMPARE(e->amount(), *Money::parse("12.34"));
    FormFixture::type(QStringLiteral("99"));
    QVERIFY(e->isTyping());
    // Escape throws away the typed 99, restores 12.34 and hands the focus back to the grid view.
    FormFixture::key(Qt::Key_Escape);
    QCOMPARE(f.form.voucher().lines[0].jfje, *Money::parse("12.34"));
    QVERIFY(f.grid()->view()->hasFocus());
    // Arrow down commits the typed value and moves to the line below.
    FormFixture::type(QStringLiteral("-7"));
    FormFixture::key(Qt::Key_Down);
    QCOMPARE(f.form.voucher().lines[0].jfje, *Money::parse("-7"));
    QCOMPARE(f.footer(VoucherLineModel::Jfje), QStringLiteral("-7.00"));
    // On any other column the editor is hidden.
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Pzzy));
    QVERIFY(!e->isVisible());
}

void TestZwKjpz::anAmountTypedAfterTheMouseIsKept_data() {
    QTest::addColumn<bool>("debit");
    // The key column holds the key that ends the typing, as an int.
    QTest::addColumn<bool>("twice");        // a double-click, else a click
    QTest::addColumn<bool>("focusedFirst"); // the cell is the grid's current one already
    QTest::addColumn<int>("key");
    QTest::newRow("double-click on the debit, Tab") << true << true << false << int(Qt::Key_Tab);
    QTest::newRow("double-click on the credit, Enter") << false << true << false << int(Qt::Key_Return);
    QTest::newRow("double-click on the focused debit, Enter") << true << true << true << int(Qt::Key_Return);
    QTest::newRow("click on the focused credit, Tab") << false << false << true << int(Qt::Key_Tab);
    QTest::newRow("click on another debit, Enter") << true << false << false << int(Qt::Key_Return);
}

void TestZwKjpz::anAmountTypedAfterTheMouseIsKept() {
    QFETCH(bool, debit);
    QFETCH(bool, twice);
    QFETCH(bool, focusedFirst);
    QFETCH(int, key);
    FormFixture f;
    f.open();
    f.lines({"1001,0,0", "2001,0,0"});
    // Row 1 is the one clicked, so that a debit ending stays on row 1 and a credit ending moves on
    // to row 2.
    const VoucherLineModel::Field field = debit ? VoucherLineModel::Jfje : VoucherLineModel::Dfje;
    QTableView* view = f.grid()->view();
    // With focusedFirst the amount cell is already current before the mouse reaches it; otherwise
    // the summary cell is current and the click must move there.
    f.grid()->setCurrentCell(1, focusedFirst ? f.col(field) : f.col(VoucherLineModel::Pzzy));
    const QPoint cell = view->visualRect(view->model()->index(1, f.col(field))).center();
    clickCell(view, cell, twice);
    QCOMPARE(f.grid()->currentRow(), 1);
    QCOMPARE(f.grid()->currentColumn(), f.col(field));
    keyboard::type(QStringLiteral("400"));
    keyboard::press(Qt::Key(key));
    const VoucherLine& l = f.form.voucher().lines[1];
    QCOMPARE(debit ? l.jfje : l.dfje, *Money::parse("400"));
    QCOMPARE(f.footer(field), QStringLiteral("400.00"));
    // The keyboard goes on in the grid from the cell typed in.
    QVERIFY(f.grid()->isAncestorOf(QApplication::focusWidget()));
    // A debit moves on to the credit cell of the same line; a credit ends the line and moves to
    // the next line's summary.
    QCOMPARE(f.grid()->currentColumn(),
             debit ? f.col(VoucherLineModel::Dfje) : f.col(VoucherLineModel::Pzzy));
    QCOMPARE(f.grid()->currentRow(), debit ? 1 : 2);
    QVERIFY(!f.form.amountEdit()->isTyping());
    // Clicked into and left without a digit, nothing changes.
    f.grid()->setCurrentCell(0, f.col(field));
    clickCell(view, view->visualRect(view->model()->index(0, f.col(field))).center(), twice);
    keyboard::press(Qt::Key_Tab);
    QVERIFY(f.grid()->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(f.form.voucher().lines[0].jfje, Money());
    QCOMPARE(f.form.voucher().lines[0].dfje, Money());
}

void TestZwKjpz::aFigureTypedOnAnAmountReplacesItOrGoesOnFromItsEnd_data() {
    QTest::addColumn<QString>(
        "how"); // "key" on the current cell, "f2", "backspace", "delete", "click" or "double" on it
    QTest::addColumn<bool>("focusedFirst"); // the amount cell is the grid's current one already
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    const QString none;
    QTest::addColumn<QString>("note");
    // A double-click keeps the value and goes on from its end: 400 followed by 450 gives
    // 400450.00.
    QTest::newRow("a double-click goes on from the end") << "double" << false << "450"
                                                         << "400450.00" << none;
    QTest::newRow("a double-click on the current cell too") << "double" << true << "5"
                                                            << "4005.00" << none;
    QTest::newRow("a click on the current cell replaces") << "click" << true << "3"
                                                          << "3.00" << none;
    QTest::newRow("a click on another cell replaces") << "click" << false << "300"
                                                      << "300.00" << none;
    QTest::newRow("typed on the current cell replaces") << "key" << true << "450"
                                                        << "450.00" << none;
    // F2 also goes on from the end: 400 followed by .5 gives 400.50.
    QTest::newRow("F2 goes on from the end") << "f2" << true << ".5"
                                             << "400.50" << none;
    // A point typed first replaces the value and starts the decimals: .5 gives 0.50.
    QTest::newRow("a point typed first starts the decimals") << "key" << true << ".5"
                                                             << "0.50" << none;
    // Backspace drops the last digit of 400, leaving 40; the 5 then gives 405.00.
    QTest::newRow("Backspace takes the last digit away") << "backspace" << true << "5"
                                                         << "405.00" << none;
    QTest::newRow("Delete empties the cell") << "delete" << true << "7"
                                             << "7.00" << none;
    // Only ten integer digits are taken: 12345678901 stops at 1234567890, and the note is shown
    // with the column caption put in for %1.
    QTest::newRow("an eleventh digit is not taken") << "key" << true << "12345678901"
                                                    << "1234567890.00"
                                                    << "%1：最多 10 位整数、2 位小数";
    // Only two decimals are taken: 12.345 is stored as 12.34.
    QTest::newRow("a third decimal is not taken") << "click" << false << "12.345"
                                                  << "12.34"
                                                  << "%1：最多 10 位整数、2 位小数";
}

// A voucher of 400.00 on either side, its two amounts typed over with the
// mouse and the keys, saved, and read back from the set.
void TestZwKjpz::aFigureTypedOnAnAmountReplacesItOrGoesOnFromItsEnd() {
    QFETCH(QString, how);
    QFETCH(bool, focusedFirst);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, note);
    FormFixture f;
    f.open();
    f.lines({"1001,400,0", "2001,0,400"});
    QTableView* view = f.grid()->view();
    for (const auto& [row, field, caption] : {std::tuple{0, VoucherLineModel::Jfje, "借方金额"},
                                              std::tuple{1, VoucherLineModel::Dfje, "贷方金额"}}) {
        f.grid()->setCurrentCell(row, focusedFirst ? f.col(field) : f.col(VoucherLineModel::Pzzy));
        view->setFocus();
        const QPoint cell = view->visualRect(view->model()->index(row, f.col(field))).center();
        // For "key" nothing is done here: the typing itself reaches the current cell.
        if (how == u"click" || how == u"double")
            clickCell(view, cell, how == u"double");
        else if (how == u"f2")
            keyboard::press(Qt::Key_F2);
        else if (how == u"backspace" || how == u"delete")
            keyboard::press(how == u"delete" ? Qt::Key_Delete : Qt::Key_Backspace);
        QCOMPARE(f.grid()->currentRow(), row);
        QCOMPARE(f.grid()->currentColumn(), f.col(field));
        keyboard::type(typed);
        // The note shown while typing is compared with the caption of the column typed in; rows
        // with an empty note expect none.
        QCOMPARE(controls::FigureEntry::shownNote(), note.arg(QString::fromUtf8(caption)));
        keyboard::press(Qt::Key_Return);
    }
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList());
    db::Query q(&f.set.conn());
    q.setSql(QStringLiteral("select itembm, jfje, dfje from account order by pzfl"));
    q.open();
    QCOMPARE(q.asString("itembm"), QStringLiteral("1001"));
    QCOMPARE(q.asMoney("jfje").toString(), stored);
    q.next();
    QCOMPARE(q.asString("itembm"), QStringLiteral("2001"));
    QCOMPARE(q.asMoney("dfje").toString(), stored);
}

void TestZwKjpz::afterEveryPickerTheKeyboardIsInTheGrid() {
    FormFixture f;
    f.set.account(QStringLiteral("6602"), QStringLiteral("管理费用"), 5, 1, 1, 1);
    // The chart of accounts as the program's long-lived window, answered
    // with Enter on the account under its cursor.
    formfactory::registerWindow(
        QStringLiteral("Tzw_kmzd"),
        [] {
            auto* chart = new QDialog;
            chart->setObjectName(QStringLiteral("zw_kmzd"));
            auto* cursor = new QLineEdit(QStringLiteral("2001"), chart);
            QObject::connect(cursor, &QLineEdit::returnPressed, chart, [chart, cursor] {
                sys().return_text = cursor->text();
                chart->accept();
            });
            return chart;
        },
        true);
    formfactory::createAutoWindows();
    f.open();
    const int number = f.form.numberEdit()->value();
    QStringList opened;
    // The currency dialog: Enter on the rate, the foreign amount, Enter.
    const auto foreign = keyboard::answeredWithKeys(
        [] {
            keyboard::press(Qt::Key_Return);
            keyboard::enter(QStringLiteral("10"));
        },
        &opened);
    // The department and the project: the last entry, Enter.
    const auto above = keyboard::answeredWithKeys(
        [] {
            keyboard::press(Qt::Key_End);
            keyboard::press(Qt::Key_Return);
        },
        &opened);
    // Waits until the form is active again after a picker, then checks that the focus is inside
    // the grid at the expected cell.
    const auto inGridAt = [&](int row, VoucherLineModel::Field field) {
        QTRY_VERIFY(f.form.isActiveWindow());
        // The grid's own view, or the cell editor it opened there.
        QVERIFY(f.grid()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(f.grid()->currentRow(), row);
        QCOMPARE(f.grid()->currentColumn(), f.col(field));
    };
    // A typed account that asks for all three pickers.
    for (const auto& answer : {foreign, above, above})
        f.answers.answerExec(answer);
    keyboard::enter(QStringLiteral("货款"));
    keyboard::enter(QStringLiteral("1122"));
    // The pickers opened in the order currency, department, project, and the debit is 10 × 6.8 =
    // 68.
    QCOMPARE(opened, (QStringList{"Twb2", "Tbmzd2", "Txmzd2"}));
    inGridAt(0, VoucherLineModel::Jfje);
    QCOMPARE(f.form.voucher().lines[0].jfje, *Money::parse("68"));
    keyboard::press(Qt::Key_Tab);
    keyboard::press(Qt::Key_Return);
    // One with a department and a project: what is typed after them is the
    // line's amount, not the voucher's number.
    inGridAt(1, VoucherLineModel::Pzzy);
    keyboard::press(Qt::Key_Return);
    for (const auto& answer : {above, above})
        f.answers.answerExec(answer);
    keyboard::enter(QStringLiteral("6602"));
    QCOMPARE(opened.size(), 5);
    inGridAt(1, VoucherLineModel::Jfje);
    keyboard::tab(QStringLiteral("400"));
    QCOMPARE(f.form.voucher().lines[1].jfje, *Money::parse("400"));
    QCOMPARE(f.form.numberEdit()->value(), number);
    // Enter on an empty account opens the chart; back from it the line goes
    // on with its amount.
    keyboard::press(Qt::Key_Return);
    inGridAt(2, VoucherLineModel::Pzzy);
    // Enter on the empty summary moves to the account; Enter on the empty account opens the chart,
    // answered with Return on its preset 2001.
    keyboard::press(Qt::Key_Return);
    inGridAt(2, VoucherLineModel::Itembm);
    f.answers.answerExec(keyboard::answeredWithKeys([] { keyboard::press(Qt::Key_Return); }, &opened));
    keyboard::press(Qt::Key_Return);
    QCOMPARE(opened.size(), 6);
    QCOMPARE(f.form.voucher().lines[2].itembm, QStringLiteral("2001"));
    inGridAt(2, VoucherLineModel::Jfje);
    keyboard::press(Qt::Key_Tab);
    // 468 = 68 + 400 on the credit side balances the voucher, so the save asks nothing.
    keyboard::enter(QStringLiteral("468"));
    QCOMPARE(f.form.voucher().lines[2].dfje, *Money::parse("468"));
    QCOMPARE(f.form.numberEdit()->value(), number);
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList());
    QCOMPARE(f.rows(QStringLiteral("pzbh = %1").arg(number)), 3);
    // Amounts are stored in cents: 68 as 6800, 400 as 40000 and 468 as 46800. End chose the last
    // entry of each list, 0201 and P1.
    QCOMPARE(f.rows(QStringLiteral("itembm = '1122' and jfje = 6800 and bmbm = '0201' and xmbm = 'P1'")), 1);
    QCOMPARE(f.rows(QStringLiteral("itembm = '6602' and jfje = 40000 and bmbm = '0201' and xmbm = 'P1'")), 1);
    QCOMPARE(f.rows(QStringLiteral("itembm = '2001' and dfje = 46800")), 1);
    QCOMPARE(f.answers.unexpected(), 0);
    // The chart window is deleted while the fixture's set still exists.
    delete formfactory::autoWindow(QStringLiteral("Tzw_kmzd"));
}

void TestZwKjpz::arrowsLeaveTheAmountCellAtTheEdgeOfTheText_data() {
    QTest::addColumn<bool>("debit"); // typing into the debit cell, else the credit cell
    // With home set, the cursor is moved before the first digit before the arrow is pressed.
    QTest::addColumn<bool>("home");  // the cursor put before the first digit first
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("columnAfter"); // field of the cell focused afterwards
    QTest::addColumn<bool>("stillTyping");
    using F = VoucherLineModel;
    QTest::newRow("left at the first digit: the name cell")
        << true << true << int(Qt::Key_Left) << int(F::Kmmc) << false;
    QTest::newRow("left inside the text moves the cursor")
        << true << false << int(Qt::Key_Left) << int(F::Jfje) << true;
    QTest::newRow("right past the last digit: the credit cell")
        << true << false << int(Qt::Key_Right) << int(F::Dfje) << false;
    QTest::newRow("right inside the text moves the cursor")
        << true << true << int(Qt::Key_Right) << int(F::Jfje) << true;
    QTest::newRow("left at the credit cell's first digit: the debit cell")
        << false << true << int(Qt::Key_Left) << int(F::Jfje) << false;
    QTest::newRow("right past the last column stays")
        << false << false << int(Qt::Key_Right) << int(F::Dfje) << false;
}

void TestZwKjpz::arrowsLeaveTheAmountCellAtTheEdgeOfTheText() {
    QFETCH(bool, debit);
    QFETCH(bool, home);
    QFETCH(int, key);
    QFETCH(int, columnAfter);
    QFETCH(bool, stillTyping);
    FormFixture f;
    f.open();
    f.lines({"1001,0,0"});
    const VoucherLineModel::Field cell = debit ? VoucherLineModel::Jfje : VoucherLineModel::Dfje;
    f.grid()->setCurrentCell(0, f.col(cell));
    // Typing 12 starts the amount editor with the cursor after the last digit.
    FormFixture::type(QStringLiteral("12"));
    AmountEdit* e = f.form.amountEdit();
    QVERIFY(e->isTyping());
    if (home)
        FormFixture::key(Qt::Key_Home);
    // An arrow leaves the cell only at the edge of the text; inside the text it only moves the
    // cursor, and typing goes on.
    FormFixture::key(Qt::Key(key));
    QCOMPARE(e->isTyping(), stillTyping);
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Field(columnAfter)));
    QCOMPARE(f.grid()->currentRow(), 0);
    // When the arrow left the cell, the 12 must have been committed to the cell it was typed in,
    // not to the cell the arrow moved to.
    if (!stillTyping) {
        // What was typed went into the cell it was typed in.
        const VoucherLine& l = f.form.voucher().lines[0];
        QCOMPARE(debit ? l.jfje : l.dfje, *Money::parse("12"));
    }
}

void TestZwKjpz::buttonsUpdateTheFooters_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    // Lines: debit 500, credit 300, a third line on 1002 with debit 40.
    QTest::newRow("平衡 puts the difference on the other side") << "平衡" << 2 << "500.00"
                                                                << "500.00";
    // 对调 on row 0 moves its 500 to the credit side: debit 40, credit 300 + 500 = 800.
    QTest::newRow("对调 swaps the line's sides") << "对调" << 0 << "40.00"
                                                 << "800.00";
    // 删行 on row 0 removes its 500 debit: debit 40, credit 300.
    QTest::newRow("删行 takes the line and its amount away") << "删行" << 0 << "40.00"
                                                             << "300.00";
}

void TestZwKjpz::buttonsUpdateTheFooters() {
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    FormFixture f;
    f.open();
    f.lines({"1001,500,0", "2001,0,300", "1002,40,0"});
    // Before any button, the summary footer carries the total caption and the debit total is 500 +
    // 40 = 540.
    QCOMPARE(f.footer(VoucherLineModel::Pzzy), QStringLiteral("合计：  "));
    QCOMPARE(f.footer(VoucherLineModel::Jfje), QStringLiteral("540.00"));
    f.grid()->setCurrentCell(row, f.col(VoucherLineModel::Pzzy));
    // A Yes is queued for every row, but only 删行 asks a question, which the check at the end
    // confirms.
    f.answers.answer(Button::Yes); // 删行 asks for a line with an amount
    f.click(button);
    QCOMPARE(f.footer(VoucherLineModel::Jfje), debit);
    QCOMPARE(f.footer(VoucherLineModel::Dfje), credit);
    if (button == QStringLiteral("删行"))
        QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("是否删除当前分录？  ")});
}

void TestZwKjpz::foreignAmountDialog_data() {
    QTest::addColumn<QString>("debitBefore");
    QTest::addColumn<QString>("creditBefore");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("foreign");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("label");
    // The columns are the line's debit and credit before the dialog, the rate and foreign amount
    // typed, the expected debit and credit after, and the result text shown in the dialog.
    QTest::newRow("new line takes it as debit") << "0"
                                                << "0"
                                                << "6.8"
                                                << "10"
                                                << "68"
                                                << "0"
                                                << "68";
    QTest::newRow("a credit line keeps the side") << "0"
                                                  << "50"
                                                  << "6.8"
                                                  << "10"
                                                  << "0"
                                                  << "68"
                                                  << "68";
    // A line with a debit of 100 and both editors left empty ends with no amount on either side.
    QTest::newRow("empty editors clear the amount") << "100"
                                                    << "0"
                                                    << ""
                                                    << ""
                                                    << "0"
                                                    << "0"
                                                    << "0";
    // 3 × 0.123456 = 0.370368, rounded to the cent gives 0.37.
    QTest::newRow("to the cent") << "0"
                                 << "0"
                                 << "0.123456"
                                 << "3"
                                 << "0.37"
                                 << "0"
                                 << "0.37";
}

void TestZwKjpz::foreignAmountDialog() {
    QFETCH(QString, debitBefore);
    QFETCH(QString, creditBefore);
    QFETCH(QString, rate);
    QFETCH(QString, foreign);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(QString, label);
    FormFixture f;
    f.open();
    f.lines({QStringLiteral("1122,%1,%2").arg(debitBefore, creditBefore)});
    QString shown;
    f.answers.answerExec([&](QDialog* d) {
        // The rate is committed with Enter before the foreign amount is typed; resultText is read
        // while the dialog is still open.
        auto* wb = qobject_cast<Twb2*>(d);
        wb->rateEdit()->setText(rate);
        QTest::keyClick(wb->rateEdit(), Qt::Key_Return);
        wb->foreignEdit()->setText(foreign);
        QTest::keyClick(wb->foreignEdit(), Qt::Key_Return);
        shown = wb->resultText();
        return int(QDialog::Accepted);
    });
    // The panel item is enabled by hand, so the dialog opens through its click no matter what
    // state the line left it in.
    f.form.panelItem(QStringLiteral("外币："))->setEnabled(true);
    f.form.panelItem(QStringLiteral("外币："))->click();
    const VoucherLine& l = f.form.voucher().lines[0];
    QCOMPARE(l.jfje, *Money::parse(debit));
    QCOMPARE(l.dfje, *Money::parse(credit));
    QCOMPARE(shown, label);
    // The footer follows the dialog.
    QCOMPARE(f.footer(VoucherLineModel::Jfje), formatMoney(l.jfje));
}

void TestZwKjpz::linePickersGoThroughTheirListsFromTheKeyboard() {
    FormFixture f;
    f.open();
    f.lines({"1001,1,0"});
    // The pickers are built on their own, outside the form and the factory, and driven directly
    // through LinePicker.
    Tbmzd2 departments;
    Txmzd2 projects;
    QCOMPARE(departments.windowTitle(), QStringLiteral("选择部门"));
    QCOMPARE(projects.windowTitle(), QStringLiteral("项目选择"));
    // The empty row first, then only detail departments; then all projects.
    const QList<CodeName> departmentList = voucherDepartments(f.set.conn());
    const QList<CodeName> projectList = voucherProjects(f.set.conn());
    // The department list is the empty row plus the detail departments 01 and 0201; the project
    // list is the empty row plus P1.
    QCOMPARE(departmentList.size(), 3);
    QVERIFY(departmentList[0].code.isEmpty());
    QCOMPARE(departmentList[1].code, QStringLiteral("01"));
    QCOMPARE(departmentList[2].code, QStringLiteral("0201"));
    QCOMPARE(projectList.size(), 2);
    QVERIFY(projectList[0].code.isEmpty());
    QCOMPARE(projectList[1].code, QStringLiteral("P1"));
    const auto code = [&f](bool department) {
        const VoucherLine& l = f.form.voucher().lines[0];
        return department ? l.bmbm : l.xmbm;
    };
    // From the keyboard alone: a line without department or project opens
    // on the empty row, Down and Up go through every entry, each choice goes
    // into the line at once, Enter closes, and the picker opened again
    // stands on the line's entry, from which Up clears the line.
    for (const bool department : {true, false}) {
        // Both pickers are used through their common base, so the same steps run for departments
        // and then projects.
        ledger::LinePicker& picker = department ? static_cast<ledger::LinePicker&>(departments) : projects;
        const QList<CodeName>& list = department ? departmentList : projectList;
        picker.attach(f.form.lineModel(), 0, list);
        QCOMPARE(picker.combo()->currentText(), QString());
        QStringList visited;
        // Each Down moves to the next entry and writes it into the line at once, so `visited`
        // collects every code after the empty row, in list order.
        for (int i = 1; i < list.size(); ++i) {
            QTest::keyClick(picker.combo(), Qt::Key_Down);
            visited << code(department);
        }
        QStringList all;
        for (const CodeName& e : list.mid(1))
            all << e.code;
        QCOMPARE(visited, all);
        QTest::keyClick(picker.combo(), Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(code(department), all.last());
        // Attached again, the picker stands on the code the line now holds; Up back to index 0
        // clears that code.
        picker.attach(f.form.lineModel(), 0, list);
        QCOMPARE(picker.combo()->currentData().toString(), all.last());
        for (int i = 1; i < list.size(); ++i)
            QTest::keyClick(picker.combo(), Qt::Key_Up);
        QCOMPARE(picker.combo()->currentIndex(), 0);
        QCOMPARE(code(department), QString());
        // choose() with a code, or with an empty string for the empty row, sets the line directly
        // and reports success.
        QVERIFY(picker.choose(all.first()));
        QCOMPARE(code(department), all.first());
        QVERIFY(picker.choose(QString()));
        QCOMPARE(code(department), QString());
    }
    // A line whose account keeps departments and projects is stored
    // without them when the operator left them empty: the save asks for
    // neither.
    f.lines({"1122,100,0", "2001,0,100"});
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList());
    QCOMPARE(
        f.rows(QStringLiteral("itembm = '1122' and coalesce(bmbm, '') = '' and coalesce(xmbm, '') = ''")), 1);
}

void TestZwKjpz::newVoucherProposesDateAndNumber_data() {
    QTest::addColumn<int>("existing");
    QTest::addColumn<QDate>("changedTo");
    QTest::addColumn<int>("number");
    // Two vouchers exist in March, so a new voucher there proposes 3.
    QTest::newRow("next number of the month") << 2 << QDate() << 3;
    // A date moved into April proposes 1, since that month has no vouchers.
    QTest::newRow("a later month starts at 1") << 2 << QDate(2024, 4, 2) << 1;
    // A date before the period leaves the proposed 3 unchanged.
    QTest::newRow("a date before the period leaves the number") << 2 << QDate(2024, 2, 2) << 3;
}

void TestZwKjpz::newVoucherProposesDateAndNumber() {
    QFETCH(int, existing);
    QFETCH(QDate, changedTo);
    QFETCH(int, number);
    FormFixture f;
    // saveVoucher is called once per existing voucher, each a balanced pair of 1 on either side.
    for (int i = 0; i < existing; ++i)
        f.set.saveVoucher(kMarch, {LedgerSet::line("1001", "1", "0"), LedgerSet::line("2001", "0", "1")});
    f.open();
    // Today is not in March 2024: the last-but-one day of the month.
    QCOMPARE(f.form.dateEdit()->date(), QDate(2024, 3, 30));
    // A new voucher proposes no attachments and ten lines.
    QCOMPARE(f.form.attachmentsEdit()->value(), 0);
    QCOMPARE(f.form.voucher().lines.size(), size_t(10));
    if (changedTo.isValid())
        f.form.dateEdit()->setDate(changedTo);
    QCOMPARE(f.form.numberEdit()->value(), number);
}

void TestZwKjpz::browsingBetweenVouchers() {
    FormFixture f;
    // One voucher in April and three in May, each a balanced pair of 1.
    const auto pair = {LedgerSet::line("1001", "1", "0"), LedgerSet::line("2001", "0", "1")};
    f.set.saveVoucher(QDate(2024, 4, 1), pair);
    for (int i = 0; i < 3; ++i)
        f.set.saveVoucher(QDate(2024, 5, 3), pair);
    sys().setCurrentPeriod(2024, 4);
    f.open(Tzw_kjpz::voucher_mode_open);
    // An open voucher that is not there leaves the form empty; browse from a
    // new one instead.
    f.form.ini_input_pz();
    f.form.dateEdit()->setDate(QDate(2024, 5, 10));
    f.click(QStringLiteral("前一张")); // a new voucher goes to the month's last
    QCOMPARE(f.form.voucher().loadedKey(), (VoucherKey{2024, 5, 3}));
    QCOMPARE(f.form.preparerLabel()->text(), QStringLiteral("张三"));
    f.click(QStringLiteral("前一张"));
    f.click(QStringLiteral("前一张"));
    // Two more steps back from May 3 reach May 1, and the next step crosses into April's only
    // voucher.
    QCOMPARE(f.form.voucher().loadedKey(), (VoucherKey{2024, 5, 1}));
    f.click(QStringLiteral("前一张")); // into the month before
    QCOMPARE(f.form.voucher().loadedKey(), (VoucherKey{2024, 4, 1}));
    f.click(QStringLiteral("前一张")); // March has none: stays
    QCOMPARE(f.form.voucher().loadedKey(), (VoucherKey{2024, 4, 1}));
    // 后一张 from April's last voucher moves to the first voucher of May and shows its number, date
    // and debit total.
    f.click(QStringLiteral("后一张"));
    QCOMPARE(f.form.voucher().loadedKey(), (VoucherKey{2024, 5, 1}));
    QCOMPARE(f.form.numberEdit()->value(), 1);
    QCOMPARE(f.form.dateEdit()->date(), QDate(2024, 5, 3));
    QCOMPARE(f.footer(VoucherLineModel::Jfje), QStringLiteral("1.00"));
    QCOMPARE(f.answers.messages().size(), 0);
    // A key that has no voucher (deleted meanwhile) gives a new one.
    f.form.ini_modified_pz(2024, 5, 9);
    QCOMPARE(f.form.voucher().state(), Voucher::New);
    QCOMPARE(f.form.lineModel()->rowCount(), 10);
}

void TestZwKjpz::browsingAsksBeforeLeavingAChangedVoucher_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Yes saves the change") << true << "2.00";
    QTest::newRow("No drops it") << false << "1.00";
}

void TestZwKjpz::browsingAsksBeforeLeavingAChangedVoucher() {
    QFETCH(bool, save);
    QFETCH(QString, stored);
    FormFixture f;
    const auto pair = {LedgerSet::line("1001", "1", "0"), LedgerSet::line("2001", "0", "1")};
    // Two vouchers in March; number 1 is opened and changed, so that 后一张 has number 2 to go to.
    f.set.saveVoucher(kMarch, pair);
    f.set.saveVoucher(kMarch, pair);
    f.open(Tzw_kjpz::voucher_mode_open, 1);
    QVERIFY(!f.form.is_pz_modified());
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Jfje));
    FormFixture::type(QStringLiteral("2"));
    FormFixture::key(Qt::Key_Tab);
    f.grid()->setCurrentCell(1, f.col(VoucherLineModel::Dfje));
    FormFixture::type(QStringLiteral("2"));
    FormFixture::key(Qt::Key_Return);
    QVERIFY(f.form.is_pz_modified());
    f.answers.answer(save ? Button::Yes : Button::No);
    f.click(QStringLiteral("后一张"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("凭证已修改是否保存 ")});
    QCOMPARE(f.form.voucher().loadedKey().pzbh, quint16(2));
    QCOMPARE(
        formatMoney(Money::fromCents(f.set.count("select jfje from account where pzbh = 1 and pzfl = 1"))),
        stored);
}

void TestZwKjpz::exitAsksOnlyWhenSomethingIsTyped() {
    FormFixture f;
    f.open();
    // Escape on the grid keeps the form.
    FormFixture::key(Qt::Key_Escape);
    QVERIFY(f.form.isVisible());
    // Ten blank lines: nothing to save, no question.
    f.click(QStringLiteral("退出"));
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.answers.messages().size(), 0);

    f.open();
    // Filled lines count as typed text, so leaving now asks; No closes without writing anything.
    f.lines({"1001,5,0", "2001,0,5"});
    f.answers.answer(Button::No);
    f.click(QStringLiteral("退出"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("凭证已修改是否保存  ")});
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.rows(), 0);

    // Yes with a save that is refused keeps the form open.
    f.answers.clear();
    f.open();
    // A debit of 5 against a credit of 4 is refused on save, so Yes keeps the form open and the
    // last message is the imbalance message.
    f.lines({"1001,5,0", "2001,0,4"});
    f.answers.answer(Button::Yes);
    f.click(QStringLiteral("退出"));
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.answers.messageTexts().last(), QStringLiteral("借方和贷方金额不平"));
}

void TestZwKjpz::aBlankLineAddedAndDroppedIsNoChange_data() {
    QTest::addColumn<QString>("leaving");
    QTest::newRow("退出") << "退出";
    QTest::newRow("前一张") << "前一张";
    QTest::newRow("新增") << "新增(&A)";
}

void TestZwKjpz::aBlankLineAddedAndDroppedIsNoChange() {
    QFETCH(QString, leaving);
    FormFixture f;
    // Another operator's voucher, which this one may change.
    f.set.saveVoucherAs(QStringLiteral("李四"), kMarch,
                        {LedgerSet::line("1001", "1", "0"), LedgerSet::line("2001", "0", "1")});
    // Editing others' vouchers is allowed here, and the right-entry setting is changed, so that 增行
    // is accepted on the other preparer's voucher.
    sys().opt_edit_others = 1;
    sys().right_entry = QStringLiteral("1");
    f.open(Tzw_kjpz::voucher_mode_open, 1);
    // return_text is cleared so the check at the end shows that leaving wrote no result into it.
    sys().return_text.clear();
    f.click(QStringLiteral("增行"));
    // 增行 alone marks the voucher modified, but a blank line added and then left does not count as
    // a change when leaving.
    QVERIFY(f.form.is_pz_modified());
    f.click(leaving);
    // Nothing asked, nothing written: the voucher is still 李四's.
    QCOMPARE(f.answers.messages().size(), 0);
    QVERIFY(sys().return_text.isEmpty());
    // Both stored rows still carry the other preparer's name, and no row was added.
    QCOMPARE(f.rows(QStringLiteral("zd = '李四'")), 2);
    QCOMPARE(f.rows(), 2);
}

void TestZwKjpz::textStillBeingTypedIsSavedByAButton() {
    FormFixture f;
    f.open();
    f.lines({"1001,5,0,a", "2001,0,0,b"});
    f.grid()->setCurrentCell(1, f.col(VoucherLineModel::Dfje));
    FormFixture::type(QStringLiteral("5"));
    // Typing 5 on the credit cell leaves the amount editor still typing, with nothing committed
    // yet.
    QVERIFY(f.form.amountEdit()->isTyping());
    f.grid()->setCurrentCell(0, f.col(VoucherLineModel::Pzzy));
    QCOMPARE(f.form.voucher().lines[1].dfje, Money::fromUnits(5));
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Pzzy));
    f.grid()->view()->edit(f.grid()->view()->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // The summary editor is opened and its text selected, so the typed text replaces it and stays
    // uncommitted in the editor.
    editor->selectAll();
    FormFixture::type(QStringLiteral("收款"));
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Pzzy));
    QCOMPARE(f.grid()->editorText(), QStringLiteral("收款"));
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList());
    QCOMPARE(f.rows(QStringLiteral("pzzy = '收款' and jfje = 500")), 1);
    QCOMPARE(f.rows(QStringLiteral("dfje = 500")), 1);
}

void TestZwKjpz::failedSaveKeepsTheLinesAndTellsTheOperator() {
    FormFixture f;
    f.open();
    // The second line's insert fails inside the write.
    testengine::failWrites(f.set.conn(), QStringLiteral("fail_second"), QStringLiteral("account"),
                           QStringLiteral("insert"), QStringLiteral("new.pzfl = 2"),
                           QStringLiteral("disk full"));
    f.lines({"1001,5,0", "2001,0,5"});
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("凭证保存失败，请重新保存")});
    QCOMPARE(f.rows(), 0);
    QCOMPARE(f.form.lineModel()->rowCount(), 2);
    QCOMPARE(f.footer(VoucherLineModel::Dfje), QStringLiteral("5.00"));
    QVERIFY(f.form.is_pz_modified());
    // Once the failure is removed, the same lines save without retyping.
    testengine::stopFailing(f.set.conn(), QStringLiteral("fail_second"), QStringLiteral("account"));
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.rows(), 2);
    QVERIFY(!f.form.is_pz_modified());
}

void TestZwKjpz::refusedSaveShowsTheLineAndWritesNothing() {
    FormFixture f;
    f.open();
    f.lines({"1001,5,0", "1002,0,5"}); // 1002 has a sub-account
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("第2行 必须是明细科目")});
    QCOMPARE(f.grid()->currentRow(), 1);
    QCOMPARE(f.grid()->currentColumn(), f.col(VoucherLineModel::Itembm));
    QCOMPARE(f.rows(), 0);
    // A number of 0 is refused from the header.
    f.answers.clear();
    f.lines({"1001,5,0", "2001,0,5"});
    // A number of 0 is refused, and the focus goes to the number editor.
    f.form.numberEdit()->setValue(0);
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("凭证号必须大于0")});
    QVERIFY(f.form.numberEdit()->hasFocus());
    QCOMPARE(f.rows(), 0);
}

void TestZwKjpz::othersVoucherRefusesAddingLines() {
    FormFixture f;
    // The voucher is saved under another preparer's name, so the current operator is not its
    // maker.
    f.set.saveVoucherAs(QStringLiteral("李四"), kMarch,
                        {LedgerSet::line("1001", "1", "0"), LedgerSet::line("2001", "0", "1")});
    f.open(Tzw_kjpz::voucher_mode_open, 1);
    f.click(QStringLiteral("增行"));
    f.click(QStringLiteral("删行"));
    // Without the edit-others setting, both 增行 and 删行 are refused with the same message, and the
    // two lines stay.
    QCOMPARE(f.answers.messageTexts(), (QStringList{QStringLiteral("不能修改他人制的凭证！     "),
                                                    QStringLiteral("不能修改他人制的凭证！     ")}));
    QCOMPARE(f.form.lineModel()->rowCount(), 2);
    sys().opt_edit_others = 1;
    f.click(QStringLiteral("增行"));
    QCOMPARE(f.form.lineModel()->rowCount(), 3);
    // 增行 appends a line at the end and makes it current.
    QCOMPARE(f.grid()->currentRow(), 2);
    // Insert puts the blank line before the current one.
    f.grid()->setCurrentCell(1, f.col(VoucherLineModel::Pzzy));
    FormFixture::key(Qt::Key_Insert);
    QCOMPARE(f.form.lineModel()->rowCount(), 4);
    QVERIFY(f.form.voucher().lines[1].isBlank());
    QCOMPARE(f.form.voucher().lines[2].itembm, QStringLiteral("2001"));
}

void TestZwKjpz::deleteMovesToThePreviousVoucher() {
    FormFixture f;
    const auto pair = {LedgerSet::line("1001", "1", "0"), LedgerSet::line("2001", "0", "1")};
    f.set.saveVoucher(kMarch, pair);
    f.set.saveVoucher(kMarch, pair);
    f.open(Tzw_kjpz::voucher_mode_open, 2);
    // Yes is queued before each 删除, since each asks for confirmation.
    f.answers.answer(Button::Yes);
    sys().return_text.clear();
    f.click(QStringLiteral("删除"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("是否删除当前凭证? ")});
    QCOMPARE(f.rows("pzbh = 2"), 0);
    // Deleting number 2 loads the previous voucher, number 1, and leaves vt::modified in
    // return_text.
    QCOMPARE(f.form.voucher().loadedKey().pzbh, quint16(1));
    QCOMPARE(f.form.numberEdit()->value(), 1);
    QCOMPARE(sys().return_text, vt::modified);
    // The last one gone: a new voucher.
    f.answers.answer(Button::Yes);
    f.click(QStringLiteral("删除"));
    QCOMPARE(f.rows(), 0);
    // Deleting the last voucher leaves a new voucher with ten lines and no preparer.
    QCOMPARE(f.form.voucher().state(), Voucher::New);
    QCOMPARE(f.form.lineModel()->rowCount(), 10);
    QCOMPARE(f.form.preparerLabel()->text(), QString());
}

void TestZwKjpz::reviewModeReviewsAndAReviewedVoucherCannotBeChanged() {
    FormFixture f;
    f.set.saveVoucherAs(QStringLiteral("李四"), kMarch,
                        {LedgerSet::line("1001", "1", "0"), LedgerSet::line("2001", "0", "1")});
    f.open(Tzw_kjpz::voucher_mode_review, 1);
    QVERIFY(f.form.button(QStringLiteral("复核"))->isVisible());
    f.click(QStringLiteral("复核"));
    QCOMPARE(f.answers.messageTexts(), QStringList());
    // Reviewing marks both rows as reviewed by the current operator and keeps the original
    // preparer.
    QCOMPARE(f.rows(QStringLiteral("fhbz = 1 and fh = '张三'")), 2);
    QCOMPARE(f.form.reviewerLabel()->text(), QStringLiteral("张三"));
    QCOMPARE(f.form.preparerLabel()->text(), QStringLiteral("李四"));
    sys().opt_edit_others = 1;
    // Even with the edit-others setting, a reviewed voucher cannot be saved: the attachments
    // change is refused and not stored.
    f.form.attachmentsEdit()->setValue(3);
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("已复核或登帐的凭证不能修改 ")});
    QCOMPARE(f.rows(QStringLiteral("fjs = 3")), 0);
}

void TestZwKjpz::automaticVoucherIsSavedWithItsSource() {
    FormFixture f;
    sys().open_mode = Tzw_kjpz::voucher_mode_new;
    // The form is shown without waiting for exposure or moving the focus, and the lines are added
    // by code.
    f.form.show(); // without waiting, as the makers show it
    f.form.clearLines();
    // clearLines() leaves the model empty, not with ten blank lines.
    QCOMPARE(f.form.lineModel()->rowCount(), 0);
    VoucherLine a = LedgerSet::line("1001", "30", "0", QStringLiteral("结转本年利润"));
    a.pzly = QStringLiteral("sys_jzsy");
    // appendLine returns the index of the appended line, 0 for the first.
    const int first = f.form.appendLine(a);
    f.form.appendLine(LedgerSet::line("2001", "0", "10", QStringLiteral("结转本年利润")));
    // A maker merges into a line it appended before.
    f.form.lineAt(1).dfje += Money::fromUnits(20);
    f.form.lineUpdated(1);
    f.form.linesDone();
    QCOMPARE(first, 0);
    QCOMPARE(f.grid()->currentRow(), 0);
    QCOMPARE(f.footer(VoucherLineModel::Dfje), QStringLiteral("30.00"));
    f.click(QStringLiteral("保存(&S)"));
    QCOMPARE(f.rows("pzly = 'sys_jzsy'"), 2);
}

void TestZwKjpz::printingNeedsASavedVoucherAndUsesTheVoucherKey() {
    FormFixture f;
    // The voucher windows are registered so the print button has its print form to reach.
    register_voucher_windows();
    f.open();
    f.lines({"1001,5,0", "2001,0,5"});
    // Unsaved lines cannot be printed; the form asks for a save first.
    f.click(QStringLiteral("打印(&P)"));
    QCOMPARE(f.answers.messageTexts(), QStringList{QStringLiteral("修改保存后再打印")});
    f.click(QStringLiteral("保存(&S)"));
    // print_form_key is cleared so the check shows that this print set it.
    sys().print_form_key.clear();
    f.click(QStringLiteral("打印(&P)"));
    QCOMPARE(sys().print_form_key, QStringLiteral("zw_kjpz"));
    QCOMPARE(sys().print_param_count, 0);

    // The print rows are built from the saved voucher, with account names taken from the given
    // map.
    const auto rows = voucherPrintRows(f.set.conn(), f.form.voucher(), {{"1001", "现金"}});
    QCOMPARE(rows->recordCount(), 2);
    QCOMPARE(rows->asString("kmmc"), QStringLiteral("现金"));
    QCOMPARE(rows->asMoney("jfje"), Money::fromUnits(5));
    // The built-in template lays the lines out with their totals.
    const auto t = defaultTemplate(QStringLiteral("zw_kjpz"));
    QVERIFY(t);
    QueryDataSource source(rows.get());
    QString error;
    const auto printed =
        report::prepareReport(*t, &source, {{QStringLiteral("帐套名称"), QStringLiteral("样例")}}, &error);
    QVERIFY2(printed, qPrintable(error));
    QCOMPARE(printed->pages.size(), 1);
    const QStringList texts = printed->texts(0);
    QVERIFY(texts.contains(QStringLiteral("记 帐 凭 证")));
    // The title names the voucher it heads.
    const VoucherHeader& header = f.form.voucher().header;
    QVERIFY(
        texts.contains(QStringLiteral("日期：") + header.date.toString(QStringLiteral("yyyy年MM月dd日"))));
    QVERIFY(texts.contains(
        QStringLiteral("记字第 %1 号    附件 %2 张").arg(header.number).arg(header.attachments)));
    QVERIFY(texts.contains(QStringLiteral("现金")));
    // The total caption is followed by the debit and credit totals, both 5.00.
    const qsizetype total = texts.indexOf(QStringLiteral("合        计"));
    QVERIFY(total > 0);
    QCOMPARE(texts.mid(total, 3),
             (QStringList{QStringLiteral("合        计"), QStringLiteral("5.00"), QStringLiteral("5.00")}));
    // The preparer caption appears once on the page.
    QCOMPARE(texts.filter(QStringLiteral("制单：")).size(), 1);
}

void TestZwKjpz::windowsAreLongLivedInTheFactory() {
    LedgerSet set;
    // The data module must exist while the set is open.
    Tdm1* saved = dm1;
    QVERIFY(saved);
    // Registering and creating the auto windows makes the form and its three pickers exist as
    // long-lived windows, the form with its object name.
    register_voucher_windows();
    formfactory::createAutoWindows();
    for (const char* name : {"Tzw_kjpz", "Tbmzd2", "Txmzd2", "Twb2"})
        QVERIFY2(formfactory::autoWindow(QString::fromLatin1(name)), name);
    QCOMPARE(formfactory::autoWindow(QStringLiteral("Tzw_kjpz"))->objectName(), QStringLiteral("zw_kjpz"));
    // They are deleted while `set` still exists; cleanup then finds none of them left to delete.
    for (const char* name : {"Tzw_kjpz", "Tbmzd2", "Txmzd2", "Twb2"})
        delete formfactory::autoWindow(QString::fromLatin1(name));
}

// QTEST_MAIN creates the application and runs the test slots; the moc file is included because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestZwKjpz)
#include "test_zw_kjpz.moc"
