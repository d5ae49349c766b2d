// The voucher query: its condition dialog and its result window.

#include "core/main.h"
#include "ledger/books/bookwindows.h"
#include "ledger/books/conditionedits.h"
#include "ledger/books/pzcx.h"
#include "ledger/books/pzcx1.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/books/bookwindows_fixture.h"
#include "tests/ledger/engine/setdata.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

using namespace bookwindows;

namespace {

// Three vouchers of February and one of March; voucher 2 of February is
// neither reviewed nor posted.
class Vouchers : public SetData {
public:
    // Two accounts under codes 100101 and 2001 take every line; each voucher has a debit line at
    // place 1 on 100101 and a credit line of the same amount at place 2 on 2001 (voucher 3 of
    // February the other way round), so every voucher balances.
    Vouchers() {
        account("1001", "现金", 1);
        account("100101", "人民币", 1);
        account("2001", "短期借款", 0);
        add(2, 1, 1, 5, "100101", "50", "0");
        add(2, 1, 2, 5, "2001", "0", "50");
        add(2, 2, 1, 10, "100101", "20", "0", 0);
        add(2, 2, 2, 10, "2001", "0", "20", 0);
        add(2, 3, 1, 20, "100101", "0", "5");
        add(2, 3, 2, 20, "2001", "5", "0");
        add(3, 1, 1, 2, "100101", "7", "0");
        add(3, 1, 2, 2, "2001", "0", "7");
    }
    // Writes one line of year 2026 dated the given day of the month. The one flags value goes to
    // both jzbz and fhbz, so a line made here is either reviewed and posted or neither. The
    // summary is "摘要" followed by the voucher number, so both lines of a voucher share it.
    void add(int month, int number, int place, int day, const char* code, const char* debit,
             const char* credit, int flags = 1) {
        line(2026, {.kjyf = month,
                    .pzbh = number,
                    .pzfl = place,
                    .rq = QDate(2026, month, day),
                    .itembm = QString::fromLatin1(code),
                    .jfje = debit,
                    .dfje = credit,
                    .jzbz = flags,
                    .pzzy = QStringLiteral("摘要%1").arg(number),
                    .fhbz = flags});
    }
};

// Holds the condition dialog for one test on the set's connection. Run is declared after the set
// in each test, so it is destroyed first and the dialog never outlives the connection. The
// destructor deletes whatever result window is found under "pzcx", so no window reaches the next
// test.
struct Run {
    explicit Run(Vouchers& set) : dialog(&set.conn()) { dialog.setObjectName(QStringLiteral("pzcx1")); }
    ~Run() { delete window(); }

    // The defaults span February 1 to March 31, which takes in all eight lines of the set. The
    // window is looked up afresh after the OK handler; when the query fails, it exists but stays
    // hidden.
    Tpzcx* ok(QDate from = QDate(2026, 2, 1), QDate to = QDate(2026, 3, 31)) {
        dialog.show();
        dialog.dates->dxDateEdit2->setDate(to);
        dialog.dates->dxDateEdit1->setDate(from);
        dialog.BitBtn1Click();
        return window();
    }
    // Null when no window goes by that name or it is not a Tpzcx.
    static Tpzcx* window() { return qobject_cast<Tpzcx*>(books::findWindow(QStringLiteral("pzcx"))); }

    Tpzcx1 dialog;
};

// "month/number/place" of the listed lines.
QStringList listed(const Tpzcx& w) {
    QStringList out;
    const db::Query& q = *w.ADOQuery1;
    for (int r = 0; r < q.recordCount(); ++r)
        out << QStringLiteral("%1/%2/%3")
                   .arg(q.valueAt(r, q.fieldIndex("kjyf")).toInt())
                   .arg(q.valueAt(r, q.fieldIndex("pzbh")).toInt())
                   .arg(q.valueAt(r, q.fieldIndex("pzfl")).toInt());
    return out;
}

// Empty when no row is current, for instance on an empty list.
QString current(const Tpzcx& w) {
    const int r = w.ADOQuery1->currentIndex();
    return r < 0 ? QString() : listed(w).at(r);
}

// 600 vouchers of April after those of the set, each a debit and a credit
// line, made by the engine in one statement: a list too long to come at once.
void addAprilVouchers(Vouchers& set) {
    // The recursive CTE counts i from 1 to 1200. (i + 1) / 2 pairs the numbers, so i = 1 and 2
    // give voucher 1 and i = 3 and 4 give voucher 2. 2 - i % 2 gives place 1 for odd i and place 2
    // for even i. Odd i debits 100 on 100101 and even i credits 100 on 2001. Both flags are 1, so
    // the lines pass the default conditions.
    set.conn().exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1200) "
        "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, jzbz, fhbz) "
        "select 2026, 4, (i + 1) / 2, 2 - i % 2, '2026-04-10 00:00:00', "
        "case when i % 2 = 1 then '100101' else '2001' end, '四月', "
        "case when i % 2 = 1 then 100 else 0 end, case when i % 2 = 1 then 0 else 100 end, 1, 1 from n"));
}

} // namespace

class TestPzcx : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function and cleanup after it, also after a failing one.
    void init() { startOfTest(); }
    void cleanup() { dropWindows(); }

    // Each row gives the current period and the first and last day the dialog should propose;
    // February 2026 ends on the 28th.
    void theFirstShowingProposesTheCurrentMonthAndLaterOnesKeepTheConditions_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("March") << 3 << QDate(2026, 3, 1) << QDate(2026, 3, 31);
        QTest::newRow("February") << 2 << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("December") << 12 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    }

    // After Cancel hides the dialog, the period moves to May, yet the next show keeps the start
    // date, summary and posted choice entered before rather than proposing May.
    void theFirstShowingProposesTheCurrentMonthAndLaterOnesKeepTheConditions() {
        QFETCH(int, month);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        sys().setCurrentPeriod(2026, quint16(month));
        Vouchers set;
        Tpzcx1 d(&set.conn());
        d.show();
        QCOMPARE(d.dates->dxDateEdit1->date(), from);
        QCOMPARE(d.dates->dxDateEdit2->date(), to);
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!d.dxSpinEdit1);
        QVERIFY(d.RadioGroup1->button(ledger::FlagChoice::All)->isChecked());

        d.dates->dxDateEdit1->setDate(QDate(2026, 1, 10));
        d.dxEdit1->setText("收款");
        d.RadioGroup2->setChoice(ledger::FlagChoice::No);
        d.BitBtn2Click();
        QVERIFY(!d.isVisible());
        sys().setCurrentPeriod(2026, 5);
        d.show();
        QCOMPARE(d.dates->dxDateEdit1->date(), QDate(2026, 1, 10));
        QCOMPARE(d.dxEdit1->text(), QString("收款"));
        QCOMPARE(d.RadioGroup2->choice(), ledger::FlagChoice::No);
    }

    // Moving either date past the other pulls the other along to the same day, in both directions.
    void oneDatePastTheOtherDragsItAlong() {
        Vouchers set;
        Tpzcx1 d(&set.conn());
        d.show();
        d.dates->dxDateEdit1->setDate(QDate(2026, 4, 5));
        QCOMPARE(d.dates->dxDateEdit2->date(), QDate(2026, 4, 5));
        d.dates->dxDateEdit2->setDate(QDate(2026, 2, 1));
        QCOMPARE(d.dates->dxDateEdit1->date(), QDate(2026, 2, 1));
        // The number bounds hold whole numbers up to 9999, shown blank at 0.
        QCOMPARE(d.dxCurrencyEdit3->text(), QString());
        d.dxCurrencyEdit4->setText("10000");
        QVERIFY(!d.dxCurrencyEdit4->accept());
        d.dxCurrencyEdit4->setText("9999");
        QVERIFY(d.dxCurrencyEdit4->accept());
        QCOMPARE(d.conditionsAsked().numberTo, 9999);
    }

    // Account codes and summary come back trimmed, and the apostrophe in the summary is kept as
    // typed. The start date is the one proposed for the period that startOfTest sets, and the
    // upper number left untouched reads 0.
    void theDialogHandsItsConditionsOver() {
        Vouchers set;
        Tpzcx1 d(&set.conn());
        d.show();
        d.dxButtonEdit1->setText(" 1001 ");
        d.dxButtonEdit2->setText("1002");
        d.dxEdit1->setText(" O'B ");
        d.dxCurrencyEdit1->setValue(yuan("-100"));
        d.dxCurrencyEdit2->setValue(yuan("500"));
        d.RadioGroup1->setChoice(ledger::FlagChoice::Yes);
        d.RadioGroup2->setChoice(ledger::FlagChoice::No);
        d.dxCurrencyEdit3->setValue(Money::fromUnits(2));
        const ledger::VoucherQueryConditions c = d.conditionsAsked();
        QCOMPARE(c.dates.from, QDate(2026, 3, 1));
        QCOMPARE(c.fromCode, QString("1001"));
        QCOMPARE(c.toCode, QString("1002"));
        QCOMPARE(c.summary, QString("O'B"));
        QCOMPARE(c.amountFrom, yuan("-100"));
        QCOMPARE(c.amountTo, yuan("500"));
        QCOMPARE(c.reviewed, ledger::FlagChoice::Yes);
        QCOMPARE(c.posted, ledger::FlagChoice::No);
        QCOMPARE(c.numberFrom, 2);
        QCOMPARE(c.numberTo, 0);
    }

    void theAccountButtonsPickFromTheChartAndACancelEmptiesTheField() {
        Vouchers set;
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kmzd");
        Tpzcx1 d(&set.conn());
        int mode = 0;
        answers.answerExec([&](QDialog*) {
            mode = sys().open_mode;
            sys().return_text = "100101";
            return int(QDialog::Accepted);
        });
        d.dxButtonEdit1ButtonClick();
        QCOMPARE(mode, 2);
        QCOMPARE(d.dxButtonEdit1->text(), QString("100101"));
        QCOMPARE(d.dxButtonEdit2->text(), QString());
        d.dxButtonEdit2->setText("2001");
        answers.answerExec([&](QDialog*) { return int(QDialog::Rejected); });
        d.dxButtonEdit2ButtonClick();
        QCOMPARE(d.dxButtonEdit2->text(), QString());
        QCOMPARE(d.dxButtonEdit1->text(), QString("100101"));
    }

    // With the main form at 1000 by 700, the window opens at (0, 50) and measures 992 by 642. The
    // lines come ordered by month, voucher number and place, and the first one is current.
    void okListsTheLinesInTheWindowBelowTheToolArea() {
        Tmainform main;
        main.resize(1000, 700);
        Vouchers set;
        Run run(set);
        Tpzcx* w = run.ok();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!run.dialog.isVisible());
        QCOMPARE(listed(*w),
                 QStringList({"2/1/1", "2/1/2", "2/2/1", "2/2/2", "2/3/1", "2/3/2", "3/1/1", "3/1/2"}));
        QCOMPARE(current(*w), QString("2/1/1"));
        QCOMPARE(w->pos(), QPoint(0, 50));
        QCOMPARE(w->size(), QSize(992, 642));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w->windowTitle(), QString("凭证查询"));
        QCOMPARE(w->BitBtn2->text(), QString("显示"));
        QVERIFY(w->Label4->isHidden());
        // The chart copy names each line's account.
        QCOMPARE(w->ADOQuery1->asString("kmmc"), QString("人民币"));
        QCOMPARE(w->ADOQuery1->asDate("rq_date"), QDate(2026, 2, 5));

        // Neighbouring vouchers alternate: odd ordinals take the tool-tip colour.
        const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
        QList<int> ordinals;
        for (int r = 0; r < 8; ++r)
            ordinals << w->hh(r);
        // hh gives each voucher an ordinal that starts at 1 and counts up by voucher, not by line,
        // so both lines of a voucher share it.
        QCOMPARE(ordinals, QList<int>({1, 1, 2, 2, 3, 3, 4, 4}));
        QCOMPARE(w->rowColor(0), tip);
        QCOMPARE(w->rowColor(2), QColor(Qt::white));

        // A second run refills the same window; closing frees it.
        run.dialog.RadioGroup1->setChoice(ledger::FlagChoice::No);
        // With reviewed set to No, only voucher 2 of February remains. The same window object is
        // returned, not a new one.
        QCOMPARE(run.ok(), w);
        QCOMPARE(listed(*w), QStringList({"2/2/1", "2/2/2"}));
        QPointer<Tpzcx> gone = w;
        w->BitBtn5Click();
        // The close is deferred, so the pending deletes are run before checking that the guarded
        // pointer became null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    // The conditions button runs the very dialog Run owns through exec, so it is modal; the
    // scripted Rejected answer leaves the list as it is.
    void conditionsShowTheDialogModally() {
        Vouchers set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        Tpzcx* w = run.ok();
        QDialog* shown = nullptr;
        answers.answerExec([&](QDialog* d) {
            shown = d;
            return int(QDialog::Rejected);
        });
        w->BitBtn1Click();
        QCOMPARE(shown, &run.dialog);
    }

    // A return_text of "pz_modified" makes the list run again; an empty one leaves the list as
    // read, even though voucher 3 is gone from the table, and the current line stays put. When a
    // line is added, the list stands on the first line of the same voucher. When the voucher is
    // deleted, it falls back to the first line.
    void showOpensTheVoucherAndAChangeRunsTheListAgainOnTheSameVoucher_data() {
        QTest::addColumn<QString>("handedBack");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("standsOn");
        const QStringList all{"2/1/1", "2/1/2", "2/2/1", "2/2/2", "2/3/1", "2/3/2", "3/1/1", "3/1/2"};
        QTest::newRow("changed: a line added")
            << "pz_modified"
            << "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, jfje, dfje, jzbz, fhbz) "
               "values (2026, 2, 3, 3, '2026-02-20 00:00:00', '2001', 0, 0, 1, 1)"
            << QStringList{"2/1/1", "2/1/2", "2/2/1", "2/2/2", "2/3/1", "2/3/2", "2/3/3", "3/1/1", "3/1/2"}
            << "2/3/1";
        QTest::newRow("deleted: the first line")
            << "pz_modified"
            << "delete from account where kjyf = 2 and pzbh = 3"
            << QStringList{"2/1/1", "2/1/2", "2/2/1", "2/2/2", "3/1/1", "3/1/2"} << "2/1/1";
        QTest::newRow("left alone") << ""
                                    << "delete from account where kjyf = 2 and pzbh = 3" << all << "2/3/2";
    }

    // The voucher window gets year, month and number through sys() and open mode 2. The last
    // ordinal equals lines / 2: with the added line, 9 / 2 = 4, the four vouchers 2/1, 2/2, 2/3
    // and 3/1.
    void showOpensTheVoucherAndAChangeRunsTheListAgainOnTheSameVoucher() {
        QFETCH(QString, handedBack);
        QFETCH(QString, change);
        QFETCH(QStringList, lines);
        QFETCH(QString, standsOn);
        Vouchers set;
        dialogs::ScriptedResponder answers;
        QDialog* form = standIn("Tzw_kjpz");
        Run run(set);
        Tpzcx* w = run.ok();
        // setRecNo counts from 1, so 6 is row index 5.
        w->ADOQuery1->setRecNo(6); // 2/3/2
        QList<int> key;
        int mode = 0;
        QDialog* opened = nullptr;
        answers.answerExec([&](QDialog* d) {
            opened = d;
            key = {sys().voucher_year, sys().voucher_month, sys().voucher_no};
            mode = sys().open_mode;
            set.conn().exec(change);
            sys().return_text = handedBack;
            return int(QDialog::Accepted);
        });
        emit w->dxDBGrid1->rowDoubleClicked(w->ADOQuery1->currentIndex());
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(opened, form);
        QCOMPARE(key, QList<int>({2026, 2, 3}));
        QCOMPARE(mode, 2);
        QCOMPARE(listed(*w), lines);
        QCOMPARE(current(*w), standsOn);
        QCOMPARE(w->hh(w->ADOQuery1->recordCount() - 1), int(lines.size() / 2));
    }

    // The list was read before another desktop deleted voucher 2 of
    // February and renumbered the month, or deleted voucher 3, or saved it
    // again: a double-click on a line of voucher 3 opens no other voucher
    // nor an empty one; the operator is told, the list runs again and
    // stands on the line where it is still there, else on the voucher.
    void aLineOfAListOutOfDateOpensNoOtherVoucher_data() {
        // Each row gives the statements run behind the list, the lines read again, and the line it
        // should stand on. "renumbered" finds 2/3/2 again as 2/2/2. "deleted" falls back to the
        // first line. "saved again" keeps only place 1, so the list stands on the voucher's 2/3/1.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("standsOn");
        QTest::newRow("renumbered") << QStringList{"delete from account where kjyf = 2 and pzbh = 2",
                                                   "update account set pzbh = 2 where kjyf = 2 and pzbh = 3"}
                                    << QStringList{"2/1/1", "2/1/2", "2/2/1", "2/2/2", "3/1/1", "3/1/2"}
                                    << "2/2/2";
        QTest::newRow("deleted") << QStringList{"delete from account where kjyf = 2 and pzbh = 3"}
                                 << QStringList{"2/1/1", "2/1/2", "2/2/1", "2/2/2", "3/1/1", "3/1/2"}
                                 << "2/1/1";
        QTest::newRow("saved again")
            << QStringList{"delete from account where kjyf = 2 and pzbh = 3",
                           "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, jfje, dfje, jzbz, fhbz) "
                           "values (2026, 2, 3, 1, '2026-02-20 00:00:00', '2001', 0, 0, 0, 0)"}
            << QStringList{"2/1/1", "2/1/2", "2/2/1", "2/2/2", "2/3/1", "3/1/1", "3/1/2"} << "2/3/1";
    }
    // Real mouse events on the viewport go through the grid's own handlers. The scripted responder
    // records that no voucher window was run and that exactly one message was shown.
    void aLineOfAListOutOfDateOpensNoOtherVoucher() {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, lines);
        QFETCH(QString, standsOn);
        Vouchers set;
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kjpz");
        Run run(set);
        Tpzcx* w = run.ok();
        w->ADOQuery1->setRecNo(6); // 2/3/2
        for (const QString& change : changes)
            set.conn().exec(change);
        QTableView* view = w->dxDBGrid1->view();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Row 5, column 3 is where 2/3/2 sat in the list as first read. The single click makes it
        // current before the double-click.
        const QPoint at = view->visualRect(view->model()->index(5, 3)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(answers.execCount(), 0);
        QCOMPARE(answers.messageTexts(),
                 QStringList{
                     "列表中的凭证已被其他操作员修改、删除或重排凭证号，列表已重新读取，请核对后再操作。"});
        QCOMPARE(listed(*w), lines);
        QCOMPARE(current(*w), standsOn);

        // The list as read now opens the voucher a line shows.
        answers.answerExec([&](QDialog*) { return int(QDialog::Rejected); });
        // After the rereading, the show button opens a voucher and adds no second message.
        w->BitBtn2Click();
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(answers.messageTexts().size(), 1);
    }

    void aListRunAgainAfterAChangeShowsWhatAFreshListShows() {
        // The list read again fills the memory of the list before: it must
        // show what a list read anew shows, cell for cell, with the same
        // shading, also where the values grew wider or changed their kind.
        Vouchers set;
        // Inside the voucher window's answer, the amounts grow to thirteen digits, one summary
        // becomes null and another gets a "%". March voucher 1 becomes 300, voucher 1 of February
        // is deleted, and a line of year 2025 dated within the range is added as voucher 2 of
        // February.
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kjpz");
        Run run(set);
        Tpzcx* w = run.ok();
        w->ADOQuery1->setRecNo(3); // 2/2/1
        answers.answerExec([&](QDialog*) {
            set.conn().exec(QStringLiteral("update account set jfje = 9876543210987, pzzy = null "
                                           "where kjyf = 2 and pzbh = 2 and pzfl = 1"));
            set.conn().exec(QStringLiteral("update account set dfje = 9876543210987, pzzy = '长摘要 %' "
                                           "where kjyf = 2 and pzbh = 2 and pzfl = 2"));
            set.conn().exec(QStringLiteral("update account set pzbh = 300 where kjyf = 3 and pzbh = 1"));
            set.conn().exec(QStringLiteral("delete from account where kjyf = 2 and pzbh = 1"));
            set.conn().exec(QStringLiteral(
                "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, jzbz, fhbz) "
                "values (2025, 2, 2, 1, '2026-03-31 00:00:00', '1001', '上年', 1, 0, 0, 1)"));
            sys().return_text = QStringLiteral("pz_modified");
            return int(QDialog::Accepted);
        });
        emit w->dxDBGrid1->rowDoubleClicked(w->ADOQuery1->currentIndex());
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(listed(*w),
                 QStringList({"2/2/1", "2/2/1", "2/2/2", "2/3/1", "2/3/2", "3/300/1", "3/300/2"}));
        // The 2025 line sorts first, so the list stands on index 1, the line of the voucher that
        // was open, including its year.
        QCOMPARE(w->ADOQuery1->currentIndex(), 1); // 2026, not the line of 2025 before it

        // A window run fresh on the same conditions is the reference; display and edit roles are
        // compared cell by cell, along with the ordinals.
        Tpzcx fresh(&set.conn());
        fresh.run(w->conditions());
        const QAbstractItemModel& shown = *w->model();
        const QAbstractItemModel& anew = *fresh.model();
        QCOMPARE(shown.rowCount(), anew.rowCount());
        QCOMPARE(shown.columnCount(), anew.columnCount());
        for (int r = 0; r < anew.rowCount(); ++r) {
            QCOMPARE(w->hh(r), fresh.hh(r));
            for (int c = 0; c < anew.columnCount(); ++c) {
                QCOMPARE(shown.data(shown.index(r, c)), anew.data(anew.index(r, c)));
                QCOMPARE(shown.data(shown.index(r, c), Qt::EditRole),
                         anew.data(anew.index(r, c), Qt::EditRole));
            }
        }
        // The two vouchers 2 of February, of two years, count as one.
        QCOMPARE(w->hh(0), w->hh(1));
        // The column holds hundredths, so 9876543210987 reads as 98765432109.87.
        QCOMPARE(w->ADOQuery1->moneyAt(1, w->ADOQuery1->fieldIndex("jfje")), *Money::parse("98765432109.87"));
    }

    void aLongListShowsItsFirstLinesAtOnceAndTheRestAsTheyCome() {
        // The first lines are shown at once and the rest come while the
        // window is in use; the list ends with every line, shaded voucher by
        // voucher, and what needs the whole list has it.
        Vouchers set;
        addAprilVouchers(set);
        // Written for good: a list read beside the connection sees only that.
        set.conn().commit();
        dialogs::ScriptedResponder answers;
        register_book_windows();
        Tprintform* service = printService();
        Run run(set);
        Tpzcx* w = run.ok(QDate(2026, 2, 1), QDate(2026, 4, 30));
        // 8 lines of the set plus 1200 of April. The first batch holds 256 rows, and more remain
        // to fetch.
        const int all = 1208;
        QCOMPARE(w->model()->rowCount(), 256);
        QVERIFY(w->ADOQuery1->moreToFetch());
        QCOMPARE(current(*w), QString("2/1/1"));
        // Printed at once, the print holds every line.
        const auto printed = capturePrint(answers, *service);
        // The print is taken while lines are still coming, yet it has all 1208.
        w->BitBtn3Click();
        QCOMPARE(printed->rows, all);
        // Waits up to ten seconds for the remaining batches.
        QVERIFY(QTest::qWaitFor([&] { return !w->ADOQuery1->moreToFetch(); }, 10000));
        QCOMPARE(w->model()->rowCount(), all);
        QStringList lines{"2/1/1", "2/1/2", "2/2/1", "2/2/2", "2/3/1", "2/3/2", "3/1/1", "3/1/2"};
        for (int n = 1; n <= 600; ++n)
            lines << QStringLiteral("4/%1/1").arg(n) << QStringLiteral("4/%1/2").arg(n);
        QCOMPARE(listed(*w), lines);
        for (int r = 0; r < all; ++r)
            QCOMPARE(w->hh(r), r / 2 + 1);

        // A voucher far down changed: the list runs again and stands on it.
        standIn("Tzw_kjpz");
        // Row index 1100 is the 1093rd April line, i = 1093, giving voucher (1093 + 1) / 2 = 547
        // at place 1.
        w->ADOQuery1->setRecNo(1101); // 4/547/1
        answers.answerExec([&](QDialog*) {
            set.conn().exec(QStringLiteral("update account set pzzy = '改' where kjyf = 4 and pzbh = 547"));
            sys().return_text = QStringLiteral("pz_modified");
            return int(QDialog::Accepted);
        });
        emit w->dxDBGrid1->rowDoubleClicked(w->ADOQuery1->currentIndex());
        QCOMPARE(current(*w), QString("4/547/1"));
        QCOMPARE(w->ADOQuery1->asString("pzzy"), QString("改"));
        QVERIFY(QTest::qWaitFor([&] { return !w->ADOQuery1->moreToFetch(); }, 10000));
        QCOMPARE(current(*w), QString("4/547/1"));
        // Four vouchers of February and March come before it, so its ordinal is 4 + 547 = 551.
        QCOMPARE(w->hh(w->ADOQuery1->currentIndex()), 551);

        // Ctrl+End goes to the last line of all, also while lines are coming.
        w->run(w->conditions());
        QTest::keyClick(w->dxDBGrid1->view(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(current(*w), QString("4/600/2"));
        QCOMPARE(w->model()->rowCount(), all);
        QCOMPARE(w->hh(all - 1), all / 2);
    }

    void theShadingRunsOnAcrossTheBatchesOfALongList() {
        // The lines in are shaded before the rest come, and the rest go on
        // from there: a voucher whose lines lie on both sides of a batch
        // keeps one shade. The first voucher has three lines, so every later
        // one starts on an odd line and the first batch of 256 ends inside
        // one.
        Vouchers set;
        // A third line on voucher 1 of February makes 1209 rows and shifts every later voucher to
        // start on an odd row index.
        set.add(2, 1, 3, 5, "2001", "0", "0");
        addAprilVouchers(set);
        set.conn().commit();
        dialogs::ScriptedResponder answers;
        Run run(set);
        Tpzcx* w = run.ok(QDate(2026, 2, 1), QDate(2026, 4, 30));
        const int all = 1209;
        // Rows 0 to 2 take shade 1, and row r from 3 on takes (r - 3) / 2 + 2. Row 255 gives 252 /
        // 2 + 2 = 128, and row 256 gives 253 / 2 + 2 = 128, so voucher 128 straddles the batch
        // edge.
        std::vector<int> shades{1, 1, 1};
        for (int r = 3; r < all; ++r)
            shades.push_back((r - 3) / 2 + 2);
        QCOMPARE(w->model()->rowCount(), 256);
        QVERIFY(w->ADOQuery1->moreToFetch());
        for (int r = 0; r < 256; ++r)
            QCOMPARE(w->hh(r), shades[std::size_t(r)]);
        QVERIFY(QTest::qWaitFor([&] { return !w->ADOQuery1->moreToFetch(); }, 10000));
        QCOMPARE(w->model()->rowCount(), all);
        // The first row of the second batch carries on the shade of the last row of the first.
        QCOMPARE(w->hh(256), w->hh(255));
        for (int r = 0; r < all; ++r)
            QCOMPARE(w->hh(r), shades[std::size_t(r)]);
    }

    // A summary that matches nothing gives an empty list; neither the show button nor print runs
    // any dialog.
    void anEmptyListOpensAndPrintsNothing() {
        Vouchers set;
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kjpz");
        Run run(set);
        run.dialog.dxEdit1->setText("没有这样的摘要");
        Tpzcx* w = run.ok();
        QVERIFY(w->ADOQuery1->isEmpty());
        printService();
        w->BitBtn2Click();
        w->BitBtn3Click();
        QCOMPARE(answers.execCount(), 0);
    }

    // print_param_count is set to 3 beforehand, yet the request hands over 0. The printed texts
    // carry the title, the account name, the date as yyyy-MM-dd and the amount with two decimals.
    void printingHandsTheLinesToTheServiceWithoutParameters() {
        Vouchers set;
        dialogs::ScriptedResponder answers;
        register_book_windows();
        Tprintform* service = printService();
        Run run(set);
        Tpzcx* w = run.ok();
        sys().print_param_count = 3;
        const auto printed = capturePrint(answers, *service);
        w->BitBtn3Click();
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(printed->request.print_form_key, QString("pzcx"));
        QCOMPARE(printed->request.print_param_count, 0);
        QCOMPARE(printed->rows, 8);
        QVERIFY2(printed->error.isEmpty(), qPrintable(printed->error));
        QVERIFY(printed->texts.contains("凭证查询"));
        QVERIFY(printed->texts.contains("人民币"));
        QVERIFY(printed->texts.contains("2026-02-05"));
        QVERIFY(printed->texts.contains("50.00"));
    }

    // Opening from the menu item twice yields one visible dialog, and a default print template for
    // "pzcx" exists. The dialog belongs to no Run, so the test deletes it.
    void theMainMenuOpensTheDialogOnce() {
        Vouchers set;
        register_book_windows();
        const QList<QWidget*> opened = openedTwiceFromMenu("N71", "pzcx1");
        QCOMPARE(opened.size(), 1);
        QVERIFY(qobject_cast<Tpzcx1*>(opened[0]) && opened[0]->isVisible());
        QVERIFY(defaultTemplate("pzcx"));
        delete opened[0];
    }

    // With the table dropped, OK shows one critical message. The result window exists but stays
    // hidden, and the condition dialog stays open for another try.
    void aDatabaseErrorIsShownAndTheDialogStays() {
        Vouchers set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        set.conn().exec("drop table account");
        QVERIFY(!run.ok()->isVisible());
        QCOMPARE(answers.messages().size(), 1);
        QCOMPARE(answers.messages().first().icon, dialogs::Icon::Critical);
        QVERIFY(run.dialog.isVisible());
    }
};

// QTEST_MAIN supplies main and the application object, and the .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPzcx)
#include "test_pzcx.moc"
