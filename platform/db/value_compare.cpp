/*
 * Gives a three-way order of -1, 0 or 1 for cached values, trying type pairs from the most exact
 * to the loosest. In turn these are nulls, two Money or two Rate values by their scaled integers,
 * two integral types as qint64, two numeric types as double, a number against numeric text, and
 * two byte arrays. Everything else is compared as strings under the given case rule.
 */
#include "platform/db/value_compare.h"

#include "platform/money/money.h"

namespace db {

bool isIntegralType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isNumericType(int typeId) {
    return isIntegralType(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
}

namespace {

// Uses only operator<, so two values neither below the other, NaN doubles among them, order as
// equal.
template <typename T> int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A scaled whole number for Money/Rate so that an amount can meet a plain
// number given in the same unit (cents, millionths).
bool exactScaled(const QVariant& v, qint64& out) {
    if (v.typeId() == qMetaTypeId<Money>()) {
        out = v.value<Money>().cents();
        return true;
    }
    if (v.typeId() == qMetaTypeId<Rate>()) {
        out = v.value<Rate>().micros();
        return true;
    }
    return false;
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs) {
    // An invalid value counts as null, so null against 5 gives -1 and two nulls give 0.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    qint64 sa = 0, sb = 0;
    // Both values must be the same scaled type; a Money met by a Rate or a plain number skips this
    // step and falls to the later ones.
    if (exactScaled(a, sa) && exactScaled(b, sb) && a.typeId() == b.typeId())
        return order(sa, sb);
    const int ta = a.typeId(), tb = b.typeId();
    if (isIntegralType(ta) && isIntegralType(tb))
        return order(a.toLongLong(), b.toLongLong());
    if (isNumericType(ta) && isNumericType(tb))
        return order(a.toDouble(), b.toDouble());
    if (isNumericType(ta) != isNumericType(tb)) {
        // A number met by text: compare as numbers when the text is one.
        bool ok = false;
        const QVariant& text = isNumericType(ta) ? b : a;
        // The number 10 against the text " 9.5 " compares 10 with 9.5 and gives 1. Text that is no
        // number falls to the string comparison.
        const double d = text.toString().trimmed().toDouble(&ok);
        if (ok) {
            const double other = isNumericType(ta) ? a.toDouble() : b.toDouble();
            return isNumericType(ta) ? order(other, d) : order(d, other);
        }
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray)
        return order(a.toByteArray(), b.toByteArray());
    const int c = QString::compare(a.toString(), b.toString(), cs);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace db
