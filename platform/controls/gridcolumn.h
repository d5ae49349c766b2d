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
    PickList, // text chosen from (or, unless pickOnly, typed beside) a fixed list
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
    bool pickOnly = false; // PickList columns: only an item of the list, nothing typed beside it

    // Lookup columns: the row of lookupModel whose lookupKeyField equals the
    // field's value; its lookupListField is shown.
    QPointer<QAbstractItemModel> lookupModel;
    QString lookupKeyField;
    QString lookupListField;

    FooterKind footer = FooterKind::None;
    QString footerFormat;

    SortState sort = SortState::None;

    // The column is kept wide enough to show this text whole in the grid's
    // font (an amount column: its widest amount), whatever `width` says.
    QString fitText;

    bool editorHasButton() const { return hasButton || kind == ColumnKind::Button; }

    // Chained changes to a column made by one of the functions below:
    // typed in (true) or read-only and passed over by Enter and Tab (false).
    Column& editable(bool typed = true) {
        readOnly = !typed;
        tabStop = typed;
        return *this;
    }
    Column& centred() {
        alignment = Qt::AlignCenter;
        return *this;
    }
    Column& shaded(const QColor& background) {
        color = background;
        return *this;
    }
    Column& shown(bool on) {
        visible = on;
        return *this;
    }
    Column& inBand(int index) {
        band = index;
        return *this;
    }
};

// The columns windows make, read-only (Enter and Tab still stop on them in a
// read-only grid) with their captions centred until changed. A text column.
Column textColumn(const QString& field, const QString& caption, int width);
// An amount: two decimals with thousands separators (zero shows blank),
// right-aligned, never narrower than "-99,999,999.99".
Column amountColumn(const QString& field, const QString& caption, int width = 0);
// A number shown with its own display pattern ("#", "0.####"), right-aligned,
// typed as text.
Column numberColumn(const QString& field, const QString& caption, int width, const QString& pattern);
// A date, shown "yyyy-MM-dd" without its time.
Column dateColumn(const QString& field, const QString& caption, int width = 90);
// A check box storing 1 and 0.
Column checkColumn(const QString& field, const QString& caption, int width = 40);
// One of `items`, chosen from their drop-down list; nothing else is taken.
Column pickListColumn(const QString& field, const QString& caption, int width, const QStringList& items);

} // namespace controls
