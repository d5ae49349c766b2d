// The journal: its condition dialog and its result window.

#include "core/main.h"
#include "ledger/books/bookwindows.h"
#include "ledger/books/rjz.h"
#include "ledger/books/rjz1.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/books/bookwindows_fixture.h"
#include "tests/ledger/engine/setdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace bookwindows;

namespace {

// Cash 1001 and the bank 1002 with its sub-account 100201 are kept as cash
// and bank accounts, 1003 too (without lines); the others are not. In
// March a receipt into cash credits three accounts; an unposted payment
// follows.
class Cash : public SetData {
public:
    explicit Cash(bool cashAccounts = true) {
        account("1001", "现金", 1);
        account("1002", "银行存款", 1);
        account("100201", "工行", 1);
        account("1003", "其他货币资金", 1);
        account("1122", "应收账款", 1);
        account("2241", "其他应付款", 0);
        account("6001", "主营业务收入", 0);
        if (cashAccounts)
            conn().exec("update iteminfo set xjyh = 1 where itembm in ('1001', '1002', '100201', '1003')");
        // Account 1003 has no March lines, but it has January amounts of 100 debit and 100 credit.
        // Those amounts show up only in the 本年累计 row of its journal.
        balance("1003", 2026, "0", {{1, "100", "100"}});
        // Voucher 1 debits cash 100 against three credits of 60, 30 and 10, which add up to 100.
        // The expanded journal splits that one debit into three rows of 60, 30 and 10.
        add(1, 1, "1001", "100", "0", "收款");
        add(1, 2, "1122", "0", "60", "收甲");
        add(1, 3, "6001", "0", "30", "收乙");
        add(1, 4, "2241", "0", "10", "收丙");
        // Voucher 2 is passed with posted = 0. It is the only unposted voucher, so clearing
        // CheckBox1 drops just this payment from the cash journal.
        add(2, 1, "1001", "0", "8", "付款", 0);
        add(2, 2, "2241", "8", "0", "付款", 0);
    }
    // Every line is booked in 2026, month 3, and dated March 10 plus the voucher number (voucher 1
    // on the 11th, voucher 2 on the 12th). Every line also gets the contra account 1122, which is
    // why the unexpanded payment row shows 1122 while the expanded one shows 2241.
    void add(int number, int place, const char* code, const char* debit, const char* credit,
             const char* summary, int posted = 1) {
        line(2026, {.kjyf = 3,
                    .pzbh = number,
                    .pzfl = place,
                    .rq = QDate(2026, 3, 10 + number),
                    .itembm = QString::fromLatin1(code),
                    .jfje = debit,
                    .dfje = credit,
                    .jzbz = posted,
                    .pzzy = QString::fromUtf8(summary),
                    .dfkm = QStringLiteral("1122")});
    }
};

// Bundles the condition dialog, built on the set's connection, with the result window. The window
// is looked up by name rather than held, and it is deleted when the Run goes away.
struct Run {
    explicit Run(Cash& set) : dialog(&set.conn()) { dialog.setObjectName(QStringLiteral("rjz1")); }
    // If the OK click was refused, window() is null, and deleting a null pointer does nothing.
    ~Run() { delete window(); }

    // A run of the journal of the `entry`th account of the list.
    Trjz* ok(int entry = 0, int first = 3, int last = 3) {
        // Showing the dialog refills the account list and selects its first entry, so the period
        // and the entry must be set after show().
        dialog.show();
        dialog.setPeriod(2026, first, last);
        dialog.ComboBox4->setCurrentIndex(entry);
        // BitBtn1Click is the OK click. On a refusal no window named "rjz" exists, so ok() returns
        // null.
        dialog.BitBtn1Click();
        return window();
    }
    // Returns null when no widget named "rjz" is open, or when the widget found is not a Trjz.
    static Trjz* window() { return qobject_cast<Trjz*>(books::findWindow(QStringLiteral("rjz"))); }

    Trjz1 dialog;
};

// Collects the combo box texts in list order, for comparing the whole account list at once.
QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// "摘要 借 贷 对方科目 余额 方向" of every shown row.
QStringList shown(const Trjz& w) {
    QStringList out;
    // Reads the query behind the window, not the grid cells, so hidden grids and column layouts do
    // not change the result.
    const db::Query& q = *w.ADOQuery1;
    auto money = [&](int r, const char* f) {
        const QVariant v = q.valueAt(r, q.fieldIndex(QString::fromLatin1(f)));
        // A null amount prints as "-". For example, the opening row has no debit, credit or contra
        // account, which gives "期初余额 - - - 0.00 平".
        return v.isNull() ? QString("-") : v.value<Money>().toString();
    };
    auto code = [&](int r) {
        const QString v = q.valueAt(r, q.fieldIndex("dfkm")).toString();
        return v.isEmpty() ? QString("-") : v;
    };
    // Rows are counted from 0 here, while setRecNo in selectRow counts from 1.
    for (int r = 0; r < q.recordCount(); ++r)
        out << QStringList{q.valueAt(r, q.fieldIndex("pzzy")).toString(),
                           money(r, "jfje"),
                           money(r, "dfje"),
                           code(r),
                           money(r, "ye"),
                           q.valueAt(r, q.fieldIndex("jhdmc")).toString()}
                   .join(' ');
    return out;
}

void selectRow(Trjz& w, const QString& pzzy) {
    const QStringList rows = shown(w);
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].startsWith(pzzy + ' ')) {
            w.ADOQuery1->setRecNo(r + 1);
            return;
        }
    QFAIL(qPrintable(pzzy));
}

} // namespace

class TestRjz : public QObject {
    Q_OBJECT
private slots:
    void init() { startOfTest(); }
    void cleanup() { dropWindows(); }

    // On the first showing, the dialog defaults to year 2026, start month 3, CheckBox1 checked and
    // CheckBox2 unchecked. The list holds only the accounts marked xjyh = 1, in code order.
    void theAccountListHoldsTheCashAndBankAccountsReadAgainAtEveryShowing() {
        Cash set;
        Run run(set);
        run.dialog.show();
        QCOMPARE(entries(run.dialog.ComboBox4),
                 QStringList({"1001-现金", "1002-银行存款", "100201-工行", "1003-其他货币资金"}));
        QCOMPARE(run.dialog.ComboBox4->currentText(), QString("1001-现金"));
        QCOMPARE(run.dialog.year(), 2026);
        QCOMPARE(run.dialog.startMonth(), 3);
        QVERIFY(run.dialog.CheckBox1->isChecked());
        QVERIFY(!run.dialog.CheckBox2->isChecked());

        // A run on the second account with other options; the next showing
        // keeps them, but offers the first account again, of the chart as it is now.
        run.dialog.CheckBox1->setChecked(false);
        run.dialog.CheckBox2->setChecked(true);
        QVERIFY(run.ok(1, 2, 3));
        QCOMPARE(run.window()->conditions().code, QString("1002"));
        // Clearing 1001's mark between two showings removes it from the list, which proves the
        // list is read from the database on every show.
        set.conn().exec("update iteminfo set xjyh = 0 where itembm = '1001'");
        run.dialog.show();
        QCOMPARE(entries(run.dialog.ComboBox4),
                 QStringList({"1002-银行存款", "100201-工行", "1003-其他货币资金"}));
        // The selection goes back to the first entry instead of staying on the 1002 picked before,
        // while the months and check boxes keep the last run's values.
        QCOMPARE(run.dialog.ComboBox4->currentIndex(), 0);
        QCOMPARE(run.dialog.startMonth(), 2);
        QVERIFY(!run.dialog.CheckBox1->isChecked());
        QVERIFY(run.dialog.CheckBox2->isChecked());
    }

    // Each row names the one message the OK click must raise. The two list refusals end with
    // trailing spaces that must match exactly.
    void refusals_data() {
        QTest::addColumn<bool>("cashAccounts");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("before the opening period") << true << 2025 << 12 << ""
                                                   << "起始月份不能小于开帐日期";
        QTest::newRow("after the current period") << true << 2026 << 4 << ""
                                                  << "起始月份不能大于当前会计月份";
        QTest::newRow("no cash account in the chart") << false << 2026 << 3 << ""
                                                      << "请选择科目    ";
        // Typing just "1001", with no "-name" part, is refused with the same text as having no
        // account to choose.
        QTest::newRow("typed text without a hyphen") << true << 2026 << 3 << "1001"
                                                     << "请选择科目    ";
    }

    void refusals() {
        QFETCH(bool, cashAccounts);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Cash set(cashAccounts);
        dialogs::ScriptedResponder answers;
        Run run(set);
        run.dialog.show();
        if (!cashAccounts)
            QCOMPARE(run.dialog.ComboBox4->count(), 0);
        // The start and end months are set to the same value. Only the start month is checked
        // against the opening period and the current period.
        run.dialog.setPeriod(year, month, month);
        if (!typed.isEmpty())
            run.dialog.ComboBox4->setEditText(typed);
        run.dialog.BitBtn1Click();
        QCOMPARE(answers.messageTexts(), QStringList{message});
        // After a refusal the dialog stays open and no journal window is made.
        QVERIFY(run.dialog.isVisible());
        QVERIFY(!Run::window());
    }

    // Entry 3 is 1003. With no lines, the month total is 0.00 on both sides and the balance is
    // 0.00 平. The year total carries the January 100/100 and leaves the balance and direction
    // empty.
    void anAccountWithoutLinesGetsItsOpeningRowAndTotals() {
        Cash set;
        Run run(set);
        Trjz* w = run.ok(3);
        QVERIFY(w && w->isVisible());
        QVERIFY(!run.dialog.isVisible());
        QCOMPARE(shown(*w), QStringList({"期初余额 - - - 0.00 平", "本月合计 0.00 0.00 - 0.00 平",
                                         "本年累计 100.00 100.00 - - "}));
        QCOMPARE(w->Label4->text(), QString("2026年"));
        QCOMPARE(w->Label5->text(), QString("3月--3月"));
        QCOMPARE(w->Label6->text(), QString("1003  其他货币资金"));
        QCOMPARE(w->windowTitle(), QString("日记帐"));
        QVERIFY(w->dxDBGrid1->isVisibleTo(w));
        QVERIFY(!w->dxDBGrid2->isVisibleTo(w));
    }

    // Trace of the running balance: with one row per line, the receipt's 100 gives 100 借 and the
    // payment's 8 leaves 92 借. Expanded, the receipt splits into 60, 90 and 100. With posted lines
    // only, the payment is gone, so the month credit is 0.00 and the balance stays 100 借.
    void theContraExpansionGivesOneRowPerCreditedAccount_data() {
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("unposted");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one row per line")
            << false << true
            << QStringList{"期初余额 - - - 0.00 平", "收款 100.00 - 1122 100.00 借",
                           "付款 - 8.00 1122 92.00 借", "本月合计 100.00 8.00 - 92.00 借",
                           "本年累计 100.00 8.00 - - "};
        QTest::newRow("expanded") << true << true
                                  << QStringList{
                                         "期初余额 - - - 0.00 平",     "收甲 60.00 - 1122 60.00 借",
                                         "收乙 30.00 - 6001 90.00 借", "收丙 10.00 - 2241 100.00 借",
                                         "付款 - 8.00 2241 92.00 借",  "本月合计 100.00 8.00 - 92.00 借",
                                         "本年累计 100.00 8.00 - - "};
        QTest::newRow("posted only") << true << false
                                     << QStringList{
                                            "期初余额 - - - 0.00 平",           "收甲 60.00 - 1122 60.00 借",
                                            "收乙 30.00 - 6001 90.00 借",       "收丙 10.00 - 2241 100.00 借",
                                            "本月合计 100.00 0.00 - 100.00 借", "本年累计 100.00 0.00 - - "};
    }

    void theContraExpansionGivesOneRowPerCreditedAccount() {
        QFETCH(bool, expand);
        QFETCH(bool, unposted);
        QFETCH(QStringList, rows);
        Cash set;
        Run run(set);
        run.dialog.show();
        run.dialog.CheckBox2->setChecked(expand);
        run.dialog.CheckBox1->setChecked(unposted);
        Trjz* w = run.ok(0);
        QCOMPARE(shown(*w), rows);
        QCOMPARE(w->Label6->text(), QString("1001  现金"));
        // The rows of one voucher share their shade.
        QCOMPARE(w->hh(1), w->hh(rows.size() > 5 && expand ? 3 : 1));
        QVERIFY(w->hh(0) != w->hh(1));
    }

    // Index 1 of ComboBox1 picks the foreign layout. It unchecks and disables CheckBox2, and the
    // window then fills dxDBGrid2 with its five bands while dxDBGrid1 gets no model.
    void theForeignLayoutTurnsTheExpansionOff() {
        Cash set;
        Run run(set);
        run.dialog.show();
        run.dialog.CheckBox2->setChecked(true);
        run.dialog.ComboBox1->setCurrentIndex(1);
        QVERIFY(!run.dialog.CheckBox2->isChecked());
        QVERIFY(!run.dialog.CheckBox2->isEnabled());
        Trjz* w = run.ok(0);
        QVERIFY(!w->conditions().expandContra);
        QVERIFY(shown(*w).contains("收款 100.00 - 1122 100.00 借"));
        QVERIFY(w->dxDBGrid2->isVisibleTo(w));
        QVERIFY(!w->dxDBGrid1->isVisibleTo(w));
        QCOMPARE(w->dxDBGrid1->model(), nullptr);
        QCOMPARE(w->dxDBGrid2->bands(), QStringList({"", "借方金额", "贷方金额", "", "余额"}));
        run.dialog.show();
        // Going back to the first layout enables the box again, but it stays unchecked.
        run.dialog.ComboBox1->setCurrentIndex(0);
        QVERIFY(run.dialog.CheckBox2->isEnabled());
        QVERIFY(!run.dialog.CheckBox2->isChecked());
    }

    void showVoucherOpensOnlyLineRows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("opened");
        QTest::newRow("a line") << "收款" << 1;
        QTest::newRow("opening") << "期初余额" << 0;
        QTest::newRow("month total") << "本月合计" << 0;
        QTest::newRow("year total") << "本年累计" << 0;
    }

    // Only a voucher line opens the voucher dialog; the opening and total rows open nothing. The
    // scripted answer records the voucher key from sys(), deletes voucher 2, and returns
    // "pz_modified" with Accepted, which makes the window rebuild its journal.
    void showVoucherOpensOnlyLineRows() {
        QFETCH(QString, row);
        QFETCH(int, opened);
        Cash set;
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kjpz");
        Run run(set);
        Trjz* w = run.ok(0);
        selectRow(*w, row);
        QList<int> key;
        answers.answerExec([&](QDialog*) {
            key = {sys().voucher_year, sys().voucher_month, sys().voucher_no, sys().open_mode};
            set.conn().exec("delete from account where kjyf = 3 and pzbh = 2");
            sys().return_text = "pz_modified";
            return int(QDialog::Accepted);
        });
        // Emits the grid's double-click signal with the query's current row, as a mouse
        // double-click would.
        emit w->dxDBGrid1->rowDoubleClicked(w->ADOQuery1->currentIndex());
        QCOMPARE(answers.execCount(), opened);
        if (!opened)
            return;
        // The expected key is year 2026, month 3, voucher 1 and open mode 2.
        QCOMPARE(key, QList<int>({2026, 3, 1, 2}));
        // The book is built again: the deleted payment is gone.
        QVERIFY(!shown(*w).join(',').contains("付款"));
        QCOMPARE(w->Label6->text(), QString("1001  现金"));
    }

    void printingHandsTheBookAndThePeriodToTheService() {
        Cash set;
        dialogs::ScriptedResponder answers;
        register_book_windows();
        Tprintform* service = printService();
        Run run(set);
        Trjz* w = run.ok(0);
        // The print run is captured before the click, so that exec() of the print dialog is
        // answered and the request and texts are recorded.
        const auto printed = capturePrint(answers, *service);
        w->BitBtn3Click();
        const SysPublic& request = printed->request;
        const QStringList& texts = printed->texts;
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(request.print_form_key, QString("rjz"));
        // Two parameters are passed, the year and the period, with the same texts as Label4 and
        // Label5.
        QCOMPARE(request.print_param_count, 2);
        QCOMPARE(request.print_param_name[0], QString("会计年度"));
        QCOMPARE(request.print_param_value[0], QString("2026年"));
        QCOMPARE(request.print_param_name[1], QString("期间"));
        QCOMPARE(request.print_param_value[1], QString("3月--3月"));
        QVERIFY2(printed->error.isEmpty(), qPrintable(printed->error));
        QVERIFY(texts.contains("日记帐"));
        QVERIFY(texts.contains("科目：1001  现金"));
        QVERIFY(texts.contains("收款"));
    }

    // The inner block ends the Run, so its window is deleted before the menu part starts. Run
    // twice, menu item N85 must leave one visible condition dialog.
    void conditionsShowTheDialogModallyAndTheMenuMakesItOnce() {
        Cash set;
        {
            dialogs::ScriptedResponder answers;
            Run run(set);
            Trjz* w = run.ok(0);
            QDialog* shownDialog = nullptr;
            answers.answerExec([&](QDialog* d) {
                shownDialog = d;
                return int(QDialog::Rejected);
            });
            // From the result window, BitBtn1 opens the same condition dialog modally. Rejecting
            // it leaves the window as it was.
            w->BitBtn1Click();
            QCOMPARE(shownDialog, &run.dialog);
        }
        register_book_windows();
        const QList<QWidget*> opened = openedTwiceFromMenu("N85", "rjz1");
        QCOMPARE(opened.size(), 1);
        QVERIFY(qobject_cast<Trjz1*>(opened[0]) && opened[0]->isVisible());
        QVERIFY(defaultTemplate("rjz"));
        delete opened[0];
    }
};

QTEST_MAIN(TestRjz)
#include "test_rjz.moc"
