/*
 * Qt Test cases for the navigation page, the calculator window and its engine, and the about box.
 * Each test starts from reset system state and an empty window factory, and cleanup deletes every
 * parentless top-level widget. The navigation tests register recording factories with formfactory,
 * click the page's pictures and labels, and count the runs, the sjlog rows and the messages caught
 * by the scripted responder. The calculator tests drive the window through its menu item, its key
 * buttons and the real keyboard, and feed data rows to CalcEngine one character at a time.
 */
#include "core/about.h"
#include "core/calcu.h"
#include "core/daohang.h"
#include "core/formfactory.h"
#include "core/functions.h"
#include "core/main.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// QVERIFY returns from this helper at once on a null widget, so no click is sent; otherwise the
// left button is pressed at the widget's centre.
void click(QWidget* w) {
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

class TestDaohang : public QObject {
    Q_OBJECT
private slots:
    // Registrations made by one test would otherwise still be active in the next, so both the
    // shared state and the factory are cleared first.
    void init() {
        resetSys();
        formfactory::unregisterAll();
    }
    // Windows are first collected in QPointers: if deleting one window destroys another, that
    // pointer reads null and deleting it does nothing.
    void cleanup() {
        QList<QPointer<QWidget>> owned;
        // Top-level windows with a parent widget are skipped because they go with their owner.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget())
                owned << w;
        for (const auto& w : owned)
            delete w.data();
        formfactory::unregisterAll();
    }

    void everyLabelAndPictureRunsItsMenuItem() {
        SetFixture f(coreTablesDdl());
        dialogs::ScriptedResponder answers;
        // Left parentless so that cleanup deletes it.
        auto* m = new Tmainform;
        // Every function a label can reach gets a recording window or action.
        QStringList ran;
        for (const auto& section : functions::navigation()) {
            for (const auto& link : section.links) {
                const functions::Function* fn = functions::find(link.component);
                QVERIFY2(fn, qPrintable(link.component));
                // A function with nothing to open is recorded as an action; any other gets a
                // window factory that records the run and returns a plain dialog, with the third
                // argument true only for Auto functions.
                if (fn->opens.isEmpty()) {
                    formfactory::registerAction(link.component, [&ran, c = link.component] { ran << c; });
                } else {
                    formfactory::registerWindow(
                        fn->opens,
                        [&ran, c = link.component]() -> QWidget* {
                            ran << c;
                            return new QDialog;
                        },
                        fn->how == functions::How::Auto);
                }
            }
        }
        // Auto windows are built once here; clearing the list afterwards leaves only the runs
        // caused by clicks.
        formfactory::createAutoWindows();
        ran.clear();
        // Each queued answer rejects one exec'd dialog, so no modal window opened by a click can
        // block the test.
        for (int i = 0; i < 64; ++i)
            answers.answerExec([](QDialog*) { return int(QDialog::Rejected); });
        Tdaohang page;
        m->show();
        page.show();
        QCOMPARE(page.sectionCount(), 7);
        int expectedLogs = 0;
        for (int s = 0; s < page.sectionCount(); ++s) {
            page.selectSection(s);
            QCoreApplication::processEvents(); // lay the panel out
            QVERIFY(page.sectionPanel(s)->isVisible());
            for (const auto& link : functions::navigation()[s].links) {
                QCOMPARE(page.label(s, link.component)->text(), link.label);
                QVERIFY2(!page.picture(s, link.component)->pixmap().isNull(), qPrintable(link.component));
                const functions::Function* fn = functions::find(link.component);
                const qsizetype before = ran.size();
                click(page.picture(s, link.component));
                click(page.label(s, link.component));
                // Auto-created windows were made at start; others run per click
                // except a single window, made once and shown again.
                if (fn->how == functions::How::Auto)
                    QVERIFY2(ran.size() == before, qPrintable(link.component));
                else if (fn->how == functions::How::Single)
                    QVERIFY2(ran.size() - before == 1, qPrintable(link.component));
                else
                    QVERIFY2(ran.size() - before == 2, qPrintable(link.component));
                // A logged function writes one row for the picture click and one for the label
                // click; three logged links, for example, give six rows.
                if (!fn->log.isEmpty())
                    expectedLogs += 2;
            }
        }
        QCOMPARE(f.count("select count(*) from sjlog"), expectedLogs);
        // The spaces inside the label are part of the expected text.
        QCOMPARE(page.label(1, "N88")->text(), QString("总   帐"));
        // Every item was allowed, so no message box was caught.
        QCOMPARE(answers.messages().size(), 0);
    }

    // The rights predicate refuses only "bz14", which blocks MenuItem63; the label click and the
    // picture click each raise the refusal once and do not run the action.
    void disabledItemAnswersAndFollowsChangeOfOperator() {
        dialogs::ScriptedResponder answers;
        auto* m = new Tmainform;
        int backups = 0;
        formfactory::registerAction("MenuItem63", [&backups] { ++backups; });
        Tdaohang page;
        page.show();
        page.selectSection(5);
        QCoreApplication::processEvents();
        // Rights are applied after the page is built, so the check happens at click time.
        m->applyRights([](const QString& r) { return r != "bz14"; });
        click(page.label(5, "MenuItem63"));
        click(page.picture(5, "MenuItem63"));
        QCOMPARE(backups, 0);
        QCOMPARE(answers.messageTexts(), QStringList({"您没有使用授权！  ", "您没有使用授权！  "}));
        // A new operator's rights apply at the next click.
        m->applyRights([](const QString&) { return true; });
        click(page.label(5, "MenuItem63"));
        QCOMPARE(backups, 1);
    }

    // The first section is current at start; after button 3 is clicked only panel 3 is visible,
    // and only its button text turns navy.
    void sectionButtonsShowOnePanel() {
        Tdaohang page;
        page.show();
        QCOMPARE(page.currentSection(), 0);
        click(page.sectionButton(3));
        for (int i = 0; i < page.sectionCount(); ++i)
            QCOMPARE(page.sectionPanel(i)->isVisible(), i == 3);
        QCOMPARE(page.sectionButton(3)->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        QCOMPARE(page.sectionButton(0)->palette().color(QPalette::ButtonText), QColor(0, 128, 128));
        QCOMPARE(page.palette().color(QPalette::Window), QColor(240, 251, 255));
    }

    // The second trigger of N150 must reuse the existing window, so exactly one "calcu" window is
    // counted.
    void calculatorIsOneWindowAndPastesOnlyNumbers() {
        auto* m = new Tmainform;
        formfactory::registerWindow("Tcalcu", [] { return new Tcalcu; });
        m->menuItem("N150")->trigger();
        m->menuItem("N150")->trigger();
        QCOMPARE(windowsNamed("calcu"), 1);
        QWidget* calc = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "calcu")
                calc = w;
        auto* c = qobject_cast<Tcalcu*>(calc);
        QVERIFY(c);
        QCOMPARE(c->dxCalcDisplay1->text(), QString("0"));
        for (QChar k : QString("12.5"))
            click(c->key(k));
        QCOMPARE(c->dxCalcDisplay1->text(), QString("12.5"));
        c->copyValue();
        QCOMPARE(QApplication::clipboard()->text(), QString("12.5"));
        click(c->key('C'));
        // Paste after C brings back the copied 12.5, while a non-numeric clipboard leaves the
        // display unchanged.
        c->pasteValue();
        QCOMPARE(c->dxCalcDisplay1->text(), QString("12.5"));
        QApplication::clipboard()->setText("abc");
        c->pasteValue();
        QCOMPARE(c->dxCalcDisplay1->text(), QString("12.5"));
        QVERIFY(c->action("标准")->isChecked());
        QVERIFY(!c->action("显示焦点方框")->isChecked());
        c->close();
        // Closing only schedules deletion; flushing deferred deletes lets the count fall to 0
        // inside the test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(windowsNamed("calcu"), 0);
    }

    // Typed in from the keyboard, the value goes out with Ctrl+C and comes
    // back with Ctrl+V, though the display holds the keyboard.
    void calculatorCopiesAndPastesWithTheKeys() {
        // Every key in this test goes to the display that holds focus, so Ctrl+C, Ctrl+V and
        // Escape have to be handled there.
        Tcalcu c;
        c.show();
        c.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c));
        QWidget* focused = QApplication::focusWidget();
        QCOMPARE(focused, c.dxCalcDisplay1);
        QApplication::clipboard()->setText("unchanged");
        QTest::keyClicks(focused, "7*6");
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(c.dxCalcDisplay1->text(), QString("42"));
        QTest::keyClick(focused, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("42"));
        QTest::keyClick(focused, Qt::Key_Escape);
        QCOMPARE(c.dxCalcDisplay1->text(), QString("0"));
        QApplication::clipboard()->setText("12.5");
        QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(c.dxCalcDisplay1->text(), QString("12.5"));
    }

    // Each key string is pressed character by character; n negates, r takes the root, B deletes
    // the last digit and C clears.
    void calculatorArithmetic_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tenths add up") << "0.1+0.2="
                                       << "0.3";
        // Operators apply in the order typed: (2+3)*4 gives 20, not 14.
        QTest::newRow("precedence left to right") << "2+3*4="
                                                  << "20";
        QTest::newRow("chained") << "10-4-3="
                                 << "3";
        QTest::newRow("division") << "1/8="
                                  << "0.125";
        QTest::newRow("by zero is an error") << "1/0="
                                             << "错误";
        QTest::newRow("clear after error") << "1/0=C"
                                           << "0";
        // The percent key takes 10% of the pending 200, which gives 20.
        QTest::newRow("percent of") << "200+10%"
                                    << "20";
        QTest::newRow("sign") << "5n"
                              << "-5";
        QTest::newRow("root") << "9r"
                              << "3";
        QTest::newRow("backspace") << "123B"
                                   << "12";
        // 1234.56 + 7890.44 is 9125.00, and the display drops the trailing zeros.
        QTest::newRow("amounts") << "1234.56+7890.44="
                                 << "9125";
    }
    void calculatorArithmetic() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        CalcEngine e;
        for (QChar k : keys)
            e.press(k);
        QCOMPARE(e.display(), shown);
    }

    void aboutBoxLines() {
        TAbout a;
        a.show();
        QCOMPARE(a.line(4)->text(), QString("Quorvane"));
        QVERIFY(!a.line(3)->text().isEmpty());
        QCOMPARE(a.windowTitle(), QString("关于"));
    }
};

// QTEST_MAIN builds the QApplication that the widget tests need, and the moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDaohang)
#include "test_daohang.moc"
