// The review and posting windows on a real set: the month dialog, the review
// list's batch and single review and its print, the menu's review reversal,
// the posting window and the un-posting dialog with every message they show.
#include "core/formfactory.h"
#include "core/printform.h"
#include "ledger/review/fjz.h"
#include "ledger/review/pzjz.h"
#include "ledger/review/pzsh.h"
#include "ledger/review/pzsh1.h"
#include "ledger/review/reviewwindows.h"
#include "ledger/rules/posting.h"
#include "ledger/rules/voucher.h"
#include "ledger/voucher/voucherwindows.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace ledger;

namespace {

// Each voucher gets this date unless another is given, so it lands in 2024/3. That is the month
// every list and posting window here reads. A voucher dated in April is left out of those windows.
const QDate kMarch(2024, 3, 10);

// The windows of the program that these windows open, made as at start.
class Windows {
public:
    // Registrations are cleared first so that no factory left by an earlier test remains. The
    // voucher, review and print windows are registered before createAutoWindows, which builds its
    // windows from what is registered.
    Windows() {
        formfactory::unregisterAll();
        register_voucher_windows();
        register_review_windows();
        formfactory::registerWindow(
            QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
        formfactory::createAutoWindows();
    }
    // Each test declares this after its LedgerSet, so it is destroyed first and the windows go
    // before the set they read. Auto-created windows are deleted in their creation order.
    // Registrations are cleared so the next test starts empty.
    ~Windows() {
        for (const QString& c : formfactory::autoCreationOrder())
            delete formfactory::autoWindow(c);
        // topLevelWidgets returns its list by value, so deleting inside the loop leaves the loop's
        // list intact. This frees review lists, month dialogs and posting windows that a test left
        // open and that were not closed through WA_DeleteOnClose.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Tpzsh*>(w) || qobject_cast<Tpzsh1*>(w) || qobject_cast<Tpzjz*>(w))
                delete w;
        formfactory::unregisterAll();
    }
};

// 4-2-2: 1002 > 100201; 2001 > 200101; the year 2024 opened.
void chart(LedgerSet& set, bool openYear = true) {
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
    set.account(QStringLiteral("100201"), QStringLiteral("工商银行"));
    set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
    set.account(QStringLiteral("200101"), QStringLiteral("银行借款"), 2, 0);
    // Passing false leaves 2024 unopened, which the refusal rows use to reach 总帐没有打开.
    if (openYear)
        set.openYear(2024);
}

// Makes a balanced two-line voucher: debit on 100201 and credit on 200101 of the same amount. Each
// voucher therefore shows as two rows in a list, and a list of vouchers 1 and 2 reads 1 1 2 2.
// Returns the number the set gave it; the first one in a month is 1.
quint16 voucherBy(LedgerSet& set, const QString& preparer, const char* amount = "100.00",
                  const QDate& date = kMarch) {
    return set.saveVoucherAs(preparer, date,
                             {LedgerSet::line(QStringLiteral("100201"), amount, "0"),
                              LedgerSet::line(QStringLiteral("200101"), "0", amount)});
}

// Writes the review marks with plain SQL, not through the review code. Every line of that March
// voucher gets fhbz = 1 and this reviewer. The default reviewer is not the fixture's operator 张三,
// so tests can tell these marks from the ones the windows write.
void markReviewed(LedgerSet& set, quint16 number, const QString& reviewer = QStringLiteral("王五")) {
    set.conn().exec(
        QStringLiteral("update account set fhbz = 1, fh = ? where kjnf = 2024 and kjyf = 3 and pzbh = ?"),
        {reviewer, number});
}

// Finds the review list by its object name among top-level windows. It returns null when no list
// is open, which is how tests check whether the month dialog opened one.
Tpzsh* reviewList() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("pzsh"))
            return qobject_cast<Tpzsh*>(w);
    return nullptr;
}

// The review list of March, all unposted lines.
Tpzsh* openMarch(bool unreviewedOnly = false) {
    auto* list = new Tpzsh;
    list->show();
    list->openMonth(2024, 3, unreviewedOnly);
    return list;
}

// Reads every row by row and field index instead of stepping through the query. Tests call it and
// then check the list's current record.
QStringList column(db::Query* q, const QString& field) {
    QStringList out;
    const int f = q->fieldIndex(field);
    for (int row = 0; row < q->recordCount(); ++row)
        out << q->valueAt(row, f).toString();
    return out;
}

// A trigger that makes every write of balance rows fail.
void failBalanceWrites(LedgerSet& set) {
    // Both an insert trigger and an update trigger are installed, because posting may either
    // create a balance row or change one that exists. The empty condition makes every such write
    // fail with "disk full".
    for (const char* event : {"insert", "update"})
        testengine::failWrites(set.conn(), QStringLiteral("fail_%1").arg(QLatin1String(event)),
                               QStringLiteral("accountcount"), QLatin1String(event), {},
                               QStringLiteral("disk full"));
}

// A double-click on a row of a list's grid, as the mouse gives it.
void doubleClick(controls::DBGrid* grid, int row) {
    // Waits until the window is exposed, because visualRect gives usable coordinates only once the
    // view is laid out and shown. QVERIFY in a void helper returns from the helper on failure.
    QTableView* view = grid->view();
    QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
    // The summary column is used as the cell to hit; the row is the grid row passed in.
    const QModelIndex cell = view->model()->index(row, grid->columnOfField(QStringLiteral("pzzy")));
    // Scrolls the row into view so its centre lies inside the viewport.
    view->scrollTo(cell);
    const QPoint at = view->visualRect(cell).center();
    // A single click comes first, as a real mouse sends it: press-release, then the double click
    // on the same point.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Compared as exact text with what the review list and the posting window report when their rows
// no longer match the stored vouchers.
const QString kListOutOfDate =
    QStringLiteral("列表中的凭证已被其他操作员修改、删除或重排凭证号，列表已重新读取，请核对后再操作。");

} // namespace

class TestReviewWindows : public QObject {
    Q_OBJECT
private slots:
    void monthDialogProposesThePeriodOnceThenKeepsTheChoice();
    void monthBeforeOpeningIsRefused();
    void listShowsTheMonthsUnpostedLines_data();
    void listShowsTheMonthsUnpostedLines();
    void batchReviewOfOwnVouchersChangesNothing();
    void batchReviewReviewsOthersAndKeepsReviewers();
    void failedBatchReviewReachesTheErrorBox();
    void singleReviewOpensTheFormAndFindsTheVoucherAgain();
    void singleReviewRefusalsLeaveTheList_data();
    void singleReviewRefusalsLeaveTheList();
    void aLineOfAListOutOfDateOpensNoOtherVoucher_data();
    void aLineOfAListOutOfDateOpensNoOtherVoucher();
    void batchReviewOfAListOutOfDateSaysSo();
    void printUsesTheListKeyAndItsTemplate();
    void unreviewFromTheMenu();
    void unreviewOfAPostedMonthChangesNothing();
    void postingWindowPostsAndCloses();
    void postingRefusals_data();
    void postingRefusals();
    void showVoucherOpensTheFormToOpen();
    void postingWhatAnotherDesktopPostedSaysSo();
    void unpostingDialog_data();
    void unpostingDialog();
};

void TestReviewWindows::monthDialogProposesThePeriodOnceThenKeepsTheChoice() {
    LedgerSet set;
    Windows windows;
    dialogs::ScriptedResponder answers;
    auto* dialog = qobject_cast<Tpzsh1*>(formfactory::create(QStringLiteral("Tpzsh1")));
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("pzsh1"));
    // Before it is shown the dialog still holds 1900. The current period is only filled in when it
    // is shown.
    QCOMPARE(dialog->SpinEdit1->value(), 1900);
    QVERIFY(dialog->SpinEdit1->findChild<QLineEdit*>()->isReadOnly());
    dialog->show();
    QCOMPARE(dialog->SpinEdit1->value(), 2024);
    // Month items are padded with six leading spaces, so the text of month 3 is six spaces
    // followed by "3".
    QCOMPARE(dialog->ComboBox1->currentText(), QStringLiteral("      3"));
    QCOMPARE(dialog->ComboBox1->count(), 12);
    QCOMPARE(dialog->ComboBox1->itemText(11), QStringLiteral("      12"));

    // Index 4 is month 5, since index 0 is month 1.
    dialog->ComboBox1->setCurrentIndex(4);
    dialog->BitBtn1Click();
    // 确定 hides the dialog, and exactly one window named pzsh1 is still there. The review list it
    // opened reads month 5.
    QVERIFY(!dialog->isVisible()); // hidden, not freed
    QCOMPARE(windowsNamed(QStringLiteral("pzsh1")), 1);
    QVERIFY(reviewList());
    QCOMPARE(reviewList()->lines()->param(QStringLiteral("kjyf")).toInt(), 5);

    // Shown again, the dialog keeps the month chosen before instead of proposing the current month
    // again.
    dialog->show();
    QCOMPARE(dialog->SpinEdit1->value(), 2024);
    QCOMPARE(dialog->ComboBox1->currentText(), QStringLiteral("      5"));
    // 取消 only hides it.
    dialog->BitBtn2->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(windowsNamed(QStringLiteral("pzsh1")), 1);

    // 查询条件 shows the same dialog modally; 确定 there re-opens the one list.
    answers.answerExec([](QDialog* d) {
        auto* again = qobject_cast<Tpzsh1*>(d);
        again->show();
        again->ComboBox1->setCurrentIndex(2);
        again->BitBtn1Click();
        return -1;
    });
    reviewList()->BitBtn4Click();
    // A single modal exec took place, and the list was re-read in place. There is still one pzsh
    // window, now reading month 3.
    QCOMPARE(answers.execCount(), 1);
    QCOMPARE(windowsNamed(QStringLiteral("pzsh")), 1);
    QCOMPARE(reviewList()->lines()->param(QStringLiteral("kjyf")).toInt(), 3);
    QVERIFY(answers.messageTexts().isEmpty());
}

void TestReviewWindows::monthBeforeOpeningIsRefused() {
    LedgerSet set;
    Windows windows;
    dialogs::ScriptedResponder answers;
    // The opening month becomes February 2024, so January falls before it.
    sys().open_month = 2;
    Tpzsh1 dialog;
    dialog.show();
    dialog.ComboBox1->setCurrentIndex(0); // 2024/1, before the opening 2024/2
    dialog.BitBtn1Click();
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("月份不能小于开帐日期")});
    // After the refusal the dialog stays visible and no list is created.
    QVERIFY(dialog.isVisible());
    QVERIFY(!reviewList());
    dialog.ComboBox1->setCurrentIndex(1); // the opening month itself
    dialog.BitBtn1Click();
    QVERIFY(reviewList());
    // The second, accepted choice adds no message to the single refusal.
    QCOMPARE(answers.messageTexts().size(), 1);
}

// Voucher 1 is unreviewed and voucher 2 is reviewed. Voucher 3 is posted and the April voucher is
// in another month, so neither row shows them. The unreviewed filter keeps only voucher 1's two
// lines.
void TestReviewWindows::listShowsTheMonthsUnpostedLines_data() {
    QTest::addColumn<bool>("unreviewedOnly");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("unreviewed only") << true << QStringList{"1", "1"};
    QTest::newRow("all unposted") << false << QStringList{"1", "1", "2", "2"};
}

void TestReviewWindows::listShowsTheMonthsUnpostedLines() {
    QFETCH(bool, unreviewedOnly);
    QFETCH(QStringList, numbers);
    LedgerSet set;
    chart(set);
    Windows windows;
    // The first voucher saved in the month is numbered 1.
    QCOMPARE(voucherBy(set, QStringLiteral("李四")), quint16(1));
    markReviewed(set, voucherBy(set, QStringLiteral("李四")));
    const quint16 posted = voucherBy(set, QStringLiteral("李四"));
    // Marks voucher 3 reviewed and posted directly, so it is not among the unposted lines.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, jzbz = 1 where pzbh = ?"), {posted});
    voucherBy(set, QStringLiteral("李四"), "5.00", QDate(2024, 4, 2));

    Tpzsh* list = openMarch(unreviewedOnly);
    QCOMPARE(column(list->lines(), QStringLiteral("pzbh")), numbers);
    // A sub-account's name is led by its level-1 account's.
    QCOMPARE(column(list->lines(), QStringLiteral("kmmc")).mid(0, 2),
             (QStringList{QStringLiteral("银行存款/工商银行"), QStringLiteral("短期借款/银行借款")}));
    // The preparer column is present here, unlike in the posting window, which has no zd column.
    QCOMPARE(list->grid()->columnOfField(QStringLiteral("zd")) >= 0, true);
    // The date shows as a date whatever the engine hands back.
    QTableView* view = list->grid()->view();
    // The first row's date, 2024-03-10 from kMarch, reads in ISO form through the grid's model.
    QCOMPARE(
        view->model()->index(0, list->grid()->columnOfField(QStringLiteral("rq_date"))).data().toString(),
        QStringLiteral("2024-03-10"));
    // The year field is loaded into the list but its grid column is hidden.
    QVERIFY(!list->grid()->column(list->grid()->columnOfField(QStringLiteral("kjnf"))).visible);
    QVERIFY(list->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(list->windowFlags() & Qt::WindowStaysOnTopHint);

    // 返回 frees the window.
    QPointer<Tpzsh> gone(list);
    list->BitBtn5->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
}

void TestReviewWindows::batchReviewOfOwnVouchersChangesNothing() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    // Both vouchers are the current operator's, and the option allowing the same reviewer is left
    // at the fixture's value.
    voucherBy(set, sys().operator_name);
    voucherBy(set, sys().operator_name);
    Tpzsh* list = openMarch();
    list->BitBtn1Click();
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 0);
    // Two own vouchers bring a single refusal message, not one per voucher. No line is reviewed.
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("制证、审核不能是同一个人！  ")});
    QCOMPARE(answers.messages().front().caption, QStringLiteral("提示信息"));
}

// Voucher 1 is another operator's, voucher 2 is the operator's own, and voucher 3 was already
// reviewed by 王五.
void TestReviewWindows::batchReviewReviewsOthersAndKeepsReviewers() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    const quint16 others = voucherBy(set, QStringLiteral("李四"));
    const quint16 own = voucherBy(set, sys().operator_name);
    const quint16 reviewed = voucherBy(set, QStringLiteral("李四"));
    markReviewed(set, reviewed);
    Tpzsh* list = openMarch();
    // The cursor is put on the last row, row 5. After the batch the list is re-read and stands on
    // its first record.
    list->grid()->setCurrentCell(5, 0);
    list->BitBtn1Click();

    // Joins each line's reviewer with its mark. For example "张三" with fhbz 1 gives "张三1", and a
    // line with no reviewer and fhbz 0 gives "0".
    auto reviewer = [&set](quint16 number) {
        // Each line's reviewer and mark, in line order.
        return testengine::column(
                   set.conn(),
                   QStringLiteral("select coalesce(fh, '') || fhbz from account where pzbh = ? "
                                  "order by pzfl"),
                   {int(number)})
            .join(u',');
    };
    // Another operator's voucher is reviewed by the fixture operator 张三 on both its lines.
    QCOMPARE(reviewer(others), QStringLiteral("张三1,张三1"));
    QCOMPARE(reviewer(own), QStringLiteral("0,0"));
    // A voucher reviewed before keeps 王五 and is not written over.
    QCOMPARE(reviewer(reviewed), QStringLiteral("王五1,王五1"));
    // The batch goes on past the own voucher. It reviews the others and reports the refusal once.
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("制证、审核不能是同一个人！  ")});
    // The list shows what was written, from its first row.
    QCOMPARE(column(list->lines(), QStringLiteral("fhbz")), QString("1 1 0 0 1 1").split(' '));
    QCOMPARE(list->lines()->recNo(), 1);

    // With the option on, the operator's own voucher is reviewed too, silently.
    answers.clear();
    // With opt_same_reviewer set to 1, the own voucher is no longer refused and no message is
    // shown.
    sys().opt_same_reviewer = 1;
    list->BitBtn1Click();
    QCOMPARE(reviewer(own), QStringLiteral("张三1,张三1"));
    QVERIFY(answers.messageTexts().isEmpty());
}

// The trigger fails only updates of fhbz on voucher 2's lines. Voucher 1 could be written on its
// own, so the result shows whether the batch is one transaction.
void TestReviewWindows::failedBatchReviewReachesTheErrorBox() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    voucherBy(set, QStringLiteral("李四"));
    voucherBy(set, QStringLiteral("李四"));
    Tpzsh* list = openMarch();
    // The second voucher's lines cannot be written.
    testengine::failWrites(set.conn(), QStringLiteral("fail_review"), QStringLiteral("account"),
                           QStringLiteral("update of fhbz"), QStringLiteral("old.pzbh = 2"),
                           QStringLiteral("disk full"));
    list->BitBtn1Click();
    // Exactly one critical box is shown, and its text carries the engine's own error text.
    QCOMPARE(answers.messages().size(), 1);
    QCOMPARE(answers.messages().front().icon, dialogs::Icon::Critical);
    QVERIFY(answers.messages().front().text.contains(QStringLiteral("disk full")));
    // One transaction: the first voucher is not reviewed either.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 0);
    // The list shows no review marks, matching the rolled-back table.
    QCOMPARE(column(list->lines(), QStringLiteral("fhbz")), QString("0 0 0 0").split(' '));
}

void TestReviewWindows::singleReviewOpensTheFormAndFindsTheVoucherAgain() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    voucherBy(set, QStringLiteral("李四"));
    // The amount 7.00 makes the second voucher's lines differ from the first's.
    const quint16 second = voucherBy(set, QStringLiteral("李四"), "7.00");
    Tpzsh* list = openMarch();
    // Rows 0 and 1 are voucher 1 and rows 2 and 3 are voucher 2, so row 3 is voucher 2's credit
    // line.
    list->grid()->setCurrentCell(3, 0); // the second line of the second voucher
    int mode = 0;
    quint16 shown = 0;
    answers.answerExec([&](QDialog* d) {
        auto* form = qobject_cast<Tzw_kjpz*>(d);
        form->show();
        mode = form->formMode();
        shown = form->voucher().loadedKey().pzbh;
        form->reviewClick();
        form->hide();
        return int(QDialog::Accepted);
    });
    // A double click is 单张审核.
    emit list->grid()->rowDoubleClicked(3);
    // The form was opened in review mode on the voucher of the clicked row, not on the first
    // voucher.
    QCOMPARE(mode, int(Tzw_kjpz::voucher_mode_review));
    QCOMPARE(shown, second);
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where pzbh = ? and fhbz = 1 and fh = '张三'"),
                  {second}),
        2);
    // Read again and on the voucher's first line.
    QCOMPARE(list->lines()->asInt(QStringLiteral("pzbh")), int(second));
    QCOMPARE(list->lines()->asInt(QStringLiteral("pzfl")), 1);
    QCOMPARE(list->lines()->asInt(QStringLiteral("fhbz")), 1);
    QVERIFY(answers.messageTexts().isEmpty());

    // An empty list opens nothing.
    list->openMonth(2024, 4, false);
    list->BitBtn2Click();
    QCOMPARE(answers.execCount(), 1);
}

void TestReviewWindows::singleReviewRefusalsLeaveTheList_data() {
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("reviewed");
    QTest::addColumn<QString>("message");
    // Both messages are compared with their exact trailing spaces.
    QTest::newRow("own voucher") << true << false << QStringLiteral("复核、制单不能是同一个人   ");
    QTest::newRow("reviewed before") << false << true << QStringLiteral("该凭证已经复核过   ");
}

void TestReviewWindows::singleReviewRefusalsLeaveTheList() {
    QFETCH(bool, own);
    QFETCH(bool, reviewed);
    QFETCH(QString, message);
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    voucherBy(set, QStringLiteral("李四"));
    // Voucher 2 is either the operator's own or another's, and in the second row it is also marked
    // as reviewed before.
    const quint16 n = voucherBy(set, own ? sys().operator_name : QStringLiteral("李四"));
    if (reviewed)
        markReviewed(set, n);
    Tpzsh* list = openMarch();
    list->grid()->setCurrentCell(3, 0);
    answers.answerExec([](QDialog* d) {
        auto* form = qobject_cast<Tzw_kjpz*>(d);
        form->show();
        form->reviewClick();
        form->hide();
        // The form refuses and returns Rejected, so the list is left as it was.
        return int(QDialog::Rejected);
    });
    list->BitBtn2Click();
    QCOMPARE(answers.messageTexts(), QStringList{message});
    QCOMPARE(sys().return_text, QString());
    // recNo is 1-based, so 4 is grid row 3, the row clicked. A re-read would have moved the
    // cursor.
    QCOMPARE(list->lines()->recNo(), 4); // not read again
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fh = '张三'")), 0);
}

// The review list (单张审核) and the posting window (显示凭证) were read
// before another desktop deleted voucher 2 and renumbered the month: a
// double-click on a line of voucher 3 opens neither the voucher that took
// its number nor an empty one; the operator is told, and the list is read
// again and stands on that line under its new number.
void TestReviewWindows::aLineOfAListOutOfDateOpensNoOtherVoucher_data() {
    // Both windows derive from VoucherListWindow, so the same double-click path is tested on each.
    QTest::addColumn<bool>("posting");
    QTest::newRow("review list") << false;
    QTest::newRow("posting window") << true;
}

void TestReviewWindows::aLineOfAListOutOfDateOpensNoOtherVoucher() {
    QFETCH(bool, posting);
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    // Amounts 1, 2 and 3 let the remaining line be identified after renumbering. The posting
    // window lists only reviewed vouchers, so in that row each voucher is marked.
    for (const char* amount : {"1.00", "2.00", "3.00"}) {
        const quint16 n = voucherBy(set, QStringLiteral("李四"), amount);
        if (posting)
            markReviewed(set, n);
    }
    std::unique_ptr<ledger::VoucherListWindow> window;
    if (posting)
        window = std::make_unique<Tpzjz>();
    else
        window = std::make_unique<Tpzsh>();
    window->show();
    // The posting window reads the current month by itself, while the review list has to be told
    // the month.
    if (!posting)
        static_cast<Tpzsh*>(window.get())->openMonth(2024, 3, false);
    QCOMPARE(column(window->lines(), QStringLiteral("pzbh")), QString("1 1 2 2 3 3").split(' '));
    // Another desktop's work done through SQL: voucher 2 is deleted and voucher 3 is renumbered to
    // 2, so the stale number 3 no longer exists and number 2 now belongs to other lines.
    set.conn().exec(QStringLiteral("delete from account where kjnf = 2024 and kjyf = 3 and pzbh = 2"));
    set.conn().exec(
        QStringLiteral("update account set pzbh = 2 where kjnf = 2024 and kjyf = 3 and pzbh = 3"));
    // Row 5 is the old voucher 3's credit line.
    doubleClick(window->grid(), 5);
    QCOMPARE(answers.execCount(), 0);
    QCOMPARE(answers.messageTexts(), QStringList{kListOutOfDate});
    QCOMPARE(column(window->lines(), QStringLiteral("pzbh")), QString("1 1 2 2").split(' '));
    // The re-read list stands on record 4, the credit line now numbered 2. Its credit of 3 shows
    // it is the same line that was clicked.
    QCOMPARE(window->lines()->recNo(), 4);
    QCOMPARE(window->lines()->asMoney(QStringLiteral("dfje")), Money::fromUnits(3));
}

// Another desktop saved voucher 2 again while the review list was open: 批量
// 审核 reviews voucher 1, leaves the new lines of voucher 2 alone and says
// that the list was out of date; the list is read again.
void TestReviewWindows::batchReviewOfAListOutOfDateSaysSo() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    voucherBy(set, QStringLiteral("李四"));
    const quint16 second = voucherBy(set, QStringLiteral("李四"));
    Tpzsh* list = openMarch();
    {
        // A copy of the settings with 李四 as operator, so the saved voucher remains another
        // operator's and the batch would not refuse it as own.
        SysPublic preparer = sys();
        preparer.operator_name = QStringLiteral("李四");
        Voucher v(set.conn(), preparer);
        QVERIFY(v.load({2024, 3, second}));
        // Two more lines of 5 make voucher 2 four lines long, none reviewed.
        v.lines.push_back(LedgerSet::line(QStringLiteral("100201"), "5", "0"));
        v.lines.push_back(LedgerSet::line(QStringLiteral("200101"), "0", "5"));
        // The callback returns true for any text it is given.
        QVERIFY(v.save_pz([](const QString&) { return true; }).ok);
    }
    // A real mouse click on the button, so the batch runs through the button's connected signal.
    QTest::mouseClick(list->BitBtn1, Qt::LeftButton);
    QCOMPARE(answers.messageTexts(), QStringList{kListOutOfDate});
    // Voucher 1, unchanged since the list was read, is still reviewed. The changed voucher 2 is
    // left untouched.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1 and pzbh = 1")), 2);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1 and pzbh = ?"), {second}),
             0);
    // The re-read list shows voucher 2's four unreviewed lines.
    QCOMPARE(column(list->lines(), QStringLiteral("fhbz")), QString("1 1 0 0 0 0").split(' '));

    // Nothing left of it to review: 批量审核 says so again.
    answers.clear();
    // Voucher 2 is now reviewed directly while the list still shows it unreviewed, so the batch
    // has nothing it can review and reports the out-of-date list again.
    markReviewed(set, second);
    QTest::mouseClick(list->BitBtn1, Qt::LeftButton);
    QCOMPARE(answers.messageTexts(), QStringList{kListOutOfDate});
    // Only voucher 1's two lines carry 张三. The second batch wrote nothing.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fh = '张三'")), 2);
}

void TestReviewWindows::printUsesTheListKeyAndItsTemplate() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    voucherBy(set, QStringLiteral("李四"));
    Tpzsh* list = openMarch();
    QStringList templates;
    db::Query* printed = nullptr;
    answers.answerExec([&](QDialog* d) {
        auto* form = qobject_cast<Tprintform*>(d);
        // Keeps the data set's query pointer, to check that the print form prints the list's own
        // query.
        printed = form->RMDBDataSet1.query();
        templates = column(form->templates(), QStringLiteral("reportname"));
        return int(QDialog::Rejected);
    });
    // Set beforehand so the test shows that printing resets it to 0.
    sys().print_param_count = 3;
    list->BitBtn3Click();
    QCOMPARE(sys().print_form_key, QStringLiteral("pzsh"));
    QCOMPARE(sys().print_param_count, 0);
    QCOMPARE(printed, list->lines());
    QCOMPARE(templates, QStringList{QStringLiteral("系统提供模板")});
    // A default template exists for the "pzsh" key.
    const auto made = defaultTemplate(QStringLiteral("pzsh"));
    QVERIFY(made.has_value());
}

void TestReviewWindows::unreviewFromTheMenu() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    // Vouchers 1 and 2 are reviewed but unposted. Voucher 3 below is reviewed and posted.
    markReviewed(set, voucherBy(set, QStringLiteral("李四")));
    markReviewed(set, voucherBy(set, QStringLiteral("李四")));
    const quint16 posted = voucherBy(set, QStringLiteral("李四"));
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '王五', jzbz = 1 where pzbh = ?"),
                    {posted});

    // The first run answers No to the confirmation, and nothing changes.
    answers.answer(dialogs::Button::No);
    QVERIFY(formfactory::runAction(QStringLiteral("N4")));
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("确认进行反复核吗？  ")});
    // The question's default button is Yes, even though this answer was No.
    QCOMPARE(answers.messages().front().defaultButton, dialogs::Button::Yes);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 6);

    answers.clear();
    answers.answer(dialogs::Button::Yes);
    formfactory::runAction(QStringLiteral("N4"));
    QCOMPARE(answers.messageTexts(),
             (QStringList{QStringLiteral("确认进行反复核吗？  "), QStringLiteral("反复核完成！   ")}));
    // The two unposted vouchers lose both mark and reviewer, which is 4 lines.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where fhbz = 0 and coalesce(fh, '') = ''")),
        4);
    // The posted voucher keeps its review.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where fhbz = 1 and jzbz = 1 and fh = '王五'")),
        2);
    // A completed reversal writes one usage-log row under the operator.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from sjlog where title = '完成反复核' and czy = '张三'")),
        1);
}

void TestReviewWindows::unreviewOfAPostedMonthChangesNothing() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    const quint16 posted = voucherBy(set, QStringLiteral("李四"));
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '王五', jzbz = 1 where pzbh = ?"),
                    {posted});
    answers.answer(dialogs::Button::Yes);
    formfactory::runAction(QStringLiteral("N4"));
    // When the only reviewed voucher is posted, the confirmation is followed by the request to
    // un-post first.
    QCOMPARE(answers.messageTexts(), (QStringList{QStringLiteral("确认进行反复核吗？  "),
                                                  QStringLiteral("如果凭证已登帐，请先进行反登帐操作！")}));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1 and fh = '王五'")), 2);
    // A refused reversal writes no usage-log row.
    QCOMPARE(set.count(QStringLiteral("select count(*) from sjlog")), 0);
}

void TestReviewWindows::postingWindowPostsAndCloses() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    // Vouchers 1 and 2 are reviewed. Voucher 3 is unreviewed and voucher 4 is reviewed but in
    // April, so the window lists only 1 and 2.
    markReviewed(set, voucherBy(set, QStringLiteral("李四"), "100.00"));
    markReviewed(set, voucherBy(set, QStringLiteral("李四"), "20.50"));
    voucherBy(set, QStringLiteral("李四"), "999.00"); // not reviewed
    markReviewed(set, voucherBy(set, QStringLiteral("李四"), "3.00", QDate(2024, 4, 1)));

    QPointer<Tpzjz> window(qobject_cast<Tpzjz*>(formfactory::create(QStringLiteral("Tpzjz"))));
    QVERIFY(window);
    window->show();
    QCOMPARE(window->objectName(), QStringLiteral("pzjz"));
    QCOMPARE(column(window->lines(), QStringLiteral("pzbh")), QString("1 1 2 2").split(' '));
    // A sub-account carries the name it has in the review list and the voucher form.
    QCOMPARE(column(window->lines(), QStringLiteral("kmmc")).mid(0, 2),
             (QStringList{QStringLiteral("银行存款/工商银行"), QStringLiteral("短期借款/银行借款")}));
    // The posting window has no preparer column, unlike the review list.
    QCOMPARE(window->grid()->columnOfField(QStringLiteral("zd")), -1);
    QCOMPARE(window->Label1->text(), QStringLiteral("以下是当前会计月份复核过未登帐的凭证："));

    window->BitBtn1Click();
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("登帐成功    ")});
    QCOMPARE(answers.messages().front().caption, QStringLiteral("提示信息"));
    QCOMPARE(answers.messages().front().icon, dialogs::Icon::Warning);
    // 100.00 + 20.50 = 120.50, which is 12050 cents on 100201's month debit. The same sum is
    // rolled up into its parent 1002 and appears on 2001's month credit.
    QCOMPARE(set.balance(QStringLiteral("100201"), QStringLiteral("jf3")), 12050);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), 12050);
    QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("df3")), 12050);
    // Four lines, two per posted voucher, carry the posting operator.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1 and jz = '张三'")), 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A successful posting closes the window and it deletes itself.
    QVERIFY(window.isNull());
}

void TestReviewWindows::postingRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("closes");
    // With nothing reviewed, 登帐 is silent and the window stays. With the year unopened it refuses
    // and stays. When a balance write fails it reports and closes.
    QTest::newRow("nothing reviewed") << "empty" << QStringList() << QString() << false;
    QTest::newRow("year not opened") << "not open" << QStringList{QStringLiteral("总帐没有打开")}
                                     << QStringLiteral("错误信息") << false;
    QTest::newRow("balance write fails")
        << "fails" << QStringList{QStringLiteral("登帐失败")} << QStringLiteral("错误信息") << true;
}

void TestReviewWindows::postingRefusals() {
    QFETCH(QString, kind);
    QFETCH(QStringList, messages);
    QFETCH(QString, caption);
    QFETCH(bool, closes);
    LedgerSet set;
    // Only the "not open" row skips opening the year.
    chart(set, kind != QLatin1String("not open"));
    Windows windows;
    dialogs::ScriptedResponder answers;
    const quint16 n = voucherBy(set, QStringLiteral("李四"));
    if (kind != QLatin1String("empty"))
        markReviewed(set, n);
    if (kind == QLatin1String("fails"))
        failBalanceWrites(set);
    QPointer<Tpzjz> window(new Tpzjz);
    window->show();
    window->BitBtn1Click();
    QCOMPARE(answers.messageTexts(), messages);
    if (!caption.isEmpty())
        QCOMPARE(answers.messages().front().caption, caption);
    // In every row, no line is posted and no month column of any balance row is non-zero.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from accountcount where coalesce(jf3, 0) <> 0 or "
                                      "coalesce(df3, 0) <> 0")),
             0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.isNull(), closes);
    // Deleting the null pointer left by a closed window does nothing.
    delete window.data();
}

void TestReviewWindows::showVoucherOpensTheFormToOpen() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    const quint16 n = voucherBy(set, QStringLiteral("李四"));
    markReviewed(set, n);
    Tpzjz window;
    window.show();
    int mode = 0;
    answers.answerExec([&](QDialog* d) {
        auto* form = qobject_cast<Tzw_kjpz*>(d);
        form->show();
        mode = form->formMode();
        form->hide();
        return int(QDialog::Rejected);
    });
    // 显示凭证 opens the form in open mode for the selected voucher. The voucher's number goes through
    // sys().voucher_no.
    window.BitBtn2Click();
    QCOMPARE(mode, int(Tzw_kjpz::voucher_mode_open));
    QCOMPARE(sys().voucher_no, n);
    QCOMPARE(answers.execCount(), 1);
}

// Two desktops with the posting window open: B posts first; A's 登帐 finds
// nothing left to post and says so, and the window shows what is left.
void TestReviewWindows::postingWhatAnotherDesktopPostedSaysSo() {
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    markReviewed(set, voucherBy(set, QStringLiteral("李四")));
    QPointer<Tpzjz> window(new Tpzjz);
    window->show();
    QCOMPARE(column(window->lines(), QStringLiteral("pzbh")), QString("1 1").split(' '));
    // A second connection on the same connection string, as the other desktop.
    db::Connection other(set.conn().connectionString());
    other.open();
    // A copy of the settings with 王五, so B's posting can be told from A's.
    SysPublic b = sys();
    b.operator_name = QStringLiteral("王五");
    // B posts the month directly through the rules before A clicks.
    QCOMPARE(post_period(other, b).result, PostingOutcome::Done);
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    QCOMPARE(answers.messageTexts(),
             QStringList{"列表中的凭证已被其他操作员登帐或修改，本次没有凭证登帐。列表已重新读取。"});
    QCOMPARE(answers.messages().front().caption, QStringLiteral("提示信息"));
    // B posted both lines.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jz = '王五'")), 2);
    // A's list is re-read and left empty, and the window stays open, unlike after its own
    // successful posting.
    QVERIFY(window->lines()->isEmpty());
    QVERIFY(window->isVisible());
    // An empty list posts nothing, silently.
    answers.clear();
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    QVERIFY(answers.messageTexts().isEmpty());
    delete window.data();
}

void TestReviewWindows::unpostingDialog_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("closes");
    QTest::newRow("posted month") << "posted" << QStringLiteral("反登帐成功    ")
                                  << QStringLiteral("提示信息") << true;
    QTest::newRow("nothing posted") << "none" << QStringLiteral("没有找到要反登帐的凭证    ")
                                    << QStringLiteral("提示信息") << true;
    QTest::newRow("year not opened") << "not open" << QStringLiteral("总帐没有打开")
                                     << QStringLiteral("错误信息") << false;
    QTest::newRow("balance write fails")
        << "fails" << QStringLiteral("登帐失败   ") << QStringLiteral("错误信息") << true;
}

void TestReviewWindows::unpostingDialog() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(bool, closes);
    LedgerSet set;
    chart(set);
    Windows windows;
    dialogs::ScriptedResponder answers;
    markReviewed(set, voucherBy(set, QStringLiteral("李四")));
    // Every row except "none" posts first. The extra 9999 row has month figures of 5 that no
    // voucher made.
    if (kind != QLatin1String("none")) {
        QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
        // A created row too: un-posting zeroes the month of every row.
        set.conn().exec(
            QStringLiteral("insert into accountcount (itembm, kjnf, jf3, df3) values ('9999', 2024, 5, 5)"));
    }
    // With no balance rows at all, the dialog answers 总帐没有打开.
    if (kind == QLatin1String("not open"))
        set.conn().exec(QStringLiteral("delete from accountcount"));
    if (kind == QLatin1String("fails"))
        failBalanceWrites(set);
    Tfjz dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("恢复登帐"));
    QVERIFY(dialog.BitBtn1->isDefault());
    dialog.show();
    dialog.BitBtn1Click();
    QCOMPARE(answers.messageTexts(), QStringList{message});
    QCOMPARE(answers.messages().front().caption, caption);
    // The dialog closes after success, after "nothing posted" and after a failed write. It stays
    // only when the year is not open.
    QCOMPARE(dialog.isVisible(), !closes);
    const qint64 posted = set.count(QStringLiteral("select count(*) from account where jzbz = 1"));
    // The month's debit and credit are summed in absolute value over every balance row, the 9999
    // row included. Zero means every row's month was cleared.
    const qint64 monthSum =
        set.count(QStringLiteral("select coalesce(sum(abs(jf3) + abs(df3)), 0) from accountcount"));
    if (kind == QLatin1String("posted")) {
        QCOMPARE(posted, 0);
        QCOMPARE(monthSum, 0);
        // Un-posting keeps the review of both lines and clears the posting operator.
        QCOMPARE(set.count(
                     QStringLiteral("select count(*) from account where fhbz = 1 and coalesce(jz, '') = ''")),
                 2);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    } else if (kind != QLatin1String("none")) {
        // After the refusal and after the failed write the two posted lines stay posted. The
        // "none" row never posted, so it is not checked.
        QCOMPARE(posted, 2); // nothing changed
    }
}

QTEST_MAIN(TestReviewWindows)
#include "test_review_windows.moc"
