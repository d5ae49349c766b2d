#pragma once
// What the book windows share: read-only grid columns with centred
// captions (the grid's column helpers of every window), amounts in the
// books' display format, and the level spin.

#include "platform/controls/gridcolumn.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace controls {
class SpinEdit;
}

namespace books {

controls::Column gridColumn(const QString& field, const QString& caption, int width,
                            controls::ColumnKind kind = controls::ColumnKind::Mask, int band = -1);
controls::Column centred(controls::Column column);
controls::Column moneyColumn(const QString& field, const QString& caption, int band = -1, int width = 110);

// The deepest level a book shows, 1..6, moved by its arrows only; 1 at first.
controls::SpinEdit* levelSpin(QWidget* parent);

} // namespace books
