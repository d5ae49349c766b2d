#include "platform/controls/editors.h"

#include "platform/controls/modelfields.h"
#include "platform/money/displayformat.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace controls {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    // Typed digits are only a proposal until accepted; arrows step at once.
    setKeyboardTracking(false);
}

// --- DateEdit ---------------------------------------------------------------

namespace {
// The day before any date the books can hold stands for "no date".
const QDate kEmptyDate(1752, 9, 14);

// A key that moves the caret within a field rather than typing into it.
bool movesTheCaret(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
           key == Qt::Key_Home || key == Qt::Key_End;
}
} // namespace

DateEdit::DateEdit(QWidget* parent)
    : QWidget(parent), m_edit(new QDateEdit(this)), m_today(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_edit->setMinimumDate(kEmptyDate);
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDate(kEmptyDate);
    m_edit->installEventFilter(this);
    // Clicks land on the edit's own line.
    if (auto* line = m_edit->findChild<QLineEdit*>())
        line->installEventFilter(this);
    m_today->setText(QStringLiteral("今天"));
    m_today->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_today);
    setFocusProxy(m_edit);
    // Tab reaches the field as it reaches its edit: Qt orders only widgets
    // that take the focus themselves.
    setFocusPolicy(m_edit->focusPolicy());
    connect(m_today, &QToolButton::clicked, this, &DateEdit::setToday);
    connect(m_edit, &QDateEdit::dateChanged, this, [this] { emit dateChanged(date()); });
}

QDate DateEdit::date() const {
    const QDate d = m_edit->date();
    return d == kEmptyDate ? QDate() : d;
}

void DateEdit::setDate(const QDate& date) {
    m_edit->setDate(date.isValid() && date > kEmptyDate ? date : kEmptyDate);
}

void DateEdit::setToday() {
    setDate(QDate::currentDate());
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit) {
        // A click into the date, wherever it lands, starts it anew.
        if (event->type() == QEvent::MouseButtonPress) {
            m_fresh = true;
            m_digitSection = -1;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        m_digitSection = -1;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_fresh = true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        // Delete or Backspace over the whole text empties the date.
        const QLineEdit* line = m_edit->findChild<QLineEdit*>();
        const bool allSelected = line && line->selectedText() == line->text();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && (isEmpty() || allSelected)) {
            clear();
            return true;
        }
        // Tab goes on to the next field, not to the next part of the date.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(k->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(key == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
        const QString text = k->text();
        const bool digit = text.size() == 1 && text[0].isDigit();
        const bool separator =
            text == QLatin1String("-") || text == QLatin1String("/") || text == QLatin1String(".");
        if (k->matches(QKeySequence::SelectAll)) {
            m_fresh = true;
            m_digitSection = -1;
        }
        if (movesTheCaret(key))
            m_fresh = false;
        // A date is typed into an empty one as into today's, from the year
        // on, and into one just entered from the year on, wherever the click
        // or the selection left the caret.
        if (digit && (isEmpty() || m_fresh)) {
            if (isEmpty())
                setToday();
            m_edit->setSelectedSection(QDateTimeEdit::YearSection);
            m_digitSection = -1;
        }
        if (digit || separator)
            m_fresh = false;
        // A part typed whole moves on to the next part by itself; the
        // separator typed after it does not move on once more.
        if (separator && m_digitSection >= 0 && m_edit->currentSectionIndex() != m_digitSection) {
            m_digitSection = -1;
            return true;
        }
        m_digitSection = digit ? m_edit->currentSectionIndex() : -1;
    }
    return QWidget::eventFilter(watched, event);
}

// --- FigureEntry --------------------------------------------------------------

namespace {

// The digits before the point of the largest amount.
int wholeDigits(Money maximum) {
    return std::max(1, int(QString::number(maximum.abs().cents() / 100).size()));
}

} // namespace

// The text a figure may hold while it is typed: a sign, digits (grouped or
// not) up to the field's count before the point, the decimals it keeps.
class FigureEntry::Validator : public QValidator {
public:
    Validator(const FigureEntry* entry, QObject* parent) : QValidator(parent), m_entry(entry) {}
    State validate(QString& input, int&) const override {
        return m_entry->fits(input) ? Acceptable : Invalid;
    }

private:
    const FigureEntry* m_entry;
};

FigureEntry::FigureEntry(QLineEdit* edit, int digits, int decimals)
    : QObject(edit), m_edit(edit), m_validator(new Validator(this, this)), m_digits(digits),
      m_decimals(decimals) {
    edit->setValidator(m_validator);
    edit->installEventFilter(this);
}

void FigureEntry::setLimits(int digits, int decimals) {
    m_digits = std::max(1, digits);
    m_decimals = std::max(0, decimals);
}

void FigureEntry::replaceWhole() {
    m_fresh = true;
    m_edit->selectAll();
}

void FigureEntry::goOnAtEnd() {
    m_fresh = false;
    m_edit->deselect();
    // From the start first, so that a figure wider than the field shows its
    // start once it fits, then to the end.
    m_edit->home(false);
    m_edit->end(false);
}

bool FigureEntry::fits(const QString& text) const {
    QStringView t = QStringView(text).trimmed();
    if (t.startsWith(u'-') || t.startsWith(u'+'))
        t = t.mid(1);
    const qsizetype point = t.indexOf(u'.');
    const QStringView whole = point < 0 ? t : t.left(point);
    const QStringView fraction = point < 0 ? QStringView() : t.mid(point + 1);
    if (point >= 0 && m_decimals == 0)
        return false;
    int digits = 0;
    bool leading = true;
    for (const QChar c : whole) {
        if (c == u',')
            continue;
        if (!c.isDigit() || c.unicode() > 127)
            return false;
        // Leading zeros carry nothing.
        if (leading && c == u'0')
            continue;
        leading = false;
        ++digits;
    }
    for (const QChar c : fraction)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return digits <= m_digits && fraction.size() <= m_decimals;
}

QString FigureEntry::field() const {
    if (!m_field.isEmpty())
        return m_field.trimmed();
    if (QWidget* window = m_edit->window())
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == m_edit) {
                QString name = label->text().remove(u'&').trimmed();
                while (name.endsWith(u'：') || name.endsWith(u':'))
                    name.chop(1);
                return name.trimmed();
            }
    return QString();
}

QString FigureEntry::note() const {
    const QString limits = m_decimals > 0
                               ? QStringLiteral("最多 %1 位整数、%2 位小数").arg(m_digits).arg(m_decimals)
                               : QStringLiteral("最多 %1 位整数，不带小数").arg(m_digits);
    const QString name = field();
    return name.isEmpty() ? limits : name + QStringLiteral("：") + limits;
}

void FigureEntry::tell(const QString& note) {
    QApplication::beep();
    // A note of our own rather than a tool tip, which the very key that was
    // refused would take away as it is let go.
    if (!m_note) {
        m_note = new QLabel(m_edit, Qt::ToolTip);
        m_note->setObjectName(QStringLiteral("figureNote"));
        m_note->setAttribute(Qt::WA_ShowWithoutActivating);
        m_note->setPalette(QToolTip::palette());
        m_note->setAutoFillBackground(true);
        m_note->setMargin(3);
        m_note->setFrameShape(QFrame::Box);
    }
    if (!m_noteTimer) {
        m_noteTimer = new QTimer(m_note);
        m_noteTimer->setSingleShot(true);
        m_noteTimer->setInterval(5000);
        connect(m_noteTimer, &QTimer::timeout, m_note, &QWidget::hide);
    }
    m_note->setText(note);
    m_note->adjustSize();
    m_note->move(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    m_note->show();
    // Each refusal keeps the note up for as long again.
    m_noteTimer->start();
    emit refused(note);
}

QString FigureEntry::shownNote() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("figureNote"))
            if (auto* label = qobject_cast<QLabel*>(w))
                return label->text();
    return QString();
}

void FigureEntry::hideNote() {
    if (m_note)
        m_note->hide();
}

int FigureEntry::amountDigits() {
    return wholeDigits(Money::amountLimit());
}

QString FigureEntry::plainText(Money value, bool zeroEmpty) {
    if (value.isZero() && zeroEmpty)
        return QString();
    return formatMoney(u"0.##", value);
}

bool FigureEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::Hide:
        hideNote();
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // A click on a figure not typed into leaves it selected whole;
        // where no caret is drawn, one typed into keeps the caret.
        if (m_fresh || m_caretHidden) {
            if (!m_edit->hasFocus())
                m_edit->setFocus(Qt::MouseFocusReason);
            if (m_fresh)
                m_edit->selectAll();
            m_pressEaten = true;
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_pressEaten)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (std::exchange(m_pressEaten, false))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_pressEaten = true;
            goOnAtEnd();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            goOnAtEnd();
            return true;
        }
        if (key == QKeySequence::SelectAll) {
            replaceWhole();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // What the key makes of the figure: a digit past the field's
            // digits or decimals is not taken, and the operator told so.
            QString after = m_edit->text();
            if (m_edit->hasSelectedText())
                after.replace(m_edit->selectionStart(), m_edit->selectedText().size(), text);
            else
                after.insert(m_edit->cursorPosition(), text);
            if (!fits(after)) {
                tell(note());
                return true;
            }
            hideNote();
            m_fresh = false;
            break;
        }
        if (movesTheCaret(key->key()) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            m_fresh = false;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// --- CurrencyEdit -------------------------------------------------------------

namespace {

qint64 unitOf(int decimals) {
    qint64 unit = 1;
    for (int i = decimals; i < 2; ++i)
        unit *= 10;
    return unit;
}

Money roundTo(Money m, int decimals) {
    const qint64 unit = unitOf(decimals);
    return Money::fromCents(roundedQuotient(m.cents(), unit) * unit);
}

} // namespace

CurrencyEdit::CurrencyEdit(QWidget* parent)
    : QLineEdit(parent), m_entry(new FigureEntry(this, FigureEntry::amountDigits(), 2)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] { accept(); });
    showValue();
}

void CurrencyEdit::setValue(Money value) {
    value = roundTo(value, m_decimals);
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed)
        emit valueChanged(m_value);
}

void CurrencyEdit::setDecimals(int decimals) {
    // An amount is held in cents, so two places are all it can carry.
    m_decimals = std::clamp(decimals, 0, 2);
    m_entry->setLimits(wholeDigits(m_maximum), m_decimals);
    setValue(m_value);
    showValue();
}

void CurrencyEdit::setMaximum(std::optional<Money> maximum) {
    m_maximum = maximum ? maximum->abs() : Money::amountLimit();
    m_entry->setLimits(wholeDigits(m_maximum), m_decimals);
}

void CurrencyEdit::setFieldName(const QString& name) {
    m_entry->setField(name);
}

void CurrencyEdit::setDisplayFormat(const QString& format) {
    m_format = format;
    showValue();
}

std::optional<Money> CurrencyEdit::parseText() const {
    const QString t = text().trimmed();
    if (t.isEmpty())
        return Money();
    std::optional<Money> m = Money::parse(t);
    if (!m)
        return std::nullopt;
    return roundTo(*m, m_decimals);
}

bool CurrencyEdit::accept() {
    const std::optional<Money> typed = parseText();
    if (!typed || typed->abs() > m_maximum) {
        const QString name = m_entry->field();
        const QString field = name.isEmpty() ? QString() : name + QStringLiteral("：");
        m_entry->tell(typed ? field + QStringLiteral("不能超过 ") + formatMoney(m_maximum)
                            : field + QStringLiteral("不是金额"));
        showValue();
        return false;
    }
    setValue(*typed);
    showValue();
    return true;
}

void CurrencyEdit::showValue() {
    const qint64 unit = unitOf(m_decimals);
    if (hasFocus()) {
        // The plain figure while it is typed.
        setText(FigureEntry::plainText(m_value));
        return;
    }
    QString format = m_format;
    if (format.isEmpty())
        format =
            m_decimals > 0 ? QStringLiteral("#,##0.") + QString(m_decimals, u'0') : QStringLiteral("#,##0");
    setText(formatDecimal(format, m_value.cents() / unit, m_decimals));
}

void CurrencyEdit::focusInEvent(QFocusEvent* event) {
    const bool fresh = m_entry->isFresh();
    QLineEdit::focusInEvent(event);
    showValue();
    // Back from another window (a message, a list) the typing goes on as
    // it stood: the figure selected whole while nothing was typed into it.
    const bool back =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (std::exchange(m_atEnd, false) || (back && !fresh))
        m_entry->goOnAtEnd();
    else
        m_entry->replaceWhole();
}

void CurrencyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    showValue();
}

// --- ButtonEdit ---------------------------------------------------------------

namespace {

QIcon ellipsisIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(3.5 + 4.5 * i, 11.5), 1.3, 1.3);
    return QIcon(pixmap);
}

} // namespace

ButtonEdit::ButtonEdit(QWidget* parent) : QLineEdit(parent) {
    m_button = addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, &ButtonEdit::buttonClicked);
}

bool ButtonEdit::isButtonKey(const QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    return ((key == Qt::Key_Return || key == Qt::Key_Enter) && m == Qt::ControlModifier) ||
           (key == Qt::Key_F4 && m == Qt::NoModifier);
}

void ButtonEdit::keyPressEvent(QKeyEvent* event) {
    if (isButtonKey(event)) {
        event->accept();
        emit buttonClicked();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- CheckEdit ----------------------------------------------------------------

CheckEdit::CheckEdit(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::toggled, this, [this](bool on) { emit valueChanged(on ? 1 : 0); });
}

bool CheckEdit::isOn(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString t = value.toString().trimmed();
    return t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0;
}

void CheckEdit::setValue(const QVariant& value) {
    setChecked(isOn(value));
}

// --- LookupEdit ---------------------------------------------------------------

LookupEdit::LookupEdit(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit valueChanged(value()); });
}

void LookupEdit::setLookup(QAbstractItemModel* model, const QString& keyField, const QString& listField) {
    m_model = model;
    m_keyColumn = fieldColumn(model, keyField);
    setModel(model);
    setModelColumn(std::max(0, fieldColumn(model, listField)));
    setCurrentIndex(-1);
}

QVariant LookupEdit::value() const {
    if (!m_model || m_keyColumn < 0 || currentIndex() < 0)
        return {};
    return m_model->data(m_model->index(currentIndex(), m_keyColumn), Qt::EditRole);
}

int LookupEdit::rowOfKey(const QVariant& key) const {
    if (!m_model || m_keyColumn < 0 || !key.isValid())
        return -1;
    for (int r = 0, n = m_model->rowCount(); r < n; ++r) {
        if (compareValues(m_model->data(m_model->index(r, m_keyColumn), Qt::EditRole), key) == 0)
            return r;
    }
    return -1;
}

void LookupEdit::setValue(const QVariant& key) {
    setCurrentIndex(rowOfKey(key));
}

void LookupEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (!m_model || isEditable() || text.isEmpty() || !text.at(0).isPrint() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // Letters typed in quick succession make one text; a pause starts anew.
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_sinceTyped.start();
    m_typed += text;
    const int rows = count();
    // A first letter goes on from the current row, a longer text may stay.
    const int from = m_typed.size() == 1 ? currentIndex() + 1 : std::max(0, currentIndex());
    for (int k = 0; k < rows; ++k) {
        const int row = (from + k) % rows;
        if (itemText(row).startsWith(m_typed, Qt::CaseInsensitive)) {
            if (row != currentIndex()) {
                setCurrentIndex(row);
                emit activated(row);
            }
            break;
        }
    }
    event->accept();
}

QString LookupEdit::listText(const QAbstractItemModel* model, const QString& keyField,
                             const QString& listField, const QVariant& key) {
    const int keyColumn = fieldColumn(model, keyField);
    const int listColumn = fieldColumn(model, listField);
    if (keyColumn < 0 || listColumn < 0 || !key.isValid() || key.isNull())
        return {};
    for (int r = 0, n = model->rowCount(); r < n; ++r) {
        if (compareValues(model->data(model->index(r, keyColumn), Qt::EditRole), key) == 0)
            return model->data(model->index(r, listColumn), Qt::DisplayRole).toString();
    }
    return {};
}

// --- caret positions ----------------------------------------------------------

int characterIndex(const QString& text, int utf16Index) {
    int chars = 0;
    for (int i = 0; i < utf16Index && i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            ++chars;
    }
    return chars;
}

int utf16Index(const QString& text, int characterIndex) {
    int i = 0;
    for (int chars = 0; i < text.size() && chars < characterIndex; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++chars;
    }
    return i;
}

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // A memo is one field among the others: Tab goes on to the next.
    setTabChangesFocus(true);
}

int MemoEdit::caretPosition() const {
    return characterIndex(toPlainText(), textCursor().position());
}

void MemoEdit::setCaretPosition(int position) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(utf16Index(toPlainText(), position));
    setTextCursor(cursor);
}

} // namespace controls
