// The cash-flow windows on a real set, opened as the program opens them:
// the split window from the voucher form, the working paper and the menu's
// initial values, with every question answered by the test.

#include "core/formfactory.h"
#include "core/main.h"
#include "core/windows.h"
#include "ledger/books/bookpattern.h"
#include "ledger/cashflow/cashflowsplit.h"
#include "ledger/cashflow/xjllcf.h"
#include "ledger/cashflow/xjllgzdg.h"
#include "ledger/cashflow/xjllgzdg1.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace ledger;
using dialogs::Button;

namespace {

// Default voucher date, which puts the handed-over keys under year 2024, month 3.
const QDate kMarch(2024, 3, 15);

void chart(LedgerSet& set) {
    set.account(QStringLiteral("1001"), QStringLiteral("现金"));
    set.account(QStringLiteral("5001"), QStringLiteral("主营业务收入"), 5, 0);
    // Only 1001 counts as cash. 01 and 02 are both top-level detail items, so the split window
    // shows two rows.
    set.conn().exec(QStringLiteral("update iteminfo set xjll = 1 where itembm = '1001'"));
    set.conn().exec(
        QStringLiteral("insert into xjll_code (parent, bm, mc, fx) values "
                       "(-1, '01', '销售商品收到的现金', '流入'), (-1, '02', '支付的各项费用', '流出')"));
}

quint16 cashVoucher(LedgerSet& set, const char* amount, const QDate& date = kMarch) {
    return set.saveVoucher(date, {LedgerSet::line(QStringLiteral("1001"), amount, "0"),
                                  LedgerSet::line(QStringLiteral("5001"), "0", amount)});
}

// The split window takes its voucher key from these sys() fields when it is built, so this must
// run before a Txjllcf is constructed.
void handOver(const VoucherKey& key) {
    sys().voucher_year = key.kjnf;
    sys().voucher_month = key.kjyf;
    sys().voucher_no = key.pzbh;
}

// Types an amount into the split window's row of item `bm`.
void type(Txjllcf* w, const QString& bm, const char* in, const char* out) {
    db::Query* q = w->ADOQuery1;
    // The row is found by item code and the edit is posted to the query. The window's close reads
    // the figures from the query.
    QVERIFY(q->locate(QStringLiteral("bm"), bm));
    q->setValue(QStringLiteral("lrje"), QVariant::fromValue(*Money::parse(in)));
    q->setValue(QStringLiteral("lcje"), QVariant::fromValue(*Money::parse(out)));
    q->post();
}

// The next modal window is the split window: its key is noted, an inflow
// typed for `bm`, and it is closed (which saves).
void answerSplit(dialogs::ScriptedResponder& answers, const char* bm, const char* in,
                 VoucherKey* seen = nullptr) {
    // Only a split window is answered; any other modal dialog is rejected untouched. The split
    // window is closed with reject, and that close is where the save happens.
    answers.answerExec([=](QDialog* d) {
        auto* split = qobject_cast<Txjllcf*>(d);
        if (!split)
            return int(QDialog::Rejected);
        if (seen)
            *seen = split->key();
        type(split, QString::fromLatin1(bm), in, "0");
        split->reject();
        return int(QDialog::Rejected);
    });
}

// Counts voucher lines with the given cash-flow mark. A two-line voucher reads 2 once saved.
qint64 marked(LedgerSet& set, int mark) {
    return set.count(QStringLiteral("select count(*) from account where xjllcf = ?"), {mark});
}

QWidget* topLevel(const QString& name) {
    return books::findWindow(name);
}

} // namespace

class TestCashFlowWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { register_windows(); }
    // Working-paper windows and auto-created forms are deleted and the factory is emptied, so each
    // test starts with no window left from the one before.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Txjllgzdg*>(w) || qobject_cast<Txjllgzdg1*>(w))
                delete w;
        for (const QString& c : formfactory::autoCreationOrder())
            delete formfactory::autoWindow(c);
        formfactory::unregisterAll();
    }

    void splitWindowShowsTheItemsAndClosesBySaving();
    void differenceAsksAndNoKeepsTheWindow();
    void failedSaveKeepsTheWindowAndItsFigures();
    void voucherFormOpensTheSplitOfItsVoucher();
    void initialValuesFromTheMenu();
    void workingPaperListsSplitsAndShowsTheMarks();
    void conditionsTakeTheOpenSetsPeriodAtEveryShowing();
};

void TestCashFlowWindows::splitWindowShowsTheItemsAndClosesBySaving() {
    LedgerSet set;
    chart(set);
    const quint16 n = cashVoucher(set, "1000");
    handOver({2024, 3, n});
    dialogs::ScriptedResponder answers;
    Txjllcf w(&set.conn());
    QCOMPARE(w.windowTitle(), QStringLiteral("拆分底稿"));
    // Four columns. Column 1 (the name) is read-only and column 2 (inflow) can be edited.
    QCOMPARE(w.DBGrid1->columnCount(), 4);
    QCOMPARE(w.DBGrid1->column(0).caption, QStringLiteral("代码"));
    QCOMPARE(w.DBGrid1->column(3).caption, QStringLiteral("流出金额"));
    QVERIFY(w.DBGrid1->column(1).readOnly && !w.DBGrid1->column(2).readOnly);
    QCOMPARE(w.ADOQuery1->recordCount(), 2);
    // No row is added in the grid.
    QVERIFY(!w.DBGrid1->appendRow());
    w.show();
    type(&w, QStringLiteral("01"), "600", "0");
    type(&w, QStringLiteral("02"), "400", "0");
    w.reject();
    QVERIFY(!w.isVisible());
    QCOMPARE(answers.messages().size(), 0);
    // return_number ends at 1 here, where 600 + 400 balanced the 1000 debit. When the user goes on
    // past a difference it ends at 0 instead, as the next test shows.
    QCOMPARE(sys().return_number, 1);
    QCOMPARE(set.count(QStringLiteral("select count(*) from xjll_gzdg where pzbh = ?"), {n}), 2);
    QCOMPARE(marked(set, 1), 2);

    // Opened again it shows what is stored.
    Txjllcf again(&set.conn());
    QVERIFY(again.ADOQuery1->locate(QStringLiteral("bm"), QStringLiteral("02")));
    QCOMPARE(again.ADOQuery1->asMoney(QStringLiteral("lrje")), Money::fromUnits(400));
    // Model row 1 is item 02 and column 2 is its inflow, which shows as "400.00".
    QCOMPARE(again.DBGrid1->view()->model()->index(1, 2).data().toString(), QStringLiteral("400.00"));
}

void TestCashFlowWindows::differenceAsksAndNoKeepsTheWindow() {
    LedgerSet set;
    chart(set);
    const quint16 n = cashVoucher(set, "1000");
    handOver({2024, 3, n});
    dialogs::ScriptedResponder answers;
    Txjllcf w(&set.conn());
    w.show();
    type(&w, QStringLiteral("01"), "900", "0");
    // The answer is queued before close. The difference question defaults to No, and No keeps the
    // window open with nothing saved and both lines still marked 0.
    answers.answer(Button::No);
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(answers.messageTexts(),
             QStringList{QStringLiteral(
                 "凭证的借方、贷方差值为(1000),与\n工作底稿的流入、流出差值(900)不等,是否继续?")});
    QCOMPARE(answers.messages().first().caption, QStringLiteral("操作确认"));
    QCOMPARE(answers.messages().first().defaultButton, Button::No);
    QCOMPARE(set.count(QStringLiteral("select count(*) from xjll_gzdg")), 0);
    QCOMPARE(marked(set, 0), 2);

    answers.answer(Button::Yes);
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(sys().return_number, 0);
    // 900 is stored as 90000 cents. Going on with Yes saves the unbalanced split and marks both
    // lines.
    QCOMPARE(set.count(QStringLiteral("select lrje from xjll_gzdg where bm = '01'")), 90000);
    QCOMPARE(marked(set, 1), 2);
    QCOMPARE(answers.unexpected(), 0);
}

void TestCashFlowWindows::failedSaveKeepsTheWindowAndItsFigures() {
    LedgerSet set;
    chart(set);
    const quint16 n = cashVoucher(set, "1000");
    handOver({2024, 3, n});
    // Updates of the account table fail from here on, so the first save inside reject throws
    // db::Error.
    testengine::failWrites(set.conn(), QStringLiteral("fail_mark"), QStringLiteral("account"),
                           QStringLiteral("update"));
    dialogs::ScriptedResponder answers;
    Txjllcf w(&set.conn());
    w.show();
    type(&w, QStringLiteral("01"), "1000", "0");
    w.reject();
    // A failed save shows one critical message, keeps the window open and keeps the typed 1000,
    // while the table and the marks stay untouched.
    QVERIFY(w.isVisible());
    QCOMPARE(answers.messages().size(), 1);
    QCOMPARE(answers.messages().first().icon, dialogs::Icon::Critical);
    QVERIFY(answers.messages().first().text.startsWith(QStringLiteral("保存失败，数据未作修改。")));
    QCOMPARE(set.count(QStringLiteral("select count(*) from xjll_gzdg")), 0);
    QCOMPARE(marked(set, 0), 2);
    QVERIFY(w.ADOQuery1->locate(QStringLiteral("bm"), QStringLiteral("01")));
    QCOMPARE(w.ADOQuery1->asMoney(QStringLiteral("lrje")), Money::fromUnits(1000));

    testengine::stopFailing(set.conn(), QStringLiteral("fail_mark"), QStringLiteral("account"));
    // With the failure lifted, the same close saves the same figures.
    w.reject();
    QVERIFY(!w.isVisible());
    QCOMPARE(marked(set, 1), 2);
}

void TestCashFlowWindows::voucherFormOpensTheSplitOfItsVoucher() {
    LedgerSet set;
    chart(set);
    const quint16 n = cashVoucher(set, "250");
    dialogs::ScriptedResponder answers;
    auto* form = qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    // The voucher form is created only when the auto-created forms do not exist yet.
    if (!form) {
        formfactory::createAutoWindows();
        form = qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    }
    QVERIFY(form);
    // The key and the open mode are set before show, so the form opens this voucher.
    handOver({2024, 3, n});
    sys().open_mode = Tzw_kjpz::voucher_mode_open;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    VoucherKey seen;
    // Queued before the click, because the split window runs modally inside the button's handler.
    answerSplit(answers, "01", "250", &seen);
    form->button(QStringLiteral("拆分"))->click();
    QCOMPARE(seen, (VoucherKey{2024, 3, n}));
    // 250 is stored as 25000 cents under the form's own voucher number.
    QCOMPARE(set.count(QStringLiteral("select lrje from xjll_gzdg where pzbh = ?"), {n}), 25000);
    QCOMPARE(marked(set, 1), 2);
    form->close();
    QCOMPARE(answers.unexpected(), 0);
}

void TestCashFlowWindows::initialValuesFromTheMenu() {
    LedgerSet set(ledger::CodeLengths{4, 2, 2, 0, 0, 0}, 2024, 4);
    chart(set);
    Tmainform m;
    {
        // Opened in January: nothing to set.
        dialogs::ScriptedResponder answers;
        // N90 is the initial-values entry. It only shows the refusal, with caption 提示信息, and opens
        // no modal window.
        m.runFunction(QStringLiteral("N90"), false);
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("年初起用的帐套不用设置初值  ")});
        QCOMPARE(answers.messages().first().caption, QStringLiteral("提示信息"));
        QCOMPARE(answers.execCount(), 0);
    }
    sys().open_month = 4;
    dialogs::ScriptedResponder answers;
    VoucherKey seen;
    answerSplit(answers, "01", "7000", &seen);
    m.runFunction(QStringLiteral("N90"), false);
    // With open_month set to 4 the split opens under {2024, 1, 0}. It closes without a balance
    // question and stores 7000 as 700000 cents.
    QCOMPARE(seen, (VoucherKey{2024, 1, 0}));
    // No balance question for the initial values.
    QCOMPARE(answers.messages().size(), 0);
    QCOMPARE(
        set.count(QStringLiteral("select lrje from xjll_gzdg where kjnf = 2024 and kjyf = 1 and pzbh = 0")),
        700000);
    // The split window does not remain as a top-level window after it closes.
    QCOMPARE(topLevel(QStringLiteral("xjllcf")), nullptr);
}

void TestCashFlowWindows::workingPaperListsSplitsAndShowsTheMarks() {
    LedgerSet set;
    chart(set);
    const quint16 first = cashVoucher(set, "100");
    set.saveVoucher(kMarch, {LedgerSet::line(QStringLiteral("5001"), "5", "0"),
                             LedgerSet::line(QStringLiteral("5001"), "0", "5")});
    const quint16 third = cashVoucher(set, "300");
    Tmainform m;
    dialogs::ScriptedResponder answers;
    // N91 shows the conditions dialog and writes one log entry. A second N91 shows the same dialog
    // object again.
    m.runFunction(QStringLiteral("N91"), false);
    auto* dialog = qobject_cast<Txjllgzdg1*>(topLevel(QStringLiteral("xjllgzdg1")));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(set.count(QStringLiteral("select count(*) from sjlog where title = '进入现金流量拆分'")), 1);
    m.runFunction(QStringLiteral("N91"), false);
    QCOMPARE(topLevel(QStringLiteral("xjllgzdg1")), dialog);
    QCOMPARE(dialog->year(), 2024);
    QCOMPARE(dialog->startMonth(), 3);

    // The months stay ordered; a start before the opening is refused.
    dialog->ComboBox2->setCurrentIndex(4);
    QCOMPARE(dialog->endMonth(), 5);
    dialog->ComboBox3->setCurrentIndex(1);
    QCOMPARE(dialog->startMonth(), 2);
    dialog->setPeriod(2023, 12, 12);
    // Ok answers the refusal message, and the dialog stays open.
    answers.answer(Button::Ok);
    dialog->BitBtn1->click();
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("起始月份不能小于开帐日期")});
    QVERIFY(dialog->isVisible());

    dialog->setPeriod(2024, 3, 3);
    dialog->BitBtn1->click();
    QVERIFY(!dialog->isVisible());
    auto* paper = qobject_cast<Txjllgzdg*>(topLevel(QStringLiteral("xjllgzdg")));
    QVERIFY(paper && paper->isVisible());
    QCOMPARE(paper->Label4->text(), QStringLiteral("2024年"));
    QCOMPARE(paper->Label5->text(), QStringLiteral("3月--3月"));
    QCOMPARE(paper->BitBtn2->text(), QStringLiteral("显示"));
    QVERIFY(paper->BitBtn3->isHidden());
    db::Query* lines = paper->ADOQuery1;
    // Voucher 2 has no cash line, so only vouchers 1 and 3 are listed, two lines each. Voucher 1
    // gets hh 1, which is shaded, and voucher 3 gets hh 2, which is white.
    QCOMPARE(lines->recordCount(), 4);
    QCOMPARE(paper->hh(0), 1);
    QCOMPARE(paper->hh(2), 2);
    QCOMPARE(paper->rowColor(0), books::BookWindow::shade(1));
    QCOMPARE(paper->rowColor(2), QColor(Qt::white));
    QCOMPARE(lines->asString(QStringLiteral("kmmc")), QStringLiteral("现金"));

    // The split of the first voucher, then the mark read back.
    answerSplit(answers, "02", "100");
    // recNo counts from 1. The split is opened from the second line of voucher 1, and afterwards
    // the cursor is back on that voucher's first line.
    lines->setRecNo(2);
    paper->BitBtn4Click();
    QCOMPARE(lines->recNo(), 1);
    QCOMPARE(lines->asInt(QStringLiteral("pzbh")), int(first));
    QCOMPARE(lines->asInt(QStringLiteral("xjllcf")), 1);
    // valueAt counts rows from 0. Rows 0 and 1 belong to voucher 1, now marked, and row 2 is
    // voucher 3, still 0.
    QCOMPARE(lines->valueAt(1, lines->fieldIndex(QStringLiteral("xjllcf"))).toInt(), 1);
    QCOMPARE(lines->valueAt(2, lines->fieldIndex(QStringLiteral("xjllcf"))).toInt(), 0);
    // The lower grid lists the stored split rows of the voucher under the cursor: one row, item
    // 02.
    QCOMPARE(paper->ADOQuery2->recordCount(), 1);
    QCOMPARE(paper->ADOQuery2->asString(QStringLiteral("mc")), QStringLiteral("支付的各项费用"));

    // The lower grid follows the cursor.
    lines->setRecNo(3);
    QCOMPARE(lines->asInt(QStringLiteral("pzbh")), int(third));
    QCOMPARE(paper->ADOQuery2->recordCount(), 0);

    // Listed again without the split ones, the first voucher is gone.
    paper->BitBtn1Click();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->CheckBox1->isChecked());
    dialog->BitBtn1->click();
    QCOMPARE(lines->recordCount(), 2);
    QCOMPARE(lines->asInt(QStringLiteral("pzbh")), int(third));
    QCOMPARE(paper->hh(0), 1);
    dialog->CheckBox1->setChecked(true);
    dialog->BitBtn1->click();
    QCOMPARE(lines->recordCount(), 4);
    QCOMPARE(answers.unexpected(), 0);
}

// The dialog outlives a change of set, hidden; shown again it offers the
// period of the set then open, not the months chosen in the one before.
void TestCashFlowWindows::conditionsTakeTheOpenSetsPeriodAtEveryShowing() {
    LedgerSet set;
    chart(set);
    cashVoucher(set, "100");
    Tmainform m;
    dialogs::ScriptedResponder answers;
    m.runFunction(QStringLiteral("N91"), false);
    auto* dialog = qobject_cast<Txjllgzdg1*>(topLevel(QStringLiteral("xjllgzdg1")));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->startMonth(), 3);
    // Index 0 picks January as the start, a choice that must not carry over to the next showing.
    dialog->ComboBox2->setCurrentIndex(0);
    QCOMPARE(dialog->startMonth(), 1);
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());

    // Another set, open in April of 2025.
    sys().cur_year = 2025;
    sys().cur_month = 4;
    m.runFunction(QStringLiteral("N91"), false);
    QCOMPARE(topLevel(QStringLiteral("xjllgzdg1")), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->year(), 2025);
    QCOMPARE(dialog->startMonth(), 4);
    QCOMPARE(dialog->endMonth(), 4);
    QCOMPARE(answers.unexpected(), 0);
}

QTEST_MAIN(TestCashFlowWindows)
#include "test_cashflowwindows.moc"
