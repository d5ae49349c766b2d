/*
 * CursorGuard saves the source's current row on construction and restores it on destruction,
 * ignoring a null source; MemoryDataSource gives an invalid QVariant for any cell out of range.
 */
#include "platform/report/datasource.h"

namespace report {

CursorGuard::CursorGuard(DataSource* source) : m_source(source), m_row(source ? source->currentRow() : -1) {}

CursorGuard::~CursorGuard() {
    if (m_source)
        m_source->restoreCurrentRow(m_row);
}

QVariant MemoryDataSource::value(int row, int field) const {
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size())
        return QVariant();
    return m_rows[row][field];
}

} // namespace report
