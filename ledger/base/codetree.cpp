/*
 * Shows a query's rows as a tree linked by "id" and "parent", with -1 as the root value. It
 * answers questions about the focused node by reading the query's current row. Each method that
 * reads the query first checks hasRows(), so a missing, closed or empty query gives false, a null
 * value or -1 instead of a read.
 */
#include "ledger/base/codetree.h"

#include "platform/db/dataset_model.h"

#include <QVBoxLayout>

CodeTree::CodeTree(QWidget* parent) : QWidget(parent), m_model(new db::DatasetModel(nullptr, this)) {
    m_tree = new controls::DBTreeList(this);
    m_tree->setKeyField(QStringLiteral("id"));
    m_tree->setParentField(QStringLiteral("parent"));
    m_tree->setRootValue(-1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    connect(m_tree, &controls::DBTreeList::nodeDoubleClicked, this, &CodeTree::activated);
    connect(m_tree, &controls::DBTreeList::enterPressed, this, &CodeTree::activated);
}

void CodeTree::setQuery(db::Query* query) {
    m_query = query;
    m_model->setQuery(query);
    // The model is read-only, so values change only through the query, as the edit dialog changes
    // them.
    m_model->setReadOnly(true);
    m_tree->setModel(m_model);
}

bool CodeTree::hasRows() const {
    return m_query && m_query->isOpen() && !m_query->isEmpty();
}

bool CodeTree::focusedHasChildren() const {
    return hasRows() && m_tree->hasChildren();
}

bool CodeTree::focusedHasParent() const {
    return hasRows() && m_tree->hasParent();
}

QVariant CodeTree::focusedId() const {
    return hasRows() ? m_query->value(QStringLiteral("id")) : QVariant();
}

QVariant CodeTree::focusedParent() const {
    if (!hasRows() || m_query->isNull(QStringLiteral("parent")))
        return -1;
    return m_query->value(QStringLiteral("parent"));
}

void CodeTree::appendUnder(const QVariant& parentId) {
    m_query->append();
    // Setting "parent" on the appended row is what places the new node under parentId in the tree.
    m_query->setValue(QStringLiteral("parent"), parentId);
}
