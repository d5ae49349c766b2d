#pragma once
// Cell addresses of a sheet in the "A1" style, rows and columns from 0.

#include <QString>
#include <QStringView>

namespace workbook {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// "A1" style reference for a 0-based cell, and back.
QString cellReference(int row, int column);
bool parseCellReference(QStringView ref, int* row, int* column);

} // namespace workbook
