/*
 * Checks the dialogs layer with no person at the screen. A ScriptedResponder lives for one scope
 * and supplies the answers that message, file and exec calls would otherwise wait for, and it
 * records what was asked. Other cases build the real message box and check its Chinese button
 * texts, default button, title and width. They also convert file filters to Qt's form, load Qt's
 * own Chinese translations, and check that InFront lifts a dialog over a window that stays on top
 * and then puts it back.
 */
#include "platform/dialogs/dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

using dialogs::Button;

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Answers are used in the order they were queued: No goes to the first message and the file
    // name to the save dialog, so the second message finds the queue empty.
    void scriptedAnswersInOrderAndRecords() {
        dialogs::ScriptedResponder r;
        r.answer(dialogs::Button::No);
        r.answerFile("/tmp/x.bak");
        dialogs::MessageRequest m;
        m.caption = "操作确认";
        m.text = "删除吗？  ";
        m.buttons = {dialogs::Button::Yes, dialogs::Button::No};
        m.defaultButton = dialogs::Button::Yes;
        QCOMPARE(dialogs::message(m), dialogs::Button::No);
        QCOMPARE(dialogs::saveFileName(nullptr, "c", "/tmp", "a|*.a"), QString("/tmp/x.bak"));
        // Nothing left in the queue: the default answer, counted as unexpected.
        QCOMPARE(dialogs::message(m), dialogs::Button::Yes);
        QCOMPARE(r.unexpected(), 1);
        // Both message calls are recorded, the unscripted one included, and the trailing blanks in
        // the text are kept as given.
        QCOMPARE(r.messageTexts(), QStringList({"删除吗？  ", "删除吗？  "}));
        QCOMPARE(r.files().size(), 1);
    }

    void execRunsHandlerInsteadOfModalLoop() {
        dialogs::ScriptedResponder r;
        QDialog d;
        // The handler accepts the dialog and returns -1, yet exec is expected to report Accepted,
        // so the dialog's own result is what exec returns.
        r.answerExec([](QDialog* dlg) {
            dlg->accept();
            return -1;
        });
        QCOMPARE(dialogs::exec(&d), int(QDialog::Accepted));
        // Unscripted: rejected without blocking.
        QCOMPARE(dialogs::exec(&d), int(QDialog::Rejected));
        // The scripted call and the unscripted call both count.
        QCOMPARE(r.execCount(), 2);
        QCOMPARE(r.unexpected(), 1);
    }

    // Constructing a ScriptedResponder installs it as the current responder, and leaving its scope
    // puts back whatever was current before.
    void responderRestoredWhenDone() {
        auto* before = dialogs::responder();
        {
            dialogs::ScriptedResponder r;
            QCOMPARE(dialogs::responder(), &r);
        }
        QCOMPARE(dialogs::responder(), before);
    }

    void filters_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Each description|pattern pair becomes one Qt filter, with pairs joined by ;; and the
        // pattern in parentheses after the description, even when the description already shows
        // one.
        QTest::newRow("pairs") << "帐套备份文件(*.bak)|*.bak|所有文件|*.*"
                               << "帐套备份文件(*.bak) (*.bak);;所有文件 (*.*)";
        // Semicolons between patterns become spaces inside the parentheses.
        QTest::newRow("several patterns") << "报表(*.rep)|*.rep;*.txt"
                                          << "报表(*.rep) (*.rep *.txt)";
        // Text with no bar is already in Qt's form and passes through unchanged.
        QTest::newRow("qt form kept") << "Images (*.png)"
                                      << "Images (*.png)";
    }
    void filters() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(dialogs::toQtFilter(in), out);
    }

    void boxesSpeakChinese_data() {
        QTest::addColumn<QList<Button>>("buttons");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("defaultText");
        QTest::newRow("ok") << QList<Button>{Button::Ok} << Button::Ok << QStringList{"确定"} << "确定";
        QTest::newRow("confirm, default no")
            << QList<Button>{Button::Yes, Button::No} << Button::No << QStringList{"是", "否"} << "否";
        QTest::newRow("yes-no, default yes")
            << QList<Button>{Button::Yes, Button::No} << Button::Yes << QStringList{"是", "否"} << "是";
        QTest::newRow("ok-cancel") << QList<Button>{Button::Ok, Button::Cancel} << Button::Ok
                                   << QStringList{"确定", "取消"} << "确定";
    }
    void boxesSpeakChinese() {
        QFETCH(QList<Button>, buttons);
        QFETCH(Button, defaultButton);
        QFETCH(QStringList, texts);
        QFETCH(QString, defaultText);
        dialogs::MessageRequest r;
        r.caption = "操作确认";
        r.text = "是否删除当前分录？  ";
        r.buttons = buttons;
        r.defaultButton = defaultButton;
        const auto box = dialogs::messageBox(r);
        QStringList shown;
        // Both lists are sorted before the compare, so only the set of button texts is checked,
        // not their order in the box.
        for (QAbstractButton* b : box->buttons())
            shown << b->text();
        shown.sort();
        texts.sort();
        QCOMPARE(shown, texts);
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), defaultText);
        QCOMPARE(box->text(), QString("是否删除当前分录？  "));
        QCOMPARE(box->windowTitle(), QString("操作确认"));
        QVERIFY(box->windowModality() == Qt::ApplicationModal);
    }

    void aShortTextKeepsTheCaptionWhole() {
        dialogs::MessageRequest r;
        r.caption = "提示信息";
        r.text = "导出完毕!";
        const auto box = dialogs::messageBox(r);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // The title bar font stands for the caption's font, and captionRoom must allow more than
        // the caption's measured width plus 50 pixels.
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        // More than Qt's own allowance for the caption, which a window
        // manager's buttons eat up.
        QVERIFY(dialogs::captionRoom(r.caption) > title.horizontalAdvance(r.caption) + 50);
        // A short text such as 导出完毕! would give a narrow box, so the box must be at least
        // captionRoom wide for the caption to show whole; on failure the message prints the actual
        // width.
        QVERIFY2(box->width() >= dialogs::captionRoom(r.caption), qPrintable(QString::number(box->width())));
        box->hide();
    }

    void qtsOwnTextsInChinese() {
        const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFileInfo::exists(dir + "/qtbase_zh_CN.qm"))
            QSKIP("qt6-translations-l10n is not installed (no qtbase_zh_CN.qm)");
        // installTranslations is expected to succeed again when called a second time.
        QVERIFY(dialogs::installTranslations());
        QVERIFY(dialogs::installTranslations()); // once is enough
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QString("打开"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("查找范围："));
    }

    // Offscreen there is no window manager; what is asked of it is checked.
    void aModalWindowStandsInFrontOfAWindowOnTop() {
        // A window that stays on top, shown first so that InFront has something to stand in front
        // of.
        QWidget top(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QDialog picker;
        {
            // While the guard lives, the dialog gets the stays-on-top hint and its native window
            // is made transient for the on-top window.
            const dialogs::InFront front(&picker);
            QVERIFY(picker.windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(picker.windowHandle());
            QCOMPARE(picker.windowHandle()->transientParent(), top.windowHandle());
        }
        // Back as it was once it is closed; the window behind never moved.
        QVERIFY(!(picker.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(top.isVisible());
        top.hide();
        {
            const dialogs::InFront front(&picker);
            QVERIFY(!(picker.windowFlags() & Qt::WindowStaysOnTopHint));
        }
    }
};

// QTEST_MAIN creates a full application object, which the message boxes and windows here need.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
