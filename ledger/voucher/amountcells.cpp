/*
 * Draws money amounts as twelve digit cells and supplies the in-place editor that uses the same
 * drawing. paintAmountCells fills the background, draws the eleven separators, then the digits
 * right-aligned, then a currency sign. The grid delegate passes it the model's Money and the row's
 * background. AmountEdit passes it the typed text, parsed again on every paint. AmountEdit turns
 * Enter, Tab, Escape, the vertical arrows and a horizontal arrow at the text's edge into `leave`.
 * It reports the first key typed after a mouse entry through `typingStarted`, and treats a focus
 * loss while typing as a committing `leave` with key 0.
 */
#include "ledger/voucher/amountcells.h"

#include "platform/controls/editors.h"

#include <QKeyEvent>
#include <QPainter>

namespace ledger {

void paintAmountCells(QPainter& p, const QRect& rect, Money value, const QColor& background,
                      const QColor& text) {
    p.save();
    p.fillRect(rect, background);
    const qint64 cents = value.cents();
    const bool negative = cents < 0;
    // The digits of the absolute amount, right-aligned, the last two the
    // fractional cells; digits beyond the twelve cells are not drawn.
    const QString digits =
        cents == 0 ? QString() : QString::number(negative ? -cents : cents).rightJustified(3, u'0');
    // The width is kept as a double so each line position rounds on its own and rounding errors do
    // not pile up toward the right edge.
    const double cell = double(rect.width()) / kAmountCells;
    for (int i = 1; i < kAmountCells; ++i) {
        const int x = rect.left() + int(i * cell);
        // Position of the line counted from the right: 2 is the yuan point,
        // 5, 8 and 11 the thousands.
        const int fromRight = kAmountCells - i;
        QColor line = QColor(210, 210, 210);
        if (fromRight == 2)
            line = Qt::red;
        else if (fromRight > 2 && (fromRight - 2) % 3 == 0)
            line = Qt::blue;
        p.setPen(line);
        p.drawLine(x, rect.top(), x, rect.bottom());
    }
    // The digits are of the absolute value, so red is the only sign of a negative amount.
    p.setPen(negative ? QColor(Qt::red) : text);
    for (int k = 0; k < digits.size() && k < kAmountCells; ++k) {
        // k counts from the rightmost digit, so with more than twelve digits the highest ones are
        // the ones dropped.
        const int i = kAmountCells - 1 - k; // cell index from the left
        const QRectF r(rect.left() + i * cell, rect.top(), cell, rect.height());
        p.drawText(r, Qt::AlignCenter, QString(digits[digits.size() - 1 - k]));
    }
    // The currency sign in the cell before the highest digit, room allowing.
    if (!digits.isEmpty() && digits.size() < kAmountCells) {
        // For "005" this is cell 8, just left of the yuan digit. With all twelve cells full, no
        // sign is drawn.
        const int i = kAmountCells - 1 - int(digits.size());
        p.drawText(QRectF(rect.left() + i * cell, rect.top(), cell, rect.height()), Qt::AlignCenter,
                   QStringLiteral("￥"));
    }
    p.restore();
}

void AmountCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QVariant v = index.data(Qt::EditRole);
    // Edit data that is not a Money paints as zero, that is, as empty cells.
    const Money m = v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money();
    const bool selected = option.state & QStyle::State_Selected;
    QColor background = option.palette.base().color();
    const QVariant bg = index.data(Qt::BackgroundRole);
    // The model's brush is used only when it is actually set. A selected cell takes the highlight
    // colours instead.
    if (bg.canConvert<QBrush>() && bg.value<QBrush>().style() != Qt::NoBrush)
        background = bg.value<QBrush>().color();
    paintAmountCells(*painter, option.rect, m, selected ? option.palette.highlight().color() : background,
                     selected ? option.palette.highlightedText().color() : option.palette.text().color());
}

AmountEdit::AmountEdit(QWidget* parent)
    : QLineEdit(parent), m_entry(new controls::FigureEntry(this, controls::FigureEntry::amountDigits(), 2)) {
    setFrame(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The cells draw no caret: the typing always goes on at the figure's end.
    m_entry->setCaretHidden(true);
    // The editor starts in highlight colours because it sits on the focused cell. setColors
    // replaces them.
    m_background = palette().highlight().color();
    m_text = palette().highlightedText().color();
}

std::optional<Money> AmountEdit::amount() const {
    const QString t = text().trimmed();
    // Half-typed input (empty, a lone minus, a lone point) counts as zero, so the cells stay
    // drawable while typing. Any other text is left to Money::parse.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("."))
        return Money();
    return Money::parse(t);
}

void AmountEdit::setAmount(Money value) {
    setText(controls::FigureEntry::plainText(value, true));
    m_entry->replaceWhole();
}

void AmountEdit::setColors(const QColor& background, const QColor& text) {
    m_background = background;
    m_text = text;
    update();
}

std::optional<QString> AmountEdit::firstText(int key, Money value) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar('0' + (key - Qt::Key_0)));
    if (key == Qt::Key_Minus)
        return QStringLiteral("-");
    // Starting with "0." makes a point typed first begin a well-formed figure, such as 0.5 after
    // typing 5.
    if (key == Qt::Key_Period)
        return QStringLiteral("0.");
    if (key == Qt::Key_F2 || key == Qt::Key_Backspace) {
        // The figure as it is typed, from its end.
        QString first = controls::FigureEntry::plainText(value, true);
        // Backspace starts from the same text as F2, less its last character.
        if (key == Qt::Key_Backspace)
            first.chop(1);
        return first;
    }
    if (key == Qt::Key_Delete)
        return QString();
    return std::nullopt;
}

void AmountEdit::startTyping(const QString& firstText) {
    // The flag is set here, so a later key does not emit typingStarted. That signal is kept for
    // entries made by the mouse.
    m_typing = true;
    setText(firstText);
    setFocus(Qt::OtherFocusReason);
    m_entry->goOnAtEnd();
}

bool AmountEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab are taken here because QWidget::event would otherwise spend them on
        // moving focus before keyPressEvent sees them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void AmountEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
        emit leave(event->key(), event->modifiers(), true);
        return;
    case Qt::Key_Escape:
        emit leave(event->key(), event->modifiers(), false);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // An arrow that would leave the text leaves the cell, as in the grid.
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
            !hasSelectedText() &&
            cursorPosition() == (event->key() == Qt::Key_Left ? 0 : int(text().size()))) {
            emit leave(event->key(), event->modifiers(), true);
            return;
        }
        break;
    default:
        break;
    }
    // Navigation keys return above, so only an editing key reaches here. The flag is set before
    // the emit, so handlers already see isTyping() true.
    if (!m_typing) {
        m_typing = true;
        emit typingStarted();
    }
    QLineEdit::keyPressEvent(event);
    // The cells are drawn from the text, so each key needs a repaint.
    update();
}

void AmountEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A click elsewhere ends the typing as Enter would, without moving.
    if (m_typing && event->reason() != Qt::PopupFocusReason)
        emit leave(0, Qt::NoModifier, true);
}

void AmountEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Text that does not parse paints as empty cells.
    paintAmountCells(p, rect(), amount().value_or(Money()), m_background, m_text);
}

} // namespace ledger
