#pragma once
// Ordering of cached values for locate, filter and sort. Nulls come first
// and equal only each other; amounts and rates compare exactly; whole numbers
// compare as 64-bit integers; text compares code unit by code unit (byte-wise
// order for codes) unless case is to be ignored.

#include <QVariant>

namespace db {

int compareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs = Qt::CaseSensitive);
inline bool valuesEqual(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return compareValues(a, b, cs) == 0;
}
bool isIntegralType(int typeId);
bool isNumericType(int typeId);

} // namespace db
