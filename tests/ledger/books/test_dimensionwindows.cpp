// The department and project books: their dialogs, made afresh at every
// opening, and the result windows with the selector, the voucher button,
// the shading and printing.

#include "ledger/books/bookwindows.h"
#include "ledger/books/dimensionwindows.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/books/bookwindows_fixture.h"
#include "tests/ledger/engine/setdata.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace bookwindows;

namespace {

// Expense accounts with departments 01 (with 0101) and 02 and projects
// P01 and P02. January: 0101 spends 100 on 550101; February: 02 spends 40
// on 550101 and 25 on 550102 (P01), unposted; March: 0101 spends 10 on
// 550102 (P02).
class Spending : public SetData {
public:
    // Each account is marked for both department and project analysis (bmhs and xmhs set to 1), so
    // all three appear in every dimension book.
    Spending() {
        for (const auto& [code, name] :
             {std::pair{"5501", "管理费用"}, {"550101", "工资"}, {"550102", "差旅费"}}) {
            account(code, name, 1);
            conn().exec(QStringLiteral("update iteminfo set bmhs = 1, xmhs = 1 where itembm = ?"),
                        {QString::fromUtf8(code)});
        }
        // All three departments are inserted with parent -1.
        for (const auto& [code, name] : {std::pair{"01", "行政部"}, {"0101", "办公室"}, {"02", "销售部"}})
            conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, ?, ?)"),
                        {QString::fromUtf8(code), QString::fromUtf8(name)});
        for (const auto& [code, name] : {std::pair{"P01", "厂房"}, {"P02", "研发"}})
            conn().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"),
                        {QString::fromUtf8(code), QString::fromUtf8(name)});
        // The seventh argument marks a line as posted. Only January and March are posted, so a
        // build without "包括未记帐" sees just the 100 and the 10.
        add(1, 1, "550101", "0101", "", "100", 1, "工资一月");
        add(2, 1, "550101", "02", "", "40", 0, "工资二月");
        add(2, 1, "550102", "02", "P01", "25", 0, "出差");
        add(3, 1, "550102", "0101", "P02", "10", 1, "市内交通");
    }
    // Each call takes the next place by pre-incrementing m_place, so the four lines get 1 to 4.
    // Every line is dated the 10th of its month in 2026.
    void add(int month, int number, const char* code, const char* dept, const char* project,
             const char* debit, int posted, const char* summary) {
        line(2026, {.kjyf = month,
                    .pzbh = number,
                    .pzfl = ++m_place,
                    .rq = QDate(2026, month, 10),
                    .itembm = QString::fromLatin1(code),
                    .jfje = debit,
                    .jzbz = posted,
                    .pzzy = QString::fromUtf8(summary),
                    .bmbm = QString::fromLatin1(dept),
                    .xmbm = QString::fromLatin1(project)});
    }

private:
    // Shared by all add calls and starting at 0, so the places stay unique within one Spending.
    int m_place = 0;
};

// The dialog is found under the name the book's descriptor gives it. The result is null when there
// is none or when the widget is not a DimensionBookDialog.
DimensionBookDialog* dialogOf(const QString& book) {
    return qobject_cast<DimensionBookDialog*>(books::findWindow(books::dimensionBook(book).dialogName()));
}
// The result window is registered under the book's own key, such as "bmzz", not under its dialog's
// name.
DimensionBookWindow* windowOf(const QString& book) {
    return qobject_cast<DimensionBookWindow*>(books::findWindow(book));
}

// Opens the book's dialog, sets the period and clicks "确定".
DimensionBookWindow* build(Spending& set, const QString& book, int start, int end, bool unposted = false) {
    // The window is looked up after the click, so null means the click was refused or built
    // nothing.
    DimensionBookDialog* d = makeDimensionDialog(book, &set.conn());
    d->show();
    d->setPeriod(2026, start, end);
    d->CheckBox2->setChecked(unposted);
    d->BitBtn1Click();
    return windowOf(book);
}

// The shown rows: the grid's first column and the listed columns.
QStringList shown(const DimensionBookWindow& w, const QStringList& columns) {
    QStringList out;
    // The rows are read from the query, not from the grid, so they show what the selector has
    // filtered.
    const db::Query& q = *w.ADOQuery1;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (const QString& c : columns) {
            const QVariant v = q.valueAt(r, q.fieldIndex(c));
            // Only a true Money value goes through Money::toString, which gives "100.00". Every
            // other value, codes and names included, uses QVariant::toString.
            cells << (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>()
                          ? v.value<Money>().toString()
                          : v.toString());
        }
        out << cells.join(' ');
    }
    return out;
}

void closeAll() {
    // The widgets are gathered first and deleted afterwards, because deleting while walking
    // topLevelWidgets would change that list. A QPointer that a previous delete has already nulled
    // makes its delete do nothing.
    QList<QPointer<QWidget>> books;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<DimensionBookWindow*>(w) || qobject_cast<DimensionBookDialog*>(w))
            books << w;
    for (const QPointer<QWidget>& w : books)
        delete w.data();
}

} // namespace

class TestDimensionWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { startOfTest(); }
    // The book windows and dialogs are deleted before dropWindows, so the next test starts with
    // none open.
    void cleanup() {
        closeAll();
        dropWindows();
    }

    // The current period is March 2026, so a fresh dialog starts at 3 to 3 with unposted lines
    // left out.
    void eachOpeningIsAFreshDialogOnTheCurrentPeriodFreedWhenItCloses() {
        Spending set;
        QPointer<DimensionBookDialog> d = makeDimensionDialog("bmzz", &set.conn());
        d->show();
        QCOMPARE(d->windowTitle(), QString("条件选择"));
        QCOMPARE(d->objectName(), QString("bmzz1"));
        QCOMPARE(QList<int>({d->year(), d->startMonth(), d->endMonth()}), QList<int>({2026, 3, 3}));
        QVERIFY(!d->CheckBox2->isChecked());
        QCOMPARE(d->CheckBox2->text(), QString("包括未记帐"));
        d->setPeriod(2026, 1, 2);
        d->CheckBox2->setChecked(true);
        d->BitBtn1Click();
        // The dialog frees itself through deleteLater. Running the event loop and the deferred
        // deletes is what lets the QPointer become null.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!d);
        QVERIFY(windowOf("bmzz"));
        QCOMPARE(windowOf("bmzz")->conditions().includeUnposted, true);

        // The next opening forgets the conditions; 取消 frees it too.
        d = makeDimensionDialog("bmzz", &set.conn());
        d->show();
        QCOMPARE(QList<int>({d->startMonth(), d->endMonth()}), QList<int>({3, 3}));
        QVERIFY(!d->CheckBox2->isChecked());
        // Cancelling frees the dialog too, in the same deferred way, and builds no window.
        d->BitBtn2Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!d);
    }

    // The ledger books check that the end month is not after the current month. The detail books
    // check only the start month, so "bmkmmx" from 3 to 12 passes.
    void thePeriodMessages_data() {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("ledger: before the opening")
            << "bmzz" << 2025 << 12 << 12 << "起始月份不能小于开帐日期";
        QTest::newRow("ledger: the end after the current month")
            << "xmkmzz" << 2026 << 3 << 4 << "终止月份不能大于当前会计月份";
        QTest::newRow("ledger: a later year") << "xmzz" << 2027 << 1 << 1 << "终止月份不能大于当前会计月份";
        QTest::newRow("ledger: the current month") << "bmkmzz" << 2026 << 1 << 3 << "";
        QTest::newRow("detail: before the opening")
            << "bmmx" << 2025 << 12 << 12 << "起始月份不能小于开帐日期";
        QTest::newRow("detail: the start after the current month")
            << "xmmx" << 2026 << 4 << 4 << "起始月份不能大于当前会计月份";
        QTest::newRow("detail: only the start is checked") << "bmkmmx" << 2026 << 3 << 12 << "";
    }

    // The ScriptedResponder collects the texts of message boxes. A refused period leaves the
    // dialog open and builds no window.
    void thePeriodMessages() {
        QFETCH(QString, book);
        QFETCH(int, year);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, message);
        Spending set;
        dialogs::ScriptedResponder answers;
        QPointer<DimensionBookDialog> d = makeDimensionDialog(book, &set.conn());
        d->show();
        d->setPeriod(year, start, end);
        d->BitBtn1Click();
        // An empty message means the period is accepted: no box is shown and the window is built.
        if (message.isEmpty()) {
            QCOMPARE(answers.messageTexts(), QStringList());
            QVERIFY(windowOf(book) && windowOf(book)->isVisible());
            return;
        }
        QCOMPARE(answers.messageTexts(), QStringList{message});
        QVERIFY(d && d->isVisible());
        QVERIFY(!windowOf(book));
    }

    // From month 2 to 3 with posted lines only, the opening of 5501 is January's 100, and March
    // adds the 10 on 550102 to reach 110.
    void theDepartmentLedgerShowsOneDepartmentAndTheSelectorFiltersTheRows() {
        Spending set;
        DimensionBookWindow* w = build(set, "bmzz", 2, 3);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("部门总帐"));
        QCOMPARE(w->Label4->text(), QString("2026年"));
        QCOMPARE(w->Label5->text(), QString("2月--3月"));
        // The voucher button is hidden on the ledger books. It shows on the detail books, as the
        // xmmx test checks.
        QVERIFY(!w->BitBtn2->isVisibleTo(w));
        const QStringList columns{"itembm", "kmmc", "yf", "qcye", "jfje", "dfje", "ye", "jhdmc", "hh"};
        // The first member with rows: 01 takes in 0101; unposted February is out.
        QCOMPARE(w->ComboBox1->currentText(), QString("01-行政部"));
        QCOMPARE(w->Label6->text(), QString("行政部"));
        QCOMPARE(shown(*w, columns), QStringList({"5501 管理费用 2月 100.00 0.00 0.00 100.00 借 0",
                                                  "5501 管理费用 3月 100.00 10.00 0.00 110.00 借 0",
                                                  "550101 工资 2月 100.00 0.00 0.00 100.00 借 1",
                                                  "550101 工资 3月 100.00 0.00 0.00 100.00 借 1",
                                                  "550102 差旅费 2月 0.00 0.00 0.00 0.00 平 2",
                                                  "550102 差旅费 3月 0.00 10.00 0.00 10.00 借 2"}));
        // The accounts of the shown department alternate, the first white.
        QCOMPARE(w->rowColor(0), QColor(Qt::white));
        QCOMPARE(w->rowColor(2), books::BookWindow::shade(1));
        QCOMPARE(w->rowColor(4), QColor(Qt::white));
        // One entry for each of the three departments.
        QCOMPARE(w->ComboBox1->count(), 3);

        // A text without "-": no row, the whole text as the name.
        w->ComboBox1->setEditText("0101");
        QCOMPARE(w->ADOQuery1->recordCount(), 0);
        QCOMPARE(w->Label6->text(), QString("0101"));
        // Picking an item restores the view.
        w->ComboBox1->setCurrentIndex(1);
        // Index 1 is 0101. It shows the same six rows as 01, because all of 01's posted spending
        // comes through 0101.
        QCOMPARE(w->Label6->text(), QString("办公室"));
        QCOMPARE(w->ADOQuery1->recordCount(), 6);
        // 02 has only unposted lines: no rows.
        w->ComboBox1->setCurrentIndex(2);
        // 02's February lines are unposted, and this build left unposted lines out.
        QCOMPARE(w->ADOQuery1->recordCount(), 0);
    }

    // With unposted lines included, 02's February adds 40+25=65 on 5501. 0101 carries its January
    // 100 into February.
    void theAccountViewsShowOneAccountAcrossTheMembers() {
        Spending set;
        DimensionBookWindow* w = build(set, "bmkmzz", 1, 2, true);
        QCOMPARE(w->windowTitle(), QString("部门科目总帐"));
        QCOMPARE(w->ComboBox1->currentText(), QString("5501-管理费用"));
        QCOMPARE(shown(*w, {"bmbm", "bmmc", "yf", "jfje", "ye"}),
                 QStringList({"01 行政部 1月 100.00 100.00", "01 行政部 2月 0.00 100.00",
                              "0101 办公室 1月 100.00 100.00", "0101 办公室 2月 0.00 100.00",
                              "02 销售部 1月 0.00 0.00", "02 销售部 2月 65.00 65.00"}));
        // Shading is the department ledger's only.
        QCOMPARE(w->rowColor(0), QColor());

        // Each project lists its opening, its lines and a "本月合计" row after each month.
        w = build(set, "xmkmmx", 1, 3, true);
        QCOMPARE(w->ComboBox1->currentText(), QString("5501-管理费用"));
        QCOMPARE(shown(*w, {"xmbm", "xmmc", "pzzy", "jfje", "ye"}),
                 QStringList({"P01 厂房 期初余额  0.00", "P01 厂房 本月合计 0.00 0.00",
                              "P01 厂房 出差 25.00 25.00", "P01 厂房 本月合计 25.00 25.00",
                              "P02 研发 期初余额  0.00", "P02 研发 本月合计 0.00 0.00",
                              "P02 研发 市内交通 10.00 10.00", "P02 研发 本月合计 10.00 10.00"}));
    }

    // Only a voucher line opens the voucher form. The opening row and the total rows give no exec
    // at all.
    void showVoucherOpensLinesOnlyAndAChangeBuildsAgain_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("opened");
        QTest::newRow("a line") << "市内交通" << 1;
        QTest::newRow("opening") << "期初余额" << 0;
        QTest::newRow("month total") << "本月合计" << 0;
    }

    // The answer changes the March amounts to 12 and reports "pz_modified". The window then builds
    // again on P02 and shows "市内交通 12.00".
    void showVoucherOpensLinesOnlyAndAChangeBuildsAgain() {
        QFETCH(QString, row);
        QFETCH(int, opened);
        Spending set;
        dialogs::ScriptedResponder answers;
        standIn("Tzw_kjpz");
        DimensionBookWindow* w = build(set, "xmmx", 3, 3);
        QCOMPARE(w->windowTitle(), QString("项目明细"));
        w->ComboBox1->setCurrentIndex(1); // P02
        QVERIFY(w->BitBtn2->isVisibleTo(w));
        QVERIFY(w->ADOQuery1->locate("pzzy", row));
        QList<int> key;
        answers.answerExec([&](QDialog*) {
            key = {sys().voucher_year, sys().voucher_month, sys().voucher_no, sys().open_mode};
            set.conn().exec("update account set jfje = ? where kjyf = 3",
                            {QVariant::fromValue(Money::fromUnits(12))});
            sys().return_text = "pz_modified";
            return int(QDialog::Accepted);
        });
        w->BitBtn2->click();
        QCOMPARE(answers.execCount(), opened);
        if (!opened)
            return;
        // March, voucher 1, opened in mode 2.
        QCOMPARE(key, QList<int>({2026, 3, 1, 2}));
        // Built again, on the project shown before.
        QCOMPARE(w->Label6->text(), QString("研发"));
        QVERIFY(shown(*w, {"pzzy", "jfje"}).contains("市内交通 12.00"));
    }

    // The third print parameter names the shown selector. Every book shown on an account uses 科目.
    void printingHandsTheShownRowsAndThreeParameters_data() {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("heading");
        QTest::newRow("bmzz") << "bmzz"
                              << "部门"
                              << "部门总帐";
        QTest::newRow("bmkmzz") << "bmkmzz"
                                << "科目"
                                << "部门科目总帐";
        QTest::newRow("xmzz") << "xmzz"
                              << "项目"
                              << "项目总帐";
        QTest::newRow("xmkmzz") << "xmkmzz"
                                << "科目"
                                << "项目科目总帐";
        QTest::newRow("bmmx") << "bmmx"
                              << "部门"
                              << "部门明细";
        QTest::newRow("bmkmmx") << "bmkmmx"
                                << "科目"
                                << "部门科目明细";
        QTest::newRow("xmmx") << "xmmx"
                              << "项目"
                              << "项目明细";
        QTest::newRow("xmkmmx") << "xmkmmx"
                                << "科目"
                                << "项目科目明细";
    }

    // The print request carries the book's key, three parameters and exactly the rows shown, and
    // the printed page holds the heading and the period line.
    void printingHandsTheShownRowsAndThreeParameters() {
        QFETCH(QString, book);
        QFETCH(QString, third);
        QFETCH(QString, heading);
        Spending set;
        dialogs::ScriptedResponder answers;
        register_book_windows();
        Tprintform* service = printService();
        DimensionBookWindow* w = build(set, book, 1, 3, true);
        auto printed = capturePrint(answers, *service);
        w->BitBtn3Click();
        QCOMPARE(printed->request.print_form_key, book);
        QCOMPARE(printed->request.print_param_count, 3);
        QCOMPARE(printed->request.print_param_name[2], third);
        QCOMPARE(printed->request.print_param_value[2], w->Label6->text());
        QCOMPARE(printed->rows, w->ADOQuery1->recordCount());
        QVERIFY(printed->rows > 0);
        QVERIFY2(printed->error.isEmpty(), qPrintable(printed->error));
        QVERIFY(printed->texts.contains(heading));
        QVERIFY(printed->texts.contains(
            QStringLiteral("会计年度：2026年    期间：1月--3月    %1：%2").arg(third, w->Label6->text())));

        // An empty view still goes to the print service.
        w->ComboBox1->setEditText("无此项");
        // A text that matches nothing leaves the view empty, yet the book is still printed.
        // execCount 2 counts both prints.
        printed = capturePrint(answers, *service);
        w->BitBtn3Click();
        QCOMPARE(answers.execCount(), 2);
        QCOMPARE(printed->rows, 0);
        QCOMPARE(printed->request.print_param_value[2], QString("无此项"));
    }

    // With no account analysed by project there is no row, so the selector and the name are left
    // empty and not stale.
    void anEmptyBuildEmptiesTheSelectorAndTheName() {
        Spending set;
        set.conn().exec("update iteminfo set xmhs = 0");
        DimensionBookWindow* w = build(set, "xmzz", 1, 3, true);
        QCOMPARE(w->builtRows(), 0);
        QCOMPARE(w->ComboBox1->currentText(), QString());
        QCOMPARE(w->Label6->text(), QString());
        QCOMPARE(w->ADOQuery1->recordCount(), 0);
        // The lists are read at every build: a project added now is offered.
        set.conn().exec("insert into xmbm (xmbm, xmmc) values ('P03', '新项目')");
        set.conn().exec("update iteminfo set xmhs = 1 where itembm = '550102'");
        w = build(set, "xmzz", 1, 3, true);
        // P01, P02 and the newly added P03. P01 is selected first because it is the first member
        // with rows.
        QCOMPARE(w->ComboBox1->count(), 3);
        QCOMPARE(w->ComboBox1->currentText(), QString("P01-厂房"));
    }

    // After a build the dialog is gone once deferred deletes run. The window's conditions button
    // makes a new "bmmx1" dialog and runs it modally, and its answer narrows the period to
    // January.
    void conditionsMakeTheDialogAndShowItModally() {
        Spending set;
        dialogs::ScriptedResponder answers;
        DimensionBookWindow* w = build(set, "bmmx", 1, 3);
        QVERIFY(!dialogOf("bmmx") || !dialogOf("bmmx")->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialogOf("bmmx"));
        QDialog* asked = nullptr;
        answers.answerExec([&](QDialog* d) {
            asked = d;
            auto* dialog = qobject_cast<DimensionBookDialog*>(d);
            dialog->setPeriod(2026, 1, 1);
            dialog->BitBtn1Click();
            return int(QDialog::Accepted);
        });
        w->BitBtn1Click();
        QVERIFY(asked);
        QCOMPARE(asked->objectName(), QString("bmmx1"));
        QCOMPARE(w->Label5->text(), QString("1月--1月"));
    }

    // Each menu component maps to the dialog it opens, named after the book's key with "1" added.
    void theMenuOpensEachDialog_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("name");
        for (const auto& [component, name] : {std::pair{"N93", "bmzz1"},
                                              {"N94", "bmmx1"},
                                              {"N95", "bmkmzz1"},
                                              {"N96", "bmkmmx1"},
                                              {"N98", "xmzz1"},
                                              {"N99", "xmmx1"},
                                              {"N100", "xmkmzz1"},
                                              {"N101", "xmkmmx1"}})
            QTest::newRow(name) << component << name;
    }

    // Opening twice from the menu yields a single visible dialog. defaultTemplate is checked for
    // the book's key, which is the name without its last character.
    void theMenuOpensEachDialog() {
        QFETCH(QString, component);
        QFETCH(QString, name);
        register_book_windows();
        const QList<QWidget*> opened = openedTwiceFromMenu(component, name);
        QCOMPARE(opened.size(), 1);
        QVERIFY(qobject_cast<DimensionBookDialog*>(opened[0]) && opened[0]->isVisible());
        QVERIFY(defaultTemplate(name.chopped(1)));
        delete opened[0];
    }
};

QTEST_MAIN(TestDimensionWindows)
#include "test_dimensionwindows.moc"
