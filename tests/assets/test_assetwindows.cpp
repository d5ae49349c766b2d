// The fixed-asset windows of the code tables, the cards, the workload and
// the monthly run, on a real set and opened as the program opens them, with
// every question answered by the test.

#include "assets/cardpages.h"
#include "assets/codetablewindows.h"
#include "assets/depreciationrun.h"
#include "assets/gdzc_gzl.h"
#include "assets/gdzc_kp.h"
#include "assets/gdzc_kp1.h"
#include "assets/gdzc_kp2.h"
#include "assets/workload.h"
#include "core/formfactory.h"
#include "core/main.h"
#include "core/windows.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "tests/assets/assets_fixture.h"
#include "tests/assets/windows_fixture.h"
#include "tests/core/fixture.h"
#include "tests/keyboard.h"
#include "tests/testengine.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace assets;
using dialogs::Button;

namespace {

// Used as an answerExec handler: it presses the dialog's BitBtn1, so the dialog's own OK handler
// runs instead of the test closing the dialog from outside.
int clickOk(QDialog* d) {
    d->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    return -1;
}

// Fills a new card in the editor with what a save needs.
void fillCard(CardPages* p) {
    // The class is picked by its item data "2", not by its position. The department is picked by
    // "0101", which is in the editor's department list. These values, together with the cost, the
    // 4 residual rate, the straight-line method and 60 months, are what the other card tests check
    // their computed figures against.
    p->nameEdit->setText(QStringLiteral("车床"));
    p->classBox->setCurrentIndex(p->classBox->findData(QStringLiteral("2")));
    p->departmentBox->setCurrentIndex(p->departmentBox->findData(QStringLiteral("0101")));
    p->increaseBox->setCurrentIndex(0);
    p->stateBox->setCurrentIndex(0);
    p->costEdit->setValue(*Money::parse("120000"));
    p->residualRateEdit->setText(QStringLiteral("4"));
    p->methodBox->setCurrentIndex(p->methodBox->findText(method::straightLine));
    p->monthsEdit->setValue(60);
    p->accountEdit->setText(QStringLiteral("5502"));
}

// Reads each item's data rather than its text, so tests can compare department and method codes
// instead of the names shown on screen.
QStringList comboCodes(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemData(i).toString();
    return out;
}

} // namespace

class TestAssetWindows : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with the windows registered again, because cleanup unregisters all of them.
    void init() { register_windows(); }
    // Workload windows are top-level and not modal, so one left open would outlive its test. Those
    // are deleted first. Then every auto-created window is deleted in creation order, and the
    // registrations are dropped, so the next test's menu calls build fresh windows.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Tgdzc_gzl*>(w))
                delete w;
        for (const QString& c : formfactory::autoCreationOrder())
            delete formfactory::autoWindow(c);
        formfactory::unregisterAll();
    }

    void codeTableAddsWithTheNextCode();
    void codeTableEditorChecksInOrder();
    void codeTableDeleteAsksOrTellsWhy();
    void cardEditorSavesANewCard();
    void cardEditorRecalculatesAndSwitchesCaptions();
    void cardFiguresAndDateAreTypedWholeAfterAClick();
    void depreciatedCardIsLockedInTheEditor();
    void cardListDeleteAndPrint();
    void readOnlyCard();
    void theCardAndItsListShowReadableAmounts();
    void menuItemsOpenTheirWindows_data();
    void menuItemsOpenTheirWindows();
    void monthlyRunFromTheMenu();
    void workloadWindowFromTheMenu();
    void workloadIsTypedWithKeysOnly();
    void aWorkloadIsTypedOverAsAFigure();
    void aFailedWorkloadSaveSaysSoInChinese();
};

// The class table already holds two rows, so the editor is expected to propose code "3". A later
// add closed with reject must leave the table and the list at three rows, with no message shown.
void TestAssetWindows::codeTableAddsWithTheNextCode() {
    AssetsSet set;
    dialogs::ScriptedResponder answers;
    Tgdzc_zclb list(&set.conn());
    QCOMPARE(list.windowTitle(), QStringLiteral("资产类别"));
    list.FormShow();
    QCOMPARE(list.grid()->columnCount(), 1);
    QCOMPARE(list.grid()->column(0).caption, QStringLiteral("类别名称"));
    QString codeSeen;
    answers.answerExec([&](QDialog* d) {
        auto* editor = qobject_cast<AssetCodeEditor*>(d);
        // The proposed code is read from the list's current row while the editor is still open,
        // before OkClick stores it.
        codeSeen = list.list()->asString(QStringLiteral("lbbm"));
        editor->keyEdit->setText(QStringLiteral("车辆"));
        editor->OkClick();
        return editor->result();
    });
    list.AddClick();
    QCOMPARE(codeSeen, QStringLiteral("3"));
    QCOMPARE(set.conn().scalar(QStringLiteral("select lbbm from gdzc_zclb where lbmc = '车辆'")).toString(),
             QStringLiteral("3"));
    // Closed by the close box, a new row leaves nothing behind.
    answers.answerExec([&](QDialog* d) {
        qobject_cast<AssetCodeEditor*>(d)->keyEdit->setText(QStringLiteral("工具"));
        d->reject();
        return int(QDialog::Rejected);
    });
    list.AddClick();
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zclb")), 3);
    QCOMPARE(list.list()->recordCount(), 3);
    QCOMPARE(answers.messages().size(), 0);
}

// One editor session walks through the editor's checks in order. A blank name is refused first. A
// name with no kind chosen is refused next. Once a kind is set, the duplicate name 购入 is refused.
// Only then does 捐赠 save, as 增加 with the next code, "3".
void TestAssetWindows::codeTableEditorChecksInOrder() {
    AssetsSet set;
    dialogs::ScriptedResponder answers;
    Tgdzc_zjfs list(&set.conn());
    list.FormShow();
    QStringList seen;
    QString title;
    int kindAtFirst = 0;
    answers.answerExec([&](QDialog* d) {
        auto* editor = qobject_cast<AssetCodeEditor*>(d);
        title = editor->windowTitle();
        kindAtFirst = editor->kindBox->currentIndex();
        // Two spaces count as an empty name, so the first check fires here.
        editor->keyEdit->setText(QStringLiteral("  "));
        editor->OkClick();
        editor->keyEdit->setText(QStringLiteral("购入"));
        editor->OkClick();
        // Index 0 of the kind box is the kind that the saved row is later expected to hold, 增加.
        editor->kindBox->setCurrentIndex(0);
        editor->OkClick();
        editor->keyEdit->setText(QStringLiteral("捐赠"));
        editor->OkClick();
        seen = answers.messageTexts();
        return editor->result();
    });
    list.AddClick();
    QCOMPARE(seen,
             QStringList({QStringLiteral("请输入增减方式名称。  "), QStringLiteral("请输入增加减少方式。  "),
                          QStringLiteral("增减方式名称重复,请重新输入。")}));
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zjfs where zjmc = '捐赠' and fs = '增加' "
                                      "and zjbm = '3'")),
             1);
    // A change keeps its own name and code.
    QVERIFY(list.list()->locate(QStringLiteral("zjbm"), QStringLiteral("2")));
    QString shownName, shownKind;
    answers.answerExec([&](QDialog* d) {
        auto* editor = qobject_cast<AssetCodeEditor*>(d);
        shownName = editor->keyEdit->text();
        shownKind = editor->kindBox->currentText();
        editor->kindBox->setCurrentIndex(0);
        editor->OkClick();
        return editor->result();
    });
    list.ChangeClick();
    QCOMPARE(shownName, QStringLiteral("出售"));
    QCOMPARE(shownKind, QStringLiteral("减少"));
    QCOMPARE(set.conn().scalar(QStringLiteral("select fs from gdzc_zjfs where zjbm = '2'")).toString(),
             QStringLiteral("增加"));
}

// State "1" is used by the card added above, so deleting it is refused with a note. State "2" is
// unused, so the delete asks first, with No as the default button. Answering No keeps both rows,
// and answering Yes removes one.
void TestAssetWindows::codeTableDeleteAsksOrTellsWhy() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1000", "0", 10));
    dialogs::ScriptedResponder answers;
    Tgdzc_syzk list(&set.conn());
    list.FormShow();
    QVERIFY(list.list()->locate(QStringLiteral("zkbm"), QStringLiteral("1")));
    list.DeleteClick();
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("已使用不能删除。  ")});
    QCOMPARE(answers.messages().last().caption, QStringLiteral("提示信息"));
    QVERIFY(list.list()->locate(QStringLiteral("zkbm"), QStringLiteral("2")));
    answers.answer(Button::No);
    list.DeleteClick();
    QCOMPARE(answers.messages().last().text, QStringLiteral("确实要删除吗?   "));
    QCOMPARE(answers.messages().last().defaultButton, Button::No);
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_syzk")), 2);
    answers.answer(Button::Yes);
    list.DeleteClick();
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_syzk")), 1);
    QCOMPARE(list.list()->recordCount(), 1);
}

// The list starts with the one card "0001", so the new-card editor (mode 1) proposes "0002" and
// today's date.
void TestAssetWindows::cardEditorSavesANewCard() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1000", "0", 10));
    dialogs::ScriptedResponder answers;
    Tgdzc_kp list(&set.conn());
    list.FormShow();
    QCOMPARE(list.ADOQuery1->recordCount(), 1);
    int mode = 0;
    QString proposed;
    QDate date;
    QStringList departments, methods, firstRefusal;
    answers.answerExec([&](QDialog* d) {
        auto* editor = qobject_cast<Tgdzc_kp1*>(d);
        CardPages* p = editor->pages;
        mode = editor->mode();
        proposed = p->numberEdit->text();
        date = p->dateEdit->date();
        departments = comboCodes(p->departmentBox);
        methods = comboCodes(p->increaseBox);
        // The first OK is pressed before anything is filled in, so it must be refused for the
        // missing name, and that stays the only message.
        editor->BitBtn1Click();
        firstRefusal = answers.messageTexts();
        fillCard(p);
        p->accessoryRows->append();
        p->accessoryRows->setValue(QStringLiteral("sbmc"), QStringLiteral("卡盘"));
        p->accessoryRows->append();
        p->accessoryRows->setValue(QStringLiteral("sbmc"), QStringLiteral("刀架"));
        // The unit is set on the first accessory after both rows exist. next() then moves off that
        // row before the save.
        p->accessoryRows->first();
        p->accessoryRows->setValue(QStringLiteral("jldw"), QStringLiteral("套"));
        p->accessoryRows->next();
        editor->BitBtn1Click();
        return editor->result();
    });
    list.Button4Click();
    QCOMPARE(mode, 1);
    QCOMPARE(proposed, QStringLiteral("0002"));
    QCOMPARE(date, QDate::currentDate());
    // Detail departments only, and the increase methods only.
    QCOMPARE(departments, QStringList({"0101", "0102", "02"}));
    QCOMPARE(methods, QStringList{"1"});
    QCOMPARE(firstRefusal, QStringList{QStringLiteral("请输入固定资产名称。   ")});
    QCOMPARE(answers.messageTexts().size(), 1);
    const AssetCard c = set.stored(QStringLiteral("0002"));
    QCOMPARE(c.gzmc, QStringLiteral("车床"));
    QCOMPARE(c.rzyf, period_index(QDate::currentDate().year(), QDate::currentDate().month()));
    // The expected 1920.00 agrees with 120,000 × (100 − 4) / 60 / 100 for the figures fillCard
    // enters.
    QCOMPARE(c.yzje.toString(), QStringLiteral("1920.00"));
    const QList<Accessory> lines = read_accessories(set.conn(), QStringLiteral("0002"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].jldw, QStringLiteral("套"));
    // No use date was typed for the accessory, so the saved line is expected to carry today's
    // date.
    QCOMPARE(lines[0].syrq, QDate::currentDate());
    // The list shows the new card.
    QCOMPARE(list.ADOQuery1->recordCount(), 2);
    QCOMPARE(list.ADOQuery1->asString(QStringLiteral("gzbh")), QStringLiteral("0002"));
}

// The card typed into with the mouse and the keys: a click into 原值 and a
// figure replace the old one; a date typed after a click into 入帐日期, or
// after Ctrl+A there, is taken whole, its year too; 原值 takes no more
// digits than an amount keeps. Read back from the set after the save.
void TestAssetWindows::cardFiguresAndDateAreTypedWholeAfterAClick() {
    // The keystrokes go through keyboard::runModal while the editor is modal. The checks that need
    // the saved card run after Button4Click returns.
    AssetsSet set;
    dialogs::ScriptedResponder answers;
    Tgdzc_kp list(&set.conn());
    list.FormShow();
    QDate afterClick;
    QString refusedNote;
    answers.answerExec(keyboard::runModal([&](QDialog* d) {
        auto* editor = qobject_cast<Tgdzc_kp1*>(d);
        CardPages* p = editor->pages;
        fillCard(p);
        // A real mouse click at x, half-way down the widget. Focus may land on the widget or on
        // its parent, because the date's line edit sits inside its own editor.
        const auto clickInto = [](QWidget* w, int x) {
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, w->height() / 2));
            // The date's line passes the keyboard to its edit.
            QVERIFY(QApplication::focusWidget() == w || QApplication::focusWidget() == w->parentWidget());
        };
        // 原值 shows 120,000.00: a click where its digits stand, then a figure.
        clickInto(p->costEdit, p->costEdit->width() - 12);
        keyboard::type(QStringLiteral("88000"));
        // After "88000" there are five integer digits. "12345" brings the count to the limit of
        // ten, so the final "6" is refused and a note is shown. That gives the stored
        // 8800012345.00.
        keyboard::type(QStringLiteral("123456"));
        refusedNote = controls::FigureEntry::shownNote();
        keyboard::press(Qt::Key_Tab);
        // 入帐日期: a click on its day, a whole date.
        auto* line = p->dateEdit->edit()->findChild<QLineEdit*>();
        clickInto(line, line->width() - 12);
        // Typed after a click on the day, the whole date is taken, year included, as afterClick
        // checks.
        keyboard::type(QStringLiteral("2030-05-20"));
        afterClick = p->dateEdit->date();
        // Ctrl+A selects the whole date first, so "20300615" replaces it. The saved entry period
        // is then June 2030 and not the earlier 20 May.
        keyboard::press(Qt::Key_A, Qt::ControlModifier);
        keyboard::type(QStringLiteral("20300615"));
        keyboard::press(Qt::Key_Tab);
        editor->BitBtn1Click();
    }));
    list.Button4Click();
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(afterClick, QDate(2030, 5, 20));
    QCOMPARE(refusedNote, QStringLiteral("原值：最多 10 位整数、2 位小数"));
    const AssetCard c = set.stored(QStringLiteral("0001"));
    QCOMPARE(c.gzyz.toString(), QStringLiteral("8800012345.00"));
    QCOMPARE(c.rzyf, period_index(2030, 6));
}

// open_mode is set to 1 before the editor is built, and the editor is given an empty card number.
void TestAssetWindows::cardEditorRecalculatesAndSwitchesCaptions() {
    AssetsSet set;
    dialogs::ScriptedResponder answers;
    standIn(QStringLiteral("Tzw_kmzd"));
    sys().open_mode = 1;
    Tgdzc_kp1 editor(set.conn(), QString());
    editor.FormShow();
    CardPages* p = editor.pages;
    fillCard(p);
    // With the fillCard values, the rate 1.6 equals (100 − 4) / 60, and 1,920.00 is 1.6% of
    // 120,000.
    editor.recalculate();
    QCOMPARE(p->rateEdit->text(), QStringLiteral("1.6"));
    QCOMPARE(p->amountEdit->text(), QStringLiteral("1,920.00"));
    QCOMPARE(p->monthsLabel->text(), QStringLiteral("预计使用月份："));
    // Switching to units of production relabels the months fields as work totals and zeroes the
    // rate and the amount.
    p->methodBox->setCurrentIndex(p->methodBox->findText(method::unitsOfProduction));
    QCOMPARE(p->monthsLabel->text(), QStringLiteral("预计工作总量："));
    QCOMPARE(p->monthsDoneLabel->text(), QStringLiteral("已计提工作量："));
    QCOMPARE(p->rateEdit->text(), QStringLiteral("0"));
    QCOMPARE(p->amountEdit->text(), QStringLiteral("0.00"));
    // The expense account comes from the chart in its detail-pick mode.
    int mode = 0;
    // Instead of showing the chart, the responder records the open_mode in force when the chart
    // opens (3, detail pick). It then hands back "550201" through return_text, which the button
    // handler copies into the card's expense account.
    answers.answerExec([&](QDialog*) {
        mode = sys().open_mode;
        sys().return_text = QStringLiteral("550201");
        return int(QDialog::Accepted);
    });
    editor.dxDBButtonEdit1ButtonClick();
    QCOMPARE(mode, 3);
    QCOMPARE(p->card().dykm, QStringLiteral("550201"));
}

// One run on 1,200 over 12 months with no residual books 100.00. After that, opening the card
// (open_mode 2) warns once and locks the cost, the months done and the method, while the name
// stays editable.
void TestAssetWindows::depreciatedCardIsLockedInTheEditor() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    dialogs::ScriptedResponder answers;
    sys().open_mode = 2;
    Tgdzc_kp1 editor(set.conn(), QStringLiteral("0001"));
    editor.FormShow();
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("该资产已做过折旧，部分数据修改受限。   ")});
    QVERIFY(editor.isLocked());
    CardPages* p = editor.pages;
    QVERIFY(p->costEdit->isReadOnly());
    QVERIFY(p->monthsDoneEdit->isReadOnly());
    QVERIFY(!p->methodBox->isEnabled());
    QVERIFY(!p->nameEdit->isReadOnly());
    // Unchanged, 确定 only closes.
    editor.BitBtn1Click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(answers.messageTexts().size(), 1);
    // A new name is saved, the run's values stay.
    Tgdzc_kp1 again(set.conn(), QStringLiteral("0001"));
    again.FormShow();
    again.pages->nameEdit->setText(QStringLiteral("新名"));
    // savedata is called directly on a second editor. The renamed card must keep the run's
    // accumulated 100.00.
    QVERIFY(again.savedata());
    QCOMPARE(set.stored(QStringLiteral("0001")).gzmc, QStringLiteral("新名"));
    QCOMPARE(set.stored(QStringLiteral("0001")).ljzj.toString(), QStringLiteral("100.00"));
}

// Both cards are depreciated, then the run records of "0002" are deleted. After that, only "0001"
// counts as used and is refused on delete.
void TestAssetWindows::cardListDeleteAndPrint() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0002"), "800", "5", 24);
    c.ggxh = QStringLiteral("X-2");
    set.card(c);
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    set.conn().exec(QStringLiteral("delete from gdzc_zjjl where gzbh = '0002'"));
    dialogs::ScriptedResponder answers;
    Tgdzc_kp list(&set.conn());
    list.FormShow();
    QVERIFY(list.ADOQuery1->locate(QStringLiteral("gzbh"), QStringLiteral("0001")));
    list.Button2Click();
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("已使用不能删除。  ")});

    // answerPrint captures the print request instead of printing. The list prints both rows on the
    // gdzc_kp template, with formatted amounts such as 1,200.00.
    PrintedRequest printed;
    answerPrint(answers, &printed);
    list.Button3Click();
    QCOMPARE(printed.formKey, QStringLiteral("gdzc_kp"));
    QCOMPARE(printed.rows, 2);
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    QVERIFY(printed.texts.contains(QStringLiteral("X-2")));
    QVERIFY(printed.texts.contains(QStringLiteral("1,200.00")));

    QVERIFY(list.ADOQuery1->locate(QStringLiteral("gzbh"), QStringLiteral("0002")));
    answers.answer(Button::Yes);
    list.Button2Click();
    QCOMPARE(answers.messages().last().caption, QStringLiteral("确认信息"));
    QCOMPARE(answers.messages().last().text, QStringLiteral("确实要删除吗?"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_kp")), 1);
    QCOMPARE(list.ADOQuery1->recordCount(), 1);

    // The editor prints the card as it is shown, on its own template.
    sys().open_mode = 2;
    Tgdzc_kp1 editor(set.conn(), QStringLiteral("0001"));
    editor.FormShow();
    editor.pages->locationEdit->setText(QStringLiteral("三号库"));
    answerPrint(answers, &printed);
    editor.Button1Click();
    QCOMPARE(printed.formKey, QStringLiteral("gdzc_kp1"));
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    QVERIFY(printed.texts.contains(QStringLiteral("三号库")));
    QVERIFY(printed.texts.contains(QStringLiteral("房屋")));
    QVERIFY(printed.texts.contains(QStringLiteral("一车间")));
}

void TestAssetWindows::readOnlyCard() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    // Department '01' is not a detail department. The query window lists every department, so it
    // can still show 生产部 for it.
    set.conn().exec(QStringLiteral("update gdzc_kp set bmbm = '01' where gzbh = '0001'"));
    sys().return_text = QStringLiteral("0001");
    Tgdzc_kp2 card(&set.conn());
    card.FormShow();
    QCOMPARE(card.windowTitle(), QStringLiteral("固定资产查询"));
    QCOMPARE(card.pages->nameEdit->text(), QStringLiteral("资产0001"));
    QVERIFY(card.pages->nameEdit->isReadOnly());
    QVERIFY(!card.pages->classBox->isEnabled());
    // Every department, not only the detail ones.
    QCOMPARE(card.pages->departmentBox->currentText(), QStringLiteral("生产部"));
    // return_text names no card, so the window must open with empty fields, an empty date and no
    // accessory rows.
    sys().return_text = QStringLiteral("合计");
    Tgdzc_kp2 unknown(&set.conn());
    unknown.FormShow();
    QCOMPARE(unknown.pages->nameEdit->text(), QString());
    QCOMPARE(unknown.pages->costEdit->text(), QString());
    QVERIFY(unknown.pages->dateEdit->isEmpty());
    QCOMPARE(unknown.pages->accessoryRows->recordCount(), 0);
}

void TestAssetWindows::theCardAndItsListShowReadableAmounts() {
    AssetsSet set;
    // A cost of 123,456.78 with a 5% residual gives 6,172.839, which is shown as 6,172.84. No run
    // has happened yet, so the net value equals the cost.
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "123456.78", "5", 60));
    sys().return_text = QStringLiteral("0001");
    Tgdzc_kp2 card(&set.conn());
    card.FormShow();
    // Typed and computed amounts alike: two decimals, separators, on the right.
    const CardPages* p = card.pages;
    QCOMPARE(p->costEdit->text(), QStringLiteral("123,456.78"));
    QCOMPARE(p->netEdit->text(), QStringLiteral("123,456.78"));
    QCOMPARE(p->residualEdit->text(), QStringLiteral("6,172.84"));
    for (const QLineEdit* e :
         std::initializer_list<const QLineEdit*>{p->costEdit, p->netEdit, p->residualEdit})
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The list shows the entry date without its time, on one line.
    Tgdzc_kp list(&set.conn());
    list.FormShow();
    // The values are read through the grid view's model, which is what the user sees. The stored
    // field values are not used here.
    QAbstractItemModel* shown = list.dxDBGrid1->view()->model();
    QCOMPARE(shown->index(0, list.dxDBGrid1->columnOfField(QStringLiteral("rq"))).data().toString(),
             QStringLiteral("2024-01-10"));
    QCOMPARE(shown->index(0, list.dxDBGrid1->columnOfField(QStringLiteral("gzyz"))).data().toString(),
             QStringLiteral("123,456.78"));
}

// Each row gives a menu component, the name and caption of the modal window it must open, and the
// single usage-log entry expected from it. An empty log column means nothing is logged.
void TestAssetWindows::menuItemsOpenTheirWindows_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("log");
    QTest::newRow("classes") << "MenuItem48"
                             << "gdzc_zclb"
                             << "资产类别"
                             << "";
    QTest::newRow("change methods") << "MenuItem49"
                                    << "gdzc_zjfs"
                                    << "增减方式"
                                    << "";
    QTest::newRow("usage states") << "MenuItem50"
                                  << "gdzc_syzk"
                                  << "使用状况"
                                  << "";
    QTest::newRow("cards") << "MenuItem51"
                           << "gdzc_kp"
                           << "固定资产卡片"
                           << "进入固资增加";
    QTest::newRow("run") << "MenuItem54"
                         << "gdzc_jtzj"
                         << "本月计提折旧"
                         << "进入月末折旧";
}

void TestAssetWindows::menuItemsOpenTheirWindows() {
    QFETCH(QString, component);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, log);
    AssetsSet set;
    Tmainform m;
    dialogs::ScriptedResponder r;
    QString name, title;
    // The window is rejected as soon as it runs, after its name and title are recorded.
    r.answerExec([&](QDialog* d) {
        name = d->objectName();
        title = d->windowTitle();
        return int(QDialog::Rejected);
    });
    m.runFunction(component, true);
    QCOMPARE(name, window);
    QCOMPARE(title, caption);
    QCOMPARE(set.usageLog(), log.isEmpty() ? QStringList() : QStringList{log});
    // Modal windows are freed once closed.
    QCOMPARE(windowsNamed(window), 0);
}

// The first run confirms through clickOk and books one record for the period. A second run is
// refused without opening any dialog, and the workload menu is refused too, with no window built.
// The reversal (MenuItem61) removes every record, and a second reversal is refused. Refused
// attempts add nothing to the usage log, which ends with one entry per successful action.
void TestAssetWindows::monthlyRunFromTheMenu() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    Tmainform m;
    {
        dialogs::ScriptedResponder r;
        r.answerExec(clickOk);
        m.runFunction(QStringLiteral("MenuItem54"), false);
        QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("折旧计算完毕！     ")});
        QCOMPARE(set.records(set.period()).size(), 1);
    }
    {
        dialogs::ScriptedResponder r;
        m.runFunction(QStringLiteral("MenuItem54"), false);
        QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("本月已经做过折旧。 ")});
        QCOMPARE(r.execCount(), 0);
        // Nor can the month's workload change now.
        m.runFunction(QStringLiteral("MenuItem52"), false);
        QCOMPARE(r.messageTexts().last(), QStringLiteral("本月已经折旧不能修改。 "));
        QVERIFY(!find_form(QStringLiteral("gdzc_gzl")));
    }
    {
        dialogs::ScriptedResponder r;
        r.answerExec(clickOk);
        m.runFunction(QStringLiteral("MenuItem61"), false);
        QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("反折旧计算完毕！     ")});
        QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zjjl")), 0);
        m.runFunction(QStringLiteral("MenuItem61"), false);
        QCOMPARE(r.messageTexts().last(), QStringLiteral("本月尚未做过折旧。 "));
    }
    QCOMPARE(set.usageLog(), QStringList({"进入月末折旧", "进入反折旧"}));
}

// On each card 900 of 1000 units are already used. Entering 101 on the third row makes 1001, so it
// is refused and the window stays open. 100 reaches exactly 1000 and is saved. This window writes
// no usage-log entry.
void TestAssetWindows::workloadWindowFromTheMenu() {
    AssetsSet set;
    for (const char* n : {"0001", "0002", "0003"}) {
        AssetCard c = AssetsSet::straightLine(QString::fromLatin1(n), "10000", "0", 1000);
        c.zjff = method::unitsOfProduction;
        c.ytyf = 900;
        set.card(c);
    }
    Tmainform m;
    dialogs::ScriptedResponder r;
    m.runFunction(QStringLiteral("MenuItem52"), false);
    auto* w = qobject_cast<Tgdzc_gzl*>(find_form(QStringLiteral("gdzc_gzl")));
    QVERIFY(w);
    QCOMPARE(w->ADOQuery1->recordCount(), 3);
    QCOMPARE(w->ADOQuery1->asString(QStringLiteral("gzmc")), QStringLiteral("资产0001"));
    QCOMPARE(w->ADOQuery1->asInt(QStringLiteral("yjyf")), 1000);
    // Only the fifth column, the workload, is editable.
    QCOMPARE(w->dxDBGrid1->columnCount(), 5);
    for (int c = 0; c < 4; ++c)
        QVERIFY(w->dxDBGrid1->column(c).readOnly);
    QVERIFY(!w->dxDBGrid1->column(4).readOnly);
    w->ADOQuery1->last();
    w->ADOQuery1->setValue(QStringLiteral("gzl"), 101);
    w->BitBtn1Click();
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("第3行期初加本期工作量不应大于预计工作量。")});
    QVERIFY(w->isVisible());
    w->ADOQuery1->setValue(QStringLiteral("gzl"), 100);
    w->BitBtn1Click();
    QCOMPARE(set.count(QStringLiteral("select sum(gzl) from gdzc_gzl")), 100);
    QCOMPARE(set.usageLog(), QStringList());
}

namespace {

// Three units-of-production cards, 900 of 1000 units used; the workload
// window opened from the menu, shown and active.
Tgdzc_gzl* openWorkload(AssetsSet& set, Tmainform& m) {
    for (const char* n : {"0001", "0002", "0003"}) {
        AssetCard c = AssetsSet::straightLine(QString::fromLatin1(n), "10000", "0", 1000);
        c.zjff = method::unitsOfProduction;
        c.ytyf = 900;
        set.card(c);
    }
    m.runFunction(QStringLiteral("MenuItem52"), false);
    auto* w = qobject_cast<Tgdzc_gzl*>(find_form(QStringLiteral("gdzc_gzl")));
    // Keyboard tests type into whichever window is active. Returning null here makes QVERIFY(w)
    // fail instead of sending keys to the wrong window.
    if (w && !QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

} // namespace

void TestAssetWindows::workloadIsTypedWithKeysOnly() {
    AssetsSet set;
    Tmainform m;
    dialogs::ScriptedResponder r;
    Tgdzc_gzl* w = openWorkload(set, m);
    QVERIFY(w);
    QTableView* view = w->dxDBGrid1->view();
    const int gzl = w->dxDBGrid1->columnOfField(QStringLiteral("gzl"));
    // Checks that focus is on the grid view and that the current cell is the workload cell on the
    // given row.
    const auto at = [&](int row) {
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(w->dxDBGrid1->currentRow(), row);
        QCOMPARE(w->dxDBGrid1->currentColumn(), gzl);
    };
    at(0);
    // Enter commits the figure and moves down one row in the same column.
    keyboard::enter(QStringLiteral("35"));
    at(1);
    keyboard::enter(QStringLiteral("20"));
    at(2);
    // Enter on the last row makes no row the window has no card for.
    keyboard::press(Qt::Key_Return);
    keyboard::press(Qt::Key_Down);
    at(2);
    QCOMPARE(w->ADOQuery1->recordCount(), 3);
    QCOMPARE(view->model()->rowCount(), 3);
    // Tab leaves the grid for 确定, and Enter there saves and closes.
    keyboard::press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->BitBtn1);
    // The window deletes itself on save. The guarded pointer turns null when that happens, which
    // QTRY_VERIFY waits for.
    QPointer<Tgdzc_gzl> alive = w;
    keyboard::press(Qt::Key_Return);
    QTRY_VERIFY(!alive);
    QCOMPARE(r.messages().size(), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_gzl")), 3);
    QCOMPARE(set.conn().scalar(QStringLiteral("select gzl from gdzc_gzl where gzbh = '0001'")).toInt(), 35);
    QCOMPARE(set.conn().scalar(QStringLiteral("select gzl from gdzc_gzl where gzbh = '0002'")).toInt(), 20);
    // The untouched third row is still written, with workload 0.
    QCOMPARE(set.conn().scalar(QStringLiteral("select gzl from gdzc_gzl where gzbh = '0003'")).toInt(), 0);
}

// A workload typed, then typed over after a click on its cell, then
// carried on after F2; a point is not taken by a whole number.
void TestAssetWindows::aWorkloadIsTypedOverAsAFigure() {
    AssetsSet set;
    Tmainform m;
    dialogs::ScriptedResponder r;
    Tgdzc_gzl* w = openWorkload(set, m);
    QVERIFY(w);
    controls::DBGrid* grid = w->dxDBGrid1;
    QTableView* view = grid->view();
    const int gzl = grid->columnOfField(QStringLiteral("gzl"));
    // 35 is committed on row 0 and the cursor moves to row 1.
    keyboard::enter(QStringLiteral("35"));
    QCOMPARE(grid->currentRow(), 1);
    const QPoint first = view->visualRect(view->model()->index(0, gzl)).center();
    // A click that makes the cell current, and after a pause one more.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    // The pause is longer than the double-click interval, so the two clicks count as separate
    // clicks: one selects the cell and one starts editing.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    QTRY_VERIFY(grid->isEditing());
    // "3" typed after the click replaces 35 instead of being added to it.
    keyboard::enter(QStringLiteral("3"));
    grid->setCurrentCell(0, gzl);
    keyboard::press(Qt::Key_F2);
    // After F2 the value 3 is kept and "0" is appended, giving 30. The point is refused because
    // the workload takes whole numbers, and that refusal shows the note.
    keyboard::type(QStringLiteral("0."));
    QCOMPARE(controls::FigureEntry::shownNote(), QStringLiteral("本月工作量：最多 10 位整数，不带小数"));
    keyboard::press(Qt::Key_Return);
    QPointer<Tgdzc_gzl> alive = w;
    w->BitBtn1->click();
    QTRY_VERIFY(!alive);
    QCOMPARE(r.messages().size(), 0);
    QCOMPARE(set.conn().scalar(QStringLiteral("select gzl from gdzc_gzl where gzbh = '0001'")).toInt(), 30);
}

void TestAssetWindows::aFailedWorkloadSaveSaysSoInChinese() {
    AssetsSet set;
    Tmainform m;
    dialogs::ScriptedResponder r;
    Tgdzc_gzl* w = openWorkload(set, m);
    QVERIFY(w);
    // Makes every update of gdzc_gzl fail with the text "injected failure", until stopFailing is
    // called with the same name.
    testengine::failWrites(set.conn(), QStringLiteral("fail_gzl"), QStringLiteral("gdzc_gzl"),
                           QStringLiteral("update"), {}, QStringLiteral("injected failure"));
    w->ADOQuery1->setValue(QStringLiteral("gzl"), 35);
    w->BitBtn1Click();
    QCOMPARE(r.messages().size(), 1);
    const dialogs::MessageRequest box = r.messages().first();
    QCOMPARE(box.caption, QStringLiteral("错误"));
    QCOMPARE(box.icon, dialogs::Icon::Critical);
    // The message must begin with the fixed Chinese text and then carry the database's own error
    // text.
    QVERIFY2(box.text.startsWith(QStringLiteral("保存失败，数据未作修改。\n\n数据库的提示：")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("injected failure")), qPrintable(box.text));
    // Nothing written, the window open with what was typed.
    QVERIFY(w->isVisible());
    QCOMPARE(w->ADOQuery1->asInt(QStringLiteral("gzl")), 35);
    // The failed save must leave nothing in the table, while the typed 35 stays in the window's
    // query.
    QCOMPARE(set.count(QStringLiteral("select sum(gzl) from gdzc_gzl")), 0);
    testengine::stopFailing(set.conn(), QStringLiteral("fail_gzl"), QStringLiteral("gdzc_gzl"));
    // Once the failures stop, the same values save without being typed again.
    w->BitBtn1Click();
    QCOMPARE(set.count(QStringLiteral("select sum(gzl) from gdzc_gzl")), 35);
}

// Creates the application object and runs every private slot of the class as a test, with init and
// cleanup called around each one.
QTEST_MAIN(TestAssetWindows)
#include "test_assetwindows.moc"
