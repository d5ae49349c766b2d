/*
 * Tests that the main window's menus, tool buttons, rights and status bar follow the functions
 * dispatch table, and that triggering an item builds, shows and logs its window correctly. Each
 * test registers window factories, in-place actions or guards through formfactory that record what
 * they build, then triggers items or tool buttons and checks the windows made, the modal shows
 * answered by a ScriptedResponder, and the rows written to sjlog. Rights are set through
 * applyRights, which takes a predicate on each right name. All state shared between tests lives in
 * sys() and the formfactory registry, so init resets both before every test and cleanup clears the
 * registry again.
 */
#include "core/formfactory.h"
#include "core/functions.h"
#include "core/main.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/fixture.h"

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
    // Clears the shared sys() settings and every factory, action and guard registration, so a test
    // sees only what it registers itself.
    void init() {
        resetSys();
        formfactory::unregisterAll();
    }
    // Deletes every top-level widget the test left open, except one named "mainform", so
    // single-instance windows from one test are not counted by windowsNamed in the next.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() != QLatin1String("mainform"))
                delete w;
        formfactory::unregisterAll();
    }

    // The menu bar captions must equal functions::menus() in order, and each submenu must hold
    // exactly that menu's table rows.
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
            // Table rows for this menu, written as "component=caption", with separators written as
            // "—" and calculator rows left out. The calculator hangs on the menu bar itself, so
            // its top action has no submenu and both lists stay empty.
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
        // Captions are compared verbatim, including this caption's trailing space.
        QCOMPARE(m.menuItem("MenuItem19")->text(), QString("外币种类设置 "));
        QCOMPARE(m.menuItem("N150")->text(), QString("计算器(&C)"));

        // Tool buttons are looked up by the names in functions::toolButtons(), and their captions
        // must follow that list's order.
        QStringList captions;
        for (const auto& tb : functions::toolButtons())
            captions << m.toolButton(tb.name)->text();
        QCOMPARE(captions, QStringList({"凭证录入", "凭证复核", "凭证登帐", "月末结转", "会计科目",
                                        "试算平衡", "科目汇总", "会计报表", "数据备份", "退出系统"}));
    }

    // Every item of the main menu, in menu order, as the program must offer
    // it: component, caption, the window it opens and how (S once, M modal,
    // A long-lived, - in place), the right that enables it and the text
    // logged on entry. The three texts logged on completion (完成反复核,
    // 完成备份, 完成恢复) belong to those functions' own tests; entering
    // them logs nothing.
    void menuRowsOpenLogAndNeedTheirRights() {
        struct Row {
            const char* component;
            const char* caption;
            const char* opens;
            char how;
            const char* right;
            const char* log;
        };
        // The order must match the menu order exactly, because the component column is compared
        // with the menu's items below. An empty right means the item is never disabled, and an
        // empty log text means entering it writes no sjlog row.
        static const Row rows[] = {
            {"N70", "会计凭证录入", "Tzw_kjpz", 'A', "bz1", "进入录入凭证"},
            {"N71", "会计凭证查询", "Tpzcx1", 'S', "bz2", ""},
            {"N72", "会计凭证复核", "Tpzsh1", 'S', "bz3", "进入复核凭证"},
            {"N73", "结转损益", "Tjzsy", 'S', "bz1", "进入结转损益"},
            {"N76", "凭证登帐", "Tpzjz", 'S', "bz4", "进入凭证登帐"},
            {"N78", "科目汇总", "Tkmhz1", 'S', "bz5", ""},
            {"N79", "试算平衡表", "Tphb1", 'S', "bz5", ""},
            {"N80", "月末结帐", "Tymjz", 'M', "bz4", "进入月末结转"},
            {"N4", "反复核", "", '-', "bz3", ""},
            {"N83", "反登帐", "Tfjz", 'M', "bz4", "进入反登帐"},
            {"N84", "反结帐", "Tfymjz", 'M', "bz4", "进入反结帐"},
            {"N6", "重排凭证号", "Tcppzh", 'M', "bz3", "重排凭证号"},
            {"N85", "日记帐查询", "Trjz1", 'S', "bz2", ""},
            {"N86", "明细帐查询", "Tmxz1", 'S', "bz2", ""},
            {"N87", "多栏帐查询", "Tdlz1", 'S', "bz2", ""},
            {"N88", "总帐查询", "Tzflz1", 'S', "bz2", ""},
            {"N102", "会计报表管理", "Tbaobiao1", 'S', "bz17", "进入会计报表"},
            {"N3", "现金流量代码设置", "Txjllzd", 'S', "bz12", ""},
            {"N90", "现金流量初值", "Txjllcf", 'M', "bz12", ""},
            {"N91", "现金流量拆分", "Txjllgzdg1", 'S', "bz12", "进入现金流量拆分"},
            {"N93", "部门总帐", "Tbmzz1", 'S', "bz6", ""},
            {"N94", "部门明细", "Tbmmx1", 'S', "bz6", ""},
            {"N95", "部门科目总帐", "Tbmkmzz1", 'S', "bz6", ""},
            {"N96", "部门科目明细", "Tbmkmmx1", 'S', "bz6", ""},
            {"N98", "项目总帐", "Txmzz1", 'S', "bz6", ""},
            {"N99", "项目明细", "Txmmx1", 'S', "bz6", ""},
            {"N100", "项目科目总帐", "Txmkmzz1", 'S', "bz6", ""},
            {"N101", "项目科目明细", "Txmkmmx1", 'S', "bz6", ""},
            {"MenuItem40", "员工信息", "Tgz_ygzd", 'S', "bz7", "进入员工信息"},
            {"MenuItem41", "工资项目", "Tgz_xmdy", 'S', "bz7", "进入工资项目"},
            {"MenuItem42", "工资数据录入", "Tgz_gzlr1", 'S', "bz7", "进入工资录入"},
            {"MenuItem43", "制作工资凭证", "Tgz_zzpz", 'S', "bz7", "进入制作工资凭证"},
            {"MenuItem44", "打印工资条", "Tgz_gzt1", 'S', "bz8", ""},
            {"MenuItem45", "工资发放表", "Tgz_gzffb1", 'S', "bz8", ""},
            {"MenuItem46", "工资汇总表", "Tgz_gzhzb1", 'S', "bz8", ""},
            {"MenuItem48", "固定资产类别", "Tgdzc_zclb", 'M', "bz9", ""},
            {"MenuItem49", "增减方式", "Tgdzc_zjfs", 'M', "bz9", ""},
            {"MenuItem50", "使用状况", "Tgdzc_syzk", 'M', "bz9", ""},
            {"MenuItem51", "固定资产增加", "Tgdzc_kp", 'M', "bz9", "进入固资增加"},
            {"MenuItem53", "固定资产减少", "Tgdzc_jc", 'S', "bz9", "进入固资减少"},
            {"MenuItem54", "月计提折旧", "Tgdzc_jtzj", 'M', "bz10", "进入月末折旧"},
            {"MenuItem55", "制作折旧凭证", "Tgdzc_zzpz", 'S', "bz10", "进入制作折旧凭证"},
            {"MenuItem52", "工作量录入", "Tgdzc_gzl", 'S', "bz10", ""},
            {"MenuItem56", "折旧查询（部门）", "Tgdzc_zjcx1", 'S', "bz11", ""},
            {"MenuItem57", "折旧查询（类别）", "Tgdzc_zjcx_lb1", 'S', "bz11", ""},
            {"MenuItem58", "资产查询（部门）", "Tgdzc_zccx_bm1", 'S', "bz11", ""},
            {"MenuItem59", "资产查询（类别）", "Tgdzc_zccx_lb1", 'S', "bz11", ""},
            {"MenuItem60", "工作量查询", "Tgdzc_gzlcx1", 'S', "bz11", ""},
            {"MenuItem61", "反计提折旧", "Tgdzc_fjtzj", 'M', "bz10", "进入反折旧"},
            {"MenuItem18", "科目字典维护", "Tzw_kmzd", 'A', "bz13", ""},
            {"MenuItem20", "科目年初数据", "Tkmqc1", 'S', "bz13", "进入年期初数据"},
            {"MenuItem17", "凭证摘要", "Tzw_zy", 'A', "bz13", ""},
            {"MenuItem19", "外币种类设置 ", "Tzw_wb", 'M', "bz13", ""},
            {"MenuItem21", "部门编码维护", "Tbmzdnew", 'M', "bz13", ""},
            {"MenuItem22", "项目编码维护", "Txmzd", 'M', "bz13", ""},
            {"MenuItem63", "数据备份", "", '-', "bz14", ""},
            {"MenuItem64", "数据恢复", "", '-', "bz14", ""},
            {"MenuItem65", "操作员及授权", "Tczyxx", 'S', "bz15", "进入授权"},
            {"MenuItem66", "修改密码", "Tmmxg", 'M', "", "进入修改密码"},
            {"MenuItem67", "上机日志", "Tsjlog", 'S', "bz16", "查看上机日志"},
            {"MenuItem68", "帐套信息", "Tztxx", 'M', "", ""},
            {"MenuItem69", "更换操作员", "", '-', "", ""},
            {"MenuItem70", "更换帐套", "", '-', "", ""},
            {"N107", "帮助手册", "", '-', "", ""},
            {"N109", "关于我们", "TAbout", 'M', "", ""},
            {"N1", "Marlowood网站", "", '-', "", ""},
            {"N150", "计算器(&C)", "Tcalcu", 'S', "", ""},
        };

        // The core tables include sjlog, which each row's entry log is read back from.
        SetFixture f(coreTablesDdl());
        dialogs::ScriptedResponder answers;
        QStringList shown; // modal windows shown, by instance name
        // Answers each modal exec by noting the dialog's object name and the sys().open_mode in
        // force at that moment, then returns Rejected so the dialog ends as cancelled.
        const auto record = [&shown](QDialog* d) {
            shown << d->objectName() + QStringLiteral(":mode ") + QString::number(sys().open_mode);
            return int(QDialog::Rejected);
        };
        Tmainform m;
        QStringList made; // windows made and in-place actions run
        // Registers one factory per row. '-' becomes an in-place action that records its
        // component. 'S' builds a plain QWidget. 'M' and 'A' build a QDialog, and the third
        // argument true marks 'A' windows as long-lived. Each factory records its class name in
        // made.
        for (const Row& r : rows) {
            const QString opens = QString::fromUtf8(r.opens);
            const auto note = [&made, opens] { made << opens; };
            if (r.how == '-')
                formfactory::registerAction(r.component,
                                            [&made, c = QString::fromUtf8(r.component)] { made << c; });
            else if (r.how == 'S')
                formfactory::registerWindow(opens, [note] {
                    note();
                    return new QWidget;
                });
            else
                formfactory::registerWindow(
                    opens,
                    [note] {
                        note();
                        return new QDialog;
                    },
                    r.how == 'A');
        }
        // Builds the long-lived windows now, so their factories run here and not on trigger. This
        // is why expectMade is empty for 'A' rows.
        formfactory::createAutoWindows();

        // Every menu item, in menu order, and nothing else.
        QStringList inMenu, inTable;
        // Submenus contribute their non-separator actions, and a top action without a submenu
        // contributes itself.
        for (QAction* top : m.menuBar()->actions()) {
            if (!top->menu())
                inMenu << top->objectName();
            else
                for (QAction* a : top->menu()->actions())
                    if (!a->isSeparator())
                        inMenu << a->objectName();
        }
        for (const Row& r : rows)
            inTable << QString::fromUtf8(r.component);
        QCOMPARE(inMenu, inTable);

        // For each row: check the caption, check that the right gates the item, trigger it, and
        // compare what was made, shown and logged.
        for (const Row& r : rows) {
            const QString component = QString::fromUtf8(r.component);
            const QString right = QString::fromUtf8(r.right);
            const QByteArray where = QByteArray(r.component) + " " + r.caption;
            QAction* item = m.menuItem(component);
            QVERIFY2(item, where);
            QVERIFY2(item->text() == QString::fromUtf8(r.caption),
                     where + ": caption " + item->text().toUtf8());

            // Every right but its own disables it; its own alone enables it.
            m.applyRights([&right](const QString& granted) { return granted != right; });
            QVERIFY2(item->isEnabled() == right.isEmpty(), where + ": enabled without " + r.right);
            m.applyRights([&right](const QString& granted) { return granted == right; });
            QVERIFY2(item->isEnabled(), where + ": disabled with " + r.right);

            // Each row starts with an empty log and empty records. open_mode is set to 3 so the
            // test can see whether the function changes it: 'A' windows must be shown in mode 1,
            // while 'M' dialogs keep mode 3.
            f.conn().exec(QStringLiteral("delete from sjlog"));
            made.clear();
            shown.clear();
            sys().open_mode = 3;
            // Only modal kinds get a scripted exec answer. Any other exec would count in
            // answers.unexpected() at the check below.
            if (r.how == 'A' || r.how == 'M')
                answers.answerExec(record);
            item->trigger();
            const QString opens = QString::fromUtf8(r.opens);
            // The long-lived windows exist already and are shown in new mode.
            const QStringList expectMade = r.how == '-'   ? QStringList{component}
                                           : r.how == 'A' ? QStringList()
                                                          : QStringList{opens};
            QVERIFY2(made == expectMade, where + ": made " + made.join(u',').toUtf8());
            // The window's object name is derived from its class name, for example pzsh1 for
            // Tpzsh1, as the next test also expects.
            const QString instance = functions::instanceName(opens);
            const QStringList expectShown = r.how == 'A'   ? QStringList{instance + QStringLiteral(":mode 1")}
                                            : r.how == 'M' ? QStringList{instance + QStringLiteral(":mode 3")}
                                                           : QStringList();
            QVERIFY2(shown == expectShown, where + ": shown " + shown.join(u',').toUtf8());
            QCOMPARE(answers.unexpected(), 0);
            // A single-instance window stays open as exactly one top-level widget with that name.
            // It survives into later rows until cleanup deletes it.
            if (r.how == 'S')
                QVERIFY2(windowsNamed(instance) == 1, where);
            const QString log = QString::fromUtf8(r.log);
            const QStringList logged =
                testengine::column(f.conn(), QStringLiteral("select title from sjlog"));
            // An empty log text expects no row at all, not an empty one.
            QVERIFY2(logged == (log.isEmpty() ? QStringList() : QStringList{log}),
                     where + ": logged " + logged.join(u',').toUtf8());
        }
    }

    // The second trigger reuses the existing window, so the factory runs once, but each entry
    // still writes its own log row.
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

    // The OK answer is queued for the refusal message the disabled tool button raises.
    // SpeedButton1 leads to Tymjz, as the later log text shows.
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
        // Refuses only bz4. N80 and N76 need it and N70 needs bz1, so only N70 stays enabled.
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
        // The QPointer becomes null once the modal dialog is deleted after exec returns, which is
        // what the isNull check below relies on.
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

    // Items whose table right is empty stay enabled even when every right is refused. Every table
    // entry that has a right becomes disabled.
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

    // The third argument true marks the window long-lived. A second createAutoWindows call builds
    // nothing new, so the factory runs only once.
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
        // open_mode is set to 3 beforehand, so seeing 1 inside the exec proves that runFunction
        // switched to new mode before showing the window.
        sys().open_mode = 3;
        m.runFunction("N70", true);
        QCOMPARE(modeSeen, 1);
        // The long-lived window is not freed after use.
        QVERIFY(formfactory::autoWindow("Tzw_kjpz"));
        QCOMPARE(windowsNamed("zw_kjpz"), 1);
        QCOMPARE(f.count("select count(*) from sjlog where title = '进入录入凭证'"), 1);
    }

    // No factory is registered for Tjzsy or Tgz_ygzd. Triggering their items creates no widget,
    // raises no dialog and writes no log row, even though both rows have log texts in the table.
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

    // A guard returning false stops the function before its factory runs and before anything is
    // logged.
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

    // refresh_status_bar fills panels 0 to 2 from sys() as set, period and operator, and leaves
    // panel 3 empty. For example, period 2011 and 3 becomes "会计期间：2011年3月".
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

    // SpeedButton5 is the exit button, and clicking it hides the main window.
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
