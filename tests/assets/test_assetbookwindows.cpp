// The windows of the depreciation voucher, the disposals and the asset and
// depreciation queries, opened as the program opens them, with every
// question answered by the test.

#include "assets/assetquerywindows.h"
#include "assets/depreciationrun.h"
#include "assets/depreciationvoucher.h"
#include "assets/disposals.h"
#include "assets/gdzc_jc.h"
#include "assets/gdzc_jc1.h"
#include "assets/gdzc_kp2.h"
#include "assets/gdzc_zzpz.h"
#include "core/formfactory.h"
#include "core/main.h"
#include "core/windows.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "tests/assets/assets_fixture.h"
#include "tests/assets/windows_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace assets;
using dialogs::Button;

namespace {

// Returns null both when no form of that name is open and when the open one is of another class,
// so QVERIFY(!shown<...>(...)) holds in either case.
template <typename W> W* shown(const char* name) {
    return qobject_cast<W*>(find_form(QString::fromLatin1(name)));
}

// The accounts the depreciation voucher posts to: 1602 takes the credit and 5502 and 5503 the
// expense debits of the two cards.
void chart(AssetsSet& set) {
    set.account(QStringLiteral("1602"), QStringLiteral("累计折旧"), 1, 0);
    set.account(QStringLiteral("5502"), QStringLiteral("管理费用"), 5, 1);
    set.account(QStringLiteral("5503"), QStringLiteral("财务费用"), 5, 1);
}

// The text the grid's view shows in a row's cell of `field`.
QString cell(controls::DBGrid* grid, int row, const char* field) {
    // Reads the view's model rather than the query, so the text is as displayed, with grouped
    // thousands such as 1,800.00 and a blank for zero.
    QAbstractItemModel* shown = grid->view()->model();
    return shown->index(row, grid->columnOfField(QString::fromLatin1(field))).data().toString();
}

// A double-click on a row of the grid's view, as the mouse gives it.
void doubleClick(controls::DBGrid* grid, int row) {
    QTableView* view = grid->view();
    // The window must be exposed before visualRect gives a real position; scrollTo brings the row
    // into the viewport first.
    QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
    const QModelIndex cell = view->model()->index(row, 0);
    view->scrollTo(cell);
    const QPoint at = view->visualRect(cell).center();
    // A real double-click is preceded by a single click, which also makes the row current before
    // mouseDClick arrives.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

QStringList formLines(Tzw_kjpz* form) {
    QStringList out;
    // Each line becomes "itembm jfje dfje pzzy", the shape of the expected lists in
    // depreciationVoucherFromTheMenu.
    for (const ledger::VoucherLine& l : form->voucher().lines)
        out << QStringLiteral("%1 %2 %3 %4").arg(l.itembm, l.jfje.toString(), l.dfje.toString(), l.pzzy);
    return out;
}

} // namespace

class TestAssetBookWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { register_windows(); }
    // Windows a test opened outlive its local set and main form, including those made with new, so
    // they are deleted here; the auto windows follow and unregisterAll() clears what init()
    // registers again for the next test.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Tgdzc_jc*>(w) || qobject_cast<Tgdzc_zzpz*>(w) ||
                qobject_cast<AssetQueryWindow*>(w) || qobject_cast<AssetPeriodDialog*>(w))
                delete w;
        for (const QString& c : formfactory::autoCreationOrder())
            delete formfactory::autoWindow(c);
        formfactory::unregisterAll();
    }

    void depreciationVoucherFromTheMenu();
    void voucherWindowAsksAgainWhenPressed();
    void disposalsFromTheMenu();
    void depreciationQueryWindows();
    void queryMenuItems_data();
    void queryMenuItems();
    void workloadQueryWindow();
};

// Card 0001 costs 1200 over 12 months with no residual, so 100 a month to 5502; card 0002 costs
// 600, so 50 a month, moved to 5503. The voucher therefore credits 1602 with 150.
void TestAssetBookWindows::depreciationVoucherFromTheMenu() {
    AssetsSet set;
    chart(set);
    AssetCard a = AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12);
    AssetCard b = AssetsSet::straightLine(QStringLiteral("0002"), "600", "0", 12);
    b.dykm = QStringLiteral("5503");
    set.card(a);
    set.card(b);
    // The long-lived windows on this set, as at start.
    formfactory::createAutoWindows();
    Tmainform m;
    dialogs::ScriptedResponder r;
    m.runFunction(QStringLiteral("MenuItem55"), true);
    // Before the month's depreciation has run, MenuItem55 only reports it and opens no voucher
    // window.
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("本月还没有折旧。   ")});
    QVERIFY(!shown<Tgdzc_zzpz>("gdzc_zzpz"));
    QVERIFY(run_depreciation(set.conn(), sys()).done);

    m.runFunction(QStringLiteral("MenuItem55"), true);
    auto* w = shown<Tgdzc_zzpz>("gdzc_zzpz");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("制作折旧凭证"));
    QVERIFY(w->text()->toPlainText().contains(QStringLiteral("自动生成折旧凭证")));
    QVERIFY(w->text()->toPlainText().contains(QStringLiteral("前提条件：事先进行本月折旧。")));
    // Confirming fills the long-lived voucher form fetched by autoWindow, which
    // createAutoWindows() had to make before this point.
    w->BitBtn1Click();
    auto* form = qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    QVERIFY(form->isVisible());
    QCOMPARE(formLines(form), QStringList({"1602 0.00 150.00 折旧费用", "5502 100.00 0.00 计提折旧费用",
                                           "5503 50.00 0.00 计提折旧费用"}));
    QCOMPARE(form->voucher().lines.front().pzly, QStringLiteral("sys_jzzj"));
    // Only the opening that got through is logged; the refused first call added nothing.
    QCOMPARE(set.usageLog(), QStringList{"进入制作折旧凭证"});

    // Saved, the window does not open again.
    form->dateEdit()->setDate(QDate(2024, 3, 31));
    // The date is set inside March 2024 before saving; with the voucher saved, the third call
    // finds it and refuses.
    QVERIFY(form->save_pz());
    form->hide();
    // Clearing the responder leaves only the next message in messageTexts().
    r.clear();
    m.runFunction(QStringLiteral("MenuItem55"), true);
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("本月折旧凭证已生成过，如有必要删除后再做。")});
}

// Pressing 确定 must check the month again instead of relying on what held when the window was
// opened.
void TestAssetBookWindows::voucherWindowAsksAgainWhenPressed() {
    AssetsSet set;
    chart(set);
    const int p = set.period();
    // A zero record in the current period makes the month depreciated while every amount is zero.
    set.record(p, QStringLiteral("0001"), QStringLiteral("5502"), "0");
    formfactory::createAutoWindows();
    dialogs::ScriptedResponder r;
    auto* form = qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    {
        // All the month's depreciation is zero: 确定 only closes.
        auto* w = new Tgdzc_zzpz(&set.conn());
        w->show();
        w->BitBtn1Click();
        QVERIFY(!w->isVisible());
        QVERIFY(!form->isVisible());
        QCOMPARE(r.messages().size(), 0);
    }
    // A 10.00 record for 0002 gives the month a nonzero total, so a voucher can now be prepared.
    set.record(p, QStringLiteral("0002"), QStringLiteral("5502"), "10");
    auto* w = new Tgdzc_zzpz(&set.conn());
    w->show();
    // Another desktop books the month's voucher while this window is open.
    ledger::Voucher other(set.conn());
    other.header.date = QDate(2024, 3, 31);
    other.startNew();
    other.lines = prepare_depreciation_voucher(set.conn(), sys()).lines;
    QVERIFY(other.save_pz([](const QString&) { return true; }).ok);
    // The window was opened before that save, yet pressing 确定 now shows the already-made message
    // and closes without showing the voucher form.
    w->BitBtn1Click();
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("本月折旧凭证已生成过，如有必要删除后再做。")});
    QVERIFY(!w->isVisible());
    QVERIFY(!form->isVisible());
}

// Both cards are dated January 2024, before the current period 2024/3.
void TestAssetBookWindows::disposalsFromTheMenu() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    set.card(AssetsSet::straightLine(QStringLiteral("0002"), "600", "0", 12));
    Tmainform m;
    dialogs::ScriptedResponder r;
    m.runFunction(QStringLiteral("MenuItem53"), true);
    auto* list = shown<Tgdzc_jc>("gdzc_jc");
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("固定资产减少"));
    QCOMPARE(set.usageLog(), QStringList{"进入固资减少"});

    // Each call scripts the next modal editor: pick the card by its number data, set the date,
    // income 88 and method 出售, then confirm. If the editor refuses and stays open, BitBtn2Click is
    // pressed so exec returns. Button4Click then opens the editor.
    const auto add = [&](const char* number, const QDate& day) {
        QStringList seen;
        r.answerExec([&, number, day](QDialog* d) {
            auto* editor = qobject_cast<Tgdzc_jc1*>(d);
            editor->assetBox->setCurrentIndex(editor->assetBox->findData(QString::fromLatin1(number)));
            editor->dateEdit->setDate(day);
            editor->incomeEdit->setValue(*Money::parse("88"));
            editor->methodBox->setCurrentIndex(editor->methodBox->findText(QStringLiteral("出售")));
            editor->BitBtn1Click();
            if (editor->result() != QDialog::Accepted)
                editor->BitBtn2Click();
            return editor->result();
        });
        list->Button4Click();
    };
    add("0001", QDate(2024, 3, 10));
    // An accepted disposal sets the card's zxyf to the period of the disposal, here
    // period_index(2024, 3).
    QCOMPARE(set.stored(QStringLiteral("0001")).zxyf, period_index(2024, 3));
    QCOMPARE(list->ADOQuery1->recordCount(), 1);
    QCOMPARE(list->ADOQuery1->asString(QStringLiteral("gzmc")), QStringLiteral("资产0001"));
    QCOMPARE(list->ADOQuery1->asString(QStringLiteral("zjmc")), QStringLiteral("出售"));
    // A second disposal of 0001 is refused as a duplicate, and an empty date for 0002 is refused
    // too, so gdzc_jc keeps one row.
    add("0001", QDate(2024, 3, 11));
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("该资产减少变动单已经录入过。  ")});
    add("0002", QDate());
    QCOMPARE(r.messageTexts().last(), QStringLiteral("请输入固定资产减少日期。   "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_jc")), 1);

    // answerPrint captures what the list would print, so the form key and the printed texts,
    // income 88.00 among them, can be checked.
    PrintedRequest printed;
    answerPrint(r, &printed);
    list->Button3Click();
    QCOMPARE(printed.formKey, QStringLiteral("gdzc_jc"));
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    QVERIFY(printed.texts.contains(QStringLiteral("资产0001")));
    QVERIFY(printed.texts.contains(QStringLiteral("88.00")));

    // A double-click shows the card.
    QString cardShown;
    r.answerExec([&](QDialog* d) {
        auto* card = qobject_cast<Tgdzc_kp2*>(d);
        cardShown = card ? card->pages->nameEdit->text() : QString();
        return int(QDialog::Rejected);
    });
    // The list's current row is 0001, its only disposal.
    list->dxDBGrid1DblClick();
    QCOMPARE(cardShown, QStringLiteral("资产0001"));

    // Once the month is run the disposal stays as it is.
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    r.clear();
    list->Button1Click();
    list->Button2Click();
    QCOMPARE(r.messageTexts(), QStringList({QStringLiteral("本月已经折旧不能修改。 "),
                                            QStringLiteral("本月已经折旧不能删除。 ")}));
    QCOMPARE(r.execCount(), 0);
    QVERIFY(reverse_depreciation(set.conn(), sys()).done);
    r.answer(Button::Yes);
    list->Button2Click();
    QCOMPARE(r.messages().last().caption, QStringLiteral("确认信息"));
    QCOMPARE(r.messages().last().text, QStringLiteral("确实要删除吗?"));
    QCOMPARE(set.stored(QStringLiteral("0001")).zxyf, 0);
    QCOMPARE(list->ADOQuery1->recordCount(), 0);
}

// Card 0001 stays in 0101 (一车间) and 0002 goes to 02, so the by-department query lists two records
// plus the total: cost 1200 + 600 = 1,800.00 and depreciation 100 + 50 = 150.00.
void TestAssetBookWindows::depreciationQueryWindows() {
    AssetsSet set;
    AssetCard a = AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12);
    AssetCard b = AssetsSet::straightLine(QStringLiteral("0002"), "600", "0", 12);
    b.bmbm = QStringLiteral("02");
    set.card(a);
    set.card(b);
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    Tmainform m;
    dialogs::ScriptedResponder r;
    m.runFunction(QStringLiteral("MenuItem56"), true);
    auto* dialog = qobject_cast<AssetPeriodDialog*>(find_form(QStringLiteral("gdzc_zjcx1")));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("选择月份"));
    QCOMPARE(dialog->year(), 2024);
    QCOMPARE(dialog->startMonth(), 3);
    // Month items are padded to four characters here; the workload dialog pads them to two.
    QCOMPARE(dialog->ComboBox2->itemText(0), QStringLiteral("   1"));
    // A year before the set's opening date is refused, and no query window opens.
    dialog->dxSpinEdit1->setValue(2023);
    dialog->BitBtn1Click();
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("不能小于开帐日期")});
    QVERIFY(!find_form(QStringLiteral("gdzc_zjcx")));
    dialog->dxSpinEdit1->setValue(2024);
    dialog->BitBtn1Click();
    auto* w = qobject_cast<AssetQueryWindow*>(find_form(QStringLiteral("gdzc_zjcx")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("折旧查询（部门）"));
    QCOMPARE(w->Label1->text(), QStringLiteral("折旧月份：2024年3月"));
    QCOMPARE(w->dxDBGrid1->column(0).caption, QStringLiteral("部门"));
    QCOMPARE(w->ADOQuery1->recordCount(), 3);
    // No department is chosen at first, so records of all departments are listed.
    QCOMPARE(w->ComboBox1->currentIndex(), -1);
    QVERIFY(!w->BitBtn2->isVisible());
    // The grid shows every record and the total, and has the keyboard.
    QCOMPARE(w->dxDBGrid1->view()->model()->rowCount(), 3);
    QCOMPARE(cell(w->dxDBGrid1, 0, "mc"), QStringLiteral("一车间"));
    QCOMPARE(cell(w->dxDBGrid1, 1, "gzmc"), QStringLiteral("资产0002"));
    QCOMPARE(cell(w->dxDBGrid1, 2, "gzbh"), QStringLiteral("合计"));
    QCOMPARE(cell(w->dxDBGrid1, 2, "gzyz"), QStringLiteral("1,800.00"));
    QCOMPARE(cell(w->dxDBGrid1, 2, "yzje"), QStringLiteral("150.00"));
    QCOMPARE(w->focusWidget(), w->dxDBGrid1->view());

    // A double-click on a record shows its card, read-only.
    QString cardOf;
    r.answerExec([&](QDialog* d) {
        auto* card = qobject_cast<Tgdzc_kp2*>(d);
        cardOf = card ? card->pages->nameEdit->text() : QStringLiteral("no card");
        return int(QDialog::Rejected);
    });
    // Row 1 is card 0002; the card dialog is answered Rejected, so it only reports the name it
    // showed.
    doubleClick(w->dxDBGrid1, 1);
    QCOMPARE(cardOf, QStringLiteral("资产0002"));

    // ComboBox1Change is called by hand after setCurrentIndex. 01-生产部 keeps 0001 (in 0101) and
    // drops 0002 (in 02), leaving one record and a total of 1,200.00.
    w->ComboBox1->setCurrentIndex(w->ComboBox1->findText(QStringLiteral("01-生产部")));
    w->ComboBox1Change();
    QCOMPARE(w->ADOQuery1->recordCount(), 2);
    QCOMPARE(w->dxDBGrid1->view()->model()->rowCount(), 2);
    QCOMPARE(cell(w->dxDBGrid1, 1, "gzyz"), QStringLiteral("1,200.00"));

    PrintedRequest printed;
    answerPrint(r, &printed);
    // The print carries the two filtered rows and the period label as its 日期范围 parameter.
    w->printClick();
    QCOMPARE(printed.formKey, QStringLiteral("gdzc_zjcx"));
    QCOMPARE(printed.parameterNames, QStringList{"日期范围"});
    QCOMPARE(printed.parameterValues, QStringList{"折旧月份：2024年3月"});
    QCOMPARE(printed.rows, 2);
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    QVERIFY(printed.texts.contains(QStringLiteral("折旧月份：2024年3月")));
    QVERIFY(printed.texts.contains(QStringLiteral("一车间")));

    // 查询条件 asks again, modally, and loads the same window.
    int asked = 0, proposed = 0;
    // The dialog asked again is given FormShow() by hand and proposes the current month 3; index 1
    // picks month 2, which has no records, so only the total is left, its zero cost shown blank.
    r.answerExec([&](QDialog* d) {
        ++asked;
        auto* again = qobject_cast<AssetPeriodDialog*>(d);
        again->FormShow(); // as its showing does
        proposed = again->startMonth();
        again->ComboBox2->setCurrentIndex(1);
        again->BitBtn1Click();
        return again->result();
    });
    w->BitBtn1Click();
    QCOMPARE(asked, 1);
    QCOMPARE(proposed, 3);
    QCOMPARE(w->Label1->text(), QStringLiteral("折旧月份：2024年2月"));
    QCOMPARE(w->ADOQuery1->recordCount(), 1); // only the total
    QCOMPARE(w->ADOQuery1->asString(QStringLiteral("gzbh")), QStringLiteral("合计"));
    QCOMPARE(w->dxDBGrid1->view()->model()->rowCount(), 1);
    QCOMPARE(cell(w->dxDBGrid1, 0, "gzyz"), QString()); // zero shows blank

    // A double-click on the total row shows an empty card.
    QString cardShown = QStringLiteral("not shown");
    // The total row has no card behind it, so the card dialog opens with an empty name.
    r.answerExec([&](QDialog* d) {
        cardShown = qobject_cast<Tgdzc_kp2*>(d)->pages->nameEdit->text();
        return int(QDialog::Rejected);
    });
    doubleClick(w->dxDBGrid1, 0);
    QCOMPARE(cardShown, QString());
}

// One row per query menu item: dialog and window names, caption, first grid column, period label
// and the row count of an empty set.
void TestAssetBookWindows::queryMenuItems_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("first"); // the first grid column
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("rows"); // an empty set: the total row alone, or no workload row
    const auto row = [](const char* tag, const char* c, const char* d, const char* w, const char* cap,
                        const char* first, const char* period) {
        QTest::newRow(tag) << c << d << w << QString::fromUtf8(cap) << QString::fromUtf8(first)
                           << QString::fromUtf8(period) << (QByteArray(tag) == "workload" ? 0 : 1);
    };
    row("depreciation by department", "MenuItem56", "gdzc_zjcx1", "gdzc_zjcx", "折旧查询（部门）", "部门",
        "折旧月份：2024年3月");
    row("depreciation by class", "MenuItem57", "gdzc_zjcx_lb1", "gdzc_zjcx_lb", "折旧查询（类别）", "类别",
        "折旧月份：2024年3月");
    row("assets by department", "MenuItem58", "gdzc_zccx_bm1", "gdzc_zccx_bm", "资产查询（部门）", "部门",
        "期间：2024年3月");
    row("assets by class", "MenuItem59", "gdzc_zccx_lb1", "gdzc_zccx_lb", "资产查询（类别）", "类别",
        "期间：2024年3月");
    row("workload", "MenuItem60", "gdzc_gzlcx1", "gdzc_gzlcx", "累计工作量查询", "期间", "2024年3月--3月");
}

// Each query item opens its period dialog from the menu, reuses that dialog on a second call, and
// with the proposed period opens its window without a message.
void TestAssetBookWindows::queryMenuItems() {
    QFETCH(QString, component);
    QFETCH(QString, dialog);
    QFETCH(QString, window);
    AssetsSet set;
    Tmainform m;
    dialogs::ScriptedResponder r;
    m.runFunction(component, true);
    auto* d = qobject_cast<AssetPeriodDialog*>(find_form(dialog));
    QVERIFY(d && d->isVisible());
    // The dialog exists once.
    m.runFunction(component, true);
    QCOMPARE(qobject_cast<AssetPeriodDialog*>(find_form(dialog)), d);
    d->BitBtn1Click();
    QVERIFY(r.messages().isEmpty());
    auto* w = qobject_cast<AssetQueryWindow*>(find_form(window));
    QVERIFY(w && w->isVisible());
    QTEST(w->windowTitle(), "caption");
    QTEST(w->dxDBGrid1->column(0).caption, "first");
    QTEST(w->Label1->text(), "period");
    QTEST(w->dxDBGrid1->view()->model()->rowCount(), "rows");
    if (w->dxDBGrid1->view()->model()->rowCount() > 0)
        QCOMPARE(cell(w->dxDBGrid1, 0, "gzbh"), QStringLiteral("合计"));
    QCOMPARE(w->focusWidget(), w->dxDBGrid1->view());
    // Unlike MenuItem53 and MenuItem55, these query items add nothing to the usage log.
    QCOMPARE(set.usageLog(), QStringList());
}

void TestAssetBookWindows::workloadQueryWindow() {
    AssetsSet set;
    // November has workload 5 with opening 10, December 6 with opening 15; December's accumulated
    // figure reads 21, its opening 15 plus its 6.
    set.workload(period_index(2024, 11), QStringLiteral("0001"), 5, 10);
    set.workload(period_index(2024, 12), QStringLiteral("0001"), 6, 15);
    Tmainform m;
    dialogs::ScriptedResponder r;
    m.runFunction(QStringLiteral("MenuItem60"), true);
    auto* dialog = qobject_cast<AssetPeriodDialog*>(find_form(QStringLiteral("gdzc_gzlcx1")));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("条件选择"));
    QCOMPARE(dialog->ComboBox2->itemText(0), QStringLiteral(" 1"));
    // The range never turns round.
    dialog->ComboBox3->setCurrentIndex(11);
    dialog->ComboBox2->setCurrentIndex(10);
    QCOMPARE(dialog->endMonth(), 12);
    dialog->ComboBox3->setCurrentIndex(9);
    QCOMPARE(dialog->startMonth(), 10);
    dialog->ComboBox3->setCurrentIndex(11);
    dialog->ComboBox2->setCurrentIndex(10);
    // 2023 lies before the opening date, so the start month is refused.
    dialog->dxSpinEdit1->setValue(2023);
    dialog->BitBtn1Click();
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("起始月份不能小于开帐日期")});
    dialog->dxSpinEdit1->setValue(2024);
    dialog->BitBtn1Click();
    auto* w = qobject_cast<AssetQueryWindow*>(find_form(QStringLiteral("gdzc_gzlcx")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("累计工作量查询"));
    QCOMPARE(w->Label1->text(), QStringLiteral("2024年11月--12月"));
    // The workload window has no department or class box, so ComboBox1 is null.
    QVERIFY(!w->ComboBox1);
    QCOMPARE(w->ADOQuery1->recordCount(), 2);
    QCOMPARE(w->ADOQuery1->asString(QStringLiteral("qj")), QStringLiteral("11月"));
    QCOMPARE(w->dxDBGrid1->view()->model()->rowCount(), 2);
    QCOMPARE(cell(w->dxDBGrid1, 1, "qj"), QStringLiteral("12月"));
    QCOMPARE(cell(w->dxDBGrid1, 1, "ljgzl"), QStringLiteral("21"));
    PrintedRequest printed;
    answerPrint(r, &printed);
    w->printClick();
    QCOMPARE(printed.formKey, QStringLiteral("gdzc_gzlcx"));
    QCOMPARE(printed.parameterValues, QStringList{"2024年11月--12月"});
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    QVERIFY(printed.texts.contains(QStringLiteral("12月")));
    // No card behind a workload row is shown on a double-click.
    const int before = r.execCount();
    doubleClick(w->dxDBGrid1, 0);
    QCOMPARE(r.execCount(), before);
}

QTEST_MAIN(TestAssetBookWindows)
#include "test_assetbookwindows.moc"
