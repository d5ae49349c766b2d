#pragma once
// The voucher's lines in the grid: the columns over VoucherLineModel, the
// digit cells of the amounts and the one amount editor laid over whichever
// amount cell has the cursor, typing into that cell by the figure rules of
// AmountEdit, and the keys of line editing. What a key asks of the form or of
// the pickers (a line inserted or deleted, the summary or the chart opened on
// an empty cell) goes out as a signal, at once. The line operations of the
// tool bar (a line inserted or deleted, its amounts swapped or balanced) are
// done here, under the rule on other operators' vouchers.

#include "ledger/voucher/voucherlinemodel.h"

#include <QObject>

class QWidget;

namespace controls {
class DBGrid;
}

namespace ledger {

class AmountEdit;

class VoucherGrid : public QObject {
    Q_OBJECT
public:
    // The grid is made on `window`, over `model` of `voucher`.
    VoucherGrid(Voucher& voucher, VoucherLineModel* model, QWidget* window);

    controls::DBGrid* grid() const { return m_grid; }
    AmountEdit* amountEdit() const { return m_amount; }
    // Field column of the grid.
    int column(VoucherLineModel::Field field) const;

    // The keyboard into the grid, on (`row`, `column`) when given.
    void focus(int row = -1, int column = -1);
    // The keyboard back into the grid after a modal window: a cell editor
    // open when it came up has closed meanwhile, and the window would give
    // the keyboard to its first field, the voucher number.
    void keyboardBack();
    // After a picker: the keyboard back in the grid, on the cell the line
    // goes on with (`field` of `row`).
    void goOnFrom(int row, VoucherLineModel::Field field);
    void refreshFooter();

    // A blank line at `at`; refused (the operator told) on another
    // operator's voucher.
    void insertLine(int at);
    // The current line away, after asking when it has an account and an
    // amount; false when no line went.
    bool deleteCurrentLine();
    // The current line's debit and credit amounts exchanged.
    void swapCurrentLine();
    // The current line takes the amount that balances the voucher.
    void balanceCurrentLine();

    // What is being typed in a cell or the amount editor goes into the line.
    void commitTyping();
    // Whatever is being typed is dropped.
    void stopTyping();
    // Before the form shows: the editor in the grid's font, nothing typed.
    void prepare();
    bool isTypingAmount() const;
    void placeAmountEditor();
    void hideAmountEditor();

signals:
    // Ctrl+Delete: the current line away.
    void deleteLineAsked();
    // Enter on an empty summary or account: its picker.
    void summaryPickAsked(int row);
    void accountPickAsked(int row);

private:
    void addColumns();
    // True, the operator told, when the voucher is another operator's.
    bool refusedOnOthers() const;
    void onKey(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void onCellMoved();
    void leaveAmountEditor(int key, Qt::KeyboardModifiers modifiers, bool commit);
    void bindAmountEditor();
    bool onAmountColumn() const;

    Voucher& m_voucher;
    VoucherLineModel* m_model;
    controls::DBGrid* m_grid;
    AmountEdit* m_amount;
    int m_lastCell = -1;
    // The cell the amount editor is typing into.
    int m_amountRow = -1;
    bool m_amountDebit = true;
};

} // namespace ledger
