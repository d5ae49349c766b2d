#pragma once
// A column of the data-aware grid: what it shows of which field, and how.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace controls {

enum class ColumnKind {
    Mask,     // text, with an optional input mask and button
    Currency, // an amount shown with a display format
    Date,
    Check,    // stores 1 and 0
    PickList, // text chosen from (or typed beside) a fixed list
    Lookup,   // stores a key, shows the list field of the row with that key in another model
    Button,   // text with a button that raises the grid's buttonClicked
};

enum class FooterKind {
    None,
    Sum,   // exact sum of the column, shown with the footer format
    Count, // number of rows; a format without digit placeholders ("合计：") is shown as it is
    Text,  // the footer format itself
};

enum class SortState { None, Ascending, Descending };

struct Column {
    ColumnKind kind = ColumnKind::Mask;
    QString field;
    QString caption;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color; // cell background; the grid's own when invalid
    bool readOnly = false;
    bool visible = true;
    bool tabStop = true;    // Enter and Tab stop on it
    bool hasButton = false; // a button in the editor (always for ColumnKind::Button)
    int band = -1;          // index of the band above it, -1 for none

    QString inputMask;     // Mask columns
    int maxLength = 0;     // 0: no limit
    QString displayFormat; // Currency columns, and any column holding numbers
    int decimals = 2;      // Currency columns without a display format
    QStringList pickItems; // PickList columns

    // Lookup columns: the row of lookupModel whose lookupKeyField equals the
    // field's value; its lookupListField is shown.
    QPointer<QAbstractItemModel> lookupModel;
    QString lookupKeyField;
    QString lookupListField;

    FooterKind footer = FooterKind::None;
    QString footerFormat;

    SortState sort = SortState::None;

    bool editorHasButton() const { return hasButton || kind == ColumnKind::Button; }
};

} // namespace controls
