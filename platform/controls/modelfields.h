#pragma once
// What the controls know of a bound model: fields are found by the name in
// headerData(section, Qt::Horizontal, Qt::UserRole), and a model may carry a
// cursor (property `currentRow`, signal `currentRowChanged(int)`, slot
// `setCurrentRow(int)`) that the controls follow and move.

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

namespace controls {

// Column of a field (case-insensitive), -1 when the model has none.
int fieldColumn(const QAbstractItemModel* model, const QString& field);

// Rows are compared the way a user expects a column to sort: exact amounts
// and rates by value, numbers numerically, text by its characters.
int compareValues(const QVariant& a, const QVariant& b);

// The cursor of a bound model, or one of our own when the model has none.
class ModelCursor : public QObject {
    Q_OBJECT
public:
    explicit ModelCursor(QObject* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    bool modelHasCursor() const { return m_setter.isValid() || m_property.isValid(); }

    int row() const;
    // Moves the model's cursor (or ours). Emits nothing: the caller moved it.
    void setRow(int row);

signals:
    // The model moved its cursor by itself.
    void rowChanged(int row);

private slots:
    void onModelRowChanged(int row);

private:
    QPointer<QAbstractItemModel> m_model;
    QMetaProperty m_property;
    QMetaMethod m_setter;
    QMetaObject::Connection m_connection;
    int m_ownRow = -1;
    bool m_moving = false;
};

} // namespace controls
