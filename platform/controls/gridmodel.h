#pragma once
// The grid's own view of a bound model: its columns are the grid's columns,
// each reading the model column of its field, and its rows are the model's
// rows, in the model's order or in the order of the grid's sort. Rows
// appended while sorted stay at the end until the next sort, so a row being
// typed does not jump away.

#include "platform/controls/gridcolumn.h"
#include "platform/money/money.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace controls {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setSource(QAbstractItemModel* source);
    QAbstractItemModel* source() const { return m_source; }

    const QList<Column>& columns() const { return m_columns; }
    const Column& column(int c) const { return m_columns.at(c); }
    int addColumn(const Column& column);
    void setColumn(int c, const Column& column);
    void clearColumns();
    int sourceColumn(int c) const;

    int sourceRow(int row) const;
    int viewRow(int sourceRow) const;
    // Columns to sort by, first key first; an empty list keeps the model's order.
    void sortBy(const QList<int>& columns);

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    bool isEditable(int c) const;
    void setRowColor(std::function<QColor(int sourceRow)> color) { m_rowColor = std::move(color); }

    QVariant rawValue(int row, int c) const;
    QString displayText(int row, int c) const;

    QString footerText(int c) const;
    Money footerSum(int c) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The source's rows still to come (a list read as it is shown).
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Every row of the source taken in.
    void fetchAll();

signals:
    void footerChanged();

private slots:
    // A lookup list changed: the names shown for the keys may have too.
    void onLookupChanged();

private:
    void watchLookup(const Column& column);
    struct Sum {
        __int128 scaled = 0; // millionths
        int places = 0;
    };
    Sum sumOf(int c) const;
    void mapFields();
    void resort();
    void rebuildInverse();
    bool sorted() const { return !m_sortColumns.isEmpty(); }
    void connectSource();

    QPointer<QAbstractItemModel> m_source;
    QList<Column> m_columns;
    std::vector<int> m_sourceColumns;
    QList<int> m_sortColumns;
    std::vector<int> m_order;   // view row -> model row, while sorted
    std::vector<int> m_inverse; // model row -> view row, while sorted
    bool m_removingOne = false;
    bool m_readOnly = false;
    std::function<QColor(int)> m_rowColor;
};

// A value as an exact decimal scaled by 10^6, with the places it carries;
// nothing when it is no number. Amounts, rates, integers and decimal text.
std::optional<std::pair<__int128, int>> exactDecimal(const QVariant& value);

} // namespace controls
