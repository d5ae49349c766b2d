/*
 * Finds a model's field columns by the name each column reports as horizontal header data under
 * Qt::UserRole, orders two values for sorting, and follows a model's row cursor. compareValues
 * puts empty values first, then compares values of matching exact kinds (Money, Rate, integers,
 * dates, date-times) by value, then tries QVariant's own comparison and finally compares the
 * values as text. ModelCursor looks up at run time whether the model has a readable currentRow
 * property, a setCurrentRow(int) method and a currentRowChanged(int) signal, and keeps a row of
 * its own for a model that has none of them. The m_moving flag keeps setRow from echoing the
 * model's reply to our own move back out as rowChanged.
 */
#include "platform/controls/modelfields.h"

#include "platform/money/money.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>

namespace controls {

// A linear scan where the first match wins, so two columns with the same field name resolve to the
// lower one; a null model or an empty name gives -1 without scanning.
int fieldColumn(const QAbstractItemModel* model, const QString& field) {
    if (!model || field.isEmpty())
        return -1;
    const int n = model->columnCount();
    for (int c = 0; c < n; ++c) {
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

namespace {

// Only operator< is used, so a type that defines just < still works; equal means neither is less
// than the other.
template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Bool counts as integral, so true and false compare as 1 and 0 against other integers through
// toLongLong.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b) {
    // Empty values sort first, as in every list the operators know.
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    // Comparing "is present" flags puts nulls first: a null against 5 gives threeWay(false, true)
    // = -1, and two nulls give 0.
    if (aNull || bNull)
        return threeWay(!aNull, !bNull);
    const int money = qMetaTypeId<Money>();
    const int rate = qMetaTypeId<Rate>();
    // Money and Rate compare by value only when both sides have the same type; a Money against an
    // int falls through to QVariant::compare.
    if (a.userType() == money && b.userType() == money)
        return threeWay(a.value<Money>(), b.value<Money>());
    if (a.userType() == rate && b.userType() == rate)
        return threeWay(a.value<Rate>(), b.value<Rate>());
    if (isIntegral(a) && isIntegral(b))
        return threeWay(a.toLongLong(), b.toLongLong());
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return threeWay(a.toDate(), b.toDate());
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return threeWay(a.toDateTime(), b.toDateTime());
    // An unordered result, as between types QVariant cannot compare, falls through to the text
    // comparison so every pair still gets an answer.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    // QString's operator< compares characters, so the strings "10" and "9" put "10" first.
    return threeWay(a.toString(), b.toString());
}

ModelCursor::ModelCursor(QObject* parent) : QObject(parent) {}

void ModelCursor::setModel(QAbstractItemModel* model) {
    // The old model's signal is cut before anything else, so a model being replaced can no longer
    // move this cursor.
    if (m_connection)
        disconnect(m_connection);
    m_model = model;
    m_property = QMetaProperty();
    m_setter = QMetaMethod();
    m_ownRow = -1;
    if (!model)
        return;
    const QMetaObject* meta = model->metaObject();
    // Only readability is checked here; whether the property can be written is checked in setRow.
    const int prop = meta->indexOfProperty("currentRow");
    if (prop >= 0 && meta->property(prop).isReadable())
        m_property = meta->property(prop);
    const int setter = meta->indexOfMethod("setCurrentRow(int)");
    if (setter >= 0)
        m_setter = meta->method(setter);
    const int signal = meta->indexOfSignal("currentRowChanged(int)");
    if (signal >= 0) {
        // The signal is found only at run time, so it is connected through QMetaMethod; a model
        // with the signal but no property still keeps m_ownRow current.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onModelRowChanged(int)"));
        m_connection = connect(model, meta->method(signal), this, slot);
    }
}

int ModelCursor::row() const {
    if (m_model && m_property.isValid())
        return m_property.read(m_model).toInt();
    return m_ownRow;
}

// m_ownRow is stored before the early return, so without a model, or for a negative row, row()
// still reports what the caller set.
void ModelCursor::setRow(int row) {
    m_ownRow = row;
    if (!m_model || row < 0 || row == this->row())
        return;
    // The setter is preferred over a property write; while either runs, m_moving stops
    // onModelRowChanged from emitting rowChanged for a move this call made.
    m_moving = true;
    if (m_setter.isValid())
        m_setter.invoke(m_model, Qt::DirectConnection, Q_ARG(int, row));
    else if (m_property.isValid() && m_property.isWritable())
        m_property.write(m_model, row);
    m_moving = false;
    // A model that stayed where it was (a row it could not leave) takes the
    // controls back to its row, once the move under way is over.
    if (modelHasCursor() && this->row() != row && this->row() >= 0)
        QMetaObject::invokeMethod(
            this, [this] { emit rowChanged(this->row()); }, Qt::QueuedConnection);
}

void ModelCursor::onModelRowChanged(int row) {
    // The row is stored even while m_moving is set, so row() stays current for a model that has
    // the signal but no property.
    m_ownRow = row;
    if (!m_moving)
        emit rowChanged(row);
}

} // namespace controls
