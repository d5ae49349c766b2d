/*
 * Checks that DBTreeList turns the flat rows of a CursorTableModel into a tree by matching each
 * row's parent value to another row's id, and that it stays tied to that model. Every test builds
 * its own model from the chart fixture and calls setModel before anything else. Tree queries take
 * and return model row numbers, not view positions. The tests cover current-row sync in both
 * directions, expand and collapse, sorting by an added column, reshaping when values change, and
 * the Enter and double-click signals.
 */
#include "platform/controls/dbtreelist.h"
#include "tests/platform/controls/tablemodel.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace controls;

namespace {

// id, parent, code: two trees, an orphan whose parent is missing and two
// rows that name each other as parent.
CursorTableModel* chart() {
    // Rows 0 to 7 hold ids 1 to 8, so a row number here is its id minus one and a parent id of 1
    // means row 0.
    return new CursorTableModel({"id", "parent", "code"}, {
                                                              {1, -1, "1001"},
                                                              {2, 1, "100102"},
                                                              {3, 1, "100101"},
                                                              {4, 2, "10010201"},
                                                              {5, -1, "1002"},
                                                              {6, 99, "9999"},
                                                              {7, 8, "7"},
                                                              {8, 7, "8"},
                                                          });
}

} // namespace

class TestDBTreeList : public QObject {
    Q_OBJECT
private slots:
    void treeIsBuiltFromIdAndParent();
    void currentRowFollowsTheModelBothWays();
    void expandAllAndCollapseAll();
    void sortedColumnOrdersChildren();
    void changedParentReshapesTheTree();
    void enterAndDoubleClickAreSignalled();
};

void TestDBTreeList::treeIsBuiltFromIdAndParent() {
    std::unique_ptr<CursorTableModel> model(chart());
    DBTreeList tree;
    tree.setModel(model.get());
    // Nothing is lost: the orphan and the loop are shown at the top.
    QCOMPARE(tree.rootRows(), (QList<int>{0, 4, 5, 6}));
    // With no sort column, children come in model order: row 1 (id 2) before row 2 (id 3).
    QCOMPARE(tree.childRows(0), (QList<int>{1, 2}));
    QCOMPARE(tree.childRows(1), (QList<int>{3}));
    // Of the two rows that name each other, row 6 (id 7) stands as a root and row 7 (id 8) hangs
    // under it, so each row appears once.
    QCOMPARE(tree.childRows(6), (QList<int>{7}));
    QVERIFY(tree.hasChildren(0));
    QVERIFY(!tree.hasParent(0));
    QVERIFY(tree.hasParent(3));
    QCOMPARE(tree.parentRow(3), 1);
    QVERIFY(!tree.hasChildren(3));
    QVERIFY(!tree.hasParent(5));
    // The view's top level holds four rows, one for each root.
    QCOMPARE(tree.view()->model()->rowCount(), 4);
}

void TestDBTreeList::currentRowFollowsTheModelBothWays() {
    std::unique_ptr<CursorTableModel> model(chart());
    DBTreeList tree;
    tree.setModel(model.get());
    QSignalSpy focused(&tree, &DBTreeList::focusedRowChanged);
    model->setCurrentRow(3);
    QCOMPARE(tree.currentRow(), 3);
    QVERIFY(tree.hasParent());
    QVERIFY(!tree.hasChildren());
    QVERIFY(tree.isExpanded(1)); // its parents opened to show it
    QVERIFY(tree.isExpanded(0));
    tree.setCurrentRow(4);
    QCOMPARE(model->currentRow(), 4);
    // There are two signals: one for the model's move to row 3 and one for the tree's move to row
    // 4.
    QCOMPARE(focused.count(), 2);
    QCOMPARE(focused.last()[0].toInt(), 4);
    // Moving with the keyboard moves the model too.
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setCurrentRow(0);
    // Rows 0 and 1 were opened when row 3 became current, so Down from row 0 lands on its first
    // child, row 1.
    QTest::keyClick(tree.view(), Qt::Key_Down);
    QCOMPARE(model->currentRow(), tree.currentRow());
    QCOMPARE(tree.currentRow(), 1);
}

void TestDBTreeList::expandAllAndCollapseAll() {
    std::unique_ptr<CursorTableModel> model(chart());
    DBTreeList tree;
    tree.setModel(model.get());
    tree.expandAll();
    QVERIFY(tree.isExpanded(0));
    QVERIFY(tree.isExpanded(1));
    tree.collapseAll();
    QVERIFY(!tree.isExpanded(0));
    QVERIFY(!tree.isExpanded(1));
}

void TestDBTreeList::sortedColumnOrdersChildren() {
    std::unique_ptr<CursorTableModel> model(chart());
    DBTreeList tree;
    tree.setModel(model.get());
    tree.addColumn("code", "科目编码");
    tree.setSortColumn(0);
    QCOMPARE(tree.childRows(0), (QList<int>{2, 1})); // 100101 before 100102
    tree.setSortColumn(0, Qt::DescendingOrder);
    // Codes as text, highest first: "9999", "7" (the loop), "1002", "1001".
    QCOMPARE(tree.rootRows(), (QList<int>{5, 6, 4, 0}));
    // The first row of the view's model shows the highest code, so the view follows the sort as
    // well as rootRows.
    QCOMPARE(tree.view()->model()->index(0, 0).data().toString(), QString("9999"));
}

void TestDBTreeList::changedParentReshapesTheTree() {
    std::unique_ptr<CursorTableModel> model(chart());
    DBTreeList tree;
    tree.setModel(model.get());
    tree.expandAll();
    model->setCurrentRow(3);
    model->setValue(3, "parent", 5); // move 10010201 under 1002
    // Parent id 5 is row 4, so row 3 moves there and row 1 is left without children.
    QCOMPARE(tree.parentRow(3), 4);
    QCOMPARE(tree.childRows(1), QList<int>{});
    QCOMPARE(tree.currentRow(), 3);
    QVERIFY(tree.isExpanded(0)); // what was open stays open
    model->insertRows(model->rowCount(), 1);
    // The new row is row 8. Giving it an id and then a parent id of 1 places it last under row 0,
    // without another setModel.
    model->setValue(8, "id", 10);
    model->setValue(8, "parent", 1);
    QCOMPARE(tree.childRows(0), (QList<int>{1, 2, 8}));
}

void TestDBTreeList::enterAndDoubleClickAreSignalled() {
    std::unique_ptr<CursorTableModel> model(chart());
    DBTreeList tree;
    tree.setModel(model.get());
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy enter(&tree, &DBTreeList::enterPressed);
    QSignalSpy doubleClick(&tree, &DBTreeList::nodeDoubleClicked);
    tree.setCurrentRow(4);
    QTest::keyClick(tree.view(), Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(enter[0][0].toInt(), 4);
    // The clicks go to the viewport at the centre of the current row's rectangle.
    const QRect r = tree.view()->visualRect(tree.view()->currentIndex());
    // A plain click first presses the row, as a real double-click would begin.
    QTest::mouseClick(tree.view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(tree.view()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(doubleClick.count(), 1);
    QCOMPARE(doubleClick[0][0].toInt(), 4);
}

QTEST_MAIN(TestDBTreeList)
#include "test_dbtreelist.moc"
