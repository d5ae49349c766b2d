#include "datasource.h"

namespace report {

QVariant MemoryDataSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size())
        return QVariant();
    return m_rows[row][field];
}

} // namespace report
