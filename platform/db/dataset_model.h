#pragma once
// Adapts a Query to Qt's model/view for the data-aware grids: one column per
// field, one row per visible record. Edits follow data-aware semantics: a
// setData() edits the current record (moving the cursor there first), and the
// record is posted when the cursor moves to another row or post() is called.
// Rows a list read as it is shown takes in come as rows inserted at the end.

#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace db {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)
public:
    explicit DatasetModel(Query* query = nullptr, QObject* parent = nullptr);

    void setQuery(Query* query);
    Query* query() const { return m_query; }

    // Caption shown in the header (DisplayRole); the field name otherwise.
    void setCaption(const QString& field, const QString& caption);
    QString caption(const QString& field) const;
    // Column of a field name (case-insensitive), -1 when absent.
    int columnOf(const QString& field) const;
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // EditRole: the raw value (Money stays Money); DisplayRole: plain text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal: DisplayRole the caption, Qt::UserRole the field name.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows at the end are appended, others inserted before `row`.
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // A list read as it is shown (Query::setFetchAsShown()): the view asks
    // for the next rows when it scrolls to the last one there is.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int currentRow() const;
    // Posts the pending edit of the current row, as moving the cursor would.
    void post();

    // Plain text of a value as the grid shows it when it has no format of its
    // own: Money "1234.50", Rate "7.250000", dates "yyyy-MM-dd".
    static QString displayText(const QVariant& value);

public slots:
    void setCurrentRow(int row);

signals:
    void currentRowChanged(int row);
    // The row the cursor was to leave could not be written (the engine
    // refused it, or another desktop had changed it): the cursor and the
    // typed values stay on it. The window tells the operator.
    void writeFailed(const db::Error& error);

private:
    void onReset();
    void connectQuery();

    QPointer<Query> m_query;
    QHash<QString, QString> m_captions; // lower-case field -> caption
    bool m_readOnly = false;
    bool m_paused = false;
};

} // namespace db
