// The base-data windows on real sets under the offscreen platform: the chart
// window and its account dialog, the pickers, the standard summaries, the
// currencies and the printable chart list. Modal windows and message boxes
// are answered by the scripted responder, so nothing blocks.

#include "core/formfactory.h"
#include "core/printform.h"
#include "ledger/base/basewindows.h"
#include "ledger/base/codetree.h"
#include "ledger/base/kmzddy.h"
#include "ledger/base/zw_kmzd.h"
#include "ledger/base/zw_kmzd1.h"
#include "ledger/base/zw_wb.h"
#include "ledger/base/zw_wb1.h"
#include "ledger/base/zw_zy.h"
#include "ledger/base/zw_zy1.h"
#include "platform/controls/editors.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/base/base_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

// Drives the base-data windows on a BaseSet: Tzw_kmzd and its account dialog Tzw_kmzd1, the
// summary window Tzw_zy, the currency window Tzw_wb and the chart list Tkmzddy. Each test presses
// their buttons and checks stored rows, cached query state and the messages shown. A test that
// opens modal windows creates a ScriptedResponder. answerExec hands the next dialog to a lambda
// that plays the user's part, answer sets the button for the message boxes that follow, and
// messageTexts and execCount report what came up. chartState snapshots the chart and its balance
// rows, so a refused or failed save can be shown to have written nothing.
Q_DECLARE_METATYPE(ledger::CodeLengths)

namespace {

// The chart window shown on class `zl` in `mode`, its cursor on `code`.
struct ChartWindow {
    // Built on the set's connection, so its queries see the rows the test wrote just before.
    Tzw_kmzd w;
    // open_mode is global sys() state read by FormShow, so it is set first. Going by the tests, 1
    // maintains the chart, 2 picks any account and 3 picks only detail accounts. Locating moves
    // ADOQuery1's cursor, which the window's buttons act on.
    ChartWindow(BaseSet& set, int mode = 1, int zl = 1, const QString& code = {}) : w(set.conn()) {
        sys().open_mode = quint16(mode);
        w.setCurrentClass(zl);
        w.FormShow();
        if (!code.isEmpty())
            w.ADOQuery1->locate(QStringLiteral("itembm"), code);
    }
    // Closing in the destructor closes the window's queries even when a QCOMPARE returns from the
    // test early.
    ~ChartWindow() { w.FormClose(); }
    // Opens the account dialog by `button` and runs `act` on it.
    void dialog(QPushButton* button, const std::function<void(Tzw_kmzd1&)>& act,
                dialogs::ScriptedResponder& answers) {
        // The answer is registered before the click, so it is in place when the click opens the
        // dialog. Whatever the dialog saves is decided by its own buttons inside `act`; -1 is just
        // the exec result handed back.
        answers.answerExec([act](QDialog* d) {
            act(*static_cast<Tzw_kmzd1*>(d));
            return -1;
        });
        button->click();
    }
};

// Everything the chart and its balance rows hold, to compare before and after.
QString chartState(BaseSet& set) {
    // Each account becomes code|name|direction and each balance row code/year, for example
    // "1001|现金|1#1001/2024" for a one-account class-1 set. Comparing the strings catches any row
    // that was added, removed or changed.
    return testengine::column(set.conn(),
                              QStringLiteral("select itembm || '|' || coalesce(itemmc, '') || '|' || jhd "
                                             "from iteminfo order by itembm"))
               .join(u';') +
           QStringLiteral("#") +
           testengine::column(
               set.conn(),
               QStringLiteral("select itembm || '/' || kjnf from accountcount order by itembm, kjnf"))
               .join(u';');
}

void activate(CodeTree* tree) {
    // Emits the view's doubleClicked signal for the current row directly, with no mouse events, so
    // it only reaches what is connected to that signal.
    emit tree->tree()->view()->doubleClicked(tree->tree()->view()->currentIndex());
}

} // namespace

class TestBaseWindows : public QObject {
    Q_OBJECT
private slots:
    // The proposal is the highest existing child plus one, padded to the level's length. "After
    // 07" with children 01 and 07 gives 08, not the free 02. When the number outgrows the length
    // (99 + 1 = 100 for a 2-digit level, 999 + 1 = 1000 for a 3-digit one), the proposal is still
    // shown, but saving is refused with the length message.
    void childProposal_data() {
        QTest::addColumn<ledger::CodeLengths>("lengths");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<bool>("refused");
        const ledger::CodeLengths l422{4, 2, 2, 0, 0, 0};
        const ledger::CodeLengths l432{4, 3, 2, 2, 2, 2};
        QTest::newRow("4-2-2 first child") << l422 << QStringList{} << "01" << false;
        QTest::newRow("4-2-2 after 07") << l422 << QStringList{"100101", "100107"} << "08" << false;
        QTest::newRow("4-2-2 after 99") << l422 << QStringList{"100199"} << "100" << true;
        QTest::newRow("4-3-2 first child") << l432 << QStringList{} << "001" << false;
        QTest::newRow("4-3-2 after 007") << l432 << QStringList{"1001007"} << "008" << false;
        QTest::newRow("4-3-2 after 999") << l432 << QStringList{"1001999"} << "1000" << true;
    }
    void childProposal() {
        QFETCH(ledger::CodeLengths, lengths);
        QFETCH(QStringList, children);
        QFETCH(QString, proposal);
        QFETCH(bool, refused);
        // The set is built with the row's level lengths, so the proposal's padding follows them.
        BaseSet set(lengths);
        QStringList accounts{"1001", "现金"};
        for (const QString& c : children)
            accounts << c << QStringLiteral("下级");
        set.chart(accounts);
        const QString before = chartState(set);
        dialogs::ScriptedResponder answers;
        // The cursor is on 1001, so BitBtn4 opens the dialog for a child of it.
        ChartWindow c(set, 1, 1, QStringLiteral("1001"));
        QString proposed;
        c.dialog(
            c.w.BitBtn4,
            [&](Tzw_kmzd1& d) {
                // Edit1 shows the parent's code, Edit2 the proposed tail and Edit3 the name;
                // BitBtn1 saves.
                proposed = d.Edit2->text();
                QCOMPARE(d.Edit1->text(), QStringLiteral("1001"));
                d.Edit3->setText(QStringLiteral("新科目"));
                d.BitBtn1->click();
            },
            answers);
        QCOMPARE(proposed, proposal);
        // A refused proposal writes nothing, and the cached chart still holds only the parent and
        // its children.
        if (refused) {
            QCOMPARE(answers.messageTexts(), QStringList{"科目编码的长度有错误"});
            QCOMPARE(chartState(set), before);
            QCOMPARE(c.w.ADOQuery1->recordCount(), 1 + children.size());
            return;
        }
        const QString code = QStringLiteral("1001") + proposal;
        QVERIFY(answers.messageTexts().isEmpty());
        // The new child's parent column holds 1001's id, it is at level 2, it got one balance row
        // for the default year, and the cached chart has nothing pending.
        QCOMPARE(set.count(QStringLiteral("select parent from iteminfo where itembm = ?"), {code}),
                 set.count(QStringLiteral("select id from iteminfo where itembm = '1001'")));
        QCOMPARE(set.count(QStringLiteral("select kmjc from iteminfo where itembm = ?"), {code}), 2);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), code), 1);
        QVERIFY(!c.w.ADOQuery1->isModified());
    }

    // Classes 1, 4 and 5 default to jhd 1, and classes 2 and 3 to jhd 0.
    void defaultDirectionPerClass_data() {
        QTest::addColumn<int>("zl");
        QTest::addColumn<int>("jhd");
        QTest::newRow("资产") << 1 << 1;
        QTest::newRow("负债") << 2 << 0;
        QTest::newRow("权益") << 3 << 0;
        QTest::newRow("成本") << 4 << 1;
        QTest::newRow("损益") << 5 << 1;
    }
    void defaultDirectionPerClass() {
        QFETCH(int, zl);
        BaseSet set;
        set.chart({"9001", "借方上级"}, zl);
        // The parent is given the direction opposite to its class's, so a child that copied its
        // parent's would fail the check below.
        set.conn().exec(QStringLiteral("update iteminfo set jhd = ?"), {1 - fetched<int>("jhd")});
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, zl, QStringLiteral("9001"));
        // A child takes its class's direction, not its parent's.
        c.dialog(
            c.w.BitBtn4,
            [](Tzw_kmzd1& d) {
                d.Edit3->setText(QStringLiteral("下级"));
                d.BitBtn1->click();
            },
            answers);
        // 900101 is the first child proposal under 9001 with the fixture's default lengths.
        QCOMPARE(set.count(QStringLiteral("select jhd from iteminfo where itembm = '900101'")),
                 fetched<int>("jhd"));
        QCOMPARE(set.count(QStringLiteral("select zl from iteminfo where itembm = '900101'")), zl);
    }

    // A class with no accounts: the child, change and delete buttons have no current row to act on
    // and open nothing. The sibling dialog hides the parent-code box, and the account it saves is
    // at level 1 with parent -1.
    void emptyClassAddsLevelOneAccount() {
        BaseSet set;
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 2);
        c.w.BitBtn4->click(); // nothing to add under
        c.w.BitBtn5->click();
        c.w.BitBtn6->click();
        QCOMPARE(answers.execCount(), 0);
        c.dialog(
            c.w.BitBtn3,
            [](Tzw_kmzd1& d) {
                QVERIFY(d.Edit2->text().isEmpty());
                QVERIFY(!d.Edit1->isVisibleTo(&d));
                d.Edit2->setText(QStringLiteral("2001"));
                d.Edit3->setText(QStringLiteral("短期借款"));
                d.BitBtn1->click();
            },
            answers);
        QCOMPARE(answers.messageTexts(), QStringList());
        QCOMPARE(set.count(QStringLiteral("select parent from iteminfo where itembm = '2001'")), -1);
        QCOMPARE(set.count(QStringLiteral("select kmjc from iteminfo where itembm = '2001'")), 1);
    }

    void saveRefusalsLeaveDatabaseUnchanged_data() {
        QTest::addColumn<int>("button"); // 3 sibling, 5 change
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        // Names are trimmed, so two blanks count as empty.
        QTest::newRow("empty name") << 3 << "03"
                                    << "  "
                                    << "请输入科目名称";
        // 100102 already exists, whether it is typed for a new sibling or as 100101's new code.
        QTest::newRow("code taken by a new account") << 3 << "02"
                                                     << "新"
                                                     << "科目已经被使用";
        QTest::newRow("code taken by a changed account") << 5 << "02"
                                                         << "改"
                                                         << "科目已经被使用";
        // One character where the level needs two.
        QTest::newRow("tail one short") << 3 << "3"
                                        << "新"
                                        << "科目编码的长度有错误";
    }
    void saveRefusalsLeaveDatabaseUnchanged() {
        QFETCH(int, button);
        BaseSet set;
        set.chart({"1001", "现金", "100101", "甲", "100102", "乙"});
        const QString before = chartState(set);
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 1, QStringLiteral("100101"));
        // For every refusal the dialog stays unaccepted and shows exactly one message. The stored
        // chart is unchanged, and once the dialog closes both cached sets hold their three
        // unchanged rows.
        c.dialog(
            button == 3 ? c.w.BitBtn3 : c.w.BitBtn5,
            [](Tzw_kmzd1& d) {
                d.Edit2->setText(fetched<QString>("tail"));
                d.Edit3->setText(fetched<QString>("name"));
                d.BitBtn1->click();
                QVERIFY(d.result() != QDialog::Accepted);
            },
            answers);
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("refusal")});
        QCOMPARE(chartState(set), before);
        // Closing the dialog dropped what it had pending.
        QVERIFY(!c.w.ADOQuery1->isModified() && !c.w.ADOQuery2->isModified());
        QCOMPARE(c.w.ADOQuery1->recordCount(), 3);
    }

    // Under 4-3-2-2-2-2 a 15-character code (4 + 3 + 2 + 2 + 2 + 2) is at level 6, the last, so it
    // can have no child. 1001001 is refused because it has a voucher line. Either way the message
    // box comes with no dialog.
    void addChildRefusals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("level 6") << "100100101010101"
                                 << "科目最多6级。";
        QTest::newRow("voucher lines") << "1001001"
                                       << "科目已使用不能增加下级科目。";
    }
    void addChildRefusals() {
        QFETCH(QString, code);
        BaseSet set({4, 3, 2, 2, 2, 2});
        set.chart({"1001", "a", "1001001", "b", "100100101", "c", "10010010101", "d", "1001001010101", "e",
                   "100100101010101", "f"});
        set.line(QStringLiteral("1001001"));
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 1, code);
        c.w.BitBtn4->click();
        QCOMPARE(answers.messageTexts(), QStringList{fetched<QString>("refusal")});
        QCOMPARE(answers.messages().first().caption, QStringLiteral("提示"));
        QCOMPARE(answers.execCount(), 0);
    }

    // The change dialog enables the code box only for a detail account without voucher lines; the
    // name change is saved for all three accounts.
    void codeBoxOpensOnlyForUnusedDetailAccounts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("open");
        QTest::newRow("summary account") << "1001" << false;
        QTest::newRow("with voucher lines") << "100101" << false;
        QTest::newRow("unused detail") << "100102" << true;
    }
    void codeBoxOpensOnlyForUnusedDetailAccounts() {
        BaseSet set;
        set.chart({"1001", "现金", "100101", "甲", "100102", "乙"});
        set.line(QStringLiteral("100101"));
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 1, fetched<QString>("code"));
        bool open = false;
        c.dialog(
            c.w.BitBtn5,
            [&](Tzw_kmzd1& d) {
                open = d.Edit2->isEnabled();
                d.Edit3->setText(QStringLiteral("新名"));
                d.BitBtn1->click();
            },
            answers);
        QCOMPARE(open, fetched<bool>("open"));
        QCOMPARE(set.conn()
                     .scalar(QStringLiteral("select itemmc from iteminfo where itembm = ?"),
                             {fetched<QString>("code")})
                     .toString(),
                 QStringLiteral("新名"));
    }

    // Changing the tail from 02 to 09 moves both years' balance rows to 100109. Clearing the
    // currency check stores wbmc as NULL, and the cached chart holds the new code afterwards.
    void renameThroughDialogMovesEveryYear() {
        BaseSet set;
        set.chart({"1001", "现金", "100102", "乙"}, 1, {2023, 2024});
        set.conn().exec(
            QStringLiteral("update iteminfo set wbhs = 1, wbmc = '美元' where itembm = '100102'"));
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 1, QStringLiteral("100102"));
        c.dialog(
            c.w.BitBtn5,
            [](Tzw_kmzd1& d) {
                d.Edit2->setText(QStringLiteral("09"));
                d.CheckWbhs->setChecked(false); // and clearing 外币核算 empties the currency
                d.BitBtn1->click();
            },
            answers);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("100109")), 2);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("100102")), 0);
        QVERIFY(
            set.conn().scalar(QStringLiteral("select wbmc from iteminfo where itembm = '100109'")).isNull());
        QVERIFY(c.w.ADOQuery1->locate(QStringLiteral("itembm"), QStringLiteral("100109")));
    }

    // Refusals are shown without the question. Cancel keeps the account, and Ok deletes it. A
    // failing balance-row delete shows the question and then an error containing the injected
    // text, and nothing is deleted.
    void deleteThroughWindow_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        const QString ask = QStringLiteral("科目删除后不可恢复，确认要删除？");
        QTest::newRow("summary refused, nothing asked")
            << "1001" << true << false << QStringList{"不能删除汇总科目。"} << false;
        QTest::newRow("used refused")
            << "100101" << true << false << QStringList{"科目已使用不能删除。"} << false;
        QTest::newRow("cancelled") << "100102" << false << false << QStringList{ask} << false;
        QTest::newRow("confirmed") << "100102" << true << false << QStringList{ask} << true;
        QTest::newRow("failed write") << "100102" << true << true << QStringList{ask, "failure"} << false;
    }
    void deleteThroughWindow() {
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        BaseSet set;
        set.chart({"1001", "现金", "100101", "甲", "100102", "乙"}, 1, {2023, 2024});
        set.line(QStringLiteral("100101"));
        if (fetched<bool>("fail"))
            set.failOn(QStringLiteral("accountcount"), QStringLiteral("delete"));
        const QString before = chartState(set);
        dialogs::ScriptedResponder answers;
        // The answer is for the delete question; refused rows never ask it.
        answers.answer(fetched<bool>("confirm") ? dialogs::Button::Ok : dialogs::Button::Cancel);
        ChartWindow c(set, 1, 1, code);
        c.w.BitBtn6->click();
        const QStringList shown = answers.messageTexts();
        QCOMPARE(shown.size(), texts.size());
        QCOMPARE(shown.first(), texts.first());
        if (texts.size() > 1)
            QVERIFY(shown.last().contains(QStringLiteral("injected failure")));
        const bool deleted = fetched<bool>("deleted");
        QCOMPARE(set.rows(QStringLiteral("iteminfo"), code), deleted ? 0 : 1);
        // The account has balance rows for 2023 and 2024, so 2 remain when nothing is deleted.
        QCOMPARE(set.rows(QStringLiteral("accountcount"), code), deleted ? 0 : 2);
        if (!deleted)
            QCOMPARE(chartState(set), before);
        // The tree shows what is stored.
        QCOMPARE(c.w.ADOQuery1->recordCount(), deleted ? 2 : 3);
        // The tree is built from ADOQuery1: one root, 1001, whose children are 100101 and, unless
        // deleted, 100102.
        QCOMPARE(c.w.dxDBTreeList1->tree()->rootRows().size(), 1);
        QCOMPARE(c.w.dxDBTreeList1->tree()->childRows(c.w.dxDBTreeList1->tree()->rootRows().first()).size(),
                 deleted ? 1 : 2);
    }

    // With balance-row inserts failing, saving a new child shows one message containing the
    // injected text. The dialog stays open with the typed name, the chart is stored as before, and
    // the cache is back to 1001 alone with nothing pending.
    void failedAddIsToldAndLeavesNoTrace() {
        BaseSet set;
        set.chart({"1001", "现金"});
        set.failOn(QStringLiteral("accountcount"), QStringLiteral("insert"));
        const QString before = chartState(set);
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 1, QStringLiteral("1001"));
        c.dialog(
            c.w.BitBtn4,
            [](Tzw_kmzd1& d) {
                d.Edit3->setText(QStringLiteral("新"));
                d.BitBtn1->click();
                QVERIFY(d.result() != QDialog::Accepted); // stays open with its changes
                QCOMPARE(d.Edit3->text(), QStringLiteral("新"));
            },
            answers);
        QCOMPARE(answers.messageTexts().size(), 1);
        QVERIFY(answers.messageTexts().first().contains(QStringLiteral("injected failure")));
        QCOMPARE(chartState(set), before);
        QCOMPARE(c.w.ADOQuery1->recordCount(), 1);
        QVERIFY(!c.w.ADOQuery1->isModified() && !c.w.ADOQuery2->isModified());
    }

    // BitBtnSaveAdd saves and starts the next sibling in the same dialog, so the proposals run 02
    // then 03 and 1001 ends with three children. The second part edits 100101's name and then
    // calls NextClick. With the responder answering Ok, the save question stores the new name, and
    // the dialog moves to another account still in change mode until BitBtn2 closes it.
    void saveAndAddAnotherThenWalk() {
        BaseSet set;
        set.chart({"1001", "现金", "100101", "甲"});
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 1, QStringLiteral("100101"));
        QStringList proposals;
        c.dialog(
            c.w.BitBtn3,
            [&](Tzw_kmzd1& d) {
                proposals << d.Edit2->text();
                d.Edit3->setText(QStringLiteral("乙"));
                d.BitBtnSaveAdd->click();
                proposals << d.Edit2->text();
                d.Edit3->setText(QStringLiteral("丙"));
                d.BitBtn1->click();
            },
            answers);
        QCOMPARE(proposals, (QStringList{"02", "03"}));
        QCOMPARE(set.count(QStringLiteral("select count(*) from iteminfo where parent = "
                                          "(select id from iteminfo where itembm = '1001')")),
                 3);
        QCOMPARE(set.rows(QStringLiteral("accountcount"), QStringLiteral("100103")), 1);

        // Walking on asks to save a change first.
        QVERIFY(c.w.ADOQuery1->locate(QStringLiteral("itembm"), QStringLiteral("100101")));
        answers.answer(dialogs::Button::Ok);
        QString next;
        c.dialog(
            c.w.BitBtn5,
            [&](Tzw_kmzd1& d) {
                d.Edit3->setText(QStringLiteral("甲改"));
                d.NextClick();
                next = d.Edit1->text() + d.Edit2->text();
                QCOMPARE(d.mode(), int(ledger::edit_mode_change));
                d.BitBtn2->click();
            },
            answers);
        QCOMPARE(answers.messageTexts(), QStringList{"是否保存已做的修改？"});
        QCOMPARE(set.conn()
                     .scalar(QStringLiteral("select itemmc from iteminfo where itembm = '100101'"))
                     .toString(),
                 QStringLiteral("甲改"));
        QVERIFY(!next.isEmpty() && next != QLatin1String("100101"));
    }

    // After registering the base windows, createAutoWindows makes the long-lived ones, and the
    // chart's editor is the auto-made Tzw_kmzd1. dialogs::exec runs the chart modally. The
    // zero-delay timer fires inside that loop, records that ADOQuery1 is open with the one
    // account, and rejects to end exec. The closed query afterwards shows the close step ran. The
    // cleanup deletes the auto windows by object name so later tests do not find them among the
    // top-level widgets.
    void menuOpensTheLongLivedWindows() {
        BaseSet set;
        set.chart({"1001", "现金"});
        formfactory::unregisterAll();
        register_ledger_base_windows();
        formfactory::createAutoWindows();
        auto* chart = qobject_cast<Tzw_kmzd*>(formfactory::autoWindow(QStringLiteral("Tzw_kmzd")));
        QVERIFY(chart && formfactory::autoWindow(QStringLiteral("Tzw_zy")) &&
                formfactory::hasWindow(QStringLiteral("Tzw_wb")));
        QCOMPARE(static_cast<QObject*>(chart->editor()),
                 formfactory::autoWindow(QStringLiteral("Tzw_kmzd1")));
        // The menu runs a long-lived window through the dialog seam's own
        // modal call; its show and close steps run all the same.
        bool openWhileShown = false;
        QTimer::singleShot(0, chart, [&] {
            openWhileShown = chart->ADOQuery1->isOpen() && chart->ADOQuery1->recordCount() == 1;
            chart->reject();
        });
        sys().open_mode = 1;
        dialogs::exec(chart);
        QVERIFY(openWhileShown);
        QVERIFY(!chart->ADOQuery1->isOpen());
        formfactory::unregisterAll();
        for (const char* name : {"zw_zy", "zw_zy1", "zw_kmzd", "zw_kmzd1"})
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(name))
                    delete w;
    }

    // In mode 3 a double-click or Enter on a summary account returns nothing, while a detail
    // account is returned. 确定 returns even a summary. In mode 2 a summary is returned by
    // double-click, and Escape returns the current row. Cancel and closing return nothing.
    void picker_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("returned");
        QTest::newRow("detail only: summary double-clicked") << 3 << "1001"
                                                             << "double"
                                                             << "";
        QTest::newRow("detail only: summary by Enter") << 3 << "1001"
                                                       << "enter"
                                                       << "";
        QTest::newRow("detail only: detail double-clicked") << 3 << "100101"
                                                            << "double"
                                                            << "100101";
        QTest::newRow("detail only: summary by 确定") << 3 << "1001"
                                                      << "ok"
                                                      << "1001";
        QTest::newRow("any: summary double-clicked") << 2 << "1001"
                                                     << "double"
                                                     << "1001";
        QTest::newRow("any: Escape returns the row") << 2 << "100101"
                                                     << "escape"
                                                     << "100101";
        QTest::newRow("cancel hands back nothing") << 3 << "100101"
                                                   << "cancel"
                                                   << "";
        QTest::newRow("close hands back nothing") << 2 << "100101"
                                                  << "close"
                                                  << "";
    }
    void picker() {
        QFETCH(QString, action);
        QFETCH(QString, returned);
        BaseSet set;
        set.chart({"1001", "现金", "100101", "人民币"});
        SysPublic& s = sys();
        // Both return fields start as "stale", so a pick that hands back nothing has to clear
        // them.
        s.return_text = QStringLiteral("stale");
        s.return_text2 = QStringLiteral("stale");
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, fetched<int>("mode"), 1, fetched<QString>("code"));
        // The result is reset, so Accepted afterwards can come only from the action below.
        c.w.setResult(-1);
        if (action == QLatin1String("double"))
            activate(c.w.dxDBTreeList1);
        else if (action == QLatin1String("enter"))
            QTest::keyClick(c.w.dxDBTreeList1->tree()->view(), Qt::Key_Return);
        else if (action == QLatin1String("ok"))
            c.w.BitBtn1->click();
        else if (action == QLatin1String("escape"))
            QTest::keyClick(&c.w, Qt::Key_Escape);
        else if (action == QLatin1String("cancel"))
            c.w.BitBtn2->click();
        else
            c.w.reject();
        QCOMPARE(s.return_text, returned);
        // return_text2 carries the name of the returned account: 现金 for 1001, 人民币 for 100101.
        QCOMPARE(s.return_text2, returned.isEmpty()                  ? QString()
                                 : returned == QLatin1String("1001") ? QStringLiteral("现金")
                                                                     : QStringLiteral("人民币"));
        QCOMPARE(c.w.result() == QDialog::Accepted, !returned.isEmpty());
        // Picking never opens the account dialog.
        QCOMPARE(answers.execCount(), 0);
    }

    // In maintain mode a double-click opens the account dialog in change mode and does not pick,
    // so return_text stays empty.
    void maintainDoubleClickOpensChange() {
        BaseSet set;
        set.chart({"1001", "现金"});
        dialogs::ScriptedResponder answers;
        ChartWindow c(set, 1, 1, QStringLiteral("1001"));
        int mode = 0;
        answers.answerExec([&](QDialog* d) {
            mode = static_cast<Tzw_kmzd1*>(d)->mode();
            return -1;
        });
        activate(c.w.dxDBTreeList1);
        QCOMPARE(answers.execCount(), 1);
        QCOMPARE(mode, int(ledger::edit_mode_change));
        QVERIFY(sys().return_text.isEmpty());
    }

    // Summaries form a two-level tree in account_zy. BitBtn2 adds a category, BitBtn3 a summary
    // under the current row, and BitBtn5 deletes. A blank text is refused, after which 收款 is
    // stored as a category with parent -1. Two summaries go under it, the second through the
    // dialog's BitBtn3. Adding under a summary is refused, a category with summaries is not
    // deleted, and a summary is deleted after Ok. Finally, mode 1 never closes on a double-click,
    // while mode 2 returns the text and accepts.
    void summaries() {
        BaseSet set;
        dialogs::ScriptedResponder answers;
        Tzw_zy w(set.conn());
        sys().open_mode = 1;
        w.FormShow();
        auto edit = [&](QPushButton* button, const std::function<void(Tzw_zy1&)>& act) {
            answers.answerExec([act](QDialog* d) {
                act(*static_cast<Tzw_zy1*>(d));
                return -1;
            });
            button->click();
        };
        // Nothing to add under, change or delete in an empty table.
        w.BitBtn3->click();
        w.BitBtn4->click();
        w.BitBtn5->click();
        QCOMPARE(answers.execCount() + answers.messages().size(), 0);
        edit(w.BitBtn2, [](Tzw_zy1& d) {
            d.Edit1->setText(QStringLiteral("   "));
            d.BitBtn1->click();
            d.Edit1->setText(QStringLiteral("收款"));
            d.BitBtn1->click();
        });
        QCOMPARE(answers.messageTexts(), QStringList{"请输入摘要"});
        QCOMPARE(set.count(QStringLiteral("select parent from account_zy where info = '收款'")), -1);
        // The category's id, used to count the summaries stored under it.
        const qint64 category = set.count(QStringLiteral("select id from account_zy where info = '收款'"));
        QVERIFY(w.ADOTable1->locate(QStringLiteral("info"), QStringLiteral("收款")));
        edit(w.BitBtn3, [](Tzw_zy1& d) {
            d.Edit1->setText(QStringLiteral("收到货款"));
            d.BitBtn3->click(); // saves, then starts another beside it
            d.Edit1->setText(QStringLiteral("收到欠款"));
            d.BitBtn1->click();
        });
        QCOMPARE(set.count(QStringLiteral("select count(*) from account_zy where parent = ?"), {category}),
                 2);
        // Two levels at most.
        QVERIFY(w.ADOTable1->locate(QStringLiteral("info"), QStringLiteral("收到货款")));
        answers.clear();
        w.BitBtn3->click();
        QCOMPARE(answers.messageTexts(), QStringList{"摘要最多2级。"});
        // A category with summaries is not deleted.
        QVERIFY(w.ADOTable1->locate(QStringLiteral("info"), QStringLiteral("收款")));
        answers.clear();
        w.BitBtn5->click();
        QCOMPARE(answers.messageTexts(), QStringList{"此节点是分类不能删除，请先删除分类里的数据。"});
        QCOMPARE(set.count(QStringLiteral("select count(*) from account_zy")), 3);
        // A summary is, after the question.
        QVERIFY(w.ADOTable1->locate(QStringLiteral("info"), QStringLiteral("收到欠款")));
        answers.clear();
        answers.answer(dialogs::Button::Ok);
        w.BitBtn5->click();
        QCOMPARE(answers.messageTexts(), QStringList{"数据删除后不可恢复，确认要删除？"});
        QCOMPARE(set.count(QStringLiteral("select count(*) from account_zy")), 2);
        // Maintain mode: a double-click never closes the window.
        w.setResult(-1);
        activate(w.dxDBTreeList1);
        QCOMPARE(w.result(), -1);
        w.FormClose();
        // Pick mode: it returns the text.
        sys().open_mode = 2;
        w.FormShow();
        QVERIFY(w.ADOTable1->locate(QStringLiteral("info"), QStringLiteral("收到货款")));
        activate(w.dxDBTreeList1);
        QCOMPARE(sys().return_text, QStringLiteral("收到货款"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        w.FormClose();
    }

    // Rates are stored scaled by 1,000,000: "6.123456" becomes 6123456 and "7.2" becomes 7200000,
    // and an empty rate is stored as 0. Of the four adds, 美元 is refused as taken and the blank
    // name as empty, so three currencies remain. The stored rate reads back through asRate and
    // prints again through rateText as the text it was typed as.
    void currencies() {
        BaseSet set;
        set.account(QStringLiteral("1002"), QStringLiteral("银行"), 1, 1, 0, 0, 1, QStringLiteral("美元"));
        set.conn().exec(QStringLiteral("insert into moneyhl (name, hl) values ('美元', 7100000)"));
        dialogs::ScriptedResponder answers;
        Tzw_wb w(set.conn());
        w.FormShow();
        auto edit = [&](QPushButton* button, const QString& name, const QString& rate) {
            answers.answerExec([=](QDialog* d) {
                auto* e = static_cast<Tzw_wb1*>(d);
                e->keyEdit->setText(name);
                e->rateEdit->setText(rate);
                e->okButton->click();
                return -1;
            });
            button->click();
        };
        edit(w.addButton, QStringLiteral("港币"), QString());
        edit(w.addButton, QStringLiteral("欧元"), QStringLiteral("6.123456"));
        edit(w.addButton, QStringLiteral("美元"), QStringLiteral("1"));
        edit(w.addButton, QStringLiteral("  "), QStringLiteral("1"));
        QCOMPARE(answers.messageTexts(), (QStringList{"币种名称重复,请重新输入。", "请输入币种名称。"}));
        QCOMPARE(set.count(QStringLiteral("select hl from moneyhl where name = '港币'")), 0);
        QCOMPARE(set.count(QStringLiteral("select hl from moneyhl where name = '欧元'")), 6123456);
        QCOMPARE(set.count(QStringLiteral("select count(*) from moneyhl")), 3);
        // The window's list shows the three stored rows, not the refused ones.
        QCOMPARE(w.list()->recordCount(), 3);
        QVERIFY(w.list()->locate(QStringLiteral("name"), QStringLiteral("欧元")));
        QCOMPARE(w.list()->asRate(QStringLiteral("hl")), *Rate::parse("6.123456"));
        QCOMPARE(Tzw_wb1::rateText(w.list()->asRate(QStringLiteral("hl"))), QStringLiteral("6.123456"));

        // A used currency is not deleted; renaming it renames it in the account.
        QVERIFY(w.list()->locate(QStringLiteral("name"), QStringLiteral("美元")));
        answers.clear();
        w.deleteButton->click();
        QCOMPARE(answers.messageTexts(), QStringList{"已使用不能删除。"});
        // Keeping its own name is not a collision, and the new rate is written.
        edit(w.changeButton, QStringLiteral("美元"), QStringLiteral("7.2")); // keeps its own name
        QCOMPARE(set.count(QStringLiteral("select hl from moneyhl where name = '美元'")), 7200000);
        // A rename of a used currency also rewrites the account's wbmc.
        edit(w.changeButton, QStringLiteral("USD"), QStringLiteral("7.2"));
        QCOMPARE(set.conn().scalar(QStringLiteral("select wbmc from iteminfo")).toString(),
                 QStringLiteral("USD"));

        // No keeps an unused one, Yes deletes it.
        QVERIFY(w.list()->locate(QStringLiteral("name"), QStringLiteral("港币")));
        answers.clear();
        // No keeps 港币; the Yes below deletes it without any further message needing an answer.
        answers.answer(dialogs::Button::No);
        w.deleteButton->click();
        QCOMPARE(answers.messageTexts(), QStringList{"确实要删除吗?"});
        QCOMPARE(answers.messages().first().caption, QStringLiteral("确认信息"));
        QCOMPARE(set.count(QStringLiteral("select count(*) from moneyhl")), 3);
        answers.answer(dialogs::Button::Yes);
        w.deleteButton->click();
        QCOMPARE(set.count(QStringLiteral("select count(*) from moneyhl where name = '港币'")), 0);
        w.FormClose();
    }

    // The chart list shows accounts down to the level in SpinEdit1. At first that is the two
    // level-1 accounts; at 2, 100101 joins, and 10010101 at level 3 stays out. fzhsmc, zlmc and
    // jhdmc are the computed auxiliary, class and direction texts. Printing opens Tprintform
    // through the responder, which records the row count, the print key and the templates on
    // offer, then rejects.
    void chartListPrintsWithLevelFilter() {
        BaseSet set;
        set.chart({"1001", "现金", "100101", "人民币", "10010101", "总部", "2001", "短期借款"});
        set.conn().exec(
            QStringLiteral("update iteminfo set wbhs = 1, bmhs = 1, xmhs = 1 where itembm = '100101'"));
        set.conn().exec(QStringLiteral("update iteminfo set jhd = 0 where itembm = '2001'"));
        formfactory::unregisterAll();
        // The print form is registered as an auto window, so createAutoWindows makes the instance
        // the list's print button opens.
        formfactory::registerWindow(
            QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
        formfactory::createAutoWindows();
        // Provides the built-in "kmzddy" template that the print form offers when nothing has been
        // designed.
        Tkmzddy::registerTemplate();
        QVERIFY(defaultTemplate(QStringLiteral("kmzddy")).has_value());

        dialogs::ScriptedResponder answers;
        Tkmzddy w(set.conn());
        w.FormShow();
        QCOMPARE(w.ADOQuery1->recordCount(), 2);
        w.SpinEdit1->setValue(2);
        QCOMPARE(w.ADOQuery1->recordCount(), 3);
        QVERIFY(w.ADOQuery1->locate(QStringLiteral("itembm"), QStringLiteral("100101")));
        QCOMPARE(w.ADOQuery1->asString(QStringLiteral("fzhsmc")),
                 QStringLiteral("外币核算,部门核算,项目核算"));
        QCOMPARE(w.ADOQuery1->asString(QStringLiteral("zlmc")), QStringLiteral("资产"));
        QVERIFY(w.ADOQuery1->locate(QStringLiteral("itembm"), QStringLiteral("2001")));
        QCOMPARE(w.ADOQuery1->asString(QStringLiteral("jhdmc")), QStringLiteral("贷"));

        int printed = -1;
        int templates = 0;
        QString key, templateName;
        answers.answerExec([&](QDialog* d) {
            auto* form = static_cast<Tprintform*>(d);
            printed = form->RMDBDataSet1.rowCount();
            templates = form->templates()->recordCount();
            templateName = form->templates()->asString(QStringLiteral("reportname"));
            key = sys().print_form_key;
            return int(QDialog::Rejected);
        });
        w.BitBtn1->click();
        QCOMPARE(key, QStringLiteral("kmzddy"));
        QCOMPARE(printed, 3);
        // Nothing designed yet: the built-in list prints.
        QCOMPARE(templates, 1);
        QCOMPARE(templateName, QStringLiteral("系统提供模板"));
        QCOMPARE(sys().print_param_count, 0);
        w.FormClose();
        formfactory::unregisterAll();
    }

    void auxiliaryText_data() {
        QTest::addColumn<int>("wbhs");
        QTest::addColumn<int>("bmhs");
        QTest::addColumn<int>("xmhs");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << 0 << "";
        QTest::newRow("department only") << 0 << 1 << 0 << "部门核算";
        QTest::newRow("department and project") << 0 << 1 << 1 << "部门核算,项目核算";
        QTest::newRow("currency and project") << 1 << 0 << 1 << "外币核算,项目核算";
    }
    // The names of the flags that are set, joined by commas in a fixed order: currency, then
    // department, then project; no flags give an empty text.
    void auxiliaryText() {
        QCOMPARE(Tkmzddy::auxiliaryText(fetched<int>("wbhs"), fetched<int>("bmhs"), fetched<int>("xmhs")),
                 fetched<QString>("text"));
    }
};

// Widgets are created, so the main that makes a QApplication is needed here.
QTEST_MAIN(TestBaseWindows)
#include "test_basewindows.moc"
