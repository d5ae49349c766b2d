/*
 * Shows a flat model's rows as a tree, hanging each row under the row whose key field equals its
 * parent field. TreeModel makes one node per source row (node index equals model row), places the
 * nodes breadth-first under parents reachable from the top, orders siblings, and serves them to
 * the QTreeView. The widget and its ModelCursor follow each other: a new current node moves the
 * cursor, and a cursor move selects that row. Changes to the source's rows, key, parent or sort
 * field rebuild the tree, keeping expanded nodes by key value; other data changes only repaint.
 */
#include "platform/controls/dbtreelist.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace controls {

// The tree over the flat model, rebuilt whenever rows or their keys change.
class TreeModel : public QAbstractItemModel {
public:
    // One per source row; children and m_roots hold node indices in display order, and place is
    // the row number the view sees under the parent.
    struct Node {
        int row = -1;    // model row
        int parent = -1; // node index, -1 at the top
        int place = 0;   // position under its parent
        QList<int> children;
    };
    struct TreeColumn {
        QString field;
        QString caption;
        int width = 100;
    };

    // When it is null, rebuild leaves an empty tree.
    QPointer<QAbstractItemModel> m_source;
    // Keys and parents are compared as text, so a parent value equal to m_rootValue's text, such
    // as "-1", marks a top row.
    QString m_keyField = QStringLiteral("id");
    QString m_parentField = QStringLiteral("parent");
    QVariant m_rootValue = -1;
    // Empty means every source column is shown as is; otherwise each entry picks a source field by
    // name.
    QList<TreeColumn> m_columns;
    // A tree column, or -1 to keep siblings in model row order.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<Node> m_nodes;
    QList<int> m_roots;
    // Model row to node; the identity after each rebuild.
    std::vector<int> m_nodeOfRow;

    using QAbstractItemModel::QAbstractItemModel;

    // Maps a tree column to its source column; -1 when c is out of range.
    int sourceColumn(int c) const {
        if (m_columns.isEmpty())
            return c;
        return c >= 0 && c < m_columns.size() ? fieldColumn(m_source, m_columns[c].field) : -1;
    }

    // Keys, parents and sorting read the edit value, not the displayed text.
    QVariant raw(int row, int sourceCol) const {
        return m_source->data(m_source->index(row, sourceCol), Qt::EditRole);
    }

    void rebuild() {
        m_nodes.clear();
        m_roots.clear();
        m_nodeOfRow.clear();
        if (!m_source)
            return;
        const int n = m_source->rowCount();
        const int keyCol = fieldColumn(m_source, m_keyField);
        const int parentCol = fieldColumn(m_source, m_parentField);
        m_nodes.resize(n);
        m_nodeOfRow.resize(n);
        // With duplicate keys the later row wins. Without a key field the hash stays empty, so
        // every parent lookup fails and all rows go to the top.
        QHash<QString, int> byKey;
        for (int r = 0; r < n; ++r) {
            m_nodes[r].row = r;
            m_nodeOfRow[r] = r;
            if (keyCol >= 0)
                byKey.insert(raw(r, keyCol).toString(), r);
        }
        const QString root = m_rootValue.toString();
        std::vector<int> parentOf(n, -1);
        for (int r = 0; r < n && parentCol >= 0; ++r) {
            const QVariant p = raw(r, parentCol);
            const QString key = p.toString();
            // A null parent or one equal to the root value leaves the row at the top.
            if (p.isNull() || key == root)
                continue;
            parentOf[r] = byKey.value(key, -1);
        }
        // A node joins its parent only when the parent is reachable from the
        // top; rows in a loop or under a missing parent go to the top.
        std::vector<char> placed(n, 0);
        // Rows without a parent, or pointing at themselves, start the first trees, in row order.
        QList<int> queue;
        for (int r = 0; r < n; ++r)
            if (parentOf[r] < 0 || parentOf[r] == r)
                queue << r;
        std::vector<QList<int>> kids(n);
        for (int r = 0; r < n; ++r)
            if (parentOf[r] >= 0 && parentOf[r] != r)
                kids[parentOf[r]] << r;
        // Breadth-first from start; placed keeps a node from being taken twice when parents form a
        // loop.
        auto place = [&](int start) {
            m_roots << start;
            placed[start] = 1;
            QList<int> todo{start};
            while (!todo.isEmpty()) {
                const int node = todo.takeFirst();
                for (int child : kids[node]) {
                    if (placed[child])
                        continue;
                    placed[child] = 1;
                    m_nodes[child].parent = node;
                    m_nodes[node].children << child;
                    todo << child;
                }
            }
        };
        for (int r : std::as_const(queue))
            place(r);
        // Rows still unplaced lie on or under a parent loop. The first of them in row order
        // becomes a top node and the rest hang under it: rows 0 and 1 naming each other give top
        // node 0 with child 1, though row 0's field points at 1.
        for (int r = 0; r < n; ++r)
            if (!placed[r])
                place(r);
        sortChildren();
    }

    // Siblings are stable-sorted by the sort field with compareValues, reversed for descending;
    // without a sort column they fall back to node order, which is model row order.
    void sortChildren() {
        const int sc = sourceColumn(m_sortColumn);
        auto order = [&](QList<int>& list) {
            if (m_sortColumn >= 0 && sc >= 0)
                std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
                    const int cmp = compareValues(raw(m_nodes[a].row, sc), raw(m_nodes[b].row, sc));
                    return m_sortOrder == Qt::DescendingOrder ? cmp > 0 : cmp < 0;
                });
            else
                std::sort(list.begin(), list.end());
            // place must follow every sort, since indexOfRow and parent build indexes from it.
            for (int i = 0; i < list.size(); ++i)
                m_nodes[list[i]].place = i;
        };
        order(m_roots);
        for (Node& node : m_nodes)
            order(node.children);
    }

    void reset() {
        reshape([] {});
    }

    // Changes what the tree is made of and builds it again.
    template <typename Change> void reshape(Change change) {
        beginResetModel();
        change();
        rebuild();
        endResetModel();
    }

    // The index's internal id carries the node; an invalid index gives -1.
    int nodeOf(const QModelIndex& index) const { return index.isValid() ? int(index.internalId()) : -1; }

    // The column 0 index of a model row's node; invalid for rows out of range, which makes callers
    // do nothing.
    QModelIndex indexOfRow(int row) const {
        if (row < 0 || row >= int(m_nodeOfRow.size()))
            return {};
        const int node = m_nodeOfRow[row];
        return createIndex(m_nodes[node].place, 0, quintptr(node));
    }

    const QList<int>& childrenOf(const QModelIndex& parent) const {
        return parent.isValid() ? m_nodes[nodeOf(parent)].children : m_roots;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        const QList<int>& list = childrenOf(parent);
        if (row < 0 || row >= list.size() || column < 0 || column >= columnCount())
            return {};
        return createIndex(row, column, quintptr(list[row]));
    }

    QModelIndex parent(const QModelIndex& child) const override {
        const int node = nodeOf(child);
        if (node < 0 || m_nodes[node].parent < 0)
            return {};
        const int p = m_nodes[node].parent;
        return createIndex(m_nodes[p].place, 0, quintptr(p));
    }

    // Only column 0 has children, so the tree's branches hang there.
    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid() && parent.column() != 0)
            return 0;
        return int(childrenOf(parent).size());
    }

    int columnCount(const QModelIndex& = {}) const override {
        if (!m_columns.isEmpty())
            return int(m_columns.size());
        return m_source ? m_source->columnCount() : 0;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int node = nodeOf(index);
        const int sc = sourceColumn(index.column());
        // Roles other than display and edit return nothing, so no colours or fonts come from the
        // source.
        if (node < 0 || sc < 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_source->data(m_source->index(m_nodes[node].row, sc), role);
    }

    // Column captions come from m_columns when set, else from the source's horizontal header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (!m_columns.isEmpty())
            return section < m_columns.size() ? m_columns[section].caption : QVariant();
        return m_source ? m_source->headerData(section, orientation, role) : QVariant();
    }
};

DBTreeList::DBTreeList(QWidget* parent)
    : QWidget(parent), m_tree(new TreeModel(this)), m_view(new QTreeView(this)),
      m_cursor(new ModelCursor(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setModel(m_tree);
    // The tree is read-only and selects one whole row at a time.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter takes Enter over; see eventFilter.
    m_view->installEventFilter(this);
    setFocusProxy(m_view);
    // m_lastRow ends the loop with the cursor: the cursor's rowChanged selects the row, and this
    // handler then finds the same row and returns. A current index with no node still reports -1
    // but leaves the cursor alone.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                const int node = m_tree->nodeOf(index);
                const int row = node >= 0 ? m_tree->m_nodes[node].row : -1;
                if (row == m_lastRow)
                    return;
                m_lastRow = row;
                if (row >= 0)
                    m_cursor->setRow(row);
                emit focusedRowChanged(row);
            });
    connect(m_view, &QTreeView::doubleClicked, this, [this] { emit nodeDoubleClicked(currentRow()); });
    connect(m_cursor, &ModelCursor::rowChanged, this, &DBTreeList::followCursor);
}

void DBTreeList::setModel(QAbstractItemModel* model) {
    // Every connection from the old model to this widget goes.
    if (m_tree->m_source)
        disconnect(m_tree->m_source, nullptr, this, nullptr);
    m_cursor->setModel(model);
    m_tree->m_source = model;
    // Cleared so the first selection in the new model moves the cursor and reports the row.
    m_lastRow = -1;
    // Saved keys belong to the old model's rows.
    m_expandedKeys.clear();
    m_tree->reset();
    if (!model)
        return;
    // Rows or keys changing re-shape the tree; other fields only repaint it.
    auto aboutToChange = [this] { rememberExpanded(); };
    // Expansion was saved by aboutToChange before the source moved. m_lastRow is cleared so the
    // reselected row is reported again; with no cursor row the tree goes to row 0.
    auto changed = [this] {
        m_tree->reset();
        restoreExpanded();
        m_lastRow = -1;
        followCursor(m_cursor->row() >= 0 ? m_cursor->row() : 0);
    };
    connect(model, &QObject::destroyed, this, [this] { m_tree->reset(); });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, aboutToChange);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, aboutToChange);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, aboutToChange);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, aboutToChange);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    // Only a change touching the key, parent or (while sorting) sort field re-shapes the tree. A
    // missing field is -1 and never falls within the range: a change to columns 2 to 4 with the
    // parent field at 3 rebuilds, one to column 5 only repaints.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, aboutToChange, changed](const QModelIndex& tl, const QModelIndex& br) {
                const int key = fieldColumn(m_tree->m_source, m_tree->m_keyField);
                const int parent = fieldColumn(m_tree->m_source, m_tree->m_parentField);
                const int sort = m_tree->sourceColumn(m_tree->m_sortColumn);
                auto within = [&](int c) { return c >= tl.column() && c <= br.column(); };
                if (within(key) || within(parent) || (m_tree->m_sortColumn >= 0 && within(sort))) {
                    aboutToChange();
                    changed();
                    return;
                }
                m_view->viewport()->update();
            });
    followCursor(m_cursor->row() >= 0 ? m_cursor->row() : 0);
}

QAbstractItemModel* DBTreeList::model() const {
    return m_tree->m_source;
}

void DBTreeList::setKeyField(const QString& field) {
    m_tree->m_keyField = field;
    // No expansion is saved here, so the view comes back collapsed.
    m_tree->reset();
}

void DBTreeList::setParentField(const QString& field) {
    m_tree->m_parentField = field;
    m_tree->reset();
}

void DBTreeList::setRootValue(const QVariant& value) {
    m_tree->m_rootValue = value;
    m_tree->reset();
}

int DBTreeList::addColumn(const QString& field, const QString& caption, int width) {
    rememberExpanded();
    // Expansion is saved around the reset, which otherwise collapses the view.
    m_tree->reshape([&] { m_tree->m_columns.append({field, caption, width}); });
    restoreExpanded();
    // Every width is set again after the reset, not just the new column's.
    for (int c = 0; c < m_tree->m_columns.size(); ++c)
        m_view->header()->resizeSection(c, m_tree->m_columns[c].width);
    // The new column's index.
    return int(m_tree->m_columns.size()) - 1;
}

void DBTreeList::clearColumns() {
    m_tree->reshape([&] {
        m_tree->m_columns.clear();
        // The sort column indexed the old columns, so sorting is dropped with them.
        m_tree->m_sortColumn = -1;
    });
}

void DBTreeList::setSortColumn(int column, Qt::SortOrder order) {
    // Read before the reset clears the current index.
    const int row = currentRow();
    rememberExpanded();
    m_tree->reshape([&] {
        m_tree->m_sortColumn = column;
        m_tree->m_sortOrder = order;
    });
    restoreExpanded();
    m_view->header()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        m_view->header()->setSortIndicator(column, order);
    // Cleared so the reselection after sorting is reported and reaches the cursor.
    m_lastRow = -1;
    followCursor(row);
}

int DBTreeList::sortColumn() const {
    return m_tree->m_sortColumn;
}

int DBTreeList::currentRow() const {
    const int node = m_tree->nodeOf(m_view->currentIndex());
    // -1 when no node is current.
    return node >= 0 ? m_tree->m_nodes[node].row : -1;
}

void DBTreeList::setCurrentRow(int row) {
    const QModelIndex index = m_tree->indexOfRow(row);
    // Rows out of range are ignored.
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

void DBTreeList::followCursor(int row) {
    setCurrentRow(row);
}

bool DBTreeList::hasChildren(int row) const {
    return row >= 0 && row < int(m_tree->m_nodeOfRow.size()) &&
           !m_tree->m_nodes[m_tree->m_nodeOfRow[row]].children.isEmpty();
}

bool DBTreeList::hasParent(int row) const {
    return parentRow(row) >= 0;
}

// Rows placed at the top to break a loop return -1 even though their field names a parent.
int DBTreeList::parentRow(int row) const {
    if (row < 0 || row >= int(m_tree->m_nodeOfRow.size()))
        return -1;
    const int p = m_tree->m_nodes[m_tree->m_nodeOfRow[row]].parent;
    return p >= 0 ? m_tree->m_nodes[p].row : -1;
}

// Children come back in display order.
QList<int> DBTreeList::childRows(int row) const {
    QList<int> out;
    if (row < 0 || row >= int(m_tree->m_nodeOfRow.size()))
        return out;
    for (int node : m_tree->m_nodes[m_tree->m_nodeOfRow[row]].children)
        out << m_tree->m_nodes[node].row;
    return out;
}

// Top rows come back in display order.
QList<int> DBTreeList::rootRows() const {
    QList<int> out;
    for (int node : m_tree->m_roots)
        out << m_tree->m_nodes[node].row;
    return out;
}

bool DBTreeList::isExpanded(int row) const {
    return m_view->isExpanded(m_tree->indexOfRow(row));
}

void DBTreeList::expandAll() {
    m_view->expandAll();
}
void DBTreeList::collapseAll() {
    m_view->collapseAll();
}

// Expansion is recorded by key value, since rebuilding can move rows; only nodes with children
// count, and nothing is recorded when the key field is missing.
void DBTreeList::rememberExpanded() {
    m_expandedKeys.clear();
    if (!m_tree->m_source)
        return;
    const int keyCol = fieldColumn(m_tree->m_source, m_tree->m_keyField);
    for (const TreeModel::Node& node : m_tree->m_nodes)
        if (keyCol >= 0 && !node.children.isEmpty() && m_view->isExpanded(m_tree->indexOfRow(node.row)))
            m_expandedKeys << m_tree->raw(node.row, keyCol);
}

// Keys are matched as text; m_expandedKeys is not cleared here, so it stays until the next
// rememberExpanded.
void DBTreeList::restoreExpanded() {
    if (!m_tree->m_source || m_expandedKeys.isEmpty())
        return;
    const int keyCol = fieldColumn(m_tree->m_source, m_tree->m_keyField);
    QSet<QString> keys;
    for (const QVariant& k : std::as_const(m_expandedKeys))
        keys.insert(k.toString());
    for (const TreeModel::Node& node : m_tree->m_nodes)
        if (keyCol >= 0 && keys.contains(m_tree->raw(node.row, keyCol).toString()))
            m_view->expand(m_tree->indexOfRow(node.row));
}

bool DBTreeList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter and Return never reach the view; enterPressed gets the current row, or -1. Other
        // keys pass through.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit enterPressed(currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace controls
