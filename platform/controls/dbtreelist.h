#pragma once
// The tree list: a flat model whose rows name their parent (by default the
// fields "id" and "parent", root value -1) shown as a tree. The focused node
// follows the model's current row and moves it. Rows given to and taken from
// the API are the model's rows. A row whose parent is missing, or whose
// parents loop back to it, is shown at the top level rather than lost.

#include "platform/controls/modelfields.h"

#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

class QAbstractItemModel;
class QTreeView;

namespace controls {

class TreeModel;

class DBTreeList : public QWidget {
    Q_OBJECT
public:
    explicit DBTreeList(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    QTreeView* view() const { return m_view; }

    void setKeyField(const QString& field);
    void setParentField(const QString& field);
    void setRootValue(const QVariant& value);

    // Shown columns; with none, every field of the model is shown.
    int addColumn(const QString& field, const QString& caption, int width = 100);
    void clearColumns();
    // Children are kept in the order of this column (-1: the model's order).
    void setSortColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int sortColumn() const;

    int currentRow() const;
    void setCurrentRow(int row);
    // Of the focused node.
    bool hasChildren() const { return hasChildren(currentRow()); }
    bool hasParent() const { return hasParent(currentRow()); }
    bool hasChildren(int row) const;
    bool hasParent(int row) const;
    int parentRow(int row) const;
    QList<int> childRows(int row) const;
    // Top-level rows, in the order shown.
    QList<int> rootRows() const;
    bool isExpanded(int row) const;

public slots:
    void expandAll();
    void collapseAll();

signals:
    void focusedRowChanged(int row);
    void nodeDoubleClicked(int row);
    void enterPressed(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followCursor(int row);
    void rememberExpanded();
    void restoreExpanded();

    TreeModel* m_tree;
    QTreeView* m_view;
    ModelCursor* m_cursor;
    QList<QVariant> m_expandedKeys;
    int m_lastRow = -1;
};

} // namespace controls
