#include "dialogs.h"
#include "fixture.h"
#include "formfactory.h"
#include "functions.h"
#include "main.h"
#include "syspublic.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

class TestMainform : public QObject {
    Q_OBJECT
private slots:
    void init() {
        resetSys();
        formfactory::unregisterAll();
    }
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() != QLatin1String("mainform"))
                delete w;
        formfactory::unregisterAll();
    }

    void menuFollowsTheDispatchTable() {
        Tmainform m;
        QCOMPARE(m.windowTitle(), QString("Quorvane"));
        const QList<QAction*> top = m.menuBar()->actions();
        QStringList topCaptions;
        for (QAction* a : top)
            topCaptions << a->text();
        QCOMPARE(topCaptions, functions::menus());

        // Every menu holds exactly the table's items and separators, in order.
        for (QAction* topAction : top) {
            QStringList expected;
            for (const functions::Function& f : functions::table())
                if (f.menu == topAction->text() &&
                    f.component != QLatin1String(functions::kCalculatorComponent))
                    expected << (f.isSeparator() ? QString("—") : f.component + "=" + f.caption);
            QStringList actual;
            if (QMenu* menu = topAction->menu()) {
                for (QAction* a : menu->actions())
                    actual << (a->isSeparator() ? QString("—") : a->objectName() + "=" + a->text());
            } else {
                QCOMPARE(topAction->objectName(), QString("N150"));
            }
            QCOMPARE(actual, expected);
        }
        QCOMPARE(m.menuItem("MenuItem19")->text(), QString("外币种类设置 "));
        QCOMPARE(m.menuItem("N150")->text(), QString("计算器(&C)"));

        QStringList captions;
        for (const auto& tb : functions::toolButtons())
            captions << m.toolButton(tb.name)->text();
        QCOMPARE(captions, QStringList({"凭证录入", "凭证复核", "凭证登帐", "月末结转", "会计科目",
                                        "试算平衡", "科目汇总", "会计报表", "数据备份", "退出系统"}));
    }

    void singleWindowOpensOnceAndLogsEachEntry() {
        SetFixture f(coreTablesDdl());
        Tmainform m;
        int made = 0;
        formfactory::registerWindow("Tpzsh1", [&made] {
            ++made;
            return new QWidget;
        });
        m.menuItem("N72")->trigger();
        m.menuItem("N72")->trigger();
        QCOMPARE(made, 1);
        QCOMPARE(windowsNamed("pzsh1"), 1);
        QVERIFY(is_form_open("pzsh1"));
        // Entering writes one row every time, also when the window existed.
        QCOMPARE(f.count("select count(*) from sjlog where title = '进入复核凭证'"), 2);
        QCOMPARE(f.count("select count(*) from sjlog"), 2);
    }

    void disabledToolButtonAnswersAndOpensNothing() {
        SetFixture f(coreTablesDdl());
        dialogs::ScriptedResponder answers;
        answers.answer(dialogs::Button::Ok);
        Tmainform m;
        int made = 0;
        formfactory::registerWindow("Tymjz", [&made] {
            ++made;
            return new QDialog;
        });
        m.applyRights([](const QString& right) { return right != "bz4"; });
        QVERIFY(!m.menuItem("N80")->isEnabled());
        QVERIFY(!m.menuItem("N76")->isEnabled());
        QVERIFY(m.menuItem("N70")->isEnabled());
        QTest::mouseClick(m.toolButton("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(answers.messageTexts(), QStringList({"您没有使用授权！  "}));
        QCOMPARE(answers.messages().first().caption, QString("提示信息"));
        QCOMPARE(made, 0);
        QCOMPARE(f.count("select count(*) from sjlog"), 0);

        // With the right the same button opens the modal dialog, logs, and
        // frees it once closed.
        m.applyRights([](const QString&) { return true; });
        QPointer<QDialog> shown;
        answers.answerExec([&shown](QDialog* d) {
            shown = d;
            d->accept();
            return -1;
        });
        QTest::mouseClick(m.toolButton("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(made, 1);
        QCOMPARE(answers.execCount(), 1);
        QVERIFY(shown.isNull());
        QCOMPARE(f.count("select count(*) from sjlog where title = '进入月末结转'"), 1);
    }

    void itemsWithoutRightStayEnabled() {
        Tmainform m;
        m.applyRights([](const QString&) { return false; });
        for (const char* c :
             {"MenuItem66", "MenuItem68", "MenuItem69", "MenuItem70", "N109", "N150", "N107", "N1"})
            QVERIFY2(m.menuItem(c)->isEnabled(), c);
        for (const functions::Function& fn : functions::table())
            if (!fn.right.isEmpty())
                QVERIFY2(!m.menuItem(fn.component)->isEnabled(), qPrintable(fn.component));
    }

    void autoWindowShownModallyInNewMode() {
        SetFixture f(coreTablesDdl());
        dialogs::ScriptedResponder answers;
        Tmainform m;
        int made = 0;
        formfactory::registerWindow(
            "Tzw_kjpz",
            [&made] {
                ++made;
                return new QDialog;
            },
            true);
        formfactory::createAutoWindows();
        formfactory::createAutoWindows();
        QCOMPARE(made, 1);
        int modeSeen = 0;
        answers.answerExec([&modeSeen](QDialog*) {
            modeSeen = sys().open_mode;
            return int(QDialog::Rejected);
        });
        sys().open_mode = 3;
        m.runFunction("N70", true);
        QCOMPARE(modeSeen, 1);
        // The long-lived window is not freed after use.
        QVERIFY(formfactory::autoWindow("Tzw_kjpz"));
        QCOMPARE(windowsNamed("zw_kjpz"), 1);
        QCOMPARE(f.count("select count(*) from sjlog where title = '进入录入凭证'"), 1);
    }

    void unbuiltFunctionOpensAndLogsNothing() {
        SetFixture f(coreTablesDdl());
        dialogs::ScriptedResponder answers;
        Tmainform m;
        const int before = QApplication::topLevelWidgets().size();
        m.menuItem("N73")->trigger();
        m.menuItem("MenuItem40")->trigger();
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
        QCOMPARE(f.count("select count(*) from sjlog"), 0);
        QCOMPARE(answers.unexpected(), 0);
    }

    void guardRefusesBeforeLogging() {
        SetFixture f(coreTablesDdl());
        Tmainform m;
        int made = 0;
        formfactory::registerWindow("Tgdzc_zzpz", [&made] {
            ++made;
            return new QWidget;
        });
        formfactory::registerGuard("Tgdzc_zzpz", [] { return false; });
        m.menuItem("MenuItem55")->trigger();
        QCOMPARE(made, 0);
        QCOMPARE(f.count("select count(*) from sjlog"), 0);
    }

    void statusBarShowsSetPeriodAndOperator() {
        Tmainform m;
        sys().set_name = QStringLiteral("实验帐套");
        sys().setCurrentPeriod(2011, 3);
        sys().operator_name = QStringLiteral("管理员");
        refresh_status_bar();
        QCOMPARE(m.statusPanel(0), QString("帐套：实验帐套"));
        QCOMPARE(m.statusPanel(1), QString("会计期间：2011年3月"));
        QCOMPARE(m.statusPanel(2), QString("操作员：管理员"));
        QCOMPARE(m.statusPanel(3), QString());
    }

    void exitButtonClosesTheWindow() {
        Tmainform m;
        m.show();
        QVERIFY(m.isVisible());
        QTest::mouseClick(m.toolButton("SpeedButton5"), Qt::LeftButton);
        QVERIFY(!m.isVisible());
    }
};

QTEST_MAIN(TestMainform)
#include "test_mainform.moc"
