#pragma once
// A code tree over a cached set whose rows name their parent by "id" and
// "parent" (root -1): the chart of accounts and the standard summaries, and
// the departments and cash-flow items after them. The focused node is the
// set's current row; new rows are added to the cache under a parent and
// shown at once, and written (or dropped) by the window's save.

#include "platform/controls/dbtreelist.h"
#include "platform/db/query.h"

#include <QVariant>
#include <QWidget>

namespace db {
class DatasetModel;
}

class CodeTree : public QWidget {
    Q_OBJECT
public:
    explicit CodeTree(QWidget* parent = nullptr);

    void setQuery(db::Query* query);
    db::Query* query() const { return m_query; }
    controls::DBTreeList* tree() const { return m_tree; }

    // The set has rows (the add-under, change and delete buttons need one).
    bool hasRows() const;
    bool focusedHasChildren() const;
    bool focusedHasParent() const;
    // "id" of the focused row, null when there is none.
    QVariant focusedId() const;
    // "parent" of the focused row, -1 when there is none.
    QVariant focusedParent() const;

    // Appends a row to the cache under `parentId` and focuses it, in Insert
    // state for the edit dialog.
    void appendUnder(const QVariant& parentId);

signals:
    // Double-click or Enter on a node.
    void activated();

private:
    db::Query* m_query = nullptr;
    db::DatasetModel* m_model = nullptr;
    controls::DBTreeList* m_tree = nullptr;
};
