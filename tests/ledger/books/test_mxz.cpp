/*
 * Exercises the condition dialog Tmxz1 and its result window Tmxz over the Books chart. A test
 * sets a year, a month span and an account range on the dialog, presses BitBtn1 and then finds the
 * window by the name "mxz". The window lists the range's accounts in ComboBox1 and fills ADOQuery1
 * with the rows of the chosen account, which the helpers read back as "summary/number" strings.
 * ScriptedResponder answers message boxes and modal exec calls from a script, so tests can count
 * dialogs and read the shared sys() record at the moment a form opens. That record carries the
 * voucher key, open mode, return_text and print parameters between the window and the forms it
 * opens.
 */
#include "core/formfactory.h"
#include "core/main.h"
#include "core/printform.h"
#include "core/syspublic.h"
#include "ledger/books/bookwindows.h"
#include "ledger/books/mxz.h"
#include "ledger/books/mxz1.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/books/bookcheck.h"
#include "tests/ledger/books/bookwindows_fixture.h"
#include "tests/ledger/engine/setdata.h"

#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolTip>
#include <QtTest>

namespace {

// A small chart with a summary account and its sub-accounts, a balance row
// with posted January figures, and lines in February and March:
// 100101 gets voucher 1 (one line) and voucher 3 (two lines) in February,
// voucher 2 in March; 100201 one line in February.
class Books : public SetData {
public:
    Books() {
        account("1001", "现金", 1);
        account("100101", "人民币", 1);
        account("1002", "银行存款", 1);
        account("100201", "工行", 1);
        account("1003", "其他货币资金", 1);
        account("2001", "短期借款", 0);
        // 1001 and its sub-account 100101 get the same balance row, so the summary and the
        // sub-account open from the same figures.
        balance("1001", 2026, "1000", {{1, "200", "100"}});
        balance("100101", 2026, "1000", {{1, "200", "100"}});
        line(2026, {.kjyf = 2,
                    .pzbh = 1,
                    .pzfl = 1,
                    .rq = QDate(2026, 2, 5),
                    .itembm = "100101",
                    .jfje = "50",
                    .pzzy = "收款"});
        line(2026,
             {.kjyf = 2, .pzbh = 1, .pzfl = 2, .rq = QDate(2026, 2, 5), .itembm = "2001", .dfje = "50"});
        // Voucher 3 debits 100101 twice (10 and 20) against a single 30 credit, so the book shows
        // two rows with one voucher number.
        line(2026,
             {.kjyf = 2, .pzbh = 3, .pzfl = 1, .rq = QDate(2026, 2, 20), .itembm = "100101", .jfje = "10"});
        line(2026,
             {.kjyf = 2, .pzbh = 3, .pzfl = 2, .rq = QDate(2026, 2, 20), .itembm = "100101", .jfje = "20"});
        line(2026,
             {.kjyf = 2, .pzbh = 3, .pzfl = 3, .rq = QDate(2026, 2, 20), .itembm = "2001", .dfje = "30"});
        // March voucher 2 reverses 30 and is the only unposted voucher (jzbz 0); it has no summary
        // text, so its rows read "/2".
        line(2026, {.kjyf = 3,
                    .pzbh = 2,
                    .pzfl = 1,
                    .rq = QDate(2026, 3, 2),
                    .itembm = "100101",
                    .dfje = "30",
                    .jzbz = 0});
        line(2026, {.kjyf = 3,
                    .pzbh = 2,
                    .pzfl = 2,
                    .rq = QDate(2026, 3, 2),
                    .itembm = "2001",
                    .jfje = "30",
                    .jzbz = 0});
        // 100201's only line is February voucher 4.
        line(2026,
             {.kjyf = 2, .pzbh = 4, .pzfl = 1, .rq = QDate(2026, 2, 8), .itembm = "100201", .jfje = "5"});
    }
};

// The condition dialog as the main menu makes it, and a run of it.
struct Run {
    // Names the dialog "mxz1" as the menu does; the destructor deletes whatever "mxz" window a
    // test left behind.
    explicit Run(Books& set) : dialog(&set.conn()) { dialog.setObjectName(QStringLiteral("mxz1")); }
    ~Run() { delete books::findWindow(QStringLiteral("mxz")); }

    // Defaults to months 2..3 of 2026 and returns the window found after BitBtn1, or null when a
    // refused run made no window.
    Tmxz* ok(const QString& start, const QString& end, int first = 2, int last = 3, int year = 2026) {
        dialog.show();
        dialog.setPeriod(year, first, last);
        dialog.dxButtonEdit1->setText(start);
        dialog.dxButtonEdit2->setText(end);
        dialog.BitBtn1Click();
        return window();
    }
    static Tmxz* window() { return qobject_cast<Tmxz*>(books::findWindow(QStringLiteral("mxz"))); }

    Tmxz1 dialog;
};

// One "code-name" entry per ComboBox1 item, in list order.
QStringList chooser(const Tmxz& w) {
    QStringList out;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        out << w.ComboBox1->itemText(i);
    return out;
}

// The summaries and voucher numbers of the shown rows, "摘要/号".
QStringList shown(const Tmxz& w) {
    QStringList out;
    db::Query& q = *w.ADOQuery1;
    for (int r = 0; r < q.recordCount(); ++r) {
        // Rows without a voucher number, such as the opening balance and the totals, end in a bare
        // slash, e.g. "期初余额/".
        const QVariant no = q.valueAt(r, q.fieldIndex("pzbh"));
        out << q.valueAt(r, q.fieldIndex("pzzy")).toString() + "/" +
                   (no.isNull() ? QString() : no.toString());
    }
    return out;
}

void selectRow(Tmxz& w, const QString& pzzyAndNo) {
    // setRecNo counts from 1 while the list index counts from 0. A missing row fails the check,
    // but QVERIFY returns only from this helper.
    const int at = int(shown(w).indexOf(pzzyAndNo));
    QVERIFY2(at >= 0, qPrintable(pzzyAndNo));
    w.ADOQuery1->setRecNo(at + 1);
}

} // namespace

using namespace bookwindows;

class TestMxz : public QObject {
    Q_OBJECT
private slots:
    void init() { startOfTest(); }

    void cleanup() { dropWindows(); }

    // By these checks the fixture's current period is March 2026; CheckBox1 starts ticked and
    // CheckBox2 does not.
    void firstShowingTakesTheCurrentPeriodAndClosingOnlyHides() {
        Books set;
        Tmxz1 d(&set.conn());
        d.show();
        QCOMPARE(d.year(), 2026);
        QCOMPARE(d.startMonth(), 3);
        QCOMPARE(d.endMonth(), 3);
        QVERIFY(d.CheckBox1->isChecked());
        QVERIFY(!d.CheckBox2->isChecked());
        QVERIFY(d.ProgressBar1->isHidden());
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);

        d.setPeriod(2025, 2, 2);
        d.dxButtonEdit1->setText("1001");
        // BitBtn2 hides the dialog without WA_DeleteOnClose, so the same object comes back at the
        // next show. It keeps the year 2025, month 2 and start code as they were left, rather than
        // resetting to the current period.
        d.BitBtn2Click();
        QVERIFY(!d.isVisible());
        QVERIFY(!d.testAttribute(Qt::WA_DeleteOnClose));
        d.show();
        QCOMPARE(d.year(), 2025);
        QCOMPARE(d.startMonth(), 2);
        QCOMPARE(d.dxButtonEdit1->text(), QString("1001"));
    }

    void theStartNeverPassesTheEndAndTheYearStopsAtItsBounds() {
        Books set;
        Tmxz1 d(&set.conn());
        d.show();
        d.setPeriod(2026, 3, 5);
        // Combo indexes are the month minus one.
        d.ComboBox2->setCurrentIndex(7); // start 8 pushes the end along
        QCOMPARE(d.endMonth(), 8);
        d.ComboBox3->setCurrentIndex(1); // end 2 pulls the start back
        QCOMPARE(d.startMonth(), 2);
        // The year spin box holds to 1900..2050, so stepping past either bound leaves the year
        // where it was.
        d.dxSpinEdit1->setValue(2050);
        d.dxSpinEdit1->stepUp();
        QCOMPARE(d.year(), 2050);
        d.dxSpinEdit1->setValue(1900);
        d.dxSpinEdit1->stepDown();
        QCOMPARE(d.year(), 1900);
    }

    void refusals_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        // The current period is 2026-03, so start months are accepted only from the opening year
        // 2026 up to March 2026; each row here is refused with exactly one message.
        QTest::newRow("before the opening year") << 2025 << 12 << "1001"
                                                 << ""
                                                 << "起始月份不能小于开帐日期";
        QTest::newRow("after the current month") << 2026 << 4 << "1001"
                                                 << ""
                                                 << "起始月份不能大于当前会计月份";
        QTest::newRow("after the current year") << 2027 << 1 << "1001"
                                                << ""
                                                << "起始月份不能大于当前会计月份";
        // A start of one space counts as empty once trimmed, and with an empty end no range is
        // left at all.
        QTest::newRow("no range") << 2026 << 2 << " "
                                  << ""
                                  << "请选择科目范围    ";
        QTest::newRow("range upside down") << 2026 << 2 << "1002"
                                           << "1001"
                                           << "选择科目范围应按从小到大的次序";
    }

    void refusals() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        Books set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        // The end month is 12, so the start month alone decides the period checks. The message
        // must match exactly, trailing spaces included, and the start text stays as typed.
        QVERIFY(!run.ok(start, end, month, 12, year));
        QCOMPARE(answers.messageTexts(), QStringList{message});
        QVERIFY(run.dialog.isVisible());
        QVERIFY(!Run::window());
        QCOMPARE(run.dialog.dxButtonEdit1->text(), start);
    }

    void theRangeListsEveryLevelInCodeOrder_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("accounts");
        // Codes compare as strings, so 100101 falls between 1001 and 1002, while 100201 sorts
        // after 1002 and is left out.
        QTest::newRow("1001..1002") << "1001"
                                    << "1002" << QStringList{"1001-现金", "100101-人民币", "1002-银行存款"};
        // An empty end leaves the range open upward, and an empty start (next row) leaves it open
        // downward.
        QTest::newRow("from 1003 on") << "1003"
                                      << "" << QStringList{"1003-其他货币资金", "2001-短期借款"};
        QTest::newRow("up to 1002") << ""
                                    << "1002" << QStringList{"1001-现金", "100101-人民币", "1002-银行存款"};
        // The start is trimmed before the comparison, so " 1002 " to "1002" lists only 1002.
        QTest::newRow("trimmed") << " 1002 "
                                 << "1002" << QStringList{"1002-银行存款"};
    }

    void theRangeListsEveryLevelInCodeOrder() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, accounts);
        Books set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        Tmxz* w = run.ok(start, end);
        QVERIFY(w);
        QCOMPARE(chooser(*w), accounts);
        // Each run starts on the first entry, and shownAccount is that entry's code, the part
        // before "-".
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->shownAccount(), accounts.first().section('-', 0, 0));
        QVERIFY(!run.dialog.isVisible());
        QVERIFY(run.dialog.ProgressBar1->isHidden());
        QVERIFY(w->isVisible());
        QCOMPARE(answers.messages().size(), 0);
    }

    void theWindowShowsOneAccountWithItsLabels() {
        Books set;
        Run run(set);
        // Label4 and Label5 show the year and month span the dialog gave; Label6 shows the shown
        // account's code and name.
        Tmxz* w = run.ok("1001", "1002");
        QCOMPARE(w->Label4->text(), QString("2026年"));
        QCOMPARE(w->Label5->text(), QString("2月--3月"));
        QCOMPARE(w->Label6->text(), QString("1001  现金"));
        // The query holds exactly the rows the window's row store keeps for 1001.
        QCOMPARE(w->ADOQuery1->recordCount(), int(w->rows().rowsOf("1001").size()));
        // A summary account's book lists its sub-account's lines.
        QVERIFY(shown(*w).contains("收款/1"));

        w->ComboBox1->setCurrentIndex(2);
        QCOMPARE(w->shownAccount(), QString("1002"));
        QCOMPARE(w->Label6->text(), QString("1002  银行存款"));
        QCOMPARE(w->ADOQuery1->recordCount(), int(w->rows().rowsOf("1002").size()));
        // The plain layout shows dxDBGrid1 and leaves dxDBGrid2 hidden and without a model.
        QVERIFY(w->dxDBGrid1->isVisibleTo(w));
        QVERIFY(!w->dxDBGrid2->isVisibleTo(w));
        QCOMPARE(w->dxDBGrid2->model(), nullptr);

        // A second run refills the same window.
        Tmxz* again = run.ok("1002", "1002");
        QCOMPARE(again, w);
        QCOMPARE(chooser(*w), QStringList{"1002-银行存款"});
    }

    void aNewRunShowsTheFirstAccountAgain() {
        Books set;
        Run run(set);
        Tmxz* w = run.ok("1001", "1002");
        // Moving to 1002 before pressing 确定 again shows that a new run does not carry the
        // selection over.
        w->ComboBox1->setCurrentIndex(2);
        QCOMPARE(w->shownAccount(), QString("1002"));
        // 确定 again, the same range: the first entry, as for any new run.
        QCOMPARE(run.ok("1001", "1002"), w);
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->shownAccount(), QString("1001"));
        QCOMPARE(w->Label6->text(), QString("1001  现金"));
    }

    void theForeignLayoutShowsTheBandedGrid() {
        Books set;
        Run run(set);
        // Index 1 of the dialog's ComboBox1 picks the banded grid dxDBGrid2 with five bands, and
        // dxDBGrid1 is left without a model.
        run.dialog.ComboBox1->setCurrentIndex(1);
        Tmxz* w = run.ok("100101", "100101");
        QVERIFY(w->dxDBGrid2->isVisibleTo(w));
        QVERIFY(!w->dxDBGrid1->isVisibleTo(w));
        QCOMPARE(w->dxDBGrid1->model(), nullptr);
        QCOMPARE(w->dxDBGrid2->bands(), QStringList({"", "借方金额", "贷方金额", "", "余额"}));
    }

    void postedOnlyLeavesTheUnpostedVoucherOut() {
        Books set;
        Run run(set);
        // With CheckBox1 ticked, as on first showing, the unposted March voucher 2 is listed.
        // Unticking it drops that voucher, while posted voucher 1 stays.
        QVERIFY(run.ok("100101", "100101")->rows().size() > 0);
        QVERIFY(shown(*Run::window()).contains("/2"));
        run.dialog.CheckBox1->setChecked(false);
        Tmxz* w = run.ok("100101", "100101");
        QVERIFY(!shown(*w).contains("/2"));
        QVERIFY(shown(*w).contains("收款/1"));
    }

    void anAccountWithoutABookShowsItsFullName() {
        Books set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        // With CheckBox2 ticked, the range 1002..1003 lists 100201 in between and also 1003, which
        // has no lines.
        run.dialog.CheckBox2->setChecked(true);
        Tmxz* w = run.ok("1002", "1003");
        QCOMPARE(chooser(*w), QStringList({"1002-银行存款", "100201-工行", "1003-其他货币资金"}));
        w->ComboBox1->setCurrentIndex(2);
        QCOMPARE(w->ADOQuery1->recordCount(), 0);
        QCOMPARE(w->Label6->text(), QString("1003  其他货币资金"));

        // Nothing to print for the shown account; an empty book prints nothing at all.
        standIn("Tprintform");
        // BitBtn3 on an account with no rows does nothing, and so does BitBtn4 on a run whose only
        // account has none; neither executes a print dialog.
        w->BitBtn3Click();
        QCOMPARE(answers.execCount(), 0);
        Tmxz* empty = run.ok("1003", "1003");
        empty->BitBtn4Click();
        QCOMPARE(answers.execCount(), 0);
    }

    void neighbouringVouchersAlternateTheirShade() {
        Books set;
        Run run(set);
        Tmxz* w = run.ok("100101", "100101");
        // Rows start with the opening balance. Each month's lines follow in voucher order, then
        // come a month total and a year total.
        QCOMPARE(shown(*w), QStringList({"期初余额/", "收款/1", "/3", "/3", "本月合计/", "本年累计/", "/2",
                                         "本月合计/", "本年累计/"}));
        QList<int> ordinals;
        for (int r = 0; r < w->ADOQuery1->recordCount(); ++r)
            ordinals << w->hh(r);
        // hh gives each voucher a running ordinal. The lines of one voucher share it (voucher 3 →
        // 2, 2), and the two total rows of a month share one (3, 3 and 5, 5).
        QCOMPARE(ordinals, QList<int>({0, 1, 2, 2, 3, 3, 4, 5, 5}));
        const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
        // Even ordinals paint white and odd ones the tool-tip base colour, so voucher 3's two
        // lines, at ordinal 2, both stay white.
        QCOMPARE(w->rowColor(0), QColor(Qt::white));
        QCOMPARE(w->rowColor(1), tip);
        QCOMPARE(w->rowColor(2), QColor(Qt::white));
        QCOMPARE(w->rowColor(3), QColor(Qt::white));
    }

    void theWindowStandsBelowTheMainWindowsToolArea() {
        Tmainform main;
        main.resize(1000, 700);
        Books set;
        Run run(set);
        Tmxz* w = run.ok("1001", "1001");
        // Against a 1000 × 700 main window the book opens at (0, 50), sized 992 × 642 and kept on
        // top.
        QCOMPARE(w->pos(), QPoint(0, 50));
        QCOMPARE(w->size(), QSize(992, 642));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        // Closing frees the window; the dialog stays, hidden, with its values.
        QPointer<Tmxz> gone = w;
        // BitBtn5 schedules the window's deletion; DeferredDelete events must be delivered before
        // the QPointer turns null.
        w->BitBtn5Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        QVERIFY(!run.dialog.isVisible());
        w = nullptr;
        run.dialog.show();
        QCOMPARE(run.dialog.dxButtonEdit1->text(), QString("1001"));
    }

    void conditionsShowTheDialogAgain() {
        Books set;
        Run run(set);
        Tmxz* w = run.ok("1001", "1001");
        QVERIFY(!run.dialog.isVisible());
        // BitBtn1 on the window shows the dialog again with the values of the last run.
        w->BitBtn1Click();
        QVERIFY(run.dialog.isVisible());
        QCOMPARE(run.dialog.startMonth(), 2);
    }

    void showVoucherOpensTheFormByItsKey_data() {
        QTest::addColumn<QString>("handedBack");
        QTest::addColumn<bool>("rebuilt");
        // Only "pz_modified" handed back through return_text makes the window rebuild. Any other
        // text leaves the rows as they were, the deleted voucher included.
        QTest::newRow("changed") << "pz_modified" << true;
        QTest::newRow("left alone") << "" << false;
    }

    void showVoucherOpensTheFormByItsKey() {
        QFETCH(QString, handedBack);
        QFETCH(bool, rebuilt);
        Books set;
        dialogs::ScriptedResponder answers;
        QDialog* form = standIn("Tzw_kjpz");
        QVERIFY(form);
        Run run(set);
        Tmxz* w = run.ok("1001", "1002");
        // Index 1 of the 1001..1002 list is 100101, and its February voucher 1 is then selected.
        w->ComboBox1->setCurrentIndex(1);
        selectRow(*w, "收款/1");
        // Setting "stale" here lets the entry check show that the window clears return_text before
        // opening the form.
        sys().return_text = "stale";
        QList<int> key;
        int mode = 0;
        QDialog* opened = nullptr;
        QString textOnEntry = "unread";
        bool onTopDuringVisit = false;
        QPoint placeDuringVisit;
        answers.answerExec([&](QDialog* d) {
            const SysPublic& s = sys();
            key = {s.voucher_year, s.voucher_month, s.voucher_no};
            mode = s.open_mode;
            opened = d;
            textOnEntry = s.return_text;
            onTopDuringVisit = w->windowFlags() & Qt::WindowStaysOnTopHint && w->isVisible();
            placeDuringVisit = w->pos();
            // The operator deletes the voucher in the form.
            set.conn().exec("delete from account where kjnf = 2026 and kjyf = 2 and pzbh = 1");
            sys().return_text = handedBack;
            return int(QDialog::Accepted);
        });
        w->BitBtn2Click();
        QCOMPARE(answers.execCount(), 1);
        // The key comes from the selected row (year 2026, month 2, voucher 1), and the form opens
        // with open_mode 2.
        QCOMPARE(key, QList<int>({2026, 2, 1}));
        QCOMPARE(mode, 2);
        QCOMPARE(opened, form);
        QVERIFY(textOnEntry.isEmpty());
        // The book is left as it stands (the form comes up in front of it).
        QVERIFY(onTopDuringVisit);
        QCOMPARE(placeDuringVisit, w->pos());
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w->isVisible());
        QCOMPARE(w->shownAccount(), QString("100101"));
        QCOMPARE(w->ComboBox1->currentIndex(), 1);
        // With "pz_modified" the book is rebuilt without the deleted voucher; either way the
        // account choice and the labels stay as before.
        QCOMPARE(shown(*w).contains("收款/1"), !rebuilt);
        QCOMPARE(w->Label4->text(), QString("2026年"));
    }

    void showVoucherOnRowsWithoutANumberOpensNothing_data() {
        QTest::addColumn<QString>("row");
        // Opening and total rows carry no voucher number, so neither BitBtn2 nor a double-click
        // opens a form.
        QTest::newRow("opening") << "期初余额/";
        QTest::newRow("month total") << "本月合计/";
        QTest::newRow("year total") << "本年累计/";
    }

    void showVoucherOnRowsWithoutANumberOpensNothing() {
        QFETCH(QString, row);
        Books set;
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kjpz");
        Run run(set);
        Tmxz* w = run.ok("100101", "100101");
        selectRow(*w, row);
        w->BitBtn2Click();
        // The double-click passes the query's current row index.
        emit w->dxDBGrid1->rowDoubleClicked(w->ADOQuery1->currentIndex());
        QCOMPARE(answers.execCount(), 0);
    }

    void printingHandsTheRowsAndThePeriodToTheService_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("key");
        // 打印预览 (BitBtn3) prints the shown account's rows under the key "mxz"; 全部打印 (BitBtn4)
        // prints every account's rows under "mxz1".
        QTest::newRow("打印预览") << false << "mxz";
        QTest::newRow("全部打印") << true << "mxz1";
    }

    void printingHandsTheRowsAndThePeriodToTheService() {
        QFETCH(bool, all);
        QFETCH(QString, key);
        Books set;
        dialogs::ScriptedResponder answers;
        register_book_windows();
        Tprintform* service = printService();
        Run run(set);
        Tmxz* w = run.ok("1001", "1002");
        w->ComboBox1->setCurrentIndex(1);
        const int shownRows = w->ADOQuery1->recordCount();

        QStringList texts;
        QString error = "not printed";
        SysPublic request;
        int printed = -1;
        // The answer reads sys(), the dataset's row count and the rendered texts while the print
        // form is executed, then rejects it.
        answers.answerExec([&](QDialog*) {
            request = sys();
            printed = service->RMDBDataSet1.rowCount();
            texts = printedTexts(*service, &error);
            return int(QDialog::Rejected);
        });
        all ? w->BitBtn4Click() : w->BitBtn3Click();
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(request.print_form_key, key);
        QCOMPARE(request.print_param_count, 2);
        QCOMPARE(request.print_param_name[0], QString("会计年度"));
        QCOMPARE(request.print_param_value[0], QString("2026年"));
        QCOMPARE(request.print_param_name[1], QString("期间"));
        QCOMPARE(request.print_param_value[1], QString("2月--3月"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Printing everything hands over rows().size() rows, covering every account in the range;
        // otherwise only the shown 100101 rows are handed over.
        QCOMPARE(printed, all ? w->rows().size() : shownRows);
        QVERIFY(texts.contains("会计年度：2026年    期间：2月--3月"));
        // The heading joins the level names with "/", so 100101 prints as 现金/人民币; 1001's own
        // heading appears only when everything is printed.
        QVERIFY(texts.contains("科目：100101  现金/人民币"));
        QCOMPARE(texts.contains("科目：1001  现金"), all);
        QVERIFY(texts.contains("收款"));
        QVERIFY(texts.contains("2026-02-05"));
        // The window's own rows are as they were.
        QCOMPARE(w->ADOQuery1->recordCount(), shownRows);
        QCOMPARE(w->shownAccount(), QString("100101"));
    }

    void theAccountButtonsPickFromTheChart() {
        Books set;
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kmzd");
        Tmxz1 d(&set.conn());
        int mode = 0;
        answers.answerExec([&](QDialog*) {
            // The chart form is opened with open_mode 2, and its pick comes back in return_text.
            mode = sys().open_mode;
            sys().return_text = "1002";
            return int(QDialog::Accepted);
        });
        // Picking the start here also fills the end; the end button (808) changes only the end,
        // and a rejected pick with an empty return_text (815) leaves the end as it was.
        d.dxButtonEdit1ButtonClick();
        QCOMPARE(mode, 2);
        QCOMPARE(d.dxButtonEdit1->text(), QString("1002"));
        QCOMPARE(d.dxButtonEdit2->text(), QString("1002"));
        answers.answerExec([&](QDialog*) {
            sys().return_text = "100201";
            return int(QDialog::Accepted);
        });
        d.dxButtonEdit2ButtonClick();
        QCOMPARE(d.dxButtonEdit1->text(), QString("1002"));
        QCOMPARE(d.dxButtonEdit2->text(), QString("100201"));
        answers.answerExec([&](QDialog*) {
            sys().return_text.clear();
            return int(QDialog::Rejected);
        });
        d.dxButtonEdit2ButtonClick();
        QCOMPARE(d.dxButtonEdit2->text(), QString("100201"));
    }

    void theProgressBarStepsByTenOverTheAccounts() {
        Books set;
        Run run(set);
        QList<int> steps;
        // Only values set while the bar is visible are recorded, so resetting and hiding it after
        // the run adds nothing.
        connect(run.dialog.ProgressBar1, &QProgressBar::valueChanged, this, [&](int v) {
            if (run.dialog.ProgressBar1->isVisible())
                steps << v;
        });
        // Six accounts: k = 1, so the bar moves after every second one.
        QVERIFY(run.ok("1001", "2001"));
        // The range 1001..2001 holds six accounts: 1001, 100101, 1002, 100201, 1003 and 2001.
        // Three moves of ten give 10, 20, 30.
        QCOMPARE(steps, QList<int>({10, 20, 30}));
        QVERIFY(run.dialog.ProgressBar1->isHidden());
    }

    void theMainMenuOpensOneDialogAndShowsItAgain() {
        Books set;
        register_book_windows();
        Tmainform main;
        // N86 makes the dialog "mxz1" once. Run again after BitBtn2 has hidden the dialog, it
        // shows the same dialog instead of making a second one.
        main.runFunction("N86", false);
        QCOMPARE(windowsNamed("mxz1"), 1);
        auto* d = qobject_cast<Tmxz1*>(books::findWindow("mxz1"));
        QVERIFY(d && d->isVisible());
        d->BitBtn2Click();
        main.runFunction("N86", false);
        QCOMPARE(windowsNamed("mxz1"), 1);
        QVERIFY(d->isVisible());
        delete d;
    }

    void aDatabaseErrorDuringTheRunIsShownAndTheDialogStays() {
        Books set;
        dialogs::ScriptedResponder answers;
        Run run(set);
        // With the account table dropped, the run's database work fails after a window already
        // exists.
        set.conn().exec("drop table account");
        // The window stays hidden and the error comes as one critical message; the dialog stays
        // open and its progress bar is hidden again.
        QVERIFY(run.ok("1001", "1002"));
        QCOMPARE(answers.messages().size(), 1);
        QCOMPARE(answers.messages().first().icon, dialogs::Icon::Critical);
        QVERIFY(!answers.messages().first().text.isEmpty());
        QVERIFY(run.dialog.isVisible());
        QVERIFY(run.dialog.ProgressBar1->isHidden());
        QVERIFY(!Run::window()->isVisible());
    }

    void theMenuMakesTheDialogOnceByItsName() {
        register_book_windows();
        // formfactory makes the dialog by its class name and gives it the object name "mxz1" that
        // the lookups use; registration also provides default templates for both print keys.
        QWidget* d = formfactory::create("Tmxz1");
        QVERIFY(qobject_cast<Tmxz1*>(d));
        QCOMPARE(d->objectName(), QString("mxz1"));
        QVERIFY(defaultTemplate("mxz") && defaultTemplate("mxz1"));
        delete d;
    }
};

QTEST_MAIN(TestMxz)
#include "test_mxz.moc"
