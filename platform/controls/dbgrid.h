#pragma once
// The data-aware grid. The window defines its columns (see gridcolumn.h);
// each reads a field of the bound model by name. Rows given to and taken
// from the grid's API are the model's rows, whatever the grid's sort; columns
// are the grid's own. The grid and a model's cursor follow each other.
//
// Keys: Enter and Tab move to the next cell that is a tab stop and on to the
// next row; past the last row of an editable grid they append a row, and so
// does Down on the last row. Where no row can follow, Tab goes on from the
// last cell to the window's next field (Shift+Tab from the first cell to the
// previous one), as it does between other fields; Ctrl+Tab leaves any grid. Insert inserts a row before the
// current one, Ctrl+Delete deletes the current row after asking. A grid whose rows are fixed (setFixedRows)
// does neither: its cells are typed in, its rows are what the window read.
//
// When the model is reset under it (rows written and read back, a set
// reopened), the grid stays on the model's cursor in the column it stood in,
// scrolled as it was as far as that row stays in sight.

#include "platform/controls/gridcolumn.h"
#include "platform/controls/modelfields.h"
#include "platform/money/money.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QKeyEvent;
class QTableView;

namespace controls {

class GridModel;
class GridView;
class BandBar;
class FooterBar;
class GridDelegate;

class DBGrid : public QWidget {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    QTableView* view() const;

    // Columns.
    int addColumn(const Column& column);
    // A text column made at run time: field, caption, width, centred caption,
    // colour and read-only flag.
    int addMaskColumn(const QString& field, const QString& caption, int width, bool centredCaption = true,
                      const QColor& color = QColor(), bool readOnly = false);
    void clearColumns();
    int columnCount() const;
    const Column& column(int c) const;
    void setColumn(int c, const Column& column);
    // The first column showing that field, -1 when none.
    int columnOfField(const QString& field) const;

    // Bands: captions over groups of neighbouring columns (Column::band).
    int addBand(const QString& caption);
    void clearBands();
    QStringList bands() const { return m_bands; }
    // Neighbouring columns under one band, as drawn: x from the grid's left.
    struct BandSpan {
        int band = -1;
        int left = 0;
        int width = 0;
    };
    QList<BandSpan> bandSpans() const;
    void setBandsVisible(bool visible);
    bool bandsVisible() const;

    // Behaviour.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // No row is appended, inserted or deleted through the grid.
    void setFixedRows(bool fixed) { m_fixedRows = fixed; }
    bool fixedRows() const { return m_fixedRows; }
    void setRowSelect(bool rowSelect);
    bool rowSelect() const { return m_rowSelect; }
    // Opens the editor as soon as Enter or Tab reach an editable cell.
    void setImmediateEditor(bool immediate) { m_immediateEditor = immediate; }
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    // Header clicks sort the rows here (on by default); when off they only
    // mark the columns and raise headerClicked, for windows that re-query.
    void setLocalSort(bool local) { m_localSort = local; }
    // The question asked before a row is deleted; no question when disabled.
    void setDeleteConfirmation(bool ask, const QString& caption = QString(), const QString& text = QString());
    // Background of a whole row (model row), or an invalid colour for the
    // grid's own; never applied to selected cells.
    void setRowColor(std::function<QColor(int row)> color);

    // Cursor.
    int rowCount() const;
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    bool isEditing() const;
    QString editorText() const;
    // Closes the open cell editor, dropping what was typed in it.
    void cancelEdit();

    // Rows; each returns false when nothing was done.
    bool appendRow();
    bool insertRow();
    bool deleteRow();

    // Footer.
    QString footerText(int column) const;
    Money footerSum(int column) const;
    void refreshFooter();

    // Sorting.
    SortState sortState(int column) const;
    QList<int> sortColumns() const { return m_sortColumns; }
    void clearSort();
    // As a click on the header does; shift adds the column to the sort.
    void clickHeader(int column, bool shift);

    // Enter and Tab, one cell on; false when there was no cell to go to.
    bool stepNext();
    bool stepPrevious();
    // The focus goes to the window's next (previous) field beyond the grid.
    void leave(bool forward);

    // Used by the grid's own editors.
    bool validateCell(int viewRow, int column, const QString& text);
    void cellWasEdited(int viewRow, int column, const QString& text);
    bool handleKeyHook(QKeyEvent* event);

public slots:
    void moveNext();
    void movePrevious();

signals:
    void rowDoubleClicked(int row);
    void focusedRowChanged(int row);
    void focusedColumnChanged(int column);
    // Before a typed value is stored; set *accept to false to refuse it (the
    // cell keeps its value).
    void cellValidate(int row, int column, const QString& text, bool* accept);
    void cellEdited(int row, int column, const QString& text);
    void buttonClicked(int row, int column);
    void headerClicked(int column, controls::SortState state, bool shift);
    // Every key the grid is about to handle, and Enter and Tab in its cell
    // editors (isEditing() and editorText() tell the state); set *handled to
    // true to take the key over.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridView;
    friend class Strip;
    friend class BandBar;
    friend class FooterBar;
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void followCursor(int row);
    void applyWidths();
    QList<int> tabColumns() const;
    void focusCell(int viewRow, int column);
    int barOffset() const;
    bool canEdit() const;
    bool canChangeRows() const;
    bool newRowAt(int row);
    void keepPlace();
    void returnToPlace();

    GridModel* m_model;
    GridView* m_view;
    GridDelegate* m_delegate;
    BandBar* m_bandBar;
    FooterBar* m_footer;
    ModelCursor* m_cursor;
    QStringList m_bands;
    QList<int> m_sortColumns;
    mutable QStringList m_footerCache;
    mutable bool m_footerDirty = true;
    Qt::KeyboardModifiers m_headerModifiers;
    bool m_rowSelect = false;
    bool m_immediateEditor = false;
    bool m_localSort = true;
    bool m_fixedRows = false;
    // Where the grid stood when its model began a reset.
    struct Place {
        int column = -1;
        int horizontal = 0;
        int vertical = 0;
        bool kept = false;
    } m_place;
    bool m_confirmDelete = true;
    QString m_deleteCaption;
    QString m_deleteText;
    int m_lastRow = -1;
    int m_lastColumn = -1;
};

} // namespace controls
