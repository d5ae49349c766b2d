// The opening figures on real sets under the offscreen platform: the year
// dialog, the columns a year may type in, the computed 期初余额, rows written
// as they are posted, the department, project and foreign dialogs, and the
// trial check with its exact texts.

#include "ledger/base/bmqc.h"
#include "ledger/base/kmqc.h"
#include "ledger/base/kmqc1.h"
#include "ledger/base/openings.h"
#include "ledger/base/wbqc.h"
#include "ledger/base/xmqc.h"
#include "ledger/closing/closing.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/dialogs/dialogs.h"
#include "tests/keyboard.h"
#include "tests/ledger/base/base_fixture.h"
#include "tests/ledger/base/window_answers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Parses a yuan amount such as "50.5" into Money. The tests pass only literal amounts that are
// known to parse.
Money yuan(const char* text) {
    return *Money::parse(text);
}

// A set of 2024 opened in `openMonth`, standing in `curYear`/`curMonth`.
class OpeningSet : public BaseSet {
public:
    // Builds a set whose opening year and month and whose current year and month are given
    // separately. The same two opening values go into both the in-memory SysPublic and the ztxx
    // row, so the windows see one opening date whichever source they read.
    explicit OpeningSet(int openYear = 2024, int openMonth = 4, int curYear = 2024, int curMonth = 4)
        : BaseSet({4, 2, 2, 0, 0, 0}, curYear, curMonth) {
        SysPublic& s = sys();
        s.open_year = quint16(openYear);
        s.open_month = quint16(openMonth);
        // Every ztxx row gets the opening year and month. The fixture works with a single set.
        conn().exec(QStringLiteral("update ztxx set qykjnf = ?, qykjyf = ?"), {openYear, openMonth});
    }
    // An account with its balance row of `year`: code, class, direction,
    // the three figures in yuan.
    void opening(const QString& code, int zl, int jhd, const char* ncye, const char* ljjf = "0",
                 const char* ljdf = "0", int year = 2024, int bmhs = 0, int xmhs = 0, int wbhs = 0) {
        // The account is named after its code plus 名. The grid and dialog tests compare against
        // that name, e.g. "2001名" and the label "1122  1122名".
        account(code, code + QStringLiteral("名"), zl, jhd, bmhs, xmhs, wbhs);
        // Stores the three yuan figures as Money in the balance row of `year`. The tests read them
        // back in cents, so "1000" is expected as 100000.
        conn().exec(QStringLiteral(
                        "insert into accountcount (itembm, kjnf, ncye, ljjf, ljdf) values (?, ?, ?, ?, ?)"),
                    {code, year, QVariant::fromValue(yuan(ncye)), QVariant::fromValue(yuan(ljjf)),
                     QVariant::fromValue(yuan(ljdf))});
    }
    // Departments are all inserted at the top level with parent -1. A nesting such as 01 over 0101
    // can come only from the codes themselves.
    void departments(const QStringList& codes) {
        for (const QString& code : codes)
            conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, ?, ?)"),
                        {code, QStringLiteral("部门") + code});
    }
    // Projects are inserted in the order given, which lets a test check that the dialog lists them
    // however they were stored.
    void projects(const QStringList& codes) {
        for (const QString& code : codes)
            conn().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"),
                        {code, QStringLiteral("项目") + code});
    }
    // The stored breakdown of an account as "code=amount", in code order.
    QStringList breakdown(const QString& table, const QString& code, int year = 2024) {
        // bmqc is keyed by department code. Any other table name is read as a project breakdown
        // keyed by xmbm.
        const QString column =
            table == QLatin1String("bmqc") ? QStringLiteral("bmbm") : QStringLiteral("xmbm");
        QStringList out;
        db::Query q(&conn());
        // The code column is aliased to c so that one reader serves both tables. Ordering by the
        // code makes the result stable, e.g. {"0102=300.00", "02=50.50"}.
        q.setSql(QStringLiteral("select %1 as c, qcye from %2 where kjnf = :y and itembm = :k order by %1")
                     .arg(column, table));
        q.setParam(QStringLiteral("y"), year);
        q.setParam(QStringLiteral("k"), code);
        q.open();
        // Only stored rows appear. A test expecting an empty list therefore proves that no row was
        // written, not merely that zero was written.
        for (; !q.eof(); q.next())
            out << q.asString(QStringLiteral("c")) + QLatin1Char('=') +
                       q.asMoney(QStringLiteral("qcye")).toString();
        return out;
    }
};

// The grid window on `year`, freed at the end.
struct Grid {
    // The test owns the window through unique_ptr, so it must not free itself on close.
    std::unique_ptr<Tkmqc> w;
    // Opens the grid for `year` directly, skipping the year dialog. A refused year fails the test
    // inside the constructor.
    explicit Grid(OpeningSet& set, int year = 2024) : w(new Tkmqc(set.conn())) {
        // Closing the window only hides it. This lets tests check isVisible() after close()
        // without touching a freed object.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // QVERIFY inside a void constructor returns early on failure and leaves the window
        // unopened.
        QVERIFY(w->openYear(year));
    }
    // Moves the query cursor onto the account's row. Any pending edit of the row being left is
    // written by that move, as aRowIsWrittenWhenTheCursorLeavesIt shows.
    void at(const QString& code) { QVERIFY(w->ADOQuery1->locate(QStringLiteral("itembm"), code)); }
    // The text the grid shows in the row of `code` under `field`.
    QString shown(const QString& code, const char* field) {
        // Locating first makes the query's current index the model row to read. The lookup is
        // therefore by account code, not by position.
        at(code);
        const int column = w->dxDBGrid1->columnOfField(QString::fromLatin1(field));
        QAbstractItemModel* m = w->dxDBGrid1->view()->model();
        // Reads the display role, so the result is the formatted text: "1,200.00", "借", or an
        // empty string for a zero figure.
        return m->data(m->index(w->ADOQuery1->currentIndex(), column)).toString();
    }
    bool editable(const char* field) {
        // A column counts as typable when the grid column is not read-only. The window sets this
        // per year from the opening date.
        return !w->dxDBGrid1->column(w->dxDBGrid1->columnOfField(QString::fromLatin1(field))).readOnly;
    }
};

// The text the grid of `w` shows in `row` under `field`.
QString shownIn(Tkmqc& w, int row, const char* field) {
    // Reads by model row without moving the cursor. This matters after keyboard entry, where
    // locating would itself write the row.
    QAbstractItemModel* m = w.dxDBGrid1->view()->model();
    return m->data(m->index(row, w.dxDBGrid1->columnOfField(QString::fromLatin1(field)))).toString();
}

} // namespace

// Each test builds its own set and windows. A ScriptedResponder created before the window captures
// the message boxes and dialog execs that the code under test raises, so each test can assert
// their exact texts and captions.
class TestOpenings : public QObject {
    Q_OBJECT
private slots:
    // Year 2024 lies between an opening year of 2024 and a current year of 2024. 2023 and 2025
    // fall on either side of that range, and each has its own refusal text.
    void theYearDialogRefusesTwoYears_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("before the opening year") << 2023 << "年份不能小于开帐年份";
        QTest::newRow("after the current year") << 2025 << "年份不能大于当前会计年份";
        QTest::newRow("the current year") << 2024 << "";
    }
    // An empty refusal means the year is accepted. The dialog must then close and the grid open on
    // that year.
    void theYearDialogRefusesTwoYears() {
        QFETCH(int, year);
        QFETCH(QString, refusal);
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "1000");
        dialogs::ScriptedResponder answers;
        QPointer<Tkmqc1> dialog = new Tkmqc1(set.conn());
        dialog->show();
        // The dialog starts on the current accounting year.
        QCOMPARE(dialog->SpinEdit1->value(), 2024);
        dialog->SpinEdit1->setValue(year);
        // The OK handler is called directly, so no event loop is needed for the check.
        dialog->BitBtn1Click();
        QCOMPARE(answers.messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (!refusal.isEmpty())
            QCOMPARE(answers.messages().first().caption, QStringLiteral("提示信息"));
        // A refused year keeps the dialog up for another try. An accepted one hides it.
        QCOMPARE(dialog->isVisible(), !refusal.isEmpty());
        QPointer<Tkmqc> grid = Tkmqc::find();
        // Tkmqc::find() locates the open grid window. It exists only when the year was accepted.
        QCOMPARE(grid != nullptr, refusal.isEmpty());
        if (grid) {
            QCOMPARE(grid->year(), 2024);
            QCOMPARE(grid->ADOQuery1->recordCount(), 1);
            // The grid opened from the dialog is expected to stay on top of other windows.
            QVERIFY(grid->windowFlags() & Qt::WindowStaysOnTopHint);
            grid->close();
        }
        // Deleting the dialog and then flushing deferred deletions lets a closed grid free itself.
        // The QPointer must then be null in both cases.
        delete dialog.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!grid);
    }

    // With an opening year of 2023 and a current year of 2024, 2023 is an earlier year that may
    // only be viewed. 2024 may be typed in.
    void aNewYearReloadsTheGridAndItsRights() {
        OpeningSet set(2023, 1, 2024, 2);
        set.opening(QStringLiteral("1001"), 1, 1, "1000");
        // Raw stored 700 shows as 7.00, since amounts are held in cents.
        set.conn().exec(
            QStringLiteral("insert into accountcount (itembm, kjnf, ncye) values ('1001', 2023, 700)"));
        Grid g(set, 2023);
        // The grid of 2023 shows 2023's row, not 2024's 1000.
        QCOMPARE(g.shown(QStringLiteral("1001"), "ncye"), QStringLiteral("7.00"));
        QVERIFY(!g.editable("ncye"));
        // The dialog starts on 2024. Accepting it must reuse the grid already open rather than
        // create a second one.
        auto* dialog = new Tkmqc1(set.conn());
        dialog->show();
        dialog->BitBtn1Click();
        // The same window is expected back from find(), now switched to 2024.
        QCOMPARE(Tkmqc::find(), g.w.get());
        QCOMPARE(g.w->year(), 2024);
        // Switching the year reloads both the figures and the column rights: ncye becomes typable.
        QCOMPARE(g.shown(QStringLiteral("1001"), "ncye"), QStringLiteral("1,000.00"));
        QVERIFY(g.editable("ncye"));
    }

    // The year opening is typable in the opening year and in any later one. The debit and credit
    // before the opening month are typable only when there were months before it.
    void theColumnsAYearMayTypeIn_data() {
        QTest::addColumn<int>("openYear");
        QTest::addColumn<int>("openMonth");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("ncye");
        QTest::addColumn<bool>("accumulated");
        // Opened in January, so no month precedes the opening and ljjf and ljdf stay read-only.
        QTest::newRow("opened in January of the current year") << 2024 << 1 << 2024 << true << false;
        QTest::newRow("opened in April of the current year") << 2024 << 4 << 2024 << true << true;
        QTest::newRow("the current year after the opening one") << 2023 << 1 << 2024 << true << true;
        // A year before the current one is shown only, so every figure is read-only.
        QTest::newRow("an earlier year") << 2023 << 1 << 2023 << false << false;
    }
    // openYear, openMonth and year come from the data row. The current date is fixed at April
    // 2024.
    void theColumnsAYearMayTypeIn() {
        QFETCH(bool, ncye);
        QFETCH(bool, accumulated);
        OpeningSet set(fetched<int>("openYear"), fetched<int>("openMonth"), 2024, 4);
        Grid g(set, fetched<int>("year"));
        QCOMPARE(g.editable("ncye"), ncye);
        QCOMPARE(g.editable("ljjf"), accumulated);
        QCOMPARE(g.editable("ljdf"), accumulated);
        // The code, name, direction, computed balance and aid-flag columns are display-only in
        // every case.
        for (const char* shownOnly : {"itembm", "kmmc", "jhdmc", "qcye", "fzhsmc"})
            QVERIFY(!g.editable(shownOnly));
    }

    // qcye is derived from the year opening and the accumulated figures by the account's
    // direction. Debit 1001 gives 1000 + 300 - 100 = 1200. Credit 2001 gives 1000 - 300 + 100 =
    // 800.
    void theOpeningBalanceFollowsTheDirection() {
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "1000", "300", "100");
        set.opening(QStringLiteral("2001"), 2, 0, "1000", "300", "100", 2024, 1, 1, 1);
        Grid g(set);
        // 1001 was created with jhd 1, which shows as 借 (debit).
        QCOMPARE(g.shown(QStringLiteral("1001"), "qcye"), QStringLiteral("1,200.00"));
        QCOMPARE(g.shown(QStringLiteral("1001"), "jhdmc"), QStringLiteral("借"));
        // 2001 was created with jhd 0. Its credit direction turns the signs: 1000 - 300 + 100 =
        // 800.
        QCOMPARE(g.shown(QStringLiteral("2001"), "qcye"), QStringLiteral("800.00"));
        QCOMPARE(g.shown(QStringLiteral("2001"), "jhdmc"), QStringLiteral("贷"));
        // With all three aid flags set, the names are listed in the order foreign, department,
        // project, regardless of the order of the arguments.
        QCOMPARE(g.shown(QStringLiteral("2001"), "fzhsmc"), QStringLiteral("外币核算,部门核算,项目核算"));
        QCOMPARE(g.shown(QStringLiteral("2001"), "kmmc"), QStringLiteral("2001名"));
    }

    // Setting field values only edits the cursor row in memory. Moving off the row is what posts
    // it to accountcount.
    void aRowIsWrittenWhenTheCursorLeavesIt() {
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "0");
        set.opening(QStringLiteral("1002"), 1, 1, "0");
        Grid g(set);
        g.at(QStringLiteral("1001"));
        // 1000 yuan typed but not yet written; the stored balance below must still be 0.
        g.w->ADOQuery1->setValue(QStringLiteral("ncye"), QVariant::fromValue(yuan("1000")));
        g.w->ADOQuery1->setValue(QStringLiteral("ljjf"), QVariant::fromValue(yuan("300")));
        // balance() reads the stored figure in cents.
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")), 0);
        // Leaving the row posts it: 1000 yuan becomes 100000 cents and 300 becomes 30000.
        g.w->ADOQuery1->next();
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")), 100000);
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ljjf")), 30000);
        // The posted month columns are no part of the row and stay.
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("jf1")), 0);
        // After the write the query has no pending change, so a later move writes nothing twice.
        QVERIFY(!g.w->ADOQuery1->isModified());
    }

    // With 60 accounts in a small window, the cell being edited is scrolled off the origin. The
    // check is that posting the row on a click neither jumps the scroll nor loses the clicked
    // cell.
    void aWrittenRowLeavesTheGridWhereTheUserClicked() {
        OpeningSet set;
        for (int i = 0; i < 60; ++i)
            set.opening(QString::number(1001 + i), 1, 1, "0");
        Grid g(set);
        controls::DBGrid* grid = g.w->dxDBGrid1;
        QTableView* view = grid->view();
        // 520x320 is small enough that row 40 and the ljjf column need both scroll bars.
        g.w->resize(520, 320);
        g.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
        const int ncye = grid->columnOfField(QStringLiteral("ncye"));
        const int ljjf = grid->columnOfField(QStringLiteral("ljjf"));
        // A click must land inside the visible viewport. Otherwise it would test a click that a
        // user could not make.
        const auto click = [&](int row, int column) {
            const QRect cell = view->visualRect(view->model()->index(row, column));
            QVERIFY(view->viewport()->rect().contains(cell.center()));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Row 40 is account 1041 (1001 + 40). The grid scrolls to show it, which the scroll-bar
        // check below relies on.
        grid->setCurrentCell(40, ljjf);
        g.w->ADOQuery1->setValue(QStringLiteral("ljjf"), QVariant::fromValue(yuan("250")));
        // The scroll positions are recorded before the click so they can be compared after the row
        // is posted.
        const int vertical = view->verticalScrollBar()->value();
        const int horizontal = view->horizontalScrollBar()->value();
        QVERIFY(vertical > 0 && horizontal > 0);
        // A click on the next account writes the row left and keeps the
        // cell clicked, the column and the scroll.
        click(41, ljjf);
        // 250 yuan written as 25000 cents to 1041, the row that was left. The cursor is now on row
        // 41, which is 1042.
        QCOMPARE(set.balance(QStringLiteral("1041"), QStringLiteral("ljjf")), 25000);
        QCOMPARE(grid->currentRow(), 41);
        QCOMPARE(grid->currentColumn(), ljjf);
        QCOMPARE(g.w->ADOQuery1->asString(QStringLiteral("itembm")), QStringLiteral("1042"));
        QCOMPARE(view->verticalScrollBar()->value(), vertical);
        QCOMPARE(view->horizontalScrollBar()->value(), horizontal);
        // What is typed next lands on the account clicked.
        g.w->ADOQuery1->setValue(QStringLiteral("ljjf"), QVariant::fromValue(yuan("75")));
        // Typed 75 went to 1042. Clicking row 39 (1040) posts it as 7500 and leaves 1041's 25000
        // untouched.
        click(39, ncye);
        QCOMPARE(set.balance(QStringLiteral("1042"), QStringLiteral("ljjf")), 7500);
        QCOMPARE(set.balance(QStringLiteral("1041"), QStringLiteral("ljjf")), 25000);
        QCOMPARE(g.w->ADOQuery1->asString(QStringLiteral("itembm")), QStringLiteral("1040"));
        QCOMPARE(grid->currentColumn(), ncye);
        QCOMPARE(view->verticalScrollBar()->value(), vertical);
    }

    // Opened in April, so each row has three typable figures. Enter steps from ncye through ljjf
    // and ljdf and then on to the next row's ncye.
    void theFiguresAreTypedWithKeysOnly() {
        // A set opened in April: each account takes three figures. The year
        // dialog is answered with Enter, the figures typed, Enter between.
        OpeningSet set;
        // All three accounts start at zero, so any stored value below comes from the keys.
        set.opening(QStringLiteral("1001"), 1, 1, "0");
        set.opening(QStringLiteral("1002"), 1, 1, "0");
        set.opening(QStringLiteral("2001"), 2, 0, "0");
        auto* dialog = new Tkmqc1(set.conn());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Enter accepts the dialog's default year, 2024, which opens the grid.
        keyboard::press(Qt::Key_Return);
        QPointer<Tkmqc> w = Tkmqc::find();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        controls::DBGrid* grid = w->dxDBGrid1;
        // Checks that the keyboard is in the grid view and that the current cell is the expected
        // row and field.
        const auto at = [&](int row, const char* field) {
            QCOMPARE(QApplication::focusWidget(), grid->view());
            QCOMPARE(grid->currentRow(), row);
            QCOMPARE(grid->currentColumn(), grid->columnOfField(QString::fromLatin1(field)));
        };
        const auto type = [](const char* text) { keyboard::enter(QString::fromLatin1(text)); };
        at(0, "ncye");
        type("1000");
        at(0, "ljjf");
        type("300");
        at(0, "ljdf");
        type("100");
        // On to the next account, which writes the first.
        at(1, "ncye");
        // Reaching row 1 posted 1001: 1000, 300 and 100 yuan as 100000, 30000 and 10000 cents.
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")), 100000);
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ljjf")), 30000);
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ljdf")), 10000);
        // The computed opening follows the write: 1000 + 300 - 100 = 1200 for the debit account.
        QCOMPARE(shownIn(*w, 0, "qcye"), QStringLiteral("1,200.00"));
        // Only 1002's year opening is typed. The two extra Enters pass the empty ljjf and ljdf and
        // move to row 2, which writes 50 yuan as 5000.
        type("50");
        keyboard::press(Qt::Key_Return);
        keyboard::press(Qt::Key_Return);
        at(2, "ncye");
        QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("ncye")), 5000);
        // 1050 is typed into 2001, and Enter moves to ljjf, so the row is edited but still
        // unposted.
        type("1050");
        at(2, "ljjf");
        // The last account is written when the window closes (Escape).
        keyboard::press(Qt::Key_Escape);
        // Escape closes the window, and the close posts the pending row. QTRY waits for the window
        // to be freed.
        QTRY_VERIFY(!w);
        // 1050 yuan is stored as 105000 cents.
        QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("ncye")), 105000);
    }

    // The grid holds 1001 at 0 while another connection stores 500 cents. Posting a row whose
    // stored values no longer match what was loaded is refused with one message.
    void aRowChangedElsewhereIsNotOverwritten() {
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "0");
        set.opening(QStringLiteral("1002"), 1, 1, "0");
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1001"));
        // 500 is written raw in cents behind the grid's back.
        set.conn().exec(QStringLiteral("update accountcount set ncye = 500 where itembm = '1001'"));
        g.w->ADOQuery1->setValue(QStringLiteral("ncye"), QVariant::fromValue(yuan("1000")));
        g.w->ADOQuery1->next();
        QCOMPARE(answers.messages().size(), 1);
        // The other writer's 500 is kept, not replaced by the grid's 100000.
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")), 500);
        // What was typed is still there to be written again.
        QVERIFY(g.w->ADOQuery1->isModified());
    }

    // Desktop B closes 2024 into 2025 while desktop A has the figures of
    // 2024 open: A's later write would make 2024 close above what 2025
    // opens with. Asked again under the write lock, the year may no longer
    // be typed in, neither its opening nor the debit and credit before the
    // first month; what A typed goes back and the grid locks.
    void aYearClosedByAnotherDesktopTakesNoMoreFigures_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("年初余额") << QStringLiteral("ncye") << qint64(100000) << QStringLiteral("1,000.00");
        QTest::newRow("累计借方") << QStringLiteral("ljjf") << qint64(0) << QString();
        QTest::newRow("累计贷方") << QStringLiteral("ljdf") << qint64(0) << QString();
    }
    void aYearClosedByAnotherDesktopTakesNoMoreFigures() {
        QFETCH(QString, column);
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        // Current month 12 lets another desktop run the year-end close of 2024 while this grid is
        // open.
        OpeningSet set(2024, 4, 2024, 12);
        set.opening(QStringLiteral("1001"), 1, 1, "1000", "0", "0");
        set.opening(QStringLiteral("1002"), 1, 1, "0");
        set.opening(QStringLiteral("2001"), 2, 0, "1000");
        dialogs::ScriptedResponder answers;
        Grid g(set);
        // Before the close, the grid still offers the opening and accumulated columns of 2024.
        QVERIFY(g.editable("ncye") && g.editable("ljjf"));
        // A second connection to the same database plays the other desktop.
        db::Connection desktopB(set.conn().connectionString());
        desktopB.open();
        SysPublic b = sys();
        // The callback answers every question of the close with yes. The message text, trailing
        // spaces included, marks a completed year-end close.
        QCOMPARE(ledger::close_month(desktopB, b, [](const QString&) { return true; }).message,
                 QStringLiteral("年结成功！    "));

        g.at(QStringLiteral("1001"));
        // `column` is one of ncye, ljjf or ljdf. 2000 yuan typed into it must be refused when
        // posted.
        g.w->ADOQuery1->setValue(column, QVariant::fromValue(yuan("2000")));
        g.w->ADOQuery1->next();
        QCOMPARE(answers.messageTexts(), QStringList{"该年度已结转，期初数据不能再修改。   "});
        // The stored value is unchanged: 100000 for ncye and 0 for the accumulated columns.
        QCOMPARE(set.balance(QStringLiteral("1001"), column), stored);
        // 2025 opened with 1001's 1000 yuan, which the refused write would have put out of step.
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye"), 2025), 100000);
        // The refused figure is rolled back in the grid too. A zero accumulated figure shows as an
        // empty cell.
        QCOMPARE(g.shown(QStringLiteral("1001"), qPrintable(column)), shown);
        QVERIFY(!g.editable("ncye") && !g.editable("ljjf") && !g.editable("ljdf"));
        // Nothing pending remains, so the close below does not try the write again.
        QVERIFY(!g.w->ADOQuery1->isModified());
        // Nothing is left to write: the window closes.
        g.w->close();
        QVERIFY(!g.w->isVisible());
    }

    // The same for the department (and project) openings of a dialog that
    // was open while the year was closed.
    void aBreakdownOfAClosedYearIsNotWritten() {
        // The account has both department and project aid, so both dialogs can be opened on it.
        OpeningSet set(2024, 4, 2024, 12);
        set.opening(QStringLiteral("1122"), 1, 1, "0", "0", "0", 2024, 1, 1);
        set.departments({"01"});
        set.projects({"P1"});
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1122"));
        db::Connection desktopB(set.conn().connectionString());
        desktopB.open();
        SysPublic b = sys();
        // Departments run first. The year is closed from inside that dialog, so the project dialog
        // opens on an already closed year.
        for (const bool departments : {true, false}) {
            onNextWindow(answers, [&](QDialog* d) {
                auto* w = static_cast<OpeningBreakdownDialog*>(d);
                db::Query& rows = w->breakdown()->rows();
                // Each dialog has 9 yuan typed into its only row.
                rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("9")));
                if (departments)
                    QCOMPARE(ledger::close_month(desktopB, b, [](const QString&) { return true; }).result,
                             ledger::ClosingOutcome::Closed);
                // Rejecting the dialog still tries to write what was typed, as
                // theDepartmentDialogStoresOnlyAmounts shows. Here the write must be refused.
                d->reject();
            });
            departments ? g.w->BitBtnBmqcClick() : g.w->BitBtnXmqcClick();
        }
        // One refusal per dialog: two identical texts.
        QCOMPARE(answers.messageTexts(),
                 QStringList(2, QStringLiteral("该年度已结转，期初数据不能再修改。   ")));
        QCOMPARE(set.breakdown(QStringLiteral("bmqc"), QStringLiteral("1122")), QStringList());
        QCOMPARE(set.breakdown(QStringLiteral("xmqc"), QStringLiteral("1122")), QStringList());
    }

    // Every figure of the year and of its breakdowns within ten digits
    // before the point: one past it is refused by name, nothing is written,
    // and the grid goes on taking figures.
    void figuresPastTheRangeAreNeverWritten_data() {
        // Each row names the field, an amount past the range, and the refusal expected, which
        // names the account and the figure.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("year opening") << "ncye"
                                      << "92233720368547758.07"
                                      << "科目1001的年初余额超出金额的范围";
        QTest::newRow("debit before") << "ljjf"
                                      << "10000000000.00"
                                      << "科目1001的累计借方金额超出金额的范围";
        QTest::newRow("credit before") << "ljdf"
                                       << "-10000000000.00"
                                       << "科目1001的累计贷方金额超出金额的范围";
        QTest::newRow("foreign opening") << "wbncye"
                                         << "10000000000.00"
                                         << "科目1001的年初外币余额超出金额的范围";
    }
    void figuresPastTheRangeAreNeverWritten() {
        QFETCH(QString, field);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        OpeningSet set(2024, 4, 2024, 4);
        // 1001 starts with a year opening of 5 yuan and all three aids. The breakdown part below
        // can then use department 01 and project P1.
        set.opening(QStringLiteral("1001"), 1, 1, "5", "0", "0", 2024, 1, 1, 1);
        set.opening(QStringLiteral("1002"), 1, 1, "0");
        set.departments({"01"});
        set.projects({"P1"});
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1001"));
        // The out-of-range amount is set on the field and posted by the move below.
        g.w->ADOQuery1->setValue(field, QVariant::fromValue(yuan(amount.toLatin1().constData())));
        g.w->ADOQuery1->next();
        QCOMPARE(answers.messageTexts(), QStringList{refusal});
        // Nothing is written: ncye keeps its 500 cents (5 yuan), and every other field keeps 0.
        QCOMPARE(set.balance(QStringLiteral("1001"), field), field == QLatin1String("ncye") ? 500 : 0);
        // The refused edit is dropped, so the grid is ready for a new figure.
        QVERIFY(!g.w->ADOQuery1->isModified());
        // The top of the range is a figure like any other.
        QVERIFY(g.editable("ncye") && g.editable("ljjf"));
        g.at(QStringLiteral("1001"));
        // Money::amountLimit() is the largest figure accepted. Posting it must succeed without a
        // second message.
        g.w->ADOQuery1->setValue(field, QVariant::fromValue(Money::amountLimit()));
        g.w->ADOQuery1->next();
        QCOMPARE(answers.messageTexts().size(), 1);
        // The stored cents equal kAmountLimitCents.
        QCOMPARE(set.balance(QStringLiteral("1001"), field), kAmountLimitCents);

        // The same out-of-range amount in each breakdown kind is refused by save(), which returns
        // the message text and writes nothing.
        for (const auto kind : {ledger::OpeningBreakdown::Departments, ledger::OpeningBreakdown::Projects}) {
            // The breakdown is driven without its dialog. open() loads one row per department or
            // project and rows() exposes them.
            ledger::OpeningBreakdown breakdown(set.conn(), kind, 2024, QStringLiteral("1001"));
            breakdown.open();
            breakdown.rows().setValue(QStringLiteral("qcye"),
                                      QVariant::fromValue(yuan(amount.toLatin1().constData())));
            // With one department and one project, the cursor is on 01 or P1, and the refusal
            // names that code.
            QCOMPARE(breakdown.save(), kind == ledger::OpeningBreakdown::Departments
                                           ? QStringLiteral("部门01的期初余额超出金额的范围")
                                           : QStringLiteral("项目P1的期初余额超出金额的范围"));
        }
        // Neither breakdown stored a row.
        QCOMPARE(set.breakdown(QStringLiteral("bmqc"), QStringLiteral("1001")), QStringList());
        QCOMPARE(set.breakdown(QStringLiteral("xmqc"), QStringLiteral("1001")), QStringList());
    }

    // An operator logged in since without the right to the base data
    // writes no figure through a window left open.
    void theFiguresNeedTheRightToTheBaseData() {
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "0");
        set.opening(QStringLiteral("1002"), 1, 1, "0");
        dialogs::ScriptedResponder answers;
        Grid g(set);
        // Clears bit 12 of the operator's rights (the 13th right, counting from one) after the
        // grid opened. The check must therefore happen at write time.
        sys().rights &= ~(1u << (13 - 1));
        g.at(QStringLiteral("1001"));
        g.w->ADOQuery1->setValue(QStringLiteral("ncye"), QVariant::fromValue(yuan("5")));
        g.w->ADOQuery1->next();
        // The row write is refused with the no-authorisation text, trailing spaces included.
        QCOMPARE(answers.messageTexts(), QStringList{"您没有使用授权！  "});
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")), 0);
        ledger::OpeningBreakdown breakdown(set.conn(), ledger::OpeningBreakdown::Projects, 2024,
                                           QStringLiteral("1001"));
        // The project is inserted after the breakdown object is built but before open(). The rows
        // are loaded by open().
        set.projects({"P1"});
        breakdown.open();
        breakdown.rows().setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("5")));
        // save() returns the same refusal, and no project row is stored.
        QCOMPARE(breakdown.save(), QStringLiteral("您没有使用授权！  "));
        QCOMPARE(set.breakdown(QStringLiteral("xmqc"), QStringLiteral("1001")), QStringList());
    }

    // Each aid flag enables only its own button: bmhs the department button, xmhs the project
    // button, wbhs the foreign one. 1001 has none of them.
    void theButtonsFollowTheFlags() {
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "0");
        set.opening(QStringLiteral("1002"), 1, 1, "0", "0", "0", 2024, 1, 0, 0);
        set.opening(QStringLiteral("1003"), 1, 1, "0", "0", "0", 2024, 0, 1, 0);
        set.opening(QStringLiteral("1004"), 1, 1, "0", "0", "0", 2024, 0, 0, 1);
        Grid g(set);
        const auto buttons = [&] {
            return QList<bool>{g.w->BitBtnBmqc->isEnabled(), g.w->BitBtnXmqc->isEnabled(),
                               g.w->BitBtnWbqc->isEnabled()};
        };
        g.at(QStringLiteral("1001"));
        QCOMPARE(buttons(), (QList<bool>{false, false, false}));
        g.at(QStringLiteral("1002"));
        QCOMPARE(buttons(), (QList<bool>{true, false, false}));
        g.at(QStringLiteral("1003"));
        QCOMPARE(buttons(), (QList<bool>{false, true, false}));
        g.at(QStringLiteral("1004"));
        QCOMPARE(buttons(), (QList<bool>{false, false, true}));
    }

    // Department 01 has sub-departments, so only the leaves 0101, 0102 and 02 are listed. Only
    // non-zero amounts are kept as rows.
    void theDepartmentDialogStoresOnlyAmounts() {
        OpeningSet set;
        set.opening(QStringLiteral("1122"), 1, 1, "0", "0", "0", 2024, 1);
        // 01 has sub-departments: only 0101, 0102 and 02 take an opening.
        set.departments({"01", "0101", "0102", "02"});
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1122"));
        // Opens the department dialog on the next exec, runs the checks, and rejects it. Rejecting
        // is what writes the typed amounts.
        const auto open = [&](const std::function<void(Tbmqc&)>& act) {
            onNextWindow(answers, [act](QDialog* d) {
                act(*static_cast<Tbmqc*>(d));
                d->reject();
            });
            g.w->BitBtnBmqc->click();
        };
        open([](Tbmqc& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("部门期初"));
            // The label shows the code, two spaces, then the name.
            QCOMPARE(d.Label1->text(), QStringLiteral("1122  1122名"));
            db::Query& rows = d.breakdown()->rows();
            // Three leaf departments, each loaded with zero because nothing is stored yet.
            QCOMPARE(rows.recordCount(), 3);
            for (int r = 0; r < rows.recordCount(); ++r)
                QVERIFY(rows.valueAt(r, rows.fieldIndex(QStringLiteral("qcye"))).value<Money>().isZero());
        });
        // Opening and closing without typing stores no zero rows.
        QCOMPARE(set.breakdown(QStringLiteral("bmqc"), QStringLiteral("1122")), QStringList());
        open([](Tbmqc& d) {
            db::Query& rows = d.breakdown()->rows();
            QVERIFY(rows.locate(QStringLiteral("bmbm"), QStringLiteral("0102")));
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("300")));
            QVERIFY(rows.locate(QStringLiteral("bmbm"), QStringLiteral("02")));
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("50.5")));
        });
        // 300 and 50.5 yuan are stored as 300.00 and 50.50 under their codes, in code order.
        QCOMPARE(set.breakdown(QStringLiteral("bmqc"), QStringLiteral("1122")),
                 (QStringList{"0102=300.00", "02=50.50"}));
        open([](Tbmqc& d) {
            db::Query& rows = d.breakdown()->rows();
            QCOMPARE(rows.recordCount(), 3);
            QVERIFY(rows.locate(QStringLiteral("bmbm"), QStringLiteral("02")));
            // The dialog reloads the stored 50.5 for 02 and still lists all three leaves.
            QCOMPARE(rows.asMoney(QStringLiteral("qcye")), yuan("50.5"));
            // Setting 02 back to zero removes its stored row rather than storing a zero, leaving
            // only 0102.
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(Money()));
        });
        QCOMPARE(set.breakdown(QStringLiteral("bmqc"), QStringLiteral("1122")), QStringList{"0102=300.00"});
        QVERIFY(answers.messages().isEmpty());
    }

    // The department and the project dialogs typed from the keyboard alone:
    // the keyboard starts on the first figure, and Enter goes on to the
    // next figure, past the names.
    void theBreakdownIsTypedFigureAfterFigure_data() {
        // One row per breakdown kind. The account carries only that kind's aid flag, so only one
        // button is enabled.
        QTest::addColumn<bool>("departments");
        QTest::newRow("部门期初") << true;
        QTest::newRow("项目期初") << false;
    }
    void theBreakdownIsTypedFigureAfterFigure() {
        QFETCH(bool, departments);
        OpeningSet set;
        set.opening(QStringLiteral("1122"), 1, 1, "0", "0", "0", 2024, departments ? 1 : 0,
                    departments ? 0 : 1);
        const QString table = departments ? QStringLiteral("bmqc") : QStringLiteral("xmqc");
        if (departments)
            set.departments({"01", "02", "03"});
        else
            set.projects({"01", "02", "03"});
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.w->show();
        QVERIFY(QTest::qWaitForWindowActive(g.w.get()));
        g.at(QStringLiteral("1122"));
        // The keys are sent while the dialog's exec runs: each figure is entered in turn, down the
        // three codes.
        answers.answerExec(keyboard::answeredWithKeys([] {
            for (const char* figure : {"100", "200", "300"})
                keyboard::enter(QString::fromLatin1(figure));
        }));
        (departments ? g.w->BitBtnBmqc : g.w->BitBtnXmqc)->click();
        // The button opened exactly one dialog.
        QCOMPARE(answers.execCount(), 1);
        // Each figure lands on the code of its row, in list order: 01, 02, 03.
        QCOMPARE(set.breakdown(table, QStringLiteral("1122")),
                 (QStringList{"01=100.00", "02=200.00", "03=300.00"}));
        // Back from the dialog the keyboard is in the grid, once the window
        // is active again.
        QTRY_COMPARE(QApplication::focusWidget(), g.w->dxDBGrid1->view());
    }

    // After the check and its message the keyboard is in the grid on the
    // cell it shows as current, and a figure typed next goes there.
    void afterTheCheckTheKeyboardIsOnTheCurrentCell() {
        // 1001 debit at 100 against 2001 credit at 90, with no other accounts.
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "100");
        set.opening(QStringLiteral("2001"), 2, 0, "90");
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.w->show();
        QVERIFY(QTest::qWaitForWindowActive(g.w.get()));
        controls::DBGrid* grid = g.w->dxDBGrid1;
        QTableView* view = grid->view();
        const int ncye = grid->columnOfField(QStringLiteral("ncye"));
        // 2001's figure typed, then 平衡 clicked: not balanced, the cursor
        // goes back to the first account.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, ncye)).center());
        // 50 is typed into 2001's cell without Enter, so the edit is still pending when the button
        // is clicked.
        keyboard::type(QStringLiteral("50"));
        // The check posts the pending edit first. It then finds 100 against 50, shows one warning
        // and moves the cursor to the first account.
        QTest::mouseClick(g.w->BitBtnPh, Qt::LeftButton);
        QCOMPARE(answers.messages().size(), 1);
        QCOMPARE(answers.messages().first().caption, QStringLiteral("警告"));
        // 2001's 50 yuan was written before the check, as 5000 cents.
        QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("ncye")), 5000);
        QCOMPARE(g.w->ADOQuery1->asString(QStringLiteral("itembm")), QStringLiteral("1001"));
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), ncye);
        // 7 is typed into 1001, and Down posts the row as 700 cents.
        keyboard::enter(QStringLiteral("7"));
        keyboard::press(Qt::Key_Down);
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye")), 700);
        // 2001 is not written again by the move.
        QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("ncye")), 5000);
    }

    // Projects are stored P2 then P1. Both are listed, and only the one given an amount is stored.
    void theProjectDialogListsEveryProject() {
        OpeningSet set;
        // Class 4 with project aid only, so only the project button is used.
        set.opening(QStringLiteral("5001"), 4, 1, "0", "0", "0", 2024, 0, 1);
        set.projects({"P2", "P1"});
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("5001"));
        onNextWindow(answers, [](QDialog* d) {
            auto& x = *static_cast<Txmqc*>(d);
            db::Query& rows = x.breakdown()->rows();
            QCOMPARE(rows.recordCount(), 2);
            QVERIFY(rows.locate(QStringLiteral("xmbm"), QStringLiteral("P2")));
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("8")));
            d->reject();
        });
        g.w->BitBtnXmqcClick();
        // The direct handler call opened exactly one dialog.
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(set.breakdown(QStringLiteral("xmqc"), QStringLiteral("5001")), QStringList{"P2=8.00"});
    }

    // 1122 has the sub-account 112201, so it is a summary account. None of its three breakdown
    // buttons opens a dialog, although all of its aid flags are set.
    void aSummaryAccountOpensNoBreakdown() {
        OpeningSet set;
        set.opening(QStringLiteral("1122"), 1, 1, "0", "0", "0", 2024, 1, 1, 1);
        set.opening(QStringLiteral("112201"), 1, 1, "0", "0", "0", 2024, 1, 1, 1);
        set.departments({"01"});
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1122"));
        g.w->BitBtnBmqcClick();
        g.w->BitBtnXmqcClick();
        g.w->BitBtnWbqcClick();
        // No dialog was executed for any of the three handlers.
        QCOMPARE(answers.execCount(), 0);
    }

    // failOn makes inserts into bmqc fail. The dialog's write on reject must fail without closing
    // it or losing the amount.
    void aFailedBreakdownWriteKeepsTheDialogAndWhatWasTyped() {
        OpeningSet set;
        set.opening(QStringLiteral("1122"), 1, 1, "0", "0", "0", 2024, 1);
        set.departments({"01"});
        set.failOn(QStringLiteral("bmqc"), QStringLiteral("insert"));
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1122"));
        onNextWindow(answers, [](QDialog* d) {
            auto& b = *static_cast<Tbmqc*>(d);
            // The dialog is shown, so its visibility after reject shows whether it stayed open.
            d->show();
            db::Query& rows = b.breakdown()->rows();
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("9")));
            // Rejecting tries the write. The failed insert keeps the dialog open.
            d->reject();
            // Still open, with the amount.
            QVERIFY(d->isVisible());
            QCOMPARE(rows.asMoney(QStringLiteral("qcye")), yuan("9"));
            // Hiding ends the exec that the handler is waiting on.
            d->hide();
        });
        g.w->BitBtnBmqcClick();
        QCOMPARE(answers.messages().size(), 1);
        // The failure message starts with the fixed text, followed by any detail.
        QVERIFY(answers.messageTexts().first().startsWith(QStringLiteral("保存失败，数据未作修改。")));
        // The failed write left no row in bmqc.
        QCOMPARE(set.breakdown(QStringLiteral("bmqc"), QStringLiteral("1122")), QStringList());
    }

    // Another desktop wrote a figure of the same department (project) while
    // the dialog was open: the dialog writes nothing over it and stays open
    // with what was typed; another code's figure written meanwhile is kept.
    void aFigureWrittenMeanwhileIsNotWrittenOver_data() {
        QTest::addColumn<bool>("departments");
        QTest::newRow("部门期初") << true;
        QTest::newRow("项目期初") << false;
    }
    // The other desktop is simulated by a second OpeningBreakdown on the same connection, saved
    // while the dialog is open.
    void aFigureWrittenMeanwhileIsNotWrittenOver() {
        QFETCH(bool, departments);
        OpeningSet set;
        set.opening(QStringLiteral("1122"), 1, 1, "0", "0", "0", 2024, departments ? 1 : 0,
                    departments ? 0 : 1);
        const QString table = departments ? QStringLiteral("bmqc") : QStringLiteral("xmqc");
        const QString column = departments ? QStringLiteral("bmbm") : QStringLiteral("xmbm");
        if (departments)
            set.departments({"01", "02"});
        else
            set.projects({"01", "02"});
        const auto kind =
            departments ? ledger::OpeningBreakdown::Departments : ledger::OpeningBreakdown::Projects;
        // Writes one code's figure through its own breakdown. An empty string from save() means
        // the write succeeded.
        const auto other = [&](const char* code, const char* amount) {
            ledger::OpeningBreakdown b(set.conn(), kind, 2024, QStringLiteral("1122"));
            b.open();
            QVERIFY(b.rows().locate(column, QString::fromLatin1(code)));
            b.rows().setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan(amount)));
            QCOMPARE(b.save(), QString());
        };
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1122"));
        onNextWindow(answers, [&](QDialog* d) {
            auto& dialog = *static_cast<OpeningBreakdownDialog*>(d);
            d->show();
            db::Query& rows = dialog.breakdown()->rows();
            // The other desktop stores 02 = 7 after the dialog loaded both rows at zero.
            other("02", "7");
            QVERIFY(rows.locate(column, QStringLiteral("01")));
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("9")));
            // Another code only: written, the other desktop's figure kept.
            d->accept();
            QVERIFY(!d->isVisible());
        });
        // Whichever button the account's single aid flag enabled is used.
        g.w->BitBtnBmqc->isEnabled() ? g.w->BitBtnBmqcClick() : g.w->BitBtnXmqcClick();
        // The dialog's 01 = 9 is stored alongside the other desktop's 02 = 7.
        QCOMPARE(set.breakdown(table, QStringLiteral("1122")), (QStringList{"01=9.00", "02=7.00"}));
        QVERIFY(answers.messages().isEmpty());

        onNextWindow(answers, [&](QDialog* d) {
            auto& dialog = *static_cast<OpeningBreakdownDialog*>(d);
            d->show();
            db::Query& rows = dialog.breakdown()->rows();
            // The other desktop now changes 01 to 5 while the dialog holds 01 at 9.
            other("01", "5");
            QVERIFY(rows.locate(column, QStringLiteral("01")));
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("11")));
            QVERIFY(rows.locate(column, QStringLiteral("02")));
            rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan("8")));
            // The dialog's 01 no longer matches the stored row, so the save is refused as a whole.
            // The 8 typed for 02 is not written either.
            d->accept();
            // Still open, with what was typed; nothing of it written.
            QVERIFY(d->isVisible());
            QCOMPARE(rows.asMoney(QStringLiteral("qcye")), yuan("8"));
            d->hide();
        });
        g.w->BitBtnBmqc->isEnabled() ? g.w->BitBtnBmqcClick() : g.w->BitBtnXmqcClick();
        QCOMPARE(answers.messageTexts(), QStringList{"另一操作员已修改或删除了这一行，本次保存没有写入。您输"
                                                     "入的内容仍在窗口中，请重新打开窗口后再修改。"});
        // The store holds the other desktop's 5 and the earlier 7; neither 11 nor 8 was written.
        QCOMPARE(set.breakdown(table, QStringLiteral("1122")), (QStringList{"01=5.00", "02=7.00"}));
    }

    // The breakdown of an earlier year opens read-only, and closing it leaves the stored row as it
    // was.
    void anEarlierYearsBreakdownIsShownOnly() {
        OpeningSet set(2023, 1, 2024, 1);
        set.opening(QStringLiteral("1122"), 1, 1, "0", "0", "0", 2023, 1);
        set.departments({"01"});
        set.conn().exec(
            QStringLiteral("insert into bmqc (kjnf, itembm, bmbm, qcye) values (2023, '1122', '01', 400)"));
        dialogs::ScriptedResponder answers;
        Grid g(set, 2023);
        g.at(QStringLiteral("1122"));
        onNextWindow(answers, [](QDialog* d) {
            auto& b = *static_cast<Tbmqc*>(d);
            // Column 1 of the dialog grid is taken here as its amount column and must be read-only
            // for 2023.
            QVERIFY(b.dxDBGrid1->column(1).readOnly);
            d->reject();
        });
        g.w->BitBtnBmqcClick();
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(set.breakdown(QStringLiteral("bmqc"), QStringLiteral("1122"), 2023), QStringList{"01=4.00"});
    }

    // The foreign dialog's fourth field is derived for the debit account: 100 + 30 - 10 = 120. It
    // cannot be typed in.
    void theForeignDialogEditsTheRow() {
        OpeningSet set;
        set.opening(QStringLiteral("1002"), 1, 1, "0", "0", "0", 2024, 0, 0, 1);
        set.opening(QStringLiteral("1003"), 1, 1, "0");
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("1002"));
        onNextWindow(answers, [](QDialog* d) {
            auto& f = *static_cast<Twbqc*>(d);
            f.Edit1->setValue(yuan("100"));
            f.Edit2->setValue(yuan("30"));
            f.Edit3->setValue(yuan("10"));
            // Edit4 follows the other three as they are set.
            QCOMPARE(f.Edit4->value(), yuan("120"));
            QVERIFY(f.Edit4->isReadOnly());
        });
        g.w->BitBtnWbqcClick();
        QCOMPARE(answers.execCount(), 1);
        // The three foreign figures are written to the account's row in cents: 10000, 3000 and
        // 1000.
        QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("wbncye")), 10000);
        QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("wbljjf")), 3000);
        QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("wbljdf")), 1000);
    }

    // The trial check: every summary account against its direct
    // sub-accounts, then the level-1 assets against every other class.
    void theTrialCheck_data() {
        // Each row gives the code, class, direction (1 debit, 0 credit) and year opening in yuan,
        // separated by blanks.
        QTest::addColumn<QStringList>("rows"); // code zl jhd qcye, blank-separated
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cursor");
        // 1001 holds 500 while its children hold 300 + 150 = 450, so they differ by 50.
        QTest::newRow("children short by 50")
            << QStringList{"1001 1 1 500", "100101 1 1 300", "100102 1 1 150", "2001 2 0 500"}
            << "1001科目期初余额与下一级科目期初余额汇总不符,相差50"
            << "1001";
        // 100102 is a credit child and is subtracted: 300 - 150 = 150, which matches 1001. Assets
        // 150 equal 2001's 150.
        QTest::newRow("a child of the other side is subtracted")
            << QStringList{"1001 1 1 150", "100101 1 1 300", "100102 1 0 150", "2001 2 0 150"}
            << "期初余额已经平衡"
            << "1001";
        // 1001 matches 500 + 0, but 100101 holds 500 against its child's 400. It is reported with
        // a difference of 100, and the cursor goes to it.
        QTest::newRow("a grandchild against its own parent")
            << QStringList{"1001 1 1 500", "100101 1 1 500", "10010101 1 1 400", "100102 1 1 0",
                           "2001 2 0 500"}
            << "100101科目期初余额与下一级科目期初余额汇总不符,相差100"
            << "100101";
        // 1002 has no sub-accounts, so it is not checked against them. Assets 500 + 9 equal 509.
        QTest::newRow("a parent without children is not compared")
            << QStringList{"1001 1 1 500", "1002 1 1 9", "2001 2 0 509"} << "期初余额已经平衡"
            << "1001";
        // Assets 10000 against 9000 + 999.5 = 9999.5 from the other classes, a difference of 0.5.
        QTest::newRow("sides differ by 0.5")
            << QStringList{"1001 1 1 10000", "2001 2 0 9000", "4001 3 0 999.5"} << "期初余额不平,相差0.5"
            << "1001";
        // 2002 is a debit-direction liability and counts against its side: 150 - 50 = 100, equal
        // to 1001's 100.
        QTest::newRow("a debit liability counts against its side")
            << QStringList{"1001 1 1 100", "2001 2 0 150", "2002 2 1 50"} << "期初余额已经平衡"
            << "1001";
    }
    // The cursor starts on 2001. After the check it must be on the account reported, or on 1001
    // when the sides are compared or balanced.
    void theTrialCheck() {
        QFETCH(QString, text);
        OpeningSet set;
        for (const QString& row : fetched<QStringList>("rows")) {
            const QStringList f = row.split(u' ');
            // The figure is passed as ncye; the accumulated ones stay 0, so qcye equals it.
            set.opening(f[0], f[1].toInt(), f[2].toInt(), f[3].toLatin1().constData());
        }
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("2001"));
        g.w->BitBtnPhClick();
        QCOMPARE(answers.messageTexts(), QStringList{text});
        // A balanced result is shown as a notice and any mismatch as a warning.
        QCOMPARE(answers.messages().first().caption, text == QStringLiteral("期初余额已经平衡")
                                                         ? QStringLiteral("提示")
                                                         : QStringLiteral("警告"));
        QCOMPARE(g.w->ADOQuery1->asString(QStringLiteral("itembm")), fetched<QString>("cursor"));
    }

    // The check reads qcye from stored rows only. An unposted grid edit is written first, and
    // department amounts are left out.
    void theCheckTakesAPendingEditAndNoBreakdown() {
        OpeningSet set;
        set.opening(QStringLiteral("1001"), 1, 1, "100", "0", "0", 2024, 1);
        set.opening(QStringLiteral("2001"), 2, 0, "90");
        set.departments({"01"});
        // Department balances take no part.
        set.conn().exec(
            QStringLiteral("insert into bmqc (kjnf, itembm, bmbm, qcye) values (2024, '1001', '01', 700)"));
        dialogs::ScriptedResponder answers;
        Grid g(set);
        g.at(QStringLiteral("2001"));
        // 2001 is raised from 90 to 100 but not posted. The check must post it to find 100 against
        // 100.
        g.w->ADOQuery1->setValue(QStringLiteral("ncye"), QVariant::fromValue(yuan("100")));
        g.w->BitBtnPhClick();
        QCOMPARE(answers.messageTexts(), QStringList{"期初余额已经平衡"});
        // The pending 100 yuan was stored as 10000 cents by the check.
        QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("ncye")), 10000);
    }
};

// QTEST_MAIN creates a QApplication, so the tests run with real widgets, under the offscreen
// platform named at the top of the file.
QTEST_MAIN(TestOpenings)
#include "test_openings.moc"
