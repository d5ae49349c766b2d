#include "bookcolumns.h"

#include "displayformat.h"
#include "editors.h"

#include <QLineEdit>

namespace books {

controls::Column gridColumn(const QString& field, const QString& caption, int width,
                            controls::ColumnKind kind, int band) {
    controls::Column c;
    c.kind = kind;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = true;
    c.band = band;
    c.captionAlignment = Qt::AlignCenter;
    if (kind == controls::ColumnKind::Currency) {
        c.displayFormat = QString::fromLatin1(kMoneyDisplayFormat);
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    return c;
}

controls::Column centred(controls::Column column) {
    column.alignment = Qt::AlignCenter;
    return column;
}

controls::Column moneyColumn(const QString& field, const QString& caption, int band, int width) {
    return gridColumn(field, caption, width, controls::ColumnKind::Currency, band);
}

controls::SpinEdit* levelSpin(QWidget* parent) {
    auto* spin = new controls::SpinEdit(parent);
    spin->setObjectName(QStringLiteral("dxSpinEdit2"));
    spin->setRange(1, 6);
    spin->setValue(1);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    return spin;
}

} // namespace books
