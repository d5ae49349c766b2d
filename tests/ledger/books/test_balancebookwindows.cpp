/*
 * Tests of the condition dialogs and the book windows they open. Each dialog checks the year,
 * months and account range, then shows or rebuilds a long-lived window, found by name, whose rows
 * come from the balance rows of a fixed set. The tests read that window's query rows, grid
 * captions, labels, row shades and focus. They also open the dialogs through the main window's
 * menu and print through the real print service, capturing its rendered template in a scripted
 * answer. Run owns a dialog and deletes the window it opened, and cleanup drops registered windows
 * after each test.
 */
#include "core/formfactory.h"
#include "core/main.h"
#include "core/printform.h"
#include "core/syspublic.h"
#include "ledger/books/bookwindows.h"
#include "ledger/books/phb.h"
#include "ledger/books/phb1.h"
#include "ledger/books/zflz.h"
#include "ledger/books/zflz1.h"
#include "ledger/rules/posting.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"
#include "tests/ledger/books/bookcheck.h"
#include "tests/ledger/closing/closingset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

namespace {

constexpr int kYear = 2024;

// Cash and a bank account with a sub-account against a loan, posted
// figures in January and February; the set stands in March.
class Set : public ClosingSet {
public:
    // Figures traced below: 1001 opens at 100, takes a 40 debit in January and a 10 credit in
    // February, so it stands at 140 then 130. 1002 and 100201 open at 400 and lose 40 in January.
    // 2001 opens at 500 credit and has a 10 debit in February.
    Set() : ClosingSet(kYear, 3) {
        account("1001", "现金", 1, 1);
        account("1002", "银行存款", 1, 1);
        account("100201", "工行", 1, 1);
        account("2001", "短期借款", 2, 0);
        balanceRow("1001", kYear, {{"ncye", "100"}, {"jf1", "40"}, {"df2", "10"}});
        balanceRow("1002", kYear, {{"ncye", "400"}, {"df1", "40"}});
        balanceRow("100201", kYear, {{"ncye", "400"}, {"df1", "40"}});
        balanceRow("2001", kYear, {{"ncye", "500"}, {"jf2", "10"}});
    }
};

// The values of one column of the shown rows, as text.
QStringList column(db::Query& q, const QString& field) {
    QStringList out;
    const int f = q.fieldIndex(field);
    for (int r = 0; r < q.recordCount(); ++r) {
        // Money prints with two decimals, so a zero shows as "0.00" while a null shows as an empty
        // string. The expected lists below rely on that difference.
        const QVariant v = q.valueAt(r, f);
        out << (v.isNull()                           ? QString()
                : v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().toString()
                                                     : v.toString());
    }
    return out;
}

// Shows a condition dialog on the set's connection under the given object name. The book window it
// opens is found by its own name, and the destructor deletes that window.
template <typename Dialog> struct Run {
    explicit Run(Set& set, const char* name, const char* window) : dialog(&set.conn()), windowName(window) {
        dialog.setObjectName(QString::fromLatin1(name));
        dialog.show();
    }
    ~Run() { delete books::findWindow(windowName); }
    QWidget* window() const { return books::findWindow(windowName); }
    Dialog dialog;
    QString windowName;
};

} // namespace

class TestBalanceBookWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { dropWindows(); }

    void theMenuToolBarAndPageOpenTheDialogs_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("caption");
        QTest::newRow("总帐查询") << "N88"
                                  << "zflz1"
                                  << "总帐条件";
        QTest::newRow("试算平衡表") << "N79"
                                    << "phb1"
                                    << "平衡表条件";
        QTest::newRow("多栏帐查询") << "N87"
                                    << "dlz1"
                                    << "选择多栏帐";
    }

    void theMenuToolBarAndPageOpenTheDialogs() {
        QFETCH(QString, component);
        QFETCH(QString, dialog);
        QFETCH(QString, caption);
        Set set;
        register_book_windows();
        Tmainform main;
        // Running the item twice must reuse the first dialog rather than make another, which
        // windowsNamed counts.
        main.runFunction(component, false);
        main.runFunction(component, false);
        QCOMPARE(windowsNamed(dialog), 1);
        QWidget* d = books::findWindow(dialog);
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), caption);
        delete d;
    }

    void generalLedgerRefusals_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Each row is refused before any window is built. The range rows run January to March,
        // inside the allowed months, so only the account range can refuse them.
        QTest::newRow("before the opening year") << kYear - 1 << 12 << 12 << ""
                                                 << ""
                                                 << "起始月份不能小于开帐日期";
        QTest::newRow("ends after the current month") << kYear << 1 << 4 << ""
                                                      << ""
                                                      << "终止月份不能大于当前会计月份";
        QTest::newRow("reversed range") << kYear << 1 << 3 << "2001"
                                        << "1001"
                                        << "选择科目范围应按从小到大的次序";
        // A range starting at 3000 with no end is also expected to give the ordering refusal.
        QTest::newRow("range without balance rows") << kYear << 1 << 3 << "3000"
                                                    << ""
                                                    << "选择科目范围应按从小到大的次序";
    }

    void generalLedgerRefusals() {
        QFETCH(int, year);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        Set set;
        dialogs::ScriptedResponder answers;
        Run<Tzflz1> run(set, "zflz1", "zflz");
        run.dialog.setPeriod(year, first, last);
        run.dialog.dxButtonEdit1->setText(from);
        run.dialog.dxButtonEdit2->setText(to);
        run.dialog.BitBtn1Click();
        QCOMPARE(answers.messageTexts(), QStringList{message});
        // A refusal keeps the condition dialog up and opens no book window.
        QVERIFY(run.dialog.isVisible());
        QVERIFY(!run.window());
    }

    void theGeneralLedgerWindow() {
        Set set;
        dialogs::ScriptedResponder answers;
        Run<Tzflz1> run(set, "zflz1", "zflz");
        // The dialog starts on the set's current month, at level 1, with accounts that did not
        // move still shown.
        QCOMPARE(run.dialog.year(), kYear);
        QCOMPARE(run.dialog.startMonth(), 3);
        QCOMPARE(run.dialog.dxSpinEdit2->value(), 1);
        QVERIFY(!run.dialog.CheckBox2->isChecked());
        run.dialog.setPeriod(kYear, 1, 2);
        // Level 2 brings in the sub-account 100201, giving four accounts.
        run.dialog.dxSpinEdit2->setValue(2);
        run.dialog.BitBtn1Click();
        QCOMPARE(answers.messages().size(), 0);
        auto* w = qobject_cast<Tzflz*>(run.window());
        QVERIFY(w && w->isVisible());
        QVERIFY(!run.dialog.isVisible());
        QCOMPARE(gridCaptions(*w->dxDBGrid1), (QStringList{"科目编码", "科目名称", "月份", "摘要", "借方金额",
                                                           "贷方金额", "方向", "余额"}));
        QVERIFY(!w->BitBtn2->isVisibleTo(w)); // no voucher to show
        QCOMPARE(w->BitBtn5->shortcut(), QKeySequence(Qt::Key_Escape));
        // Amounts in the books' format: a zero shows blank.
        QCOMPARE(w->dxDBGrid1->column(7).displayFormat, QString::fromLatin1(kMoneyDisplayFormat));
        QCOMPARE(w->Label4->text(), QString("2024年"));
        QCOMPARE(w->Label5->text(), QString("1月--2月"));
        db::Query& q = *w->ADOQuery1;
        // Four accounts of levels 1 and 2, five rows each, in the grid, which
        // has the keyboard.
        QCOMPARE(q.recordCount(), 4 * 5);
        QCOMPARE(w->dxDBGrid1->view()->model()->rowCount(), 4 * 5);
        QCOMPARE(w->focusWidget(), w->dxDBGrid1->view());
        // Only the first row of each five-row block carries the account code.
        QCOMPARE(column(q, "itembm").mid(0, 6), (QStringList{"1001", "", "", "", "", "1002"}));
        // For 1001: 100 at the opening, 140 after January's 40 debit, 130 after February's 10
        // credit. Rows 2 and 4 carry no balance.
        QCOMPARE(column(q, "ye").mid(0, 5), (QStringList{"100.00", "140.00", "", "130.00", ""}));
        // Rows 15 to 19 belong to 2001, the fourth account, whose side is 贷 on each row carrying a
        // balance.
        QCOMPARE(column(q, "jhdmc").mid(15, 5), (QStringList{"贷", "贷", "", "贷", ""}));
        // Accounts alternate their shade, the first white.
        const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
        QCOMPARE(w->rowColor(0), QColor(Qt::white));
        QCOMPARE(w->rowColor(4), QColor(Qt::white));
        // Row 5 starts 1002, the second account, so it takes the tooltip shade. Row 10 starts
        // 100201 and is white again.
        QCOMPARE(w->rowColor(5), tip);
        QCOMPARE(w->rowColor(10), QColor(Qt::white));

        // A double-click opens nothing.
        standIn("Tzw_kjpz");
        emit w->dxDBGrid1->rowDoubleClicked(0);
        QCOMPARE(answers.execCount(), 0);

        // "查询条件" shows the dialog modally; "无发生不显示" then leaves out
        // the accounts that did not move in February.
        answers.answerExec([&](QDialog* d) {
            auto* again = qobject_cast<Tzflz1*>(d);
            again->setPeriod(kYear, 2, 2);
            again->CheckBox2->setChecked(true);
            again->BitBtn1Click();
            return int(QDialog::Accepted);
        });
        w->BitBtn1->setFocus(); // as its click leaves it
        w->BitBtn1Click();
        QCOMPARE(answers.execCount(), 1);
        // The query rebuilds the same window, which then hands the keyboard back to its grid.
        QCOMPARE(qobject_cast<Tzflz*>(run.window()), w);
        QCOMPARE(w->focusWidget(), w->dxDBGrid1->view());
        // Only 1001 and 2001 moved in February, so 1002 and 100201 drop out. A one-month period
        // gives three rows per account.
        QCOMPARE(column(q, "itembm"), (QStringList{"1001", "", "", "2001", "", ""}));
        QCOMPARE(w->Label5->text(), QString("2月--2月"));
    }

    void aPostingMadeWhileTheWindowIsOpenShowsAtTheNextBuild() {
        Set set;
        dialogs::ScriptedResponder answers;
        Run<Tzflz1> run(set, "zflz1", "zflz");
        run.dialog.setPeriod(kYear, 3, 3);
        run.dialog.BitBtn1Click();
        auto* w = qobject_cast<Tzflz*>(run.window());
        QVERIFY(w);
        // For March alone: no opening-row amount, no debit in the month, and 40 for the year from
        // January.
        QCOMPARE(column(*w->ADOQuery1, "jfje").mid(0, 3), (QStringList{"", "0.00", "40.00"}));
        QVERIFY(set.saveVoucher(QDate(kYear, 3, 9),
                                {LedgerSet::line("1001", "25", "0"), LedgerSet::line("2001", "0", "25")}));
        // Every voucher line gets fhbz = 1 before posting, and posting must report Done for the
        // March lines to reach the balances.
        set.conn().exec("update account set fhbz = 1");
        QCOMPARE(ledger::post_period(set.conn(), sys()).result, ledger::PostingOutcome::Done);
        // The account is renamed after the window was built, to show that a rebuild rereads names.
        set.conn().exec("update iteminfo set itemmc = '库存现金' where itembm = '1001'");
        run.dialog.show();
        // The rebuild reuses the open window and picks up the 25 debit: 25 for March, 40 + 25 = 65
        // for the year, and a balance of 130 + 25 = 155.
        run.dialog.BitBtn1Click();
        QCOMPARE(qobject_cast<Tzflz*>(run.window()), w);
        QCOMPARE(column(*w->ADOQuery1, "kmmc").first(), QString("库存现金"));
        QCOMPARE(column(*w->ADOQuery1, "jfje").mid(0, 3), (QStringList{"", "25.00", "65.00"}));
        QCOMPARE(column(*w->ADOQuery1, "ye").at(1), QString("155.00"));
    }

    void theTrialBalanceWindow() {
        Set set;
        dialogs::ScriptedResponder answers;
        Run<Tphb1> run(set, "phb1", "phb");
        // With one month chosen, the end-month combo stays hidden.
        QVERIFY(!run.dialog.ComboBox3->isVisibleTo(&run.dialog)); // one month
        QCOMPARE(run.dialog.month(), 3);
        run.dialog.ComboBox2->setCurrentIndex(1);
        QCOMPARE(run.dialog.endMonth(), 2);
        run.dialog.dxSpinEdit2->setValue(6);
        run.dialog.BitBtn1Click();
        QCOMPARE(answers.messages().size(), 0);
        auto* w = qobject_cast<Tphb*>(run.window());
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->dxDBGrid1->bands(), (QStringList{"", "期初余额", "本期发生", "期末余额", "本年累计"}));
        QCOMPARE(gridCaptions(*w->dxDBGrid1), (QStringList{"科目编码", "科目名称", "借方", "贷方", "借方",
                                                           "贷方", "借方", "贷方", "借方", "贷方"}));
        QCOMPARE(w->Label4->text(), QString("2024年"));
        QCOMPARE(w->Label5->text(), QString("2月"));
        db::Query& q = *w->ADOQuery1;
        // The total row 合计 follows the accounts and has no name.
        QCOMPARE(column(q, "itembm"), (QStringList{"1001", "1002", "100201", "2001", "合计"}));
        // February openings: 1001 at 140 and 1002 at 360. The debit total of 500 is 140 + 360, so
        // 100201 is not added a second time.
        QCOMPARE(column(q, "qcjf"), (QStringList{"140.00", "360.00", "360.00", "0.00", "500.00"}));
        QCOMPARE(column(q, "qcdf"), (QStringList{"0.00", "0.00", "0.00", "500.00", "500.00"}));
        // February closings balance: 2001's 500 less its 10 debit gives 490 credit, and 130 + 360
        // gives 490 debit.
        QCOMPARE(column(q, "qmdf").last(), QString("490.00"));
        QCOMPARE(column(q, "qmjf").last(), QString("490.00"));
        QCOMPARE(column(q, "kmmc").last(), QString());
        QCOMPARE(w->hh(4), 4);
        // Here each row is one account, so row 1 already takes the second shade.
        QCOMPARE(w->rowColor(1), QToolTip::palette().color(QPalette::ToolTipBase));

        // Month refusals.
        run.dialog.show();
        // April is past the current month, and December of the year before the set opened is too
        // early. Each gives its refusal in turn, and the dialog stays up.
        run.dialog.setPeriod(kYear, 4, 4);
        run.dialog.BitBtn1Click();
        run.dialog.setPeriod(kYear - 1, 12, 12);
        run.dialog.BitBtn1Click();
        QCOMPARE(answers.messageTexts(), (QStringList{"月份不能大于当前会计月份", "月份不能小于开帐日期"}));
        QVERIFY(run.dialog.isVisible());
    }

    void printingHandsTheRowsToTheBuiltInTemplates_data() {
        QTest::addColumn<bool>("trialBalance");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("zflz") << false << "zflz"
                              << "2月--2月" << QStringList{"总帐", "银行存款", "本年累计", "130.00"};
        QTest::newRow("phb") << true << "phb"
                             << "2月" << QStringList{"试算平衡表", "期初余额", "本年累计", "合计", "490.00"};
    }

    void printingHandsTheRowsToTheBuiltInTemplates() {
        QFETCH(bool, trialBalance);
        QFETCH(QString, key);
        QFETCH(QString, period);
        QFETCH(QStringList, printed);
        Set set;
        dialogs::ScriptedResponder answers;
        register_book_windows();
        formfactory::registerWindow(
            "Tprintform", [] { return new Tprintform; }, true);
        formfactory::createAutoWindows();
        auto* service = qobject_cast<Tprintform*>(formfactory::autoWindow("Tprintform"));
        books::BookWindow* w = nullptr;
        // Both dialogs are made, but only the chosen one builds a window for February.
        Run<Tzflz1> gl(set, "zflz1", "zflz");
        Run<Tphb1> tb(set, "phb1", "phb");
        if (trialBalance) {
            tb.dialog.setPeriod(kYear, 2, 2);
            tb.dialog.BitBtn1Click();
            w = qobject_cast<books::BookWindow*>(tb.window());
        } else {
            gl.dialog.setPeriod(kYear, 2, 2);
            gl.dialog.BitBtn1Click();
            w = qobject_cast<books::BookWindow*>(gl.window());
        }
        QVERIFY(w);
        SysPublic request;
        QStringList texts;
        QString error = "not printed";
        // The print service is shown modally. This answer copies the request and renders the
        // built-in template while the service holds the rows, then rejects it.
        answers.answerExec([&](QDialog*) {
            request = sys();
            texts = printedTexts(*service, &error);
            return int(QDialog::Rejected);
        });
        w->BitBtn3Click();
        QCOMPARE(answers.execCount(), 1);
        // The request names the template by the book's key and passes the year and period as its
        // only two parameters.
        QCOMPARE(request.print_form_key, key);
        QCOMPARE(request.print_param_count, 2);
        QCOMPARE(request.print_param_name[0], QString("会计年度"));
        QCOMPARE(request.print_param_value[0], QString("2024年"));
        QCOMPARE(request.print_param_name[1], QString("期间"));
        QCOMPARE(request.print_param_value[1], period);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The rendered header joins both parameters. The expected texts come from the page body.
        QVERIFY(texts.contains("会计年度：2024年    期间：" + period));
        for (const QString& t : printed)
            QVERIFY2(texts.contains(t), qPrintable(t));
    }
};

QTEST_MAIN(TestBalanceBookWindows)
#include "test_balancebookwindows.moc"
