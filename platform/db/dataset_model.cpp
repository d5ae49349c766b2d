/*
 * DatasetModel turns a Query's signals into Qt model notifications, reads values and field names
 * through the query, and turns view edits into cursor moves plus setValue, insert, append and
 * deleteRecord calls on it. While the query's controls are disabled, m_paused silences every
 * forwarded notification, and one reset spans the whole pause. Errors from the query are caught
 * here: setData and setCurrentRow report a failed move through writeFailed, while insertRows and
 * removeRows just return false.
 */
#include "platform/db/dataset_model.h"

namespace db {

DatasetModel::DatasetModel(Query* query, QObject* parent) : QAbstractTableModel(parent) {
    setQuery(query);
}

void DatasetModel::setQuery(Query* query) {
    // The reset spans the swap so views drop every index into the old query; disconnect removes
    // only the old query's connections to this model.
    beginResetModel();
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    // A query handed over while its controls are already disabled starts paused, so its
    // notifications are ignored from the start.
    m_paused = query && query->controlsDisabled();
    connectQuery();
    endResetModel();
    // Tells listeners the new current row, -1 when there is no open query.
    emit currentRowChanged(currentRow());
}

void DatasetModel::connectQuery() {
    if (!m_query)
        return;
    connect(m_query, &Query::reset, this, &DatasetModel::onReset);
    connect(m_query, &Query::opened, this, &DatasetModel::onReset);
    connect(m_query, &Query::closed, this, &DatasetModel::onReset);
    // A changed row repaints all its columns, from 0 to columnCount() - 1.
    connect(m_query, &Query::rowChanged, this, [this](int row) {
        if (m_paused)
            return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(m_query, &Query::rowAboutToBeInserted, this, [this](int row) {
        if (!m_paused)
            beginInsertRows({}, row, row);
    });
    connect(m_query, &Query::rowInserted, this, [this](int) {
        if (!m_paused)
            endInsertRows();
    });
    // Rows a list read as it is shown takes in arrive as one block, first to last, inserted at the
    // end.
    connect(m_query, &Query::rowsAboutToBeAppended, this, [this](int first, int last) {
        if (!m_paused)
            beginInsertRows({}, first, last);
    });
    connect(m_query, &Query::rowsAppended, this, [this](int, int) {
        if (!m_paused)
            endInsertRows();
    });
    connect(m_query, &Query::rowAboutToBeRemoved, this, [this](int row) {
        if (!m_paused)
            beginRemoveRows({}, row, row);
    });
    connect(m_query, &Query::rowRemoved, this, [this](int) {
        if (!m_paused)
            endRemoveRows();
    });
    connect(m_query, &Query::currentRowChanged, this, [this](int row) {
        if (!m_paused)
            emit currentRowChanged(row);
    });
    // While controls are disabled the grid is told nothing; one reset when
    // they come back brings it up to date.
    connect(m_query, &Query::controlsDisabledChanged, this, [this](bool disabled) {
        // The flag checks keep repeated signals from opening a second reset; the reset begun here
        // stays open until the controls come back.
        if (disabled && !m_paused) {
            m_paused = true;
            beginResetModel();
        } else if (!disabled && m_paused) {
            m_paused = false;
            endResetModel();
            emit currentRowChanged(currentRow());
        }
    });
    // When the query goes away, views drop its rows and every later call sees no query.
    connect(m_query, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_query = nullptr;
        endResetModel();
    });
}

void DatasetModel::onReset() {
    if (m_paused)
        return;
    beginResetModel();
    endResetModel();
}

void DatasetModel::setCaption(const QString& field, const QString& caption) {
    // Captions are keyed in lower case, so "Amount" and "amount" share one; the header is
    // refreshed only when the field is a column of the open query.
    m_captions.insert(field.toLower(), caption);
    const int col = columnOf(field);
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

QString DatasetModel::caption(const QString& field) const {
    return m_captions.value(field.toLower(), field);
}

int DatasetModel::columnOf(const QString& field) const {
    // -1 also when there is no query or it is closed.
    return m_query && m_query->isOpen() ? m_query->fieldIndex(field) : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->recordCount();
}

// Only the top level can fetch more, and only while the query says rows remain.
bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_query && m_query->moreToFetch();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        m_query->fetchMore();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->fieldCount();
}

QString DatasetModel::displayText(const QVariant& value) {
    return plainText(value);
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_query || !m_query->isOpen())
        return {};
    switch (role) {
    case Qt::EditRole:
        return m_query->valueAt(index.row(), index.column());
    case Qt::DisplayRole:
        return displayText(m_query->valueAt(index.row(), index.column()));
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers are 1-based numbers: section 0 shows 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (!m_query || !m_query->isOpen() || section < 0 || section >= m_query->fieldCount())
        return {};
    const QString name = m_query->fieldName(section);
    if (role == Qt::UserRole)
        return name;
    if (role == Qt::DisplayRole)
        return caption(name);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !m_query)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editable only when the model is not read-only, the query's lock type allows writing and the
    // field is not calculated.
    if (!m_readOnly && m_query->lockType() != LockType::ReadOnly &&
        !m_query->field(index.column()).calculated)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // flags() returns NoItemFlags without a query, so m_query is known to be set below.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        // Record numbers are 1-based, so row 0 is record 1; moving may post the pending edit of
        // the row left, which can throw.
        if (index.row() != m_query->currentIndex())
            m_query->setRecNo(index.row() + 1);
        m_query->setValue(index.column(), value);
    } catch (const Error& e) {
        // The cursor did not reach the row, so the move failed: controls are pointed back and the
        // window is told. A failure of setValue itself only returns false.
        if (index.row() != m_query->currentIndex()) {
            emit currentRowChanged(currentRow());
            emit writeFailed(e);
        }
        return false;
    }
    return true;
}

bool DatasetModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || !m_query || count < 1 || m_readOnly)
        return false;
    try {
        for (int i = 0; i < count; ++i) {
            // Rows at or past the end are appended; otherwise the cursor goes to `row` and a
            // record is inserted before it, the same position each time.
            if (row >= m_query->recordCount()) {
                m_query->append();
            } else {
                m_query->setRecNo(row + 1);
                m_query->insert();
            }
        }
    } catch (const Error&) {
        return false;
    }
    return true;
}

bool DatasetModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || !m_query || count < 1 || m_readOnly || row < 0 ||
        row + count > m_query->recordCount())
        return false;
    try {
        for (int i = 0; i < count; ++i) {
            // Deleting shifts later rows up, so the same position is deleted `count` times; e.g.
            // row 3, count 2 removes rows 3 and 4.
            m_query->setRecNo(row + 1);
            m_query->deleteRecord();
        }
    } catch (const Error&) {
        return false;
    }
    return true;
}

int DatasetModel::currentRow() const {
    return m_query && m_query->isOpen() ? m_query->currentIndex() : -1;
}

void DatasetModel::setCurrentRow(int row) {
    // A negative row or the row already current is ignored, so no post happens.
    if (!m_query || !m_query->isOpen() || row < 0 || row == currentRow())
        return;
    try {
        m_query->setRecNo(row + 1);
    } catch (const Error& e) {
        // The row left could not be written: the cursor stays on it, with
        // what was typed, and the controls follow it back.
        emit currentRowChanged(currentRow());
        emit writeFailed(e);
    }
}

void DatasetModel::post() {
    if (m_query && m_query->isOpen())
        m_query->post();
}

} // namespace db
