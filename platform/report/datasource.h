#pragma once
// What a report prints: the caller's rows as they stand, in the caller's
// filter and order. The engine only reads values by row number; a source
// that must move a cursor to read (a database query) moves it back in
// restoreCurrentRow(), which the engine calls when it has finished, so the
// caller finds its cursor where it left it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class DataSource {
public:
    virtual ~DataSource() = default;
    // Every field a template may name, lookup and calculated fields included.
    virtual QStringList fieldNames() const = 0;
    // Rows visible under the caller's filter, in the caller's order.
    virtual int rowCount() const = 0;
    // Amounts as QVariant::fromValue(Money); other values as Qt types.
    virtual QVariant value(int row, int field) const = 0;
    // The row the caller is positioned on, or -1.
    virtual int currentRow() const = 0;
    virtual void restoreCurrentRow(int row) { Q_UNUSED(row); }

    int fieldIndex(const QString& name) const { return fieldNames().indexOf(name); }
};

// Rows held in memory: the source of tests and of data sets built for one
// printout.
class MemoryDataSource : public DataSource {
public:
    explicit MemoryDataSource(const QStringList& fields = {}) : m_fields(fields) {}
    void setFields(const QStringList& fields) { m_fields = fields; }
    void addRow(const QVariantList& row) { m_rows.append(row); }
    void setCurrentRow(int row) { m_current = row; }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    void restoreCurrentRow(int row) override { m_current = row; }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_current = -1;
};

// Restores the source's cursor when it goes out of scope.
class CursorGuard {
public:
    explicit CursorGuard(DataSource* source);
    ~CursorGuard();
    int row() const { return m_row; }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    DataSource* m_source;
    int m_row;
};

} // namespace report
