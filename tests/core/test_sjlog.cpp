/*
 * Exercises the usage-log viewer, its condition dialog and the open and delete functions against a
 * fixture database. Each test seeds the sjlog table through addEntry, drives the viewer's buttons,
 * and answers the condition dialog through a scripted responder that must be registered before the
 * button that opens it. The checks cover date-range boundaries, deletion scope, the rights check
 * and print setup.
 */
#include "core/sjlog.h"
#include "core/sjlog1.h"
#include "core/usagelog.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/maintfixture.h"

#include <QComboBox>
#include <QtTest>

namespace {

// Writes straight into sjlog and bypasses the viewer, so a row added after the viewer is shown
// appears only after the next query.
void addEntry(MaintFixture& fx, int id, const QString& who, const QString& title, const QDateTime& when) {
    fx.set().exec("insert into sjlog (id, czy, title, rq) values (?, ?, ?, ?)", {id, who, title, when});
}

// Answers the next Tsjlog1: adjusts it by `fill`, then presses 确定.
void answerCondition(dialogs::ScriptedResponder& answers, std::function<void(Tsjlog1*)> fill) {
    // The handler is queued and runs when the next button press executes the dialog.
    answers.answerExec([fill](QDialog* d) {
        auto* dialog = qobject_cast<Tsjlog1*>(d);
        fill(dialog);
        dialog->okClick();
        return -1;
    });
}

// Reads titles in the query's current row order, so each comparison also checks the sort order.
QStringList titles(db::Query& log) {
    QStringList out;
    for (int row = 0; row < log.recordCount(); ++row)
        out << log.valueAt(row, log.fieldIndex("title")).toString();
    return out;
}

} // namespace

class TestSjlog : public QObject {
    Q_OBJECT
private slots:
    void entryOnTheMonthsLastEveningIsInTheDefaultRange() {
        MaintFixture fx;
        sys().setCurrentPeriod(2026, 2);
        addEntry(fx, 1, "管理员", "before", QDateTime(QDate(2026, 1, 31), QTime(23, 59)));
        addEntry(fx, 2, "管理员", "first day", QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
        addEntry(fx, 3, "管理员", "last evening", QDateTime(QDate(2026, 2, 28), QTime(17, 30)));
        addEntry(fx, 4, "管理员", "after", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        Tsjlog viewer;
        viewer.show();
        // With no filter, every row is listed with the newest rq first.
        QCOMPARE(titles(viewer.log()), QStringList({"after", "last evening", "first day", "before"}));

        dialogs::ScriptedResponder answers;
        answerCondition(answers, [](Tsjlog1* d) {
            // Period 2026-02 presets the range to the whole month and leaves no operator selected.
            QCOMPARE(d->fromEdit()->date(), QDate(2026, 2, 1));
            QCOMPARE(d->toEdit()->date(), QDate(2026, 2, 28));
            QCOMPARE(d->operatorBox()->itemText(0), QString("全体人员"));
            QCOMPARE(d->operatorBox()->currentIndex(), -1);
        });
        viewer.Button1Click();
        // The to-date of 28 February takes in the 17:30 entry, so the upper bound covers that
        // whole day. The entries at 31 January 23:59 and 1 March 00:00 stay out.
        QCOMPARE(titles(viewer.log()), QStringList({"last evening", "first day"}));

        // Deleting with the same preset range takes exactly those entries
        // and keeps the filter shown.
        answerCondition(answers, [](Tsjlog1*) {});
        // An empty fill accepts the preset range unchanged.
        viewer.Button2Click();
        QCOMPARE(fx.count("select count(*) from sjlog"), 2);
        QCOMPARE(fx.count("select count(*) from sjlog where id in (2, 3)"), 0);
        // The list is requeried with the same filter, which now matches nothing.
        QCOMPARE(titles(viewer.log()), QStringList());
        // No message was shown during the delete.
        QCOMPARE(answers.messages().size(), 0);
    }

    void deleteWithoutDatesForEveryoneEmptiesTheLog() {
        MaintFixture fx;
        addEntry(fx, 1, "管理员", "a", QDateTime(QDate(2020, 5, 1), QTime(8, 0)));
        addEntry(fx, 2, "李四", "b", QDateTime(QDate(2026, 1, 9), QTime(9, 0)));
        addEntry(fx, 3, "王五", "c", QDateTime(QDate(2031, 12, 31), QTime(23, 59)));
        Tsjlog viewer;
        viewer.show();
        dialogs::ScriptedResponder answers;
        answerCondition(answers, [](Tsjlog1* d) {
            // Index 0 is the 全体人员 entry, and with both dates cleared the condition has no bounds,
            // so rows from 2020 through 2031 all go.
            d->operatorBox()->setCurrentIndex(0);
            d->fromEdit()->clear();
            d->toEdit()->clear();
        });
        viewer.Button2Click();
        QCOMPARE(fx.count("select count(*) from sjlog"), 0);
        QCOMPARE(answers.messages().size(), 0);
        QCOMPARE(viewer.log().recordCount(), 0);
    }

    void logNeedsItsRight() {
        MaintFixture fx;
        addEntry(fx, 1, "管理员", "a", QDateTime(QDate(2026, 1, 9), QTime(9, 0)));
        // Clears only the usage-log bit, because right flags are numbered from one and flag n sits
        // at bit n-1.
        sys().rights &= ~(1u << (right_flag::usageLog - 1));
        db::Query list(&fx.set());
        // Both functions return the refusal text instead of touching the table, so the query stays
        // closed and the row survives.
        QCOMPARE(open_usage_log(list, UsageLogCondition()), QStringLiteral("您没有使用授权！  "));
        QVERIFY(!list.isOpen());
        QCOMPARE(delete_usage_log(fx.set(), UsageLogCondition()), QStringLiteral("您没有使用授权！  "));
        QCOMPARE(fx.count("select count(*) from sjlog"), 1);
    }

    void printAsksForTheLogTemplate() {
        MaintFixture fx;
        Tsjlog viewer;
        viewer.show();
        // Printing an empty list returns before a template is chosen.
        viewer.BitBtn1Click(); // empty list: nothing is printed
        QCOMPARE(sys().print_form_key, QString());
        addEntry(fx, 1, "管理员", "a", QDateTime(QDate(2026, 1, 9), QTime(9, 0)));
        dialogs::ScriptedResponder answers;
        answerCondition(answers, [](Tsjlog1*) {});
        // Requeries so that the row inserted after show is listed.
        viewer.Button1Click();
        // This leftover nonzero count lets the test show that printing resets it to 0.
        sys().print_param_count = 3;
        viewer.BitBtn1Click();
        QCOMPARE(sys().print_form_key, QString("sjlog"));
        QCOMPARE(sys().print_param_count, 0);
    }
};

QTEST_MAIN(TestSjlog)
#include "test_sjlog.moc"
