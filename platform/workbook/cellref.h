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

// A formula's references to the sheet `from` ('报表公式'!B3, 报表公式!B3,
// names compared as sheet names are, without regard to case) pointed at
// the sheet `to`, always quoted. Texts in double quotes, references into
// other workbooks ([1]报表公式!B3) and ranges over several sheets
// (报表公式:Sheet3!B3) stay as they are.
QString pointSheetReferences(const QString& formula, const QString& from, const QString& to);

} // namespace workbook
