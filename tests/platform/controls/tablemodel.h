/*
 * Keeps a table as a list of rows of QVariant cells, where a cell's column is the position of its
 * field in the field list. data returns the stored value for EditRole and a text for DisplayRole,
 * with Money going through its toString and dates written as yyyy-MM-dd. setData stores the value,
 * counts the write and emits dataChanged. insertRows calls the rowsAdded hook only after
 * endInsertRows, so views already hold the new rows when CursorTableModel moves its cursor onto
 * them. value and setValue look cells up by field name instead of by column.
 */
#pragma once
// A small in-memory table that follows the convention the controls bind to:
// one column per field (field name in headerData UserRole), raw values in
// EditRole, plain text in DisplayRole. CursorTableModel adds a cursor.

#include "platform/money/money.h"

#include <QAbstractTableModel>
#include <QDate>

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TableModel(QStringList fields, QList<QVariantList> rows = {}, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_fields(std::move(fields)), m_rows(std::move(rows)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // Flat table: only the invisible root has rows, so any valid parent gets 0.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_fields.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid())
            return {};
        // QList::value gives a null QVariant past the end of a short row, so a row may hold fewer
        // values than there are fields.
        const QVariant v = m_rows[index.row()].value(index.column());
        if (role == Qt::EditRole)
            return v;
        // Other roles, such as alignment or check state, get an invalid QVariant.
        if (role != Qt::DisplayRole)
            return {};
        if (v.userType() == qMetaTypeId<Money>())
            return v.value<Money>().toString();
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return v.toString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        // UserRole carries the field name the controls bind to, and DisplayRole shows the same
        // name as the caption; a section out of range yields an empty string.
        if (orientation == Qt::Horizontal && (role == Qt::UserRole || role == Qt::DisplayRole))
            return m_fields.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        QVariantList& row = m_rows[index.row()];
        // Pads a short row with nulls so the write lands. For example, a row of one value written
        // at column 2 grows to three values.
        while (row.size() <= index.column())
            row << QVariant();
        row[index.column()] = value;
        // Counts only writes that went through, so a count of zero proves nothing was stored.
        ++m_writes;
        emit dataChanged(index, index);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Every cell is editable here, so any read-only cell a test sees is made so by the grid.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    bool insertRows(int row, int count, const QModelIndex& parent = {}) override {
        // row may equal rowCount, which appends at the end.
        if (parent.isValid() || row < 0 || row > rowCount())
            return false;
        beginInsertRows({}, row, row + count - 1);
        for (int i = 0; i < count; ++i)
            m_rows.insert(row, QVariantList(m_fields.size()));
        endInsertRows();
        // Hook runs with the first new row, after the views have seen the insert.
        rowsAdded(row);
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex& parent = {}) override {
        if (parent.isValid() || row < 0 || row + count > rowCount())
            return false;
        beginRemoveRows({}, row, row + count - 1);
        m_rows.remove(row, count);
        endRemoveRows();
        return true;
    }

    QVariant value(int row, const QString& field) const {
        // An unknown field gives indexOf -1 and a row out of range gives an empty list; both yield
        // a null QVariant.
        return m_rows.value(row).value(m_fields.indexOf(field));
    }
    void setValue(int row, const QString& field, const QVariant& v) {
        // An unknown field makes an invalid index, so setData refuses it and nothing is stored.
        setData(index(row, int(m_fields.indexOf(field))), v);
    }
    int writes() const { return m_writes; }
    void resetRows(QList<QVariantList> rows) {
        beginResetModel();
        // Replaces every row but keeps the fields; views reread everything.
        m_rows = std::move(rows);
        endResetModel();
    }

protected:
    virtual void rowsAdded(int) {}

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_writes = 0;
};

// Adds a currentRow property, which the grid tests read through QObject::property to tell this
// model apart from a plain TableModel.
class CursorTableModel : public TableModel {
    Q_OBJECT
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)
public:
    using TableModel::TableModel;
    int currentRow() const { return m_current; }

public slots:
    void setCurrentRow(int row) {
        // Ignores repeats and rows out of range, so currentRowChanged fires only on a real move;
        // -1 cannot be set back once a row is current.
        if (row == m_current || row < 0 || row >= rowCount())
            return;
        m_current = row;
        emit currentRowChanged(row);
    }

signals:
    void currentRowChanged(int row);

protected:
    // A data set stands on the row it has just added.
    void rowsAdded(int row) override { setCurrentRow(row); }

private:
    // Stays -1 until a row is set or added.
    int m_current = -1;
};
