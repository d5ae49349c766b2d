/*
 * Reads field values by handle and field index. Stored fields come from the overlay's Edit when it
 * holds values, otherwise from the loaded row set. Fields past m_baseCount are extras: either
 * computed by a callback, or looked up in another open query. Current-row readers go through
 * value(), which uses m_computing while a calculated field is evaluated, so the callback sees the
 * row being computed. The *At readers take a view row and read unedited loaded rows directly from
 * the typed row set.
 */
#include "platform/db/query.h"

#include "platform/db/datetext.h"
#include "platform/db/value_compare.h"

// Reading a data set's values: of the current row by name or number, typed,
// and of any visible row without moving the cursor; a row as read is read
// in the row set, an edited one, a lookup or a calculated field through its
// value.

namespace db {

int Query::handleForValues() const {
    // m_computing is set only while rowValue runs a compute callback; otherwise the cursor's row
    // is used.
    return m_computing >= 0 ? m_computing : currentHandle();
}

QVariant Query::rowValue(int handle, int field) const {
    if (field < m_baseCount) {
        const Edit* e = editOf(handle);
        if (e && !e->values.isEmpty())
            return e->values.value(field);
        return m_loaded.value(handle, field);
    }
    const Extra& e = m_extras[field - m_baseCount];
    if (e.compute) {
        // Saved and restored, on a throw as well, so a calculated field that reads another returns
        // to the outer handle.
        const int saved = m_computing;
        m_computing = handle;
        QVariant v;
        try {
            v = e.compute(*this);
        } catch (...) {
            m_computing = saved;
            throw;
        }
        m_computing = saved;
        return v;
    }
    const Query* src = e.source.data();
    // A lookup into a missing or closed source query yields null.
    if (!src || !src->m_open)
        return QVariant();
    // Names are resolved on every call; any name that is not found gives null.
    const int key = fieldIndex(e.keyField);
    const int srcKey = src->fieldIndex(e.sourceKey);
    const int srcResult = src->fieldIndex(e.resultField);
    if (key < 0 || srcKey < 0 || srcResult < 0)
        return QVariant();
    const QVariant k = rowValue(handle, key);
    if (k.isNull())
        return QVariant();
    // Scans the source's visible rows in view order; with duplicate keys the first match wins.
    for (int h : src->m_cursor.rows())
        if (valuesEqual(src->rowValue(h, srcKey), k))
            return src->rowValue(h, srcResult);
    return QVariant();
}

QVariant Query::value(int index) const {
    requireOpen();
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("the data set has no field number %1").arg(index));
    const int h = handleForValues();
    // No current row gives null rather than an error; a bad index still throws.
    return h >= 0 ? rowValue(h, index) : QVariant();
}

QVariant Query::value(const QString& name) const {
    requireOpen();
    return value(requireField(name));
}

QString Query::asString(const QString& name) const {
    return plainText(value(name));
}

int Query::asInt(const QString& name) const {
    return int(asInt64(name));
}

qint64 Query::asInt64(const QString& name) const {
    const QVariant v = value(name);
    // Money and rate are refused; other values go through toLongLong, so null gives 0.
    if (v.typeId() == qMetaTypeId<Money>() || v.typeId() == qMetaTypeId<Rate>())
        throw Error(QStringLiteral("field \"%1\" holds an amount, not a whole number").arg(name));
    return v.toLongLong();
}

Money Query::asMoney(const QString& name) const {
    const int i = requireField(name);
    const QVariant v = value(i);
    // Null gives a default Money; values of other types go through fromStored.
    if (v.isNull())
        return Money();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    return fromStored(v, Kind::Money).value<Money>();
}

Rate Query::asRate(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return Rate();
    if (v.typeId() == qMetaTypeId<Rate>())
        return v.value<Rate>();
    return fromStored(v, Kind::Rate).value<Rate>();
}

QDate Query::asDate(const QString& name) const {
    return asDateTime(name).date();
}

QDateTime Query::asDateTime(const QString& name) const {
    const QVariant v = value(name);
    QDate date;
    QTime time;
    // The common stored forms without a time-zone lookup; any other (a time
    // with milliseconds) as the engine layer reads it.
    if (v.typeId() == QMetaType::QString && (v.toString().size() == 10 || v.toString().size() == 19) &&
        readDateText(v.toString(), date, time))
        return QDateTime(date, time);
    return Engine::parseDateTime(v);
}

QByteArray Query::asBytes(const QString& name) const {
    return value(name).toByteArray();
}

bool Query::isNull(const QString& name) const {
    const QVariant v = value(name);
    // Both invalid and null variants count as null.
    return !v.isValid() || v.isNull();
}

QVariant Query::valueAt(int row, int fieldIndex) const {
    // Out-of-range rows or fields give null instead of throwing, and the typed readers below turn
    // that into 0, an empty amount or empty text.
    if (row < 0 || row >= m_cursor.count() || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    return rowValue(m_cursor.handleAt(row), fieldIndex);
}

namespace {
bool isNullVariant(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
} // namespace

// A row as read is read in the row set; an edited one, or a calculated
// field, through its value.
qint64 Query::integerAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < m_cursor.count() ? m_cursor.handleAt(row) : -1;
    // The fast path needs a loaded handle, a stored field and no Edit at all; even a state-only
    // Edit falls back to valueAt.
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.integer(h, fieldIndex);
    const QVariant v = valueAt(row, fieldIndex);
    if (v.typeId() == qMetaTypeId<Money>() || v.typeId() == qMetaTypeId<Rate>())
        throw Error(QStringLiteral("field \"%1\" holds an amount, not a whole number")
                        .arg(m_fields[fieldIndex].name));
    return v.toLongLong();
}

Money Query::moneyAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < m_cursor.count() ? m_cursor.handleAt(row) : -1;
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.money(h, fieldIndex);
    const QVariant v = valueAt(row, fieldIndex);
    return isNullVariant(v) ? Money() : fromStored(v, Kind::Money).value<Money>();
}

QString Query::textAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < m_cursor.count() ? m_cursor.handleAt(row) : -1;
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.text(h, fieldIndex);
    const QVariant v = valueAt(row, fieldIndex);
    return isNullVariant(v) ? QString() : plainText(v);
}

QDate Query::dateAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < m_cursor.count() ? m_cursor.handleAt(row) : -1;
    // Edited, added and extra values are parsed through the engine layer.
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.date(h, fieldIndex);
    return Engine::parseDateTime(valueAt(row, fieldIndex)).date();
}

RowState Query::rowStateAt(int row) const {
    // Rows outside the view report Unchanged.
    if (row < 0 || row >= m_cursor.count())
        return RowState::Unchanged;
    return stateOf(m_cursor.handleAt(row));
}

RowState Query::rowState() const {
    const int h = currentHandle();
    return h >= 0 ? stateOf(h) : RowState::Unchanged;
}

} // namespace db
