// The account summary: its condition dialog and its result window.

#include "core/main.h"
#include "ledger/books/bookwindows.h"
#include "ledger/books/conditionedits.h"
#include "ledger/books/kmhz.h"
#include "ledger/books/kmhz1.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/books/bookwindows_fixture.h"
#include "tests/ledger/engine/setdata.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace bookwindows;

namespace {

// Vouchers 1 to 6 of March and voucher 1 of April over two sub-accounts of
// cash and one of the loans; voucher 6 is posted but not reviewed.
class Summary : public SetData {
public:
    Summary() {
        account("1001", "现金", 1);
        account("100101", "人民币", 1);
        account("100102", "美元", 1);
        account("2001", "短期借款", 0);
        account("200101", "银行借款", 0);
        for (int number = 1; number <= 6; ++number) {
            add(3, number, 1, number % 2 ? "100101" : "100102", QByteArray::number(number * 10), "0",
                number == 6 ? 0 : 1);
            add(3, number, 2, "200101", "0", QByteArray::number(number * 10), number == 6 ? 0 : 1);
        }
        // The April voucher adds 7 each way, which brings the whole set to 217, the figure the
        // "everything" row expects.
        add(4, 1, 1, "100101", "7", "0");
        add(4, 1, 2, "200101", "0", "7");
    }
    // Each line is dated 2026 with the voucher number as its day of month and carries the given
    // reviewed flag (fhbz); the posting flag is left to line()'s default.
    void add(int month, int number, int place, const char* code, const QByteArray& debit,
             const QByteArray& credit, int reviewed = 1) {
        line(2026, {.kjyf = month,
                    .pzbh = number,
                    .pzfl = place,
                    .rq = QDate(2026, month, number),
                    .itembm = QString::fromLatin1(code),
                    .jfje = debit.constData(),
                    .dfje = credit.constData(),
                    .fhbz = reviewed});
    }
};

// Holds a condition dialog named "kmhz1" and, through window(), finds the result window by the
// name "kmhz"; the destructor deletes that window so one test's window does not reach the next.
struct Run {
    explicit Run(Summary& set) : dialog(&set.conn()) { dialog.setObjectName(QStringLiteral("kmhz1")); }
    ~Run() { delete window(); }

    // Returns null when no "kmhz" window exists after BitBtn1 has been pressed.
    Tkmhz* ok(QDate from = QDate(2026, 3, 1), QDate to = QDate(2026, 4, 30)) {
        dialog.show();
        dialog.dates->dxDateEdit2->setDate(to);
        dialog.dates->dxDateEdit1->setDate(from);
        dialog.BitBtn1Click();
        return window();
    }
    static Tkmhz* window() { return qobject_cast<Tkmhz*>(books::findWindow(QStringLiteral("kmhz"))); }

    Tkmhz1 dialog;
};

// "code name debit credit" of every row.
QStringList shown(const Tkmhz& w) {
    // Reads the window's query row by row, by field name, so the list keeps the order of the
    // query's records.
    QStringList out;
    const db::Query& q = *w.ADOQuery1;
    for (int r = 0; r < q.recordCount(); ++r)
        out << QStringList{q.valueAt(r, q.fieldIndex("itembm")).toString(),
                           q.valueAt(r, q.fieldIndex("kmmc")).toString(),
                           q.valueAt(r, q.fieldIndex("jfje")).value<Money>().toString(),
                           q.valueAt(r, q.fieldIndex("dfje")).value<Money>().toString()}
                   .join(' ');
    return out;
}

QStringList footer(const Tkmhz& w) {
    QStringList out;
    // One entry per grid column, blank where a column has no footer text.
    for (int c = 0; c < w.dxDBGrid1->columnCount(); ++c)
        out << w.dxDBGrid1->footerText(c);
    return out;
}

} // namespace

class TestKmhz : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before and cleanup after every test slot, so each test starts from the
    // fixture's starting state and leaves no book windows behind.
    void init() { startOfTest(); }
    void cleanup() { dropWindows(); }

    void theFirstShowingProposesTheCurrentMonthOnly_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("March") << 3 << QDate(2026, 3, 1) << QDate(2026, 3, 31);
        QTest::newRow("December") << 12 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    }

    // The first show proposes the current month. The second show comes after the period moved to
    // January, and it keeps what the operator left in the dialog instead of proposing again.
    void theFirstShowingProposesTheCurrentMonthOnly() {
        QFETCH(int, month);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        sys().setCurrentPeriod(2026, quint16(month));
        Summary set;
        Tkmhz1 d(&set.conn());
        d.show();
        QCOMPARE(d.windowTitle(), QString("科目汇总条件"));
        QCOMPARE(d.dates->range().from, from);
        QCOMPARE(d.dates->range().to, to);
        QCOMPARE(d.conditionsAsked().numberFrom, 0);
        QCOMPARE(d.conditionsAsked().numberTo, 0);
        QCOMPARE(d.RadioGroup1->choice(), ledger::FlagChoice::All);
        QCOMPARE(d.RadioGroup2->choice(), ledger::FlagChoice::All);
        // addMonths clamps the day, so March 31 becomes April 30 and December 31 becomes
        // 2027-01-31.
        const QDate later = to.addMonths(1);
        d.dates->dxDateEdit2->setDate(later);
        d.dxCurrencyEdit4->setValue(Money::fromUnits(5));
        // BitBtn2 closes the dialog without running, and its values come back at the next show.
        d.BitBtn2Click();
        sys().setCurrentPeriod(2026, 1);
        d.show();
        QCOMPARE(d.dates->range().from, from);
        QCOMPARE(d.dates->range().to, later);
        QCOMPARE(d.conditionsAsked().numberTo, 5);
    }

    void subAccountsRollIntoTheirLevelOneRow_data() {
        QTest::addColumn<int>("numberFrom");
        QTest::addColumn<int>("numberTo");
        QTest::addColumn<int>("reviewed");
        QTest::addColumn<int>("posted");
        QTest::addColumn<QStringList>("rows");
        // A number range of 0..0 is not applied: all seven vouchers roll up, 210 + 7 = 217, and
        // each sub-account row folds into 1001 or 2001.
        QTest::newRow("everything") << 0 << 0 << 0 << 0
                                    << QStringList{"1001 现金 217.00 0.00", "2001 短期借款 0.00 217.00"};
        // The range 0..5 drops March voucher 6 (60) but keeps April voucher 1, which also has
        // number 1: 150 + 7 = 157.
        QTest::newRow("numbers 0..5 in March and April")
            << 0 << 5 << 0 << 0 << QStringList{"1001 现金 157.00 0.00", "2001 短期借款 0.00 157.00"};
        // Numbers 2..3 match only in March here: 20 + 30 = 50.
        QTest::newRow("numbers 2..3")
            << 2 << 3 << 0 << 0 << QStringList{"1001 现金 50.00 0.00", "2001 短期借款 0.00 50.00"};
        // Only voucher 6 lacks the reviewed flag, so choice 2 in RadioGroup1 yields its 60 alone;
        // by these rows, 1 asks for a flag that is set and 2 for one that is cleared.
        QTest::newRow("not reviewed, posted")
            << 0 << 0 << 2 << 1 << QStringList{"1001 现金 60.00 0.00", "2001 短期借款 0.00 60.00"};
        // Every Summary line comes out as posted, so asking for unposted lines gives no rows at
        // all.
        QTest::newRow("not posted") << 0 << 0 << 0 << 2 << QStringList{};
    }

    void subAccountsRollIntoTheirLevelOneRow() {
        QFETCH(int, numberFrom);
        QFETCH(int, numberTo);
        QFETCH(int, reviewed);
        QFETCH(int, posted);
        QFETCH(QStringList, rows);
        Summary set;
        Run run(set);
        run.dialog.show();
        run.dialog.dxCurrencyEdit3->setValue(Money::fromUnits(numberFrom));
        run.dialog.dxCurrencyEdit4->setValue(Money::fromUnits(numberTo));
        run.dialog.RadioGroup1->setChoice(ledger::FlagChoice(reviewed));
        run.dialog.RadioGroup2->setChoice(ledger::FlagChoice(posted));
        Tkmhz* w = run.ok();
        QVERIFY(w && w->isVisible());
        // A successful run hides the condition dialog and shows the window.
        QVERIFY(!run.dialog.isVisible());
        QCOMPARE(shown(*w), rows);
    }

    void theWindowShowsTheRangeAndTheTotals() {
        Tmainform main;
        main.resize(1000, 700);
        Summary set;
        Run run(set);
        run.dialog.show();
        // Number-from stays 0 and number-to is 5, over March only: 10+20+30+40+50 = 150 on each
        // side, which gives the footer sums below.
        run.dialog.dxCurrencyEdit4->setValue(Money::fromUnits(5));
        Tkmhz* w = run.ok(QDate(2026, 3, 1), QDate(2026, 3, 31));
        QCOMPARE(w->windowTitle(), QString("科目汇总"));
        QCOMPARE(w->pos(), QPoint(0, 50));
        QCOMPARE(w->size(), QSize(992, 642));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w->Panel2->text(), QString("日期：2026-03-01 至 2026-03-31"));
        // Label1 is empty for number-from 0 while Label2 carries the 5; both labels stay hidden
        // whatever they hold.
        QCOMPARE(w->Label1->text(), QString());
        QCOMPARE(w->Label2->text(), QString("5"));
        QVERIFY(w->Label1->isHidden() && w->Label2->isHidden());
        QVERIFY(!w->BitBtn2->isVisibleTo(w));
        // The first column carries the total caption; the second column has no footer.
        QCOMPARE(footer(*w), QStringList({"合计：", "", "150.00", "150.00"}));
        // The whole grid stands on the tool-tip colour.
        QCOMPARE(w->rowColor(0), w->rowColor(1));
        QVERIFY(w->rowColor(0) != QColor(Qt::white));

        // A run without rows: the footer's text and blank sums; nothing prints.
        dialogs::ScriptedResponder answers;
        // The print service is set up so that any print attempt would reach answers and be
        // counted.
        printService();
        // May holds no vouchers, so the run reuses the existing window and empties its query.
        Tkmhz* again = run.ok(QDate(2026, 5, 1), QDate(2026, 5, 31));
        QCOMPARE(again, w);
        QCOMPARE(w->ADOQuery1->recordCount(), 0);
        QCOMPARE(footer(*w), QStringList({"合计：", "", "", ""}));
        // With no rows, printing and a double-click on row 0 both return without executing any
        // dialog, so execCount stays 0.
        w->BitBtn3Click();
        emit w->dxDBGrid1->rowDoubleClicked(0);
        QCOMPARE(answers.execCount(), 0);
    }

    // A level-1 sum past 2^53 cents (10,001 lines at the top of the range
    // each way, 100,009,999,999,899.99) shows to the cent on both engines.
    void sumsPastWhatADoubleHoldsShowToTheCent() {
        Tmainform main;
        main.resize(1000, 700);
        SetData set;
        // Two level-1 accounts, and only 1001 has a sub-account; every line books the largest
        // amount Money allows.
        set.account("1001", "现金", 1);
        set.account("100101", "人民币", 1);
        set.account("2001", "短期借款", 0);
        {
            // The 20,002 inserts go through one prepared statement in one transaction, which is
            // committed before the dialog reads them.
            db::Transaction tx(set.conn());
            db::PreparedStatement insert(
                set.conn(),
                QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, "
                               "dfje, wbjf, wbdf, jzbz, fhbz) values (2026, 3, ?, ?, ?, ?, 'x', ?, "
                               "?, 0, 0, 1, 1)"));
            // For the expected sum to hold, the limit is 9,999,999,999.99. Then 10,001 ×
            // 9,999,999,999.99 = 100,009,999,999,899.99, about 1.0001 × 10^16 cents, which is
            // above 2^53 ≈ 9.007 × 10^15.
            const QVariant top = QVariant::fromValue(Money::amountLimit());
            const QVariant zero = QVariant::fromValue(Money());
            for (int n = 1; n <= 10001; ++n) {
                // n % 28 keeps every day between March 1 and March 28, inside the queried month.
                const QDate day(2026, 3, 1 + n % 28);
                insert.run({n, 1, day, QStringLiteral("100101"), top, zero});
                insert.run({n, 2, day, QStringLiteral("2001"), zero, top});
            }
            tx.commit();
        }
        Tkmhz1 dialog(&set.conn());
        dialog.setObjectName(QStringLiteral("kmhz1"));
        dialog.show();
        dialog.dates->dxDateEdit2->setDate(QDate(2026, 3, 31));
        dialog.dates->dxDateEdit1->setDate(QDate(2026, 3, 1));
        dialog.BitBtn1Click();
        Tkmhz* w = Run::window();
        QVERIFY(w && w->isVisible());
        // Row amounts come from Money::toString without digit grouping, while the footer groups
        // thousands; both must carry the exact cents.
        QCOMPARE(shown(*w),
                 QStringList({"1001 现金 100009999999899.99 0.00", "2001 短期借款 0.00 100009999999899.99"}));
        QCOMPARE(footer(*w), QStringList({"合计：", "", "100,009,999,999,899.99", "100,009,999,999,899.99"}));
        delete w;
    }

    void printingHandsTheRangeAndTheNumbersToTheService() {
        Summary set;
        dialogs::ScriptedResponder answers;
        register_book_windows();
        Tprintform* service = printService();
        Run run(set);
        run.dialog.show();
        run.dialog.dxCurrencyEdit3->setValue(Money::fromUnits(2));
        run.dialog.dxCurrencyEdit4->setValue(Money::fromUnits(3));
        Tkmhz* w = run.ok(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // capturePrint records the request and the rendered texts at the moment the print form
        // would be executed.
        const auto printed = capturePrint(answers, *service);
        w->BitBtn3Click();
        const SysPublic& request = printed->request;
        const QStringList& texts = printed->texts;
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(request.print_form_key, QString("kmhz"));
        // Three parameters go to the print service: the range text and both voucher numbers as
        // plain strings.
        QCOMPARE(request.print_param_count, 3);
        QCOMPARE(request.print_param_name[0], QString("日期范围"));
        QCOMPARE(request.print_param_value[0], QString("日期：2026-03-01 至 2026-03-31"));
        QCOMPARE(request.print_param_name[1], QString("起始凭证号"));
        QCOMPARE(request.print_param_value[1], QString("2"));
        QCOMPARE(request.print_param_name[2], QString("终止凭证号"));
        QCOMPARE(request.print_param_value[2], QString("3"));
        QVERIFY2(printed->error.isEmpty(), qPrintable(printed->error));
        QVERIFY(texts.contains("日期：2026-03-01 至 2026-03-31    凭证号：2 至 3"));
        QVERIFY(texts.contains("现金"));
        QVERIFY(texts.contains("合计："));
        // Numbers 2..3 in March give 50.00 four times: the debit of 1001, the credit of 2001 and
        // the two footer sums.
        QCOMPARE(texts.count("50.00"), 4);
    }

    void conditionsShowTheDialogModallyAndTheMenuMakesItOnce() {
        Summary set;
        {
            dialogs::ScriptedResponder answers;
            Run run(set);
            Tkmhz* w = run.ok();
            QDialog* shownDialog = nullptr;
            // The answer records which dialog was executed and rejects it, so the window stays as
            // it was.
            answers.answerExec([&](QDialog* d) {
                shownDialog = d;
                return int(QDialog::Rejected);
            });
            // BitBtn1 on the window reopens, modally through exec, the very dialog that produced
            // the window.
            w->BitBtn1Click();
            QCOMPARE(shownDialog, &run.dialog);
        }
        register_book_windows();
        // Running the menu item N78 twice leaves only one dialog named "kmhz1", and it is shown.
        const QList<QWidget*> opened = openedTwiceFromMenu("N78", "kmhz1");
        QCOMPARE(opened.size(), 1);
        QVERIFY(qobject_cast<Tkmhz1*>(opened[0]) && opened[0]->isVisible());
        // Registration provides a default print template under the key "kmhz".
        QVERIFY(defaultTemplate("kmhz"));
        delete opened[0];
    }
};

QTEST_MAIN(TestKmhz)
#include "test_kmhz.moc"
