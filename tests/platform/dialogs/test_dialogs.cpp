#include "dialogs.h"

#include <QDialog>
#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(r.messageTexts(), QStringList({"删除吗？  ", "删除吗？  "}));
        QCOMPARE(r.files().size(), 1);
    }

    void execRunsHandlerInsteadOfModalLoop() {
        dialogs::ScriptedResponder r;
        QDialog d;
        r.answerExec([](QDialog* dlg) {
            dlg->accept();
            return -1;
        });
        QCOMPARE(dialogs::exec(&d), int(QDialog::Accepted));
        // Unscripted: rejected without blocking.
        QCOMPARE(dialogs::exec(&d), int(QDialog::Rejected));
        QCOMPARE(r.execCount(), 2);
        QCOMPARE(r.unexpected(), 1);
    }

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
        QTest::newRow("pairs") << "帐套备份文件(*.bak)|*.bak|所有文件|*.*"
                               << "帐套备份文件(*.bak) (*.bak);;所有文件 (*.*)";
        QTest::newRow("several patterns") << "报表(*.rep)|*.rep;*.txt"
                                          << "报表(*.rep) (*.rep *.txt)";
        QTest::newRow("qt form kept") << "Images (*.png)"
                                      << "Images (*.png)";
    }
    void filters() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(dialogs::toQtFilter(in), out);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
