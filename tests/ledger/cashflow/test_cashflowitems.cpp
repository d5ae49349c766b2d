// The cash-flow item window and its dialog on a real set: a new item's
// direction, the refusals of adding, saving and deleting with their exact
// texts, the code box of a used or summary item, and the one window the menu
// shows however often it is asked for.

#include "core/formfactory.h"
#include "core/main.h"
#include "core/windows.h"
#include "ledger/base/codetree.h"
#include "ledger/cashflow/xjllzd.h"
#include "ledger/cashflow/xjllzd1.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using dialogs::Button;

namespace {

// Items "code name direction" under their parents; a split of voucher 1
// uses 0101.
void items(LedgerSet& set) {
    // Parents come before their children, so each parent's id is already stored when its child
    // looks it up. The parent code is the code without its last two characters, for example
    // "010201" gives "0102". Two-character codes get parent -1.
    for (const char* item : {"01 经营活动 流入", "0101 销售商品收到的现金 流入", "0102 支付的各项费用 流出",
                             "010201 工资 流出", "01020101 奖金 流出", "02 投资活动 流出"}) {
        const QStringList p = QString::fromUtf8(item).split(u' ');
        const QVariant parent =
            p[0].size() > 2 ? set.conn().scalar(QStringLiteral("select id from xjll_code where bm = ?"),
                                                {p[0].chopped(2)})
                            : QVariant(-1);
        set.conn().exec(QStringLiteral("insert into xjll_code (parent, bm, mc, fx) values (?, ?, ?, ?)"),
                        {parent, p[0], p[1], p[2]});
    }
    // A split of voucher 1 in March 2024 names 0101, which marks that item as used.
    set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                   "values (2024, 3, 1, '0101', 100, 0)"));
}

// Every item as "code name direction", in code order.
QStringList stored(LedgerSet& set) {
    // Reads xjll_code directly, in code order, so each test compares what was really written, not
    // what the window shows.
    QStringList out;
    db::Query q(&set.conn());
    q.setSql(QStringLiteral("select bm, mc, fx from xjll_code order by bm"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.asString(QStringLiteral("bm")) + u' ' + q.asString(QStringLiteral("mc")) + u' ' +
                   q.asString(QStringLiteral("fx"));
    return out;
}

struct Window {
    Txjllzd* w;
    // When a code is given, the window's query is moved to that item, and that item is the one the
    // buttons act on.
    explicit Window(LedgerSet& set, const QString& code = {}) : w(new Txjllzd(set.conn())) {
        w->show();
        if (!code.isEmpty())
            w->ADOQuery1->locate(QStringLiteral("bm"), code);
    }
    ~Window() { delete w; }
    // The scripted answer must be registered before the click, because the click runs the dialog
    // through exec(). The act runs inside the dialog, and returning -1 stands for neither Accepted
    // nor Rejected.
    void dialog(QPushButton* button, const std::function<void(Txjllzd1&)>& act,
                dialogs::ScriptedResponder& answers) {
        answers.answerExec([act](QDialog* d) {
            act(*static_cast<Txjllzd1*>(d));
            return -1;
        });
        button->click();
    }
};

} // namespace

class TestCashFlowItems : public QObject {
    Q_OBJECT
private slots:
    // Clears the form registrations so the menu test starts from none.
    void cleanup() { formfactory::unregisterAll(); }

    void newItemIsAnInflowUntilChanged();
    void addingAChildIsRefused_data();
    void addingAChildIsRefused();
    void saveRefusals_data();
    void saveRefusals();
    void usedAndSummaryItemsKeepTheirCode();
    void deleteChecks_data();
    void deleteChecks();
    void leavingAChangedItemAsks();
    void theMenuShowsOneWindow();
};

// BitBtn3 adds a child of the focused item. Edit1 shows the parent code, Edit2 takes the
// two-character tail, and the stored code is their join: "02" and "01" give "0201".
void TestCashFlowItems::newItemIsAnInflowUntilChanged() {
    LedgerSet set;
    items(set);
    dialogs::ScriptedResponder answers;
    Window win(set, QStringLiteral("02"));
    QCOMPARE(win.w->windowTitle(), QStringLiteral("现金流量代码设置"));
    QVERIFY(win.w->windowFlags() & Qt::WindowStaysOnTopHint);
    win.dialog(
        win.w->BitBtn3,
        [](Txjllzd1& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("代码修改"));
            QCOMPARE(d.Edit1->text(), QStringLiteral("02"));
            QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("流入"));
            d.Edit2->setText(QStringLiteral("01"));
            d.Edit3->setText(QStringLiteral("收回投资"));
            // BitBtnSaveAdd stores 0201 and starts a new sibling in the same dialog, whose
            // direction defaults to 流入 again.
            d.BitBtnSaveAdd->click();
            // The sibling started beside it is an inflow too, until told.
            QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("流入"));
            d.Edit2->setText(QStringLiteral("02"));
            d.Edit3->setText(QStringLiteral("购建固定资产"));
            d.ComboBox1->setCurrentText(QStringLiteral("流出"));
            d.BitBtn1->click();
        },
        answers);
    QCOMPARE(answers.messages().size(), 0);
    QVERIFY(stored(set).contains(QStringLiteral("0201 收回投资 流入")));
    QVERIFY(stored(set).contains(QStringLiteral("0202 购建固定资产 流出")));
}

void TestCashFlowItems::addingAChildIsRefused_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("message");
    // Four levels of two characters make eight, so 01020101 is already at the last level.
    QTest::newRow("fourth level") << "01020101" << QStringLiteral("代码最多4级。");
    QTest::newRow("used by a split") << "0101" << QStringLiteral("代码已使用不能增加下级。");
    // The initial values are splits of number 0: they name the item too.
    QTest::newRow("used by the initial values") << "02" << QStringLiteral("代码已使用不能增加下级。");
}

void TestCashFlowItems::addingAChildIsRefused() {
    QFETCH(QString, focused);
    LedgerSet set;
    items(set);
    dialogs::ScriptedResponder answers;
    // A row with voucher number 0 in month 1 is an initial value for 02, and it marks 02 as used.
    set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                   "values (2024, 1, 0, '02', 0, 100)"));
    Window win(set, focused);
    const QStringList before = stored(set);
    // The refusal comes before any dialog: no exec() happens and no row is stored.
    win.w->BitBtn3->click();
    QTEST(answers.messageTexts().value(0), "message");
    QCOMPARE(answers.messages().first().caption, QStringLiteral("提示"));
    QCOMPARE(answers.execCount(), 0);
    QCOMPARE(stored(set), before);
}

void TestCashFlowItems::saveRefusals_data() {
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The tail must be exactly two characters, so "031" and "3" are refused alike. A name of only
    // spaces counts as no name.
    QTest::newRow("three characters") << "031"
                                      << "新" << QStringLiteral("每级编码长度为2位");
    QTest::newRow("one character") << "3"
                                   << "新" << QStringLiteral("每级编码长度为2位");
    QTest::newRow("no name") << "03"
                             << "  " << QStringLiteral("请输入项目名称");
    // Focused on 02, BitBtn2 adds at the top level with Edit1 hidden, so the tail "02" is the
    // whole code and clashes with the existing 02.
    QTest::newRow("code taken") << "02"
                                << "新" << QStringLiteral("项目编码已经被使用");
}

void TestCashFlowItems::saveRefusals() {
    QFETCH(QString, tail);
    QFETCH(QString, name);
    LedgerSet set;
    items(set);
    dialogs::ScriptedResponder answers;
    Window win(set, QStringLiteral("02"));
    const QStringList before = stored(set);
    win.dialog(
        win.w->BitBtn2,
        [&](Txjllzd1& d) {
            QVERIFY(!d.Edit1->isVisibleTo(&d));
            d.Edit2->setText(tail);
            d.Edit3->setText(name);
            d.BitBtn1->click();
            // A refused save leaves the dialog open and not accepted, so BitBtn2 can still cancel
            // it.
            QCOMPARE(d.result(), int(QDialog::Rejected));
            d.BitBtn2->click();
        },
        answers);
    QTEST(answers.messageTexts().value(0), "message");
    QCOMPARE(answers.messages().first().icon, dialogs::Icon::Warning);
    // Cancelled: nothing written, the added row gone from the tree.
    QCOMPARE(stored(set), before);
    // The window's row count matches the stored items again, so the row the add put into the tree
    // is removed on cancel.
    QCOMPARE(win.w->ADOQuery1->recordCount(), before.size());
}

void TestCashFlowItems::usedAndSummaryItemsKeepTheirCode() {
    LedgerSet set;
    items(set);
    dialogs::ScriptedResponder answers;
    // 0101 is used by a split and 0102 has children. In both, the code box is disabled, but the
    // name and direction changes are saved.
    for (const char* code : {"0101", "0102"}) {
        Window win(set, QString::fromLatin1(code));
        win.dialog(
            win.w->BitBtn4,
            [](Txjllzd1& d) {
                QVERIFY(!d.Edit2->isEnabled());
                d.Edit3->setText(d.Edit3->text() + QStringLiteral("（改）"));
                d.ComboBox1->setCurrentText(QStringLiteral("流出"));
                d.BitBtn1->click();
            },
            answers);
    }
    QVERIFY(stored(set).contains(QStringLiteral("0101 销售商品收到的现金（改） 流出")));
    QVERIFY(stored(set).contains(QStringLiteral("0102 支付的各项费用（改） 流出")));
    // A detail item no split uses takes another code.
    Window win(set, QStringLiteral("02"));
    win.dialog(
        win.w->BitBtn4,
        [](Txjllzd1& d) {
            QVERIFY(d.Edit2->isEnabled());
            QCOMPARE(d.Edit2->text(), QStringLiteral("02"));
            d.Edit2->setText(QStringLiteral("03"));
            d.BitBtn1->click();
        },
        answers);
    QVERIFY(stored(set).contains(QStringLiteral("03 投资活动 流出")));
    QCOMPARE(answers.messages().size(), 0);
}

void TestCashFlowItems::deleteChecks_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    // The texts, including their leading and trailing spaces, must match exactly. A refused delete
    // shows only its refusal, and a confirmable delete shows only the question.
    QTest::newRow("summary") << "0102" << QStringList{QStringLiteral("     不能删除汇总代码。")} << false;
    QTest::newRow("used") << "0101" << QStringList{QStringLiteral("     代码已使用不能删除。")} << false;
    QTest::newRow("confirmed") << "02" << QStringList{QStringLiteral("     确认要删除？   ")} << true;
}

void TestCashFlowItems::deleteChecks() {
    QFETCH(QString, code);
    QFETCH(bool, deleted);
    LedgerSet set;
    items(set);
    dialogs::ScriptedResponder answers;
    // The queued Ok answers the confirmation. Refused deletes raise no question, so it goes unused
    // there.
    answers.answer(Button::Ok);
    Window win(set, code);
    win.w->BitBtn5->click();
    QTEST(answers.messageTexts(), "messages");
    QCOMPARE(answers.messages().first().caption, QStringLiteral("提示"));
    // A count of zero means the item is gone from the table.
    const bool gone = !set.count(QStringLiteral("select count(*) from xjll_code where bm = ?"), {code});
    QCOMPARE(gone, deleted);
}

void TestCashFlowItems::leavingAChangedItemAsks() {
    LedgerSet set;
    items(set);
    dialogs::ScriptedResponder answers;
    // The answers are used in order: Cancel for the first question, Ok for the second.
    answers.answer(Button::Cancel);
    answers.answer(Button::Ok);
    Window win(set, QStringLiteral("01020101"));
    win.dialog(
        win.w->BitBtn4,
        [](Txjllzd1& d) {
            d.Edit3->setText(QStringLiteral("不保存"));
            // Cancel discards "不保存" and still moves to the next item, 02, whose tail is "02". Then
            // Ok saves "保存" to 02 before moving back to 01020101, whose tail is "01".
            d.BitBtnNext->click();
            QCOMPARE(d.Edit2->text(), QStringLiteral("02"));
            d.Edit3->setText(QStringLiteral("保存"));
            d.BitBtnPrior->click();
            QCOMPARE(d.Edit2->text(), QStringLiteral("01"));
            d.BitBtn2->click();
        },
        answers);
    QCOMPARE(answers.messageTexts(),
             (QStringList{QStringLiteral("是否保存已做的修改？"), QStringLiteral("是否保存已做的修改？")}));
    QCOMPARE(answers.messages().first().caption, QStringLiteral("提示"));
    QVERIFY(stored(set).contains(QStringLiteral("01020101 奖金 流出")));
    QVERIFY(stored(set).contains(QStringLiteral("02 保存 流出")));
}

void TestCashFlowItems::theMenuShowsOneWindow() {
    LedgerSet set;
    items(set);
    register_windows();
    Tmainform m;
    dialogs::ScriptedResponder answers;
    // N3 is run twice. The second run must show the same window instead of making another, checked
    // both by name and among the top-level widgets.
    m.runFunction(QStringLiteral("N3"), false);
    auto* first = qobject_cast<Txjllzd*>(find_form(QStringLiteral("xjllzd")));
    QVERIFY(first && first->isVisible());
    // Six rows, one for each item that items() inserts.
    QCOMPARE(first->ADOQuery1->recordCount(), 6);
    m.runFunction(QStringLiteral("N3"), false);
    QCOMPARE(find_form(QStringLiteral("xjllzd")), first);
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<Txjllzd*>(w) ? 1 : 0;
    QCOMPARE(windows, 1);
    // 返回 closes and frees it.
    first->BitBtn1->click();
    // Delivering the deferred-delete events frees the closed window before it is looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(find_form(QStringLiteral("xjllzd")), nullptr);
    // No message came up that the responder had no answer for.
    QCOMPARE(answers.unexpected(), 0);
}

QTEST_MAIN(TestCashFlowItems)
#include "test_cashflowitems.moc"
