#pragma once
// The digit-cell look of the voucher's amounts and the in-place amount
// editor drawn that way: twelve cells, the last two for jiao and fen, the
// thousands lines blue and the yuan line red, negative amounts in red without
// a minus sign, zero left empty. The grid's amount cells and the editor paint
// through the same function, so a cell looks the same edited or at rest.

#include "platform/money/money.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

#include <optional>

class QPainter;
namespace controls {
class FigureEntry;
}

namespace ledger {

inline constexpr int kAmountCells = 12;

void paintAmountCells(QPainter& painter, const QRect& rect, Money value, const QColor& background,
                      const QColor& text);

// The amount columns of the voucher grid at rest.
class AmountCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The editor laid over the focused amount cell. It holds the text being
// typed, by the rules every figure is typed by (controls::FigureEntry): a
// click on the cell's amount leaves it to be replaced, a double-click or F2
// goes on from its end, and a digit the cells cannot carry is not taken, the
// operator told. Enter, Tab, Backtab, Escape, the arrows up and down, Left at
// the first digit and Right past the last end the typing and are handed on
// through `leave`.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr);
    controls::FigureEntry* entry() const { return m_entry; }

    // The amount typed so far; nullopt while the text is no amount.
    std::optional<Money> amount() const;
    void setAmount(Money value);
    void setColors(const QColor& background, const QColor& text);
    // The text a key typed on an amount cell holding `value` starts the
    // typing with: a digit or the minus sign itself, the point as "0.", F2
    // the figure to go on from its end, Backspace that figure less its last
    // character, Delete nothing; nullopt for a key that starts no typing.
    static std::optional<QString> firstText(int key, Money value);
    // True while the operator is typing into it (after a key was handed in).
    bool isTyping() const { return m_typing; }
    void startTyping(const QString& firstText);
    void stopTyping() { m_typing = false; }

signals:
    // The operator began typing into the editor by a key of its own, after
    // reaching it by the mouse (a click or a double-click on the cell).
    void typingStarted();
    // The operator left the editor with `key`; `commit` false for Escape.
    void leave(int key, Qt::KeyboardModifiers modifiers, bool commit);

protected:
    // Tab and Backtab end the typing here instead of moving the focus on.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_background, m_text;
    controls::FigureEntry* m_entry;
    bool m_typing = false;
};

} // namespace ledger
