/*
 * Checks the Qt item model that DatasetModel puts over a Query, driving the pair from both sides.
 * Each test opens a fresh three-row acc table through a batch-optimistic Query and wraps it in a
 * model watched by QAbstractItemModelTester. Edits, inserts and removals made through the model
 * must land in the Query as pending changes. Moves, filters, pauses and closes made on the Query
 * must reach the model as row signals, current-row signals or resets.
 */
#include "platform/db/dataset_model.h"
#include "tests/platform/db/db_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace db;

class TestDatasetModel : public QObject {
    Q_OBJECT
private slots:
    // A new fixture per test, so one test's edits and pending rows never reach the next. je is
    // made Money before the table is read, so the query types that column as Money and reads its
    // integers as cents.
    void init() {
        m_f = std::make_unique<DbFixture>();
        m_f->conn.kinds().set(QStringLiteral("je"), Kind::Money);
        m_f->conn.exec(testengine::ddl(
            QStringLiteral("create table acc (id integer primary key, name text, je integer)")));
        m_f->conn.exec(
            QStringLiteral("insert into acc values (1, 'Cash', 150), (2, 'Bank', 20000), (3, 'Stock', 0)"));
        m_q = m_f->query(QStringLiteral("select * from acc order by id"), LockType::BatchOptimistic);
        m_q->open();
    }
    void cleanup() {
        m_q.reset();
        m_f.reset();
    }

    void columnsAndHeaders() {
        DatasetModel model(m_q.get());
        // The tester checks the model's Qt contract on every change for as long as it lives, and
        // fails the test on any breach.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        model.setCaption(QStringLiteral("name"), QStringLiteral("科目名称"));
        // The UserRole header gives the field name and the display role gives the caption once one
        // is set. Column 2 has no caption, so it falls back to its name.
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("name"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("科目名称"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("je"));
        // columnOf matches the field name regardless of case.
        QCOMPARE(model.columnOf(QStringLiteral("JE")), 2);
        // The raw value stays Money; the display is plain text.
        const QModelIndex je = model.index(1, 2);
        QCOMPARE(model.data(je, Qt::EditRole).typeId(), qMetaTypeId<Money>());
        QCOMPARE(model.data(je, Qt::EditRole).value<Money>(), Money::fromCents(20000));
        // 20000 cents is shown as 200.00.
        QCOMPARE(model.data(je).toString(), QStringLiteral("200.00"));
    }

    void setDataEditsAndPostsOnRowChange() {
        DatasetModel model(m_q.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Model row 1 is the query's second record, since recNo counts from 1.
        QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Bank of China")));
        QCOMPARE(m_q->recNo(), 2); // the edit moved the cursor there
        QCOMPARE(m_q->state(), EditState::Edit);
        QVERIFY(changed.count() >= 1);
        // Typed text is parsed exactly: "12.5" becomes 1250 cents.
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("12.5")));
        QCOMPARE(m_q->asMoney(QStringLiteral("je")), Money::fromCents(1250));
        QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("abc"))); // refused, value kept
        QCOMPARE(m_q->asMoney(QStringLiteral("je")), Money::fromCents(1250));
        // Under the batch lock the post only marks the row Changed; nothing reaches the table.
        model.setCurrentRow(0); // leaving the row posts it
        QCOMPARE(m_q->state(), EditState::Browse);
        QCOMPARE(m_q->rowStateAt(1), RowState::Changed);
        model.setReadOnly(true);
        // Read-only takes ItemIsEditable off every index, and setData then refuses.
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("x")));
    }

    void currentRowFollowsTheCursorBothWays() {
        DatasetModel model(m_q.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy spy(&model, &DatasetModel::currentRowChanged);
        // A move made on the query alone still reaches the model: currentRow and its signal
        // follow.
        m_q->last();
        QCOMPARE(model.currentRow(), 2);
        QCOMPARE(spy.last().at(0).toInt(), 2);
        // Setting the property moves the cursor as well; model row 1 is recNo 2.
        model.setProperty("currentRow", 1);
        QCOMPARE(m_q->recNo(), 2);
        QCOMPARE(spy.last().at(0).toInt(), 1);
    }

    void insertAndRemoveRowsMapToTheDataSet() {
        DatasetModel model(m_q.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Row 3 equals rowCount, so the insert appends, and the cursor stands on the new record in
        // Insert state.
        QVERIFY(model.insertRows(3, 1)); // below the last row: append
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(m_q->recNo(), 4);
        QCOMPARE(m_q->state(), EditState::Insert);
        QVERIFY(model.setData(model.index(3, 1), QStringLiteral("Tax")));
        QVERIFY(model.insertRows(0, 1)); // before the first
        QCOMPARE(m_q->recNo(), 1);
        QCOMPARE(inserted.count(), 2);
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Loan")));
        // After the insert at 0, Loan is row 0, so row 1 is Cash.
        QVERIFY(model.removeRows(1, 1)); // row "Cash"
        QCOMPARE(removed.count(), 1);
        // 3 rows read, plus 2 new, minus 1 removed, gives 4.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(m_q->pendingCount(), 3); // two new rows and a deletion
        QVERIFY(!m_q->locate(QStringLiteral("name"), QStringLiteral("Cash")));
        QCOMPARE(m_f->count(QStringLiteral("acc")), 3); // batch: nothing written yet
        // Row 9 is past the end, so the removal is refused.
        QVERIFY(!model.removeRows(9, 1));
    }

    void boundGridFollowsFilterCloseAndPausedControls() {
        DatasetModel model(m_q.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // je > 1.00 keeps Cash (150 cents) and Bank and drops Stock (0). Changing the filter
        // resets the model.
        m_q->setFilter(QStringLiteral("je > 1.00"));
        m_q->setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(resets.count() >= 1);
        resets.clear();
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // While controls are disabled the model hears nothing of the ten appends. enableControls
        // then sends a single reset instead of row-by-row inserts.
        m_q->disableControls();
        for (int i = 0; i < 10; ++i) {
            m_q->append();
            m_q->setValue(QStringLiteral("je"), QVariant::fromValue(Money::fromCents(1000 + i)));
        }
        m_q->post();
        QCOMPARE(inserted.count(), 0); // paused
        m_q->enableControls();
        QCOMPARE(resets.count(), 1);
        // The new rows carry 10.00 to 10.09, all above 1.00, so 2 + 10 gives 12.
        QCOMPARE(model.rowCount(), 12);
        m_q->close();
        // A closed query has no fields, so the model has no columns either.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        m_q->open();
        // Reopening reads the table again with the filter still on. The ten unapplied rows are
        // gone, which leaves the two rows above 1.00.
        QCOMPARE(model.rowCount(), 2);
    }

private:
    std::unique_ptr<DbFixture> m_f;
    std::unique_ptr<Query> m_q;
};

QTEST_GUILESS_MAIN(TestDatasetModel)
#include "test_dataset_model.moc"
