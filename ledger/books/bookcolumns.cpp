/*
 * Builds the grid column descriptions and the level spin the book windows share. gridColumn picks
 * a column maker by kind and puts the column in a band; moneyColumn and centred are thin wrappers
 * over it and over the column's own centring.
 */
#include "ledger/books/bookcolumns.h"

#include "platform/controls/editors.h"

#include <QLineEdit>

namespace books {

controls::Column gridColumn(const QString& field, const QString& caption, int width,
                            controls::ColumnKind kind, int band) {
    using controls::ColumnKind;
    // Currency, Date and Check each have their own maker; every other kind, the default Mask
    // included, falls back to a text column.
    controls::Column c = kind == ColumnKind::Currency ? controls::amountColumn(field, caption, width)
                         : kind == ColumnKind::Date   ? controls::dateColumn(field, caption, width)
                         : kind == ColumnKind::Check  ? controls::checkColumn(field, caption, width)
                                                      : controls::textColumn(field, caption, width);
    return c.inBand(band);
}

controls::Column centred(controls::Column column) {
    return column.centred();
}

controls::Column moneyColumn(const QString& field, const QString& caption, int band, int width) {
    return gridColumn(field, caption, width, controls::ColumnKind::Currency, band);
}

controls::SpinEdit* levelSpin(QWidget* parent) {
    auto* spin = new controls::SpinEdit(parent);
    spin->setObjectName(QStringLiteral("dxSpinEdit2"));
    spin->setRange(1, 6);
    spin->setValue(1);
    // The spin's line edit is made read-only so the level changes only through the arrows; when no
    // QLineEdit child is found, this step is skipped.
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    return spin;
}

} // namespace books
