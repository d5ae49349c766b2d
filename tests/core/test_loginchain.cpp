#include "core/formfactory.h"
#include "core/login.h"
#include "core/login1.h"
#include "core/login2.h"
#include "core/login3.h"
#include "core/main.h"
#include "core/password.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/loginfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

void registerLoginWindows() {
    formfactory::registerWindow("Tlogin", [] { return new Tlogin; });
    formfactory::registerWindow("Tlogin1", [] { return new Tlogin1; });
    formfactory::registerWindow("Tlogin2", [] { return new Tlogin2; });
}

// Answers the chooser: `inside` runs on it first (it may answer further
// dialogs), then 下一步 opens the current set with the administrator's empty
// password, or the chooser is cancelled.
void answerChooser(dialogs::ScriptedResponder& answers, bool open,
                   std::function<void(Tlogin1*)> inside = {}) {
    answers.answerExec([&answers, open, inside](QDialog* d) {
        auto* chooser = qobject_cast<Tlogin1*>(d);
        if (inside)
            inside(chooser);
        if (!open) {
            chooser->reject();
            return -1;
        }
        answers.answerExec([](QDialog* login) {
            qobject_cast<Tlogin2*>(login)->BitBtn1Click();
            return -1;
        });
        chooser->BitBtn1Click();
        return -1;
    });
}

QStringList statusBar(const Tmainform& m) {
    return {m.statusPanel(0), m.statusPanel(1), m.statusPanel(2)};
}

} // namespace

class TestLoginChain : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { formfactory::unregisterAll(); }

    void firstStartReachesTheMainWindowAndACancelledChangeOfSetKeepsIt() {
        LoginFixture fx;
        fx.master().close();
        fx.pointIniAtTheTestServer();
        registerLoginWindows();
        dialogs::ScriptedResponder answers;
        answers.answerExec([](QDialog* d) {
            qobject_cast<Tlogin*>(d)->BitBtn1Click();
            return -1;
        });
        answerChooser(answers, true);
        Tmainform m;
        m.show();
        QTRY_COMPARE(answers.execCount(), 3);
        QVERIFY(m.isVisible());
        QCOMPARE(answers.messageTexts(), QStringList());
        const int year = fx.set().scalar("select kjnf from ztxx").toInt();
        const int month = fx.set().scalar("select kjyf from ztxx").toInt();
        const QStringList loggedIn = {"帐套：实验帐套", QString("会计期间：%1年%2月").arg(year).arg(month),
                                      "操作员：管理员"};
        QCOMPARE(statusBar(m), loggedIn);
        QVERIFY(m.menuItem("N76")->isEnabled());

        // A window of the sample set, open while the set is changed.
        QPointer<QWidget> window = new QWidget(&m, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();

        // 更换帐套: a new set is made in the chooser, then the chooser is
        // cancelled; the sample set stays open as it was. Its window was
        // left before the chooser came up, while the set could still serve it.
        answerChooser(answers, false, [&answers](Tlogin1* chooser) {
            answers.answerExec([](QDialog* d) {
                auto* n = qobject_cast<Tlogin3*>(d);
                n->Edit1->setText("NEW1");
                n->Edit2->setText("新公司");
                n->BitBtn1Click();
                return -1;
            });
            chooser->BitBtn3Click();
        });
        m.runFunction("MenuItem70", false);
        QVERIFY(fx.setExists("NEW1"));
        QCOMPARE(fx.set().databaseName(), QString("test"));
        QVERIFY(fx.set().isOpen());
        QCOMPARE(statusBar(m), loggedIn);
        QCOMPARE(sys().set_code, QString("test"));
        QTRY_VERIFY(!window); // closed, and freed as it frees itself on close

        // 更换帐套 to the new set opens it and logs in there; no window of
        // the sample set stays open over it.
        window = new QWidget(&m, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        answerChooser(answers, true, [](Tlogin1* chooser) { chooser->setCurrentRow(1); });
        m.runFunction("MenuItem70", false);
        QTRY_VERIFY(!window); // closed, and freed as it frees itself on close
        QCOMPARE(fx.set().databaseName(), QString("NEW1"));
        QCOMPARE(m.statusPanel(0), QString("帐套：新公司"));
        QCOMPARE(sys().set_code, QString("NEW1"));

        // 更换帐套: the sample set is deleted in the chooser (with the
        // administrator's confirmation), then the chooser is cancelled; the
        // open set, its operator and the menu stay as they were.
        const QStringList onNew = statusBar(m);
        answerChooser(answers, false, [&answers](Tlogin1* chooser) {
            chooser->setCurrentRow(0);
            answers.answer(dialogs::Button::Yes);
            answers.answerExec([](QDialog* d) {
                qobject_cast<Tlogin2*>(d)->BitBtn1Click();
                return -1;
            });
            chooser->BitBtn4Click();
        });
        m.runFunction("MenuItem70", false);
        QVERIFY(!fx.setExists("test"));
        QCOMPARE(fx.set().databaseName(), QString("NEW1"));
        QVERIFY(fx.set().isOpen());
        QCOMPARE(statusBar(m), onNew);
        QVERIFY(m.menuItem("N76")->isEnabled());
        QCOMPARE(answers.messageTexts(), QStringList({"成功完成！   ", "确实要删除吗?    "}));
    }

    void cancellingTheServerDialogClosesTheMainWindow() {
        LoginFixture fx;
        registerLoginWindows();
        dialogs::ScriptedResponder answers;
        answers.answerExec([](QDialog* d) {
            d->reject();
            return -1;
        });
        Tmainform m;
        m.show();
        QTRY_VERIFY(!m.isVisible());
        QCOMPARE(answers.execCount(), 1);
    }
};

QTEST_MAIN(TestLoginChain)
#include "test_loginchain.moc"
