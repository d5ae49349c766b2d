#pragma once
// The grid columns and in-memory row sets the book windows share: read-only
// columns with centred captions, amounts in the books' display format, and
// a row set opened empty with the columns a book shows, the level spin.

#include "gridcolumn.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace controls {
class SpinEdit;
}
namespace db {
class Query;
}

namespace books {

controls::Column gridColumn(const QString& field, const QString& caption, int width,
                            controls::ColumnKind kind = controls::ColumnKind::Mask, int band = -1);
controls::Column centred(controls::Column column);
controls::Column moneyColumn(const QString& field, const QString& caption, int band = -1, int width = 110);

// The deepest level a book shows, 1..6, moved by its arrows only; 1 at first.
controls::SpinEdit* levelSpin(QWidget* parent);

// Opens `query` as an empty in-memory row set on "select <selectList> from
// account where 1=2" (columns of the voucher lines and aliases of them), the
// listed columns holding amounts; it is never written.
void openMemoryRows(db::Query& query, const QString& selectList, const QStringList& moneyColumns);

} // namespace books
