// The profit-and-loss transfer and the renumbering dialogs, opened from the
// main menu as the program does: the transfer hands its lines to the voucher
// form and writes nothing itself; renumbering asks, renumbers and says so.

#include "core/formfactory.h"
#include "core/main.h"
#include "core/windows.h"
#include "ledger/closing/jzsy.h"
#include "ledger/closing/transfer.h"
#include "ledger/rules/renumber.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/closing/closingset.h"
#include "tests/testengine.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace ledger;
using dialogs::Button;

namespace {

// Clicks the dialog's BitBtn1 button and returns -1 to its caller. renumberingFromTheMenu hands it
// to answerExec, so the dialog that N6 opens is confirmed without any input.
int clickOk(QDialog* d) {
    d->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    return -1;
}

// March: revenue 1000 and expense 600, posted.
void month(ClosingSet& set) {
    // The last argument is the account's side: 0 shows under 贷 and 1 under 借 in the books tests.
    // So 5001 is a credit account, 5101 a debit one, and 3131 receives the year's profit.
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"), 1, 1);
    set.account(QStringLiteral("3131"), QStringLiteral("本年利润"), 3, 0);
    set.account(QStringLiteral("5001"), QStringLiteral("主营业务收入"), 5, 0);
    set.account(QStringLiteral("5101"), QStringLiteral("管理费用"), 5, 1);
    // The March balance-row figures agree with the four lines below. The transfer reads these
    // figures: the nothing case zeroes only them, leaves the lines, and still gets the no-data
    // message.
    set.balanceRow(QStringLiteral("1002"), 2024, {{"jf3", "1000"}, {"df3", "600"}});
    set.balanceRow(QStringLiteral("3131"), 2024, {});
    set.balanceRow(QStringLiteral("5001"), 2024, {{"df3", "1000"}});
    set.balanceRow(QStringLiteral("5101"), 2024, {{"jf3", "600"}});
    // Voucher 1 books the revenue against the bank and voucher 2 the expense. Closing them gives a
    // 1000 debit to 5001, a 600 credit to 5101 and the difference, 400, credited to 3131.
    set.line(2024, 3, 1, QStringLiteral("1002"), "1000", "0");
    set.line(2024, 3, 1, QStringLiteral("5001"), "0", "1000");
    set.line(2024, 3, 2, QStringLiteral("5101"), "600", "0");
    set.line(2024, 3, 2, QStringLiteral("1002"), "0", "600");
}

// qobject_cast gives null when the factory holds no Tzw_kjpz window, so createAutoWindows must run
// before this is used.
Tzw_kjpz* voucherForm() {
    return qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
}

QWidget* transferWindow() {
    // A window closed through deleteLater lingers until its DeferredDelete event runs. Flushing
    // those events first lets a closed transfer window read as null rather than as a stale
    // pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return find_form(QStringLiteral("jzsy"));
}

QStringList formLines() {
    QStringList out;
    // Gives one string per voucher line, in the form's own order, so a comparison checks line
    // order as well as codes, amounts and source.
    for (const VoucherLine& l : voucherForm()->voucher().lines)
        out << l.itembm + QLatin1Char(':') + l.jfje.toString() + QLatin1Char('/') + l.dfje.toString() +
                   QLatin1Char(' ') + l.pzly;
    return out;
}

} // namespace

class TestTransferWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { register_windows(); }
    // Deletes any transfer window still open and every auto window, then empties the factory, so
    // init's register_windows starts each test function from nothing.
    void cleanup() {
        if (QWidget* w = transferWindow())
            delete w;
        for (const QString& c : formfactory::autoCreationOrder())
            delete formfactory::autoWindow(c);
        formfactory::unregisterAll();
    }

    void transferRefusals_data();
    void transferRefusals();
    void transferFillsTheVoucherFormAndWritesNothing();
    void renumberingFromTheMenu_data();
    void renumberingFromTheMenu();
};

void TestTransferWindows::transferRefusals_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stays");
    // stays tells whether the transfer window remains open after the refusal: it does for unposted
    // vouchers or a transfer already made, and closes when there is nothing to move. Trailing
    // spaces in the texts are compared too.
    QTest::newRow("unposted") << "unposted" << QStringLiteral("凭证没有全部登帐。   ") << true;
    QTest::newRow("made") << "made" << QStringLiteral("结转凭证已生成过，如有必要删除后再结转。") << true;
    QTest::newRow("nothing") << "nothing" << QStringLiteral("本月没有要结转的数据。    ") << false;
}

void TestTransferWindows::transferRefusals() {
    QFETCH(QString, situation);
    ClosingSet set;
    month(set);
    // unposted clears voucher 2's posted flag, made gives voucher 2 the source the transfer writes
    // (sys_jzsy), and nothing zeroes every March balance figure.
    if (situation == QLatin1String("unposted"))
        set.conn().exec(QStringLiteral("update account set jzbz = 0 where pzbh = 2"));
    if (situation == QLatin1String("made"))
        set.conn().exec(QStringLiteral("update account set pzly = 'sys_jzsy' where pzbh = 2"));
    if (situation == QLatin1String("nothing"))
        set.conn().exec(QStringLiteral("update accountcount set jf3 = 0, df3 = 0"));
    // The long-lived windows on this set, as at start.
    formfactory::createAutoWindows();
    Tmainform m;
    dialogs::ScriptedResponder answers;
    m.runFunction(QStringLiteral("N73"), false);
    auto* window = qobject_cast<Tjzsy*>(transferWindow());
    QVERIFY(window && window->isVisible());
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    window->okButton()->click();
    QFETCH(QString, message);
    // Exactly one message, no voucher form and still four account lines: a refusal writes nothing.
    QCOMPARE(answers.messageTexts(), QStringList{message});
    QCOMPARE(answers.messages().first().caption, QStringLiteral("提示信息"));
    QFETCH(bool, stays);
    QCOMPARE(transferWindow() != nullptr, stays);
    QVERIFY(!voucherForm()->isVisible());
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 4);
}

void TestTransferWindows::transferFillsTheVoucherFormAndWritesNothing() {
    ClosingSet set;
    month(set);
    formfactory::createAutoWindows();
    Tmainform m;
    dialogs::ScriptedResponder answers;
    m.runFunction(QStringLiteral("N73"), false);
    QWidget* first = transferWindow();
    // A second N73 reuses the open window instead of making another. Each opening still logs its
    // own sjlog entry, so two are counted.
    m.runFunction(QStringLiteral("N73"), false);
    QCOMPARE(transferWindow(), first);
    QCOMPARE(set.count(QStringLiteral("select count(*) from sjlog where title = '进入结转损益'")), 2);

    // OK closes the transfer window and fills the voucher form in new mode, while the account
    // table keeps its four lines.
    qobject_cast<Tjzsy*>(first)->okButton()->click();
    QCOMPARE(transferWindow(), nullptr);
    Tzw_kjpz* form = voucherForm();
    QVERIFY(form->isVisible());
    QCOMPARE(form->formMode(), int(Tzw_kjpz::voucher_mode_new));
    const QStringList expected{"3131:0.00/400.00 sys_jzsy", "5001:1000.00/0.00 sys_jzsy",
                               "5101:0.00/600.00 sys_jzsy"};
    QCOMPARE(formLines(), expected);
    QCOMPARE(form->voucher().lines[0].pzzy, QStringLiteral("结转本年利润"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 4);

    // Closed unsaved: nothing stored, and the transfer can be made again.
    answers.answer(Button::No);
    form->button(QStringLiteral("退出"))->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 4);
    // With nothing stored, the made check finds no sys_jzsy lines, and the same three lines come
    // back.
    m.runFunction(QStringLiteral("N73"), false);
    qobject_cast<Tjzsy*>(transferWindow())->okButton()->click();
    QCOMPARE(formLines(), expected);

    // Saved in the form like any voucher.
    QVERIFY(form->save_pz());
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzly = 'sys_jzsy' and pzbh = 3")),
             3);
    form->close();
    QCOMPARE(answers.unexpected(), 0);
}

void TestTransferWindows::renumberingFromTheMenu_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("after");
    // The gap message names the number after which the first gap falls: 1 for {1, 3}, and 0 for
    // {2, 3}, where number 1 is missing. Renumbering closes the gap, turning {2, 3} into {1, 2}.
    QTest::newRow("no gap") << QList<int>{1, 2} << QList<int>{int(Button::Ok)}
                            << QStringList{QStringLiteral("没有发现本月凭证出现断号的现象，不能重排凭证号。")}
                            << QList<int>{1, 2};
    QTest::newRow("declined") << QList<int>{1, 3} << QList<int>{int(Button::No)}
                              << QStringList{QStringLiteral("第1号凭证后出现断号，确认重排凭证吗？")}
                              << QList<int>{1, 3};
    QTest::newRow("renumbered") << QList<int>{2, 3} << QList<int>{int(Button::Yes), int(Button::Ok)}
                                << QStringList{QStringLiteral("第0号凭证后出现断号，确认重排凭证吗？"),
                                               QStringLiteral("重排凭证号完成。")}
                                << QList<int>{1, 2};
}

void TestTransferWindows::renumberingFromTheMenu() {
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, answers);
    ClosingSet set;
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"), 1, 1);
    for (int n : before)
        set.line(2024, 3, n, QStringLiteral("1002"), "1", "0");
    Tmainform m;
    dialogs::ScriptedResponder r;
    // clickOk confirms the dialog N6 opens. The queued Button answers then go, in order, to the
    // messages that follow.
    r.answerExec(clickOk);
    for (int b : answers)
        r.answer(Button(b));
    m.runFunction(QStringLiteral("N6"), false);
    QTEST(r.messageTexts(), "messages");
    // Only a confirmation question is checked for its default button, which must be Yes.
    if (r.messages().first().caption == QStringLiteral("操作确认"))
        QCOMPARE(r.messages().first().defaultButton, Button::Yes);
    QTEST(set.voucherNumbers(2024, 3), "after");
    QCOMPARE(r.unexpected(), 0);
    // Each run logs one sjlog entry whichever way it ends, and leaves no cppzh window open.
    QCOMPARE(set.count(QStringLiteral("select count(*) from sjlog where title = '重排凭证号'")), 1);
    QCOMPARE(find_form(QStringLiteral("cppzh")), nullptr);
}

QTEST_MAIN(TestTransferWindows)
#include "test_transferwindows.moc"
