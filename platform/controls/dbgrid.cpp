/*
 * Wraps a QTableView over GridModel, which sits between the view and a source model and maps view
 * rows to source rows and back. Public row numbers are source rows; view rows stay inside. A
 * ModelCursor tracks the source's current row: a change of the view's current cell moves the
 * cursor, and a cursor move makes the view follow. The current column and scroll positions are
 * kept before a model reset and restored after it. GridView's key handling walks the tab-stop
 * columns, adds and removes rows, and leaves along the window's focus chain. BandBar and FooterBar
 * paint captions and footer text lined up under the header sections.
 */
#include "platform/controls/dbgrid.h"

#include "platform/controls/editors.h"
#include "platform/controls/griddelegate.h"
#include "platform/controls/gridmodel.h"
#include "platform/dialogs/dialogs.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace controls {

class GridView : public QTableView {
public:
    explicit GridView(DBGrid* grid) : QTableView(grid), m_grid(grid) {}
    using QTableView::edit;
    // True while a cell editor is open.
    bool editing() const { return state() == EditingState; }
    // The scroll ranges for the rows and columns as they are now.
    void layOut() { updateGeometries(); }

protected:
    // F2 and a double-click edit the figure from its end; a key, a click on
    // the current cell or Enter reaching it have it replaced.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        // The flag is set only around the base call that opens the editor, then reset, so an edit
        // started some other way later does not inherit it.
        m_grid->m_delegate->setEntryAtEnd(trigger == EditKeyPressed || trigger == DoubleClicked);
        const bool opened = QTableView::edit(index, trigger, event);
        m_grid->m_delegate->setEntryAtEnd(false);
        return opened;
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Receivers of keyPressed see the key first; if one marks it handled, the grid does
        // nothing more with it.
        if (m_grid->handleKeyHook(event))
            return;
        // The cell's button (Ctrl+Enter, F4), as a click on it in the editor.
        if (ButtonEdit::isButtonKey(event) && currentIndex().isValid() &&
            m_grid->m_model->column(currentIndex().column()).editorHasButton()) {
            // The signal carries the source row, not the view row.
            emit m_grid->buttonClicked(m_grid->currentRow(), currentIndex().column());
            return;
        }
        // Shift is still allowed in a plain key; only Ctrl and Alt make it not plain.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves to the next tab-stop cell and Shift+Enter to the previous one. With Ctrl
            // or Alt it falls through to the base view.
            if (plain) {
                if (event->modifiers() & Qt::ShiftModifier)
                    m_grid->movePrevious();
                else
                    m_grid->moveNext();
                return;
            }
            break;
        case Qt::Key_Tab:
            // Ctrl+Tab leaves any grid, also one whose cells Tab walks.
            if (event->modifiers() & Qt::ControlModifier) {
                m_grid->leave(!(event->modifiers() & Qt::ShiftModifier));
                return;
            }
            if (plain) {
                // Tab goes on to the window's next field from the last
                // cell when no row can follow; Shift+Tab back from the first.
                if (event->modifiers() & Qt::ShiftModifier)
                    leaveUnless(m_grid->stepPrevious(), false);
                else
                    leaveUnless(m_grid->stepNext(), true);
                return;
            }
            break;
        case Qt::Key_Backtab:
            // Backtab is always consumed: Ctrl leaves the grid backward, otherwise it steps back
            // and leaves from the first cell.
            if (event->modifiers() & Qt::ControlModifier)
                m_grid->leave(false);
            else
                leaveUnless(m_grid->stepPrevious(), false);
            return;
        case Qt::Key_Down:
            // Down on the last row appends a new row when the grid allows it; otherwise the base
            // view handles the key.
            if (plain && currentIndex().isValid() && currentIndex().row() == model()->rowCount() - 1 &&
                m_grid->appendRow())
                return;
            break;
        case Qt::Key_End:
            // The last row is the last of every row, also of a list whose
            // rows are still coming.
            if (event->modifiers() & Qt::ControlModifier)
                m_grid->m_model->fetchAll();
            break;
        case Qt::Key_Insert:
            // Insert without modifiers and Ctrl+Delete are consumed even when the insert or delete
            // does not happen.
            if (event->modifiers() == Qt::NoModifier) {
                m_grid->insertRow();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (event->modifiers() == Qt::ControlModifier) {
                m_grid->deleteRow();
                return;
            }
            break;
        default:
            break;
        }
        QTableView::keyPressEvent(event);
    }

private:
    // Focus leaves the grid only when the step found no cell to move to.
    void leaveUnless(bool moved, bool forward) {
        if (!moved)
            m_grid->leave(forward);
    }

    DBGrid* m_grid;
};

// The strips above and below the header and rows, cell by cell under the
// same sections as the header.
class Strip : public QWidget {
public:
    // Each strip is one text line plus 6 pixels high.
    explicit Strip(DBGrid* grid) : QWidget(grid), m_grid(grid) { setFixedHeight(fontMetrics().height() + 6); }

protected:
    virtual void paintCells(QPainter& p, const QHeaderView* header, int offset) = 0;

    void drawCell(QPainter& p, const QRect& cell, const QString& text, Qt::Alignment alignment) {
        p.setPen(palette().mid().color());
        // The frame is drawn one pixel smaller so its right and bottom edges fall inside the cell;
        // the text is inset 3 pixels on each side.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().buttonText().color());
        p.drawText(cell.adjusted(3, 0, -3, 0), int(alignment), text);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        paintCells(p, m_grid->m_view->horizontalHeader(), m_grid->barOffset());
    }

    DBGrid* m_grid;
};

class BandBar : public Strip {
public:
    using Strip::Strip;

protected:
    void paintCells(QPainter& p, const QHeaderView*, int) override {
        for (const DBGrid::BandSpan& span : m_grid->bandSpans()) {
            // A span whose band index has no caption, such as -1, is drawn empty.
            const bool named = span.band >= 0 && span.band < m_grid->m_bands.size();
            drawCell(p, QRect(span.left, 0, span.width, height()),
                     named ? m_grid->m_bands[span.band] : QString(), Qt::AlignCenter);
        }
    }
};

class FooterBar : public Strip {
public:
    using Strip::Strip;

protected:
    void paintCells(QPainter& p, const QHeaderView* header, int offset) override {
        // Each visible section gets a cell at its viewport position plus the bar offset, so the
        // footer follows horizontal scrolling.
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                drawCell(
                    p,
                    QRect(header->sectionViewportPosition(c) + offset, 0, header->sectionSize(c), height()),
                    m_grid->footerText(c), m_grid->m_model->column(c).alignment);
    }
};

DBGrid::DBGrid(QWidget* parent)
    : QWidget(parent), m_model(new GridModel(this)), m_view(new GridView(this)), m_bandBar(new BandBar(this)),
      m_footer(new FooterBar(this)), m_cursor(new ModelCursor(this)),
      m_deleteCaption(QStringLiteral("确认信息")), m_deleteText(QStringLiteral("确实要删除当前记录吗？")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bandBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    // Both strips stay hidden until setBandsVisible or setFooterVisible shows them.
    m_bandBar->hide();
    m_footer->hide();

    m_view->setModel(m_model);
    m_delegate = new GridDelegate(this);
    m_view->setItemDelegate(m_delegate);
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // With tab navigation on, Tab and Shift+Tab reach keyPressEvent instead of moving focus
    // directly.
    m_view->setTabKeyNavigation(true);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    // sectionClicked carries no modifiers, so the filter records them from the header's mouse
    // events for the lambda below.
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    setFocusProxy(m_view);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::onCurrentChanged);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(m_model->sourceRow(index.row())); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { clickHeader(section, m_headerModifiers & Qt::ShiftModifier); });
    // The strips draw at section positions, so any resize, move or scroll of the sections repaints
    // them.
    auto repaintBars = [this] {
        m_bandBar->update();
        m_footer->update();
    };
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, repaintBars);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaintBars);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintBars);
    // The footer text is only marked stale here; footerText recomputes it on the next paint.
    connect(m_model, &GridModel::footerChanged, this, [this] {
        m_footerDirty = true;
        m_footer->update();
    });
    // The place is kept just before a reset and restored just after it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DBGrid::keepPlace);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::returnToPlace);
    connect(m_cursor, &ModelCursor::rowChanged, this, &DBGrid::followCursor);
}

void DBGrid::setModel(QAbstractItemModel* model) {
    // Sort columns are cleared and the sort indicator hidden; widths are then applied again to the
    // existing columns.
    m_cursor->setModel(model);
    m_sortColumns.clear();
    m_model->setSource(model);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    applyWidths();
}

QAbstractItemModel* DBGrid::model() const {
    // Returns the source model, not the GridModel between it and the view.
    return m_model->source();
}
QTableView* DBGrid::view() const {
    return m_view;
}

int DBGrid::addColumn(const Column& column) {
    const int c = m_model->addColumn(column);
    // Widths are applied again for every column, not only the new one, and the index of the new
    // column is returned.
    applyWidths();
    return c;
}

int DBGrid::addMaskColumn(const QString& field, const QString& caption, int width, bool centredCaption,
                          const QColor& color, bool readOnly) {
    Column c = textColumn(field, caption, width).shaded(color);
    c.readOnly = readOnly;
    // The caption is left-aligned unless a centred caption is asked for.
    if (!centredCaption)
        c.captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return addColumn(c);
}

void DBGrid::clearColumns() {
    m_sortColumns.clear();
    m_model->clearColumns();
    // Resetting m_lastColumn makes the next current-cell change emit focusedColumnChanged again.
    m_lastColumn = -1;
}

int DBGrid::columnCount() const {
    return m_model->columnCount();
}
const Column& DBGrid::column(int c) const {
    return m_model->column(c);
}

void DBGrid::setColumn(int c, const Column& column) {
    m_model->setColumn(c, column);
    applyWidths();
}

int DBGrid::columnOfField(const QString& field) const {
    // The first case-insensitive match wins; -1 means no column has the field.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->column(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QList<DBGrid::BandSpan> DBGrid::bandSpans() const {
    QList<BandSpan> spans;
    const QHeaderView* header = m_view->horizontalHeader();
    const int n = header->count();
    // Neighbouring sections in visual order with the same band form one span, and hidden ones add
    // no width. Bands 0, 0, 1 of widths 60, 40, 80 give spans of width 100 and 80. The same band
    // split by another gives two spans.
    for (int visual = 0; visual < n;) {
        const int first = header->logicalIndex(visual);
        BandSpan span{m_model->column(first).band, header->sectionViewportPosition(first) + barOffset(), 0};
        for (; visual < n && m_model->column(header->logicalIndex(visual)).band == span.band; ++visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                span.width += header->sectionSize(header->logicalIndex(visual));
        spans << span;
    }
    return spans;
}

int DBGrid::addBand(const QString& caption) {
    m_bands << caption;
    m_bandBar->update();
    // Returns the new band's index, the value a column's band refers to.
    return int(m_bands.size()) - 1;
}

void DBGrid::clearBands() {
    m_bands.clear();
    m_bandBar->update();
}

void DBGrid::setBandsVisible(bool visible) {
    m_bandBar->setVisible(visible);
}
bool DBGrid::bandsVisible() const {
    // isHidden reports the setting even while the grid itself is not shown.
    return !m_bandBar->isHidden();
}
void DBGrid::setFooterVisible(bool visible) {
    m_footer->setVisible(visible);
}
bool DBGrid::footerVisible() const {
    return !m_footer->isHidden();
}
void DBGrid::setReadOnly(bool readOnly) {
    m_model->setReadOnly(readOnly);
}
bool DBGrid::isReadOnly() const {
    return m_model->isReadOnly();
}

void DBGrid::setRowSelect(bool rowSelect) {
    m_rowSelect = rowSelect;
    m_view->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DBGrid::setDeleteConfirmation(bool ask, const QString& caption, const QString& text) {
    m_confirmDelete = ask;
    // An empty caption or text keeps the one already set.
    if (!caption.isEmpty())
        m_deleteCaption = caption;
    if (!text.isEmpty())
        m_deleteText = text;
}

void DBGrid::setRowColor(std::function<QColor(int row)> color) {
    m_model->setRowColor(std::move(color));
    m_view->viewport()->update();
}

int DBGrid::rowCount() const {
    return m_model->rowCount();
}

int DBGrid::currentRow() const {
    const QModelIndex i = m_view->currentIndex();
    // Returns a source row, or -1 with no current cell.
    return i.isValid() ? m_model->sourceRow(i.row()) : -1;
}

int DBGrid::currentColumn() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() : -1;
}

void DBGrid::setCurrentCell(int row, int column) {
    // Takes a source row; a row or column outside the grid is ignored by focusCell.
    focusCell(m_model->viewRow(row), column);
}

// A cell still being edited is dropped, not stored: once this body is done
// the editor's focus-out would reach the delegate while the columns, the
// signals' receivers and this object itself are already gone.
DBGrid::~DBGrid() {
    cancelEdit();
}

bool DBGrid::isEditing() const {
    return m_view->editing();
}

QString DBGrid::editorText() const {
    // While editing, returns the open editor's text; otherwise the current cell's display text, or
    // empty with no current cell.
    if (isEditing() && m_delegate->openEditor())
        return GridDelegate::editorText(m_delegate->openEditor());
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_model->displayText(i.row(), i.column()) : QString();
}

void DBGrid::cancelEdit() {
    if (QWidget* editor = m_delegate->openEditor(); editor && isEditing())
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DBGrid::focusCell(int viewRow, int column) {
    if (viewRow < 0 || column < 0 || column >= m_model->columnCount() || viewRow >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(viewRow, column);
    // Setting the index triggers onCurrentChanged, which moves the cursor.
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

void DBGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    const int row = current.isValid() ? m_model->sourceRow(current.row()) : -1;
    const int column = current.isValid() ? current.column() : -1;
    // Signals fire only on a real change. Because setting an unchanged index emits nothing, the
    // cursor-to-view loop through followCursor stops after one round.
    if (row != m_lastRow) {
        m_lastRow = row;
        if (row >= 0)
            m_cursor->setRow(row);
        emit focusedRowChanged(row);
    }
    if (column != m_lastColumn) {
        m_lastColumn = column;
        emit focusedColumnChanged(column);
    }
}

void DBGrid::followCursor(int row) {
    const int viewRow = m_model->viewRow(row);
    // A source row with no view row is ignored. The current column is kept, otherwise the first
    // tab stop, otherwise 0.
    if (viewRow < 0)
        return;
    const int column =
        currentColumn() >= 0 ? currentColumn() : (tabColumns().isEmpty() ? 0 : tabColumns().first());
    focusCell(viewRow, column);
}

void DBGrid::keepPlace() {
    // Only the column and the scroll values are kept; the row comes back from the cursor.
    m_place.column = currentColumn();
    m_place.horizontal = m_view->horizontalScrollBar()->value();
    m_place.vertical = m_view->verticalScrollBar()->value();
    m_place.kept = true;
}

void DBGrid::returnToPlace() {
    // m_lastRow is reset so the restored row emits focusedRowChanged even if its number did not
    // change.
    m_lastRow = -1;
    // The kept place is taken and cleared, so each one is used once.
    const Place place = std::exchange(m_place, Place{});
    const int viewRow = m_model->viewRow(m_cursor->row() >= 0 ? m_cursor->row() : 0);
    // With no kept place, a column that no longer exists, or a row not in the view, it falls back
    // to following the cursor, or row 0.
    if (!place.kept || place.column < 0 || place.column >= m_model->columnCount() || viewRow < 0) {
        followCursor(m_cursor->row() >= 0 ? m_cursor->row() : 0);
        return;
    }
    // The view has dropped its current cell and may have laid out its rows
    // anew: the cell and the scroll come back, and the view scrolls only when
    // the row is no longer in sight.
    m_view->layOut();
    m_view->horizontalScrollBar()->setValue(place.horizontal);
    m_view->verticalScrollBar()->setValue(place.vertical);
    const QModelIndex index = m_model->index(viewRow, place.column);
    m_view->setCurrentIndex(index);
    const QRect cell = m_view->visualRect(index);
    if (!m_view->viewport()->rect().intersects(cell) || cell.isEmpty())
        m_view->scrollTo(index);
}

void DBGrid::applyWidths() {
    QHeaderView* header = m_view->horizontalHeader();
    // The cell's text margins, as the view's style draws them.
    const int margins = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Column& col = m_model->column(c);
        const int fit =
            col.fitText.isEmpty() ? 0 : m_view->fontMetrics().horizontalAdvance(col.fitText) + margins + 4;
        header->resizeSection(c, std::max(col.width, fit));
        header->setSectionHidden(c, !m_model->column(c).visible);
    }
    m_bandBar->update();
    m_footer->update();
}

QList<int> DBGrid::tabColumns() const {
    QList<int> out;
    const QHeaderView* header = m_view->horizontalHeader();
    // Tab stops in visual order, leaving out hidden columns.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c) && m_model->column(c).tabStop)
            out << c;
    }
    return out;
}

bool DBGrid::canEdit() const {
    return model() && !isReadOnly();
}

bool DBGrid::canChangeRows() const {
    // Rows can change only with a source model, not read-only, and without fixed rows.
    return canEdit() && !m_fixedRows;
}

void DBGrid::leave(bool forward) {
    // The window's focus chain past the grid's own widgets.
    QWidget* w = m_view;
    do {
        // The walk skips the grid and its children, widgets without Tab focus, and disabled or
        // hidden widgets. If it comes back to the view, focus stays where it is.
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != m_view && (isAncestorOf(w) || w == this || !(w->focusPolicy() & Qt::TabFocus) ||
                             !w->isEnabled() || !w->isVisibleTo(window())));
    if (w != m_view)
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void DBGrid::moveNext() {
    stepNext();
}

void DBGrid::movePrevious() {
    stepPrevious();
}

// Returns false with no tab stops, no rows, or past the last row when no row can be added; the Tab
// handler then leaves the grid.
bool DBGrid::stepNext() {
    const QList<int> columns = tabColumns();
    if (columns.isEmpty())
        return false;
    const QModelIndex cur = m_view->currentIndex();
    int viewRow = cur.isValid() ? cur.row() : 0;
    int column = columns.first();
    if (cur.isValid()) {
        const qsizetype at = columns.indexOf(cur.column());
        const int visualNow = m_view->horizontalHeader()->visualIndex(cur.column());
        qsizetype next = -1;
        // On a tab stop it takes the next stop; on any other column, the first stop to its right
        // in visual order.
        if (at >= 0)
            next = at + 1;
        else // on a column that is no tab stop: the next stop to its right
            for (qsizetype i = 0; i < columns.size() && next < 0; ++i)
                if (m_view->horizontalHeader()->visualIndex(columns[i]) > visualNow)
                    next = i;
        if (next >= 0 && next < columns.size()) {
            column = columns[next];
        } else {
            // Past the last stop it moves to the next row's first stop, which column still holds.
            ++viewRow;
            if (viewRow >= m_model->rowCount()) {
                // Past the last row: a new one when the grid can take it.
                if (!appendRow())
                    return false;
                viewRow = m_model->rowCount() - 1;
            }
        }
    } else if (m_model->rowCount() == 0) {
        return false;
    }
    focusCell(viewRow, column);
    // With immediate editing on, the editor opens on the new cell, except in check columns.
    if (m_immediateEditor && m_model->isEditable(column) && m_model->column(column).kind != ColumnKind::Check)
        m_view->edit(m_model->index(viewRow, column));
    return true;
}

bool DBGrid::stepPrevious() {
    const QList<int> columns = tabColumns();
    const QModelIndex cur = m_view->currentIndex();
    if (columns.isEmpty() || !cur.isValid())
        return false;
    const qsizetype at = columns.indexOf(cur.column());
    // From the first stop it moves to the previous row's last stop; from row 0 it returns false.
    if (at > 0) {
        focusCell(cur.row(), columns[at - 1]);
    } else if (cur.row() > 0) {
        focusCell(cur.row() - 1, columns.last());
    } else {
        return false;
    }
    return true;
}

bool DBGrid::appendRow() {
    // A new row goes after the source's last row.
    return canChangeRows() && newRowAt(model()->rowCount());
}

bool DBGrid::insertRow() {
    // The new row is inserted at the current source row, or at 0 with none.
    return canChangeRows() && newRowAt(std::max(0, currentRow()));
}

bool DBGrid::newRowAt(int row) {
    if (!model()->insertRows(row, 1))
        return false;
    const QList<int> columns = tabColumns();
    // Focus moves to the new row's first tab stop, found through its view row.
    focusCell(m_model->viewRow(row), columns.isEmpty() ? 0 : columns.first());
    return true;
}

bool DBGrid::deleteRow() {
    QAbstractItemModel* source = model();
    const int row = currentRow();
    if (!canChangeRows() || row < 0)
        return false;
    if (m_confirmDelete) {
        // The question defaults to No, and any answer but Yes cancels.
        if (dialogs::ask(this, m_deleteCaption, m_deleteText, dialogs::Icon::Question,
                         {dialogs::Button::Yes, dialogs::Button::No},
                         dialogs::Button::No) != dialogs::Button::Yes)
            return false;
    }
    const int viewRow = m_model->viewRow(row);
    const int column = std::max(0, currentColumn());
    if (!source->removeRows(row, 1))
        return false;
    // Focus stays on the same view row and column, or moves to the last row when the deleted row
    // was the last.
    if (m_model->rowCount() > 0)
        focusCell(std::min(viewRow, m_model->rowCount() - 1), column);
    return true;
}

QString DBGrid::footerText(int column) const {
    // One stale mark recomputes the whole cache; a column outside it yields empty text.
    if (m_footerDirty) {
        m_footerCache.clear();
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_footerCache << m_model->footerText(c);
        m_footerDirty = false;
    }
    return column >= 0 && column < m_footerCache.size() ? m_footerCache[column] : QString();
}

Money DBGrid::footerSum(int column) const {
    return m_model->footerSum(column);
}

void DBGrid::refreshFooter() {
    m_footerDirty = true;
    m_footer->update();
}

SortState DBGrid::sortState(int column) const {
    return column >= 0 && column < m_model->columnCount() ? m_model->column(column).sort : SortState::None;
}

void DBGrid::clearSort() {
    for (int c : std::as_const(m_sortColumns)) {
        Column col = m_model->column(c);
        col.sort = SortState::None;
        m_model->setColumn(c, col);
    }
    m_sortColumns.clear();
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    const int row = currentRow();
    // Sorting is cleared, and the cursor row is brought back into view.
    m_model->sortBy({});
    if (row >= 0)
        followCursor(row);
}

void DBGrid::clickHeader(int column, bool shift) {
    if (column < 0 || column >= m_model->columnCount())
        return;
    // Without Shift, every other sort column is reset and dropped; with Shift they stay, and the
    // clicked column joins the end, so the list order is the sort priority. Click A, then
    // Shift+click B, gives [A, B] ascending; a plain click on B then gives [B] descending.
    if (!shift) {
        for (int c : std::as_const(m_sortColumns)) {
            if (c == column)
                continue;
            Column col = m_model->column(c);
            col.sort = SortState::None;
            m_model->setColumn(c, col);
        }
        m_sortColumns.removeIf([column](int c) { return c != column; });
    }
    Column col = m_model->column(column);
    col.sort = col.sort == SortState::Ascending ? SortState::Descending : SortState::Ascending;
    m_model->setColumn(column, col);
    if (!m_sortColumns.contains(column))
        m_sortColumns << column;
    QHeaderView* header = m_view->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_sortColumns.first(),
                             m_model->column(m_sortColumns.first()).sort == SortState::Descending
                                 ? Qt::DescendingOrder
                                 : Qt::AscendingOrder);
    // The signal goes out first; the grid sorts rows itself only when local sorting is on.
    emit headerClicked(column, col.sort, shift);
    if (m_localSort) {
        const int row = currentRow();
        m_model->sortBy(m_sortColumns);
        if (row >= 0)
            followCursor(row);
    }
}

bool DBGrid::validateCell(int viewRow, int column, const QString& text) {
    // Any receiver can set accept to false; with no receiver, the text is accepted.
    bool accept = true;
    emit cellValidate(m_model->sourceRow(viewRow), column, text, &accept);
    return accept;
}

void DBGrid::cellWasEdited(int viewRow, int column, const QString& text) {
    emit cellEdited(m_model->sourceRow(viewRow), column, text);
}

bool DBGrid::handleKeyHook(QKeyEvent* event) {
    bool handled = false;
    emit keyPressed(event->key(), event->modifiers(), &handled);
    return handled;
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->horizontalHeader()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        m_headerModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    return QWidget::eventFilter(watched, event);
}

int DBGrid::barOffset() const {
    // The header's sections start after the view's frame and any visible vertical header, so the
    // strips shift by that much.
    return m_view->frameWidth() +
           (m_view->verticalHeader()->isHidden() ? 0 : m_view->verticalHeader()->width());
}

} // namespace controls
