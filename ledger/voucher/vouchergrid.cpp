/*
 * Shows the voucher's lines in a DBGrid over VoucherLineModel and keeps one AmountEdit laid over
 * the current amount cell, the grid's own amount columns being read-only. Keys reach onKey: Insert
 * adds a line, Ctrl+Delete and Enter on an empty summary or account go out as signals, and other
 * plain keys on an amount cell start the amount editor. bindAmountEditor records the row and side
 * the typing belongs to, and leaveAmountEditor writes the typed amount into that recorded cell,
 * then moves the cursor by the key that left. placeAmountEditor keeps the editor over the cursor's
 * cell through cell moves, scrolls and column resizes. Inserting and deleting lines are refused on
 * another operator's voucher.
 */
#include "ledger/voucher/vouchergrid.h"

#include "core/syspublic.h"
#include "ledger/voucher/amountcells.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/money/displayformat.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace ledger {

namespace {

// Caption of the summary column's footer, beside the two amount sums.
const QString kFooterCaption = QStringLiteral("合计：  ");
const QString kDeleteLineQuestion = QStringLiteral("是否删除当前分录？  ");

} // namespace

VoucherGrid::VoucherGrid(Voucher& voucher, VoucherLineModel* model, QWidget* window)
    : QObject(window), m_voucher(voucher), m_model(model), m_grid(new controls::DBGrid(window)) {
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    addColumns();

    // One delegate is shared by both amount columns.
    auto* cells = new AmountCellDelegate(window);
    for (VoucherLineModel::Field f : {VoucherLineModel::Jfje, VoucherLineModel::Dfje})
        m_grid->view()->setItemDelegateForColumn(column(f), cells);

    // A child of the viewport, so a cell's visualRect can serve directly as its geometry; it stays
    // hidden until placeAmountEditor finds the cursor on an amount column.
    m_amount = new AmountEdit(m_grid->view()->viewport());
    m_amount->setObjectName(QStringLiteral("sncDBCurrencyInplaceEdit"));
    m_amount->hide();

    connect(m_grid, &controls::DBGrid::keyPressed, this, &VoucherGrid::onKey);
    connect(m_grid, &controls::DBGrid::focusedRowChanged, this, &VoucherGrid::onCellMoved);
    connect(m_grid, &controls::DBGrid::focusedColumnChanged, this, &VoucherGrid::onCellMoved);
    // Scrolling either way or resizing a column moves the cell under the editor, so each of these
    // places it again.
    connect(m_grid->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &VoucherGrid::placeAmountEditor);
    connect(m_grid->view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &VoucherGrid::placeAmountEditor);
    connect(m_grid->view()->horizontalHeader(), &QHeaderView::sectionResized, this,
            &VoucherGrid::placeAmountEditor);
    connect(m_amount, &AmountEdit::leave, this, &VoucherGrid::leaveAmountEditor);
    // Clicked or double-clicked into, the editor types into its cell too.
    connect(m_amount, &AmountEdit::typingStarted, this, &VoucherGrid::bindAmountEditor);
}

void VoucherGrid::addColumns() {
    using controls::Column;
    using controls::ColumnKind;
    using controls::FooterKind;
    // The grid gets exactly these five columns in this order; column() finds each by field name,
    // not by position.
    m_grid->clearColumns();

    Column summary;
    summary.field = VoucherLineModel::fieldName(VoucherLineModel::Pzzy);
    summary.caption = QStringLiteral("摘要");
    summary.width = 240;
    summary.hasButton = true;
    summary.maxLength = 40;
    summary.footer = FooterKind::Text;
    summary.footerFormat = kFooterCaption;
    m_grid->addColumn(summary);

    Column account;
    account.field = VoucherLineModel::fieldName(VoucherLineModel::Itembm);
    account.caption = QStringLiteral("科目编码");
    account.width = 120;
    account.hasButton = true;
    account.maxLength = 20;
    m_grid->addColumn(account);

    Column name;
    name.field = VoucherLineModel::fieldName(VoucherLineModel::Kmmc);
    name.caption = QStringLiteral("科目名称");
    name.width = 220;
    name.readOnly = true;
    name.tabStop = false;
    m_grid->addColumn(name);

    // Debit then credit, alike but for the caption; both footers sum their column in
    // kMoneyDisplayFormat.
    for (VoucherLineModel::Field f : {VoucherLineModel::Jfje, VoucherLineModel::Dfje}) {
        Column amount;
        amount.kind = ColumnKind::Currency;
        amount.field = VoucherLineModel::fieldName(f);
        amount.caption =
            f == VoucherLineModel::Jfje ? QStringLiteral("借方金额") : QStringLiteral("贷方金额");
        amount.width = 180;
        amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // Typed in the amount editor laid over the cell, never in the grid's.
        amount.readOnly = true;
        amount.displayFormat = QStringLiteral("#.##");
        amount.footer = FooterKind::Sum;
        amount.footerFormat = QString::fromLatin1(kMoneyDisplayFormat);
        m_grid->addColumn(amount);
    }
    m_grid->setFooterVisible(true);
    m_grid->setImmediateEditor(true);
    // The grid asks nothing before deleting; deleteCurrentLine does its own asking.
    m_grid->setDeleteConfirmation(false);
}

int VoucherGrid::column(VoucherLineModel::Field field) const {
    return m_grid->columnOfField(VoucherLineModel::fieldName(field));
}

// Without a valid row only the focus moves; a column of -1 keeps the grid's current column, or 0
// when it has none.
void VoucherGrid::focus(int row, int column) {
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentCell(row, column >= 0 ? column : std::max(0, m_grid->currentColumn()));
    m_grid->view()->setFocus();
}

void VoucherGrid::keyboardBack() {
    m_grid->view()->setFocus();
}

void VoucherGrid::goOnFrom(int row, VoucherLineModel::Field field) {
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentCell(row, column(field));
    keyboardBack();
}

void VoucherGrid::refreshFooter() {
    m_grid->refreshFooter();
}

// Key 0 leaves the amount editor without moving the cursor.
void VoucherGrid::commitTyping() {
    if (m_amount->isTyping())
        leaveAmountEditor(0, Qt::NoModifier, true);
    // Taking the focus from a cell editor stores its text and closes it.
    if (m_grid->isEditing())
        m_grid->view()->setFocus();
}

void VoucherGrid::stopTyping() {
    m_amount->stopTyping();
}

void VoucherGrid::prepare() {
    m_amount->setFont(m_grid->view()->font());
    m_amount->stopTyping();
}

// Shows the voucher's refusal message when there is one, and reports whether there was.
bool VoucherGrid::refusedOnOthers() const {
    const std::optional<VoucherOutcome> refusal = m_voucher.othersVoucherRefusal();
    if (refusal)
        show_info(refusal->message);
    return refusal.has_value();
}

void VoucherGrid::insertLine(int at) {
    if (refusedOnOthers())
        return;
    // insertRows makes the new row current, so the focus lands on its summary.
    m_model->insertRows(at, 1);
    focus(at, column(VoucherLineModel::Pzzy));
}

bool VoucherGrid::deleteCurrentLine() {
    const int row = m_model->currentRow();
    // No lines or no current row: nothing is deleted.
    if (m_model->rowCount() == 0 || row < 0)
        return false;
    if (refusedOnOthers())
        return false;
    const VoucherLine& l = *m_model->line(row);
    // Only a line with an account and a nonzero amount is asked about; a blank or amountless line
    // goes silently, and a "no" keeps the line.
    if (!l.itembm.trimmed().isEmpty() && (!l.jfje.isZero() || !l.dfje.isZero()) &&
        !ask_confirm(kDeleteLineQuestion))
        return false;
    // Typing is dropped first, so the editor's recorded row, which after the removal names the
    // next line, is never written.
    m_amount->stopTyping();
    m_model->removeRows(row, 1);
    refreshFooter();
    placeAmountEditor();
    return true;
}

void VoucherGrid::swapCurrentLine() {
    VoucherLine* l = m_model->current();
    if (!l)
        return;
    // The footer is refreshed because each amount column's total changes with the swap.
    std::swap(l->jfje, l->dfje);
    m_model->lineChanged(m_model->currentRow());
    refreshFooter();
}

void VoucherGrid::balanceCurrentLine() {
    const int row = m_model->currentRow();
    VoucherLine* l = m_model->current();
    if (!l)
        return;
    // Cleared first, so the sums below leave this line out. Example: the other lines' debits
    // 500.00 and credits 300.00 give a difference of 200.00, which goes to this line's credit;
    // reversed, 200.00 goes to its debit; with equal sums both stay zero.
    l->jfje = l->dfje = Money();
    Money debit, credit;
    for (const VoucherLine& each : m_voucher.lines) {
        debit += each.jfje;
        credit += each.dfje;
    }
    const Money difference = debit - credit;
    if (difference.cents() > 0)
        l->dfje = difference;
    else if (difference.cents() < 0)
        l->jfje = -difference;
    m_model->lineChanged(row);
    refreshFooter();
}

bool VoucherGrid::isTypingAmount() const {
    return m_amount->isTyping();
}

// True only with a current row and the cursor on the debit or credit column.
bool VoucherGrid::onAmountColumn() const {
    const int c = m_grid->currentColumn();
    return m_model->currentRow() >= 0 &&
           (c == column(VoucherLineModel::Jfje) || c == column(VoucherLineModel::Dfje));
}

void VoucherGrid::onKey(int key, Qt::KeyboardModifiers modifiers, bool* handled) {
    const int row = m_model->currentRow();
    const int current = m_grid->currentColumn();
    // Neither Control nor Alt held; Shift is allowed.
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    if (key == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        // At the current row, or at 0 when none is current, so an empty voucher gets its first
        // line.
        insertLine(std::max(0, row));
        *handled = true;
        return;
    }
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        *handled = true;
        // Only signalled: the form decides whether the line goes.
        emit deleteLineAsked();
        return;
    }
    // Enter opens a picker only when no cell editor holds text, so Enter after typing a summary or
    // code still stores it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain && row >= 0 &&
        (!m_grid->isEditing() || m_grid->editorText().isEmpty())) {
        const VoucherLine* l = m_model->line(row);
        if (current == column(VoucherLineModel::Pzzy) && l->pzzy.trimmed().isEmpty()) {
            *handled = true;
            emit summaryPickAsked(row);
            return;
        }
        if (current == column(VoucherLineModel::Itembm) && l->itembm.trimmed().isEmpty()) {
            *handled = true;
            emit accountPickAsked(row);
            return;
        }
    }
    // From here on, only plain keys on an amount cell with no grid editor open.
    if (!onAmountColumn() || m_grid->isEditing() || !plain)
        return;
    // A key typed on an amount cell starts the amount editor with it.
    const VoucherLine* l = m_model->line(row);
    // firstText decides from the key and the cell's present amount whether typing starts and with
    // what text; with none, the key stays with the grid.
    const std::optional<QString> first =
        AmountEdit::firstText(key, current == column(VoucherLineModel::Jfje) ? l->jfje : l->dfje);
    if (!first)
        return;
    *handled = true;
    bindAmountEditor();
    m_amount->startTyping(*first);
}

void VoucherGrid::bindAmountEditor() {
    // The typing goes into the cell the editor lies over now.
    m_amountRow = m_model->currentRow();
    m_amountDebit = m_grid->currentColumn() == column(VoucherLineModel::Jfje);
    placeAmountEditor();
    // While typing, the editor takes the grid's base and text colours; leaveAmountEditor sets the
    // highlight colours back for when it only shows the cell.
    m_amount->setColors(m_grid->view()->palette().base().color(), m_grid->view()->palette().text().color());
}

void VoucherGrid::leaveAmountEditor(int key, Qt::KeyboardModifiers modifiers, bool commit) {
    const bool typing = m_amount->isTyping();
    // Clicked into and left without a digit typed, the key moves on from
    // the cell as it does from the grid.
    if (!typing && !m_amount->hasFocus())
        return;
    m_amount->stopTyping();
    m_grid->view()->setFocus();
    const int row = m_model->currentRow();
    const int current = m_grid->currentColumn();
    // Into the cell where the typing started, wherever the cursor is now.
    if (const VoucherLine* l = m_model->line(m_amountRow); typing && commit && l) {
        const std::optional<Money> typed = m_amount->amount();
        const VoucherLineModel::Field f = m_amountDebit ? VoucherLineModel::Jfje : VoucherLineModel::Dfje;
        // Only a parsed amount that differs from the cell is written, so leaving without a change
        // emits no dataChanged.
        if (typed && (m_amountDebit ? l->jfje : l->dfje) != *typed)
            m_model->setData(m_model->index(m_amountRow, f), QVariant::fromValue(*typed));
    }
    // -1 marks that no cell is being typed into.
    m_amountRow = -1;
    refreshFooter();
    m_amount->setColors(m_grid->view()->palette().highlight().color(),
                        m_grid->view()->palette().highlightedText().color());
    m_grid->view()->setFocus();
    // Enter and Tab move forward, Backtab or Shift+Tab move back, the arrows move one cell within
    // the grid's bounds; any other key, 0 included, leaves the cursor where it is.
    if (key == Qt::Key_Return || key == Qt::Key_Enter ||
        (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier)))
        m_grid->moveNext();
    else if (key == Qt::Key_Backtab || key == Qt::Key_Tab)
        m_grid->movePrevious();
    else if (key == Qt::Key_Up && row > 0)
        m_grid->setCurrentCell(row - 1, current);
    else if (key == Qt::Key_Down && row + 1 < m_model->rowCount())
        m_grid->setCurrentCell(row + 1, current);
    else if (key == Qt::Key_Left && current > 0)
        m_grid->setCurrentCell(row, current - 1);
    else if (key == Qt::Key_Right && current + 1 < m_grid->columnCount())
        m_grid->setCurrentCell(row, current + 1);
    placeAmountEditor();
}

void VoucherGrid::onCellMoved() {
    const int row = m_model->currentRow();
    const int current = m_grid->currentColumn();
    // Packs row and column into one number; the five columns stay below 64, so no two cells share
    // one (row 2, column 3 gives 131). The summary copy then runs once per cell reached, though a
    // move can fire both connected signals.
    const int cell = row * 64 + current;
    if (cell != m_lastCell) {
        m_lastCell = cell;
        // An empty summary below a line that has one starts as its copy.
        if (row > 0 && current == column(VoucherLineModel::Pzzy)) {
            const VoucherLine* l = m_model->line(row);
            const VoucherLine* above = m_model->line(row - 1);
            if (l && above && l->pzzy.trimmed().isEmpty() && !above->pzzy.trimmed().isEmpty())
                m_model->setData(m_model->index(row, VoucherLineModel::Pzzy), above->pzzy);
        }
    }
    // Moving away while typing commits the amount into the cell where the typing started.
    if (m_amount->isTyping())
        leaveAmountEditor(0, Qt::NoModifier, true);
    placeAmountEditor();
}

void VoucherGrid::hideAmountEditor() {
    // Hiding the focused editor would hand the focus on (and move the
    // grid's cursor); the grid takes it back first.
    if (m_amount->hasFocus())
        m_grid->view()->setFocus();
    m_amount->hide();
}

void VoucherGrid::placeAmountEditor() {
    // Off the amount columns the editor hides, but a typing editor stays until leaveAmountEditor
    // ends the typing.
    if (!onAmountColumn()) {
        if (!m_amount->isTyping())
            hideAmountEditor();
        return;
    }
    const int row = m_model->currentRow();
    const int current = m_grid->currentColumn();
    const QRect cell = m_grid->view()->visualRect(m_grid->view()->currentIndex());
    // With no rect for the current index there is nothing to lie over.
    if (!cell.isValid()) {
        hideAmountEditor();
        return;
    }
    // One pixel in from the cell's left and top edges, and one pixel narrower and shorter.
    m_amount->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() - 1, cell.height() - 1);
    // While typing, only the geometry follows the cell; otherwise the editor takes the column's
    // caption and the cell's present amount.
    if (!m_amount->isTyping()) {
        m_amount->entry()->setField(m_grid->column(current).caption);
        const VoucherLine* l = m_model->line(row);
        m_amount->setAmount(current == column(VoucherLineModel::Jfje) ? l->jfje : l->dfje);
    }
    m_amount->show();
}

} // namespace ledger
