// The program's last safeguard: an exception a window's handler lets through
// shows the program's error box and the window goes on as before.

#include "core/application.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/money.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <stdexcept>

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Each failure kind gets its own box text: a Money overflow, a db::Error with the server's
    // text appended after a blank line, and any other exception with its what() text.
    void aFailingHandlerShowsTheBoxAndTheWindowGoesOn_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("box");
        QTest::newRow("a sum past 64 bits")
            << 0 << QStringLiteral("计算结果超出金额的范围，本次操作没有完成。");
        QTest::newRow("a database error")
            << 1
            << QStringLiteral(
                   "数据库操作失败，本次操作没有完成。\n\n数据库的提示：relation \"x\" does not exist");
        QTest::newRow("anything else")
            << 2 << QStringLiteral("程序内部错误，本次操作没有完成。\n\nbad index");
    }
    void aFailingHandlerShowsTheBoxAndTheWindowGoesOn() {
        QFETCH(int, failure);
        QFETCH(QString, box);
        QDialog window;
        window.setWindowTitle(QStringLiteral("测试"));
        auto* layout = new QVBoxLayout(&window);
        auto* fails = new QPushButton(QStringLiteral("合计"), &window);
        auto* works = new QPushButton(QStringLiteral("清空"), &window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(fails);
        layout->addWidget(works);
        layout->addWidget(field);
        int written = 0;
        QObject::connect(fails, &QPushButton::clicked, &window, [&] {
            switch (failure) {
            case 0: {
                // The largest qint64 in cents, plus one cent, cannot be held, so the += throws and
                // the box reports the overflow.
                Money total = Money::fromCents(std::numeric_limits<qint64>::max());
                total += Money::fromCents(1);
                break;
            }
            case 1:
                throw db::Error(QStringLiteral("relation \"x\" does not exist"));
            default:
                throw std::out_of_range("bad index");
            }
            // Reached only when nothing is thrown; written staying 0 proves the handler stopped at
            // its failure.
            ++written;
        });
        QObject::connect(works, &QPushButton::clicked, field, &QLineEdit::clear);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        dialogs::ScriptedResponder answers;
        // The single queued Ok closes the error box; every later click must not need another
        // answer.
        answers.answer(dialogs::Button::Ok);
        QTest::mouseClick(fails, Qt::LeftButton);
        QCOMPARE(answers.messageTexts(), QStringList{box});
        QCOMPARE(answers.messages().front().caption, QStringLiteral("错误"));
        // The box is captioned "错误" and is parented to the window whose handler failed.
        QCOMPARE(answers.messages().front().parent, &window);
        QCOMPARE(written, 0);

        // Still open, and it takes clicks and keys as before.
        QVERIFY(window.isVisible());
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("12.50"));
        QCOMPARE(field->text(), QStringLiteral("12.50"));
        QTest::mouseClick(works, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        // Still one message after the typing and the second click, so the window works normally
        // and raises no further boxes.
        QCOMPARE(answers.messages().size(), 1);
    }
};

int main(int argc, char* argv[]) {
    // The test runs under KestrelApplication rather than the plain application QTEST_MAIN would
    // create, because the error box under test comes from it.
    KestrelApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
