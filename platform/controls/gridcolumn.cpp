/*
 * Builds the ready-made Column values that windows place in a grid. Every builder starts from the
 * shared helper below, so each column comes out read-only with a centred caption. The builders
 * then set their own kind, alignment, pattern or list. amountColumn goes through numberColumn and
 * then changes the kind to Currency, so it keeps numberColumn's right alignment and pattern.
 */
#include "platform/controls/gridcolumn.h"

#include "platform/money/displayformat.h"

namespace controls {

namespace {

// Read-only is set here, so every builder's column starts that way; editable() on the result lifts
// it.
Column column(ColumnKind kind, const QString& field, const QString& caption, int width) {
    Column c;
    c.kind = kind;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = true;
    c.captionAlignment = Qt::AlignCenter;
    return c;
}

} // namespace

Column textColumn(const QString& field, const QString& caption, int width) {
    return column(ColumnKind::Mask, field, caption, width);
}

Column pickListColumn(const QString& field, const QString& caption, int width, const QStringList& items) {
    Column c = column(ColumnKind::PickList, field, caption, width);
    c.pickItems = items;
    c.pickOnly = true;
    return c;
}

Column amountColumn(const QString& field, const QString& caption, int width) {
    // The money display format is applied as an ordinary number pattern first. The kind then
    // becomes Currency, so the grid opens a currency editor on it. fitText keeps even a width of 0
    // wide enough for the widest amount.
    Column c = numberColumn(field, caption, width, QString::fromLatin1(kMoneyDisplayFormat));
    c.kind = ColumnKind::Currency;
    c.fitText = QStringLiteral("-99,999,999.99");
    return c;
}

Column numberColumn(const QString& field, const QString& caption, int width, const QString& pattern) {
    Column c = column(ColumnKind::Mask, field, caption, width);
    c.displayFormat = pattern;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

Column dateColumn(const QString& field, const QString& caption, int width) {
    Column c = column(ColumnKind::Date, field, caption, width);
    c.alignment = Qt::AlignCenter;
    return c;
}

Column checkColumn(const QString& field, const QString& caption, int width) {
    return column(ColumnKind::Check, field, caption, width);
}

} // namespace controls
