// The grid and tree over the data layer's own model, on a real SQLite set:
// the convention they were written against, checked end to end.
#include "platform/controls/dbgrid.h"
#include "platform/controls/dbtreelist.h"
#include "platform/db/connection.h"
#include "platform/db/dataset_model.h"
#include "platform/db/engine.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"
#include "tests/testengine.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;

// Each test gets a fresh database from init() and loses it in cleanup(), so cursor moves and
// pending edits never carry over from one test to the next.
class TestGridDataset : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridShowsSumsAndWalksIntoANewRecord();
    void gridAndDatasetCursorFollowEachOther();
    void deleteThroughTheGridIsPendingInTheBatch();
    void treeFollowsTheDatasetCursor();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<db::DatasetModel> m_model;
};

// Builds a three-row table in a new "test" database on a fresh server, then opens a
// batch-optimistic query over it in id order, so the row index is the id minus one.
void TestGridDataset::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    const QString base = testengine::freshServer(m_dir->path());
    db::Connection master(base + "master");
    master.open();
    // The "test" database has to be created through the master connection before a connection can
    // open it.
    master.engine().createDatabase(master, "test");
    m_connection = std::make_unique<db::Connection>(base + "test");
    m_connection->open();
    m_connection->exec(testengine::ddl(
        "create table lines (id int primary key, parent int, pzzy varchar(20), jfje bigint)"));
    // Row 1 has parent -1, and rows 2 and 3 have parent 1, which gives the tree test one root with
    // two children. The amounts 10, 20 and 70000 are cents once jfje is read as money.
    m_connection->exec(
        "insert into lines values (1, -1, '现金', 10), (2, 1, '银行', 20), (3, 1, '借款', 70000)");
    m_query = std::make_unique<db::Query>(m_connection.get());
    m_query->setSql("select id, parent, pzzy, jfje from lines order by id");
    // With this field kind the amounts come back as Money in cents, which the currency column and
    // its footer sum depend on.
    m_query->setFieldKind("jfje", db::Kind::Money);
    // Batch-optimistic locking keeps new and deleted rows pending in the query until they are
    // applied, and the delete test checks this against the table.
    m_query->setLockType(db::LockType::BatchOptimistic);
    m_query->open();
    m_model = std::make_unique<db::DatasetModel>(m_query.get());
}

// Released in the reverse order of creation, because the model refers to the query and the query
// refers to the connection. The temporary folder goes last, once nothing holds the database open.
void TestGridDataset::cleanup() {
    m_model.reset();
    m_query.reset();
    m_connection.reset();
    m_dir.reset();
}

namespace {

// Adds two columns: a text column whose footer counts rows but shows only its fixed format, and a
// currency column over jfje whose footer sums it in the money display format.
void addColumns(DBGrid& grid) {
    Column summary;
    summary.field = "pzzy";
    summary.caption = "摘要";
    summary.footer = FooterKind::Count;
    summary.footerFormat = "合计：  ";
    grid.addColumn(summary);
    Column debit;
    debit.kind = ColumnKind::Currency;
    debit.field = "jfje";
    debit.caption = "借方金额";
    debit.displayFormat = QString::fromLatin1(kMoneyDisplayFormat);
    debit.footer = FooterKind::Sum;
    debit.footerFormat = debit.displayFormat;
    grid.addColumn(debit);
}

} // namespace

// 70000 cents shows as 700.00 and 10 cents as .10. The footer adds 10 + 20 + 70000 = 70030, which
// shows as 700.30. Return on the last row appends a fourth record and moves both cursors onto it.
// Writing -30 cents there brings the sum to 70000, shown as 700.00.
void TestGridDataset::gridShowsSumsAndWalksIntoANewRecord() {
    DBGrid grid;
    addColumns(grid);
    grid.setModel(m_model.get());
    QAbstractItemModel* shown = grid.view()->model();
    QCOMPARE(shown->index(2, 1).data().toString(), QString("700.00"));
    QCOMPARE(shown->index(0, 1).data().toString(), QString(".10"));
    QCOMPARE(grid.footerText(0), QString("合计：  "));
    QCOMPARE(grid.footerText(1), QString("700.30"));
    QCOMPARE(grid.footerSum(1), Money::fromCents(70030));

    grid.setCurrentCell(2, 1);
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QCOMPARE(m_query->recordCount(), 4);
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(m_query->currentIndex(), 3);
    // The edit goes through the grid's shown model but lands in the query's current record.
    QVERIFY(shown->setData(shown->index(3, 1), QVariant::fromValue(Money::fromCents(-30))));
    QCOMPARE(m_query->asMoney("jfje"), Money::fromCents(-30));
    QCOMPARE(grid.footerText(1), QString("700.00"));
}

// Two clicks on the debit header sort it descending, so the view rows are 70000, 20, 10. The query
// stays on its row 1 (20 cents), which now sits at view row 1. first() then moves the view to row
// 2, where the 10-cent record sits.
void TestGridDataset::gridAndDatasetCursorFollowEachOther() {
    DBGrid grid;
    addColumns(grid);
    grid.setModel(m_model.get());
    m_query->last();
    QCOMPARE(grid.currentRow(), 2);
    grid.setCurrentCell(1, 0);
    QCOMPARE(m_query->currentIndex(), 1);
    grid.clickHeader(1, false);
    grid.clickHeader(1, false); // largest debit first: the grid's order, not the set's
    QCOMPARE(grid.view()->model()->index(0, 0).data().toString(), QString("借款"));
    QCOMPARE(m_query->currentIndex(), 1);
    QCOMPARE(grid.view()->currentIndex().row(), 1);
    m_query->first();
    QCOMPARE(grid.view()->currentIndex().row(), 2);
}

// The scripted responder answers the grid's confirmation prompts in order: No refuses the first
// delete and Yes lets the second go ahead. The deleted 20-cent row leaves the query and the footer
// (70010 shows as 700.10), but stays in the table as the one pending change of the batch.
void TestGridDataset::deleteThroughTheGridIsPendingInTheBatch() {
    DBGrid grid;
    addColumns(grid);
    grid.setModel(m_model.get());
    grid.setCurrentCell(1, 0);
    dialogs::ScriptedResponder responder;
    responder.answer(dialogs::Button::No);
    responder.answer(dialogs::Button::Yes);
    QVERIFY(!grid.deleteRow());
    QCOMPARE(m_query->recordCount(), 3);
    QVERIFY(grid.deleteRow());
    QCOMPARE(m_query->recordCount(), 2);
    QCOMPARE(m_query->pendingCount(), 1);
    QCOMPARE(m_connection->scalar("select count(*) from lines").toInt(), 3);
    QCOMPARE(grid.footerText(1), QString("700.10"));
}

// Row 0 (id 1, parent -1) is the only root, and rows 1 and 2 carry parent 1. last() moves the tree
// to row 2, which has a parent. Choosing row 0 in the tree moves the query back to row 0, which
// has children.
void TestGridDataset::treeFollowsTheDatasetCursor() {
    DBTreeList tree;
    tree.setModel(m_model.get());
    QCOMPARE(tree.rootRows(), QList<int>{0});
    QCOMPARE(tree.childRows(0), (QList<int>{1, 2}));
    m_query->last();
    QCOMPARE(tree.currentRow(), 2);
    QVERIFY(tree.hasParent());
    tree.setCurrentRow(0);
    QCOMPARE(m_query->currentIndex(), 0);
    QVERIFY(tree.hasChildren());
}

// QTEST_MAIN creates the application object that the grid and tree widgets need.
QTEST_MAIN(TestGridDataset)
#include "test_grid_dataset.moc"
