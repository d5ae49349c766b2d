// The closing and reverse-closing dialogs, opened from the main menu as the
// program does, with every message answered by the test.
#include "core/formfactory.h"
#include "core/main.h"
#include "core/windows.h"
#include "ledger/closing/fymjz.h"
#include "ledger/closing/ymjz.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/fixture.h"
#include "tests/ledger/closing/closingset.h"
#include "tests/testengine.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace ledger;

namespace {

// Clicks 确定 of the dialog the menu opens.
int clickOk(QDialog* d) {
    // Clicks the dialog's BitBtn1 button, which runs the dialog's own handler for 确定 inside the
    // modal loop; the -1 is what this callback hands back to the responder.
    d->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    return -1;
}

// A month with revenue left untransferred.
void untransferred(ClosingSet& set) {
    // The 2024 balance rows get 10000 in month 3's debit of the bank and month 3's credit of the
    // revenue. Revenue is left with a balance that no voucher has transferred, so closing March
    // asks its question first.
    set.account("1002", "银行存款", 1, 1);
    set.account("5101", "主营业务收入", 5, 0);
    set.openYear(2024);
    set.conn().exec(QStringLiteral("update accountcount set jf3 = 10000 where itembm = '1002'"));
    set.conn().exec(QStringLiteral("update accountcount set df3 = 10000 where itembm = '5101'"));
}

// Reads the usage log titles in the order they were written (by id), so a test can check both the
// entries and their sequence.
QStringList usageLog(ClosingSet& set) {
    QStringList out;
    QSqlQuery q(set.conn().database());
    q.exec(QStringLiteral("select title from sjlog order by id"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestClosingWindows : public QObject {
    Q_OBJECT
private slots:
    // Every window is registered again before each test, and all are unregistered after it, so no
    // form registration carries over into the next test.
    void init() { register_windows(); }
    void cleanup() { formfactory::unregisterAll(); }

    void closingFromTheMenuAsksAndTheStatusBarFollows();
    void reverseClosingFromTheMenu();
    void databaseErrorKeepsTheDialogOpen();
    void dialogTexts();
};

void TestClosingWindows::closingFromTheMenuAsksAndTheStatusBarFollows() {
    ClosingSet set;
    untransferred(set);
    // The main form is built against the set's stored period, March 2024. Refreshing the status
    // bar puts that period into panel 1 before any closing runs.
    Tmainform m;
    refresh_status_bar();
    QCOMPARE(m.statusPanel(1), QString("会计期间：2024年3月"));

    {
        // First run: the closing dialog's 确定 is clicked, and the question about untransferred
        // accounts is answered No. Exactly one message is expected, and it defaults to No.
        dialogs::ScriptedResponder r;
        r.answerExec(clickOk);
        r.answer(dialogs::Button::No);
        m.runFunction(QStringLiteral("N80"), false);
        QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("发现本月还有损益科目没有结转，是否继续？")});
        QCOMPARE(r.messages().first().caption, QString("操作确认"));
        QCOMPARE(r.messages().first().defaultButton, dialogs::Button::No);
        QCOMPARE(r.unexpected(), 0);
        // Periods are kept as year * 12 + month. For example, 2024 * 12 + 3 = 24291 is March; it
        // is unchanged because the No answer stopped the closing.
        QCOMPARE(set.storedPeriod(), 2024 * 12 + 3);
        QCOMPARE(m.statusPanel(1), QString("会计期间：2024年3月"));
    }
    {
        // Second run: Yes to the question, then Ok to the success message. The period moves to
        // 24292, April, in the store and in sys(). The status bar follows without another
        // refresh_status_bar call.
        dialogs::ScriptedResponder r;
        r.answerExec(clickOk);
        r.answer(dialogs::Button::Yes);
        r.answer(dialogs::Button::Ok);
        m.runFunction(QStringLiteral("N80"), false);
        QCOMPARE(r.messageTexts(), QStringList({QStringLiteral("发现本月还有损益科目没有结转，是否继续？"),
                                                QStringLiteral("月结成功！   ")}));
        QCOMPARE(r.messages().last().caption, QString("提示信息"));
        QCOMPARE(set.storedPeriod(), 2024 * 12 + 4);
        QCOMPARE(int(sys().cur_period), 2024 * 12 + 4);
        QCOMPARE(m.statusPanel(1), QString("会计期间：2024年4月"));
    }
    // Each menu run logs one entry on entering, including the run that the No answer cancelled.
    QCOMPARE(usageLog(set), QStringList({"进入月末结转", "进入月末结转"}));
    // The modal dialog is freed once closed.
    QCOMPARE(windowsNamed(QStringLiteral("ymjz")), 0);
}

void TestClosingWindows::reverseClosingFromTheMenu() {
    // The set starts in April. Reverse closing moves it back to March with only a success message,
    // and asks nothing about untransferred accounts.
    ClosingSet set(2024, 4);
    untransferred(set);
    Tmainform m;
    dialogs::ScriptedResponder r;
    r.answerExec(clickOk);
    r.answer(dialogs::Button::Ok);
    m.runFunction(QStringLiteral("N84"), false);
    QCOMPARE(r.messageTexts(), QStringList{QStringLiteral("反结帐成功！   ")});
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 3);
    QCOMPARE(m.statusPanel(1), QString("会计期间：2024年3月"));
    QCOMPARE(usageLog(set), QStringList{"进入反结帐"});
    QCOMPARE(windowsNamed(QStringLiteral("fymjz")), 0);
}

void TestClosingWindows::databaseErrorKeepsTheDialogOpen() {
    ClosingSet set;
    untransferred(set);
    // The test engine is made to refuse the update of kjyf in ztxx with the text busy, so moving
    // the period to April fails.
    testengine::failWrites(set.conn(), QStringLiteral("busy"), QStringLiteral("ztxx"),
                           QStringLiteral("update of kjyf"), {}, QStringLiteral("busy"));
    Tmainform m;
    // The dialog is built directly rather than through the menu, and its handler is called without
    // exec. The spy on finished shows whether the dialog would have closed.
    Tymjz w;
    QSignalSpy finished(&w, &QDialog::finished);
    dialogs::ScriptedResponder r;
    r.answer(dialogs::Button::Ok);
    w.BitBtn1Click();
    // The period is moved first, so the refused move comes before any question.
    QCOMPARE(r.messages().size(), 1);
    // The single message is the critical error carrying the engine's text. No finished signal
    // means the dialog stays open, and both the stored period and the one in memory remain March.
    QCOMPARE(r.messages().last().icon, dialogs::Icon::Critical);
    QVERIFY(r.messages().last().text.contains(QStringLiteral("busy")));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 3);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + 3);
}

void TestClosingWindows::dialogTexts() {
    // Checks only construction: titles, the read-only explanation text, 确定 as default button and
    // the 取消 caption.
    Tymjz y;
    QCOMPARE(y.windowTitle(), QString("月末结帐"));
    QVERIFY(y.text()->isReadOnly());
    QVERIFY(y.text()->toPlainText().contains(
        QStringLiteral("     结帐后不能在输入新的记帐凭证，因此在结帐前,应将本期")));
    QVERIFY(y.okButton()->isDefault());
    QCOMPARE(y.cancelButton()->text(), QString("取消"));
    Tfymjz f;
    QCOMPARE(f.windowTitle(), QString("反结帐"));
    QVERIFY(f.text()->toPlainText().contains(
        QStringLiteral("  如有已登帐凭证，请使用反登帐恢复凭证登帐前状态。")));
    QSignalSpy finished(&f, &QDialog::finished);
    // Cancel on the reverse-closing dialog finishes it exactly once.
    f.cancelButton()->click();
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestClosingWindows)
#include "test_closingwindows.moc"
