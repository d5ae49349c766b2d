#pragma once
// The voucher's lines in the grid: the columns over VoucherLineModel, the
// digit cells of the amounts and the one amount editor laid over whichever
// amount cell has the cursor, typing into that cell by the figure rules of
// AmountEdit, and the keys of line editing. What a key asks of the form or of
// the pickers (a line inserted or deleted, the summary or the chart opened on
// an empty cell) goes out as a signal, at once.

#include "voucherlinemodel.h"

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
    // The grid is made on `window`, over `model`.
    VoucherGrid(VoucherLineModel* model, QWidget* window);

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
    // Insert: a blank line at `at`.
    void insertLineAsked(int at);
    // Ctrl+Delete: the current line away.
    void deleteLineAsked();
    // Enter on an empty summary or account: its picker.
    void summaryPickAsked(int row);
    void accountPickAsked(int row);

private:
    void addColumns();
    void onKey(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void onCellMoved();
    void leaveAmountEditor(int key, Qt::KeyboardModifiers modifiers, bool commit);
    void bindAmountEditor();
    bool onAmountColumn() const;

    VoucherLineModel* m_model;
    controls::DBGrid* m_grid;
    AmountEdit* m_amount;
    int m_lastCell = -1;
    // The cell the amount editor is typing into.
    int m_amountRow = -1;
    bool m_amountDebit = true;
};

} // namespace ledger
