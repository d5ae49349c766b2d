/*
 * The calculator is split into an engine and a window. The engine holds the display text, an
 * accumulator, a pending operator and two flags. The window turns buttons, keyboard keys and menu
 * items into single key characters for the engine. Every press goes through Tcalcu::press, which
 * beeps when the engine refuses and then copies the engine's display into the read-only line edit.
 * Once in the error state, the engine refuses every key until C or E. The View menu's style and
 * toggle actions change members of the window and call applyLook, which restyles every keypad
 * button.
 */
#include "core/calcu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

// Fifteen significant digits: a desk calculator's display, so that sums of
// amounts read as typed (0.1 + 0.2 shows 0.3).
QString showNumber(double v) {
    // Negative zero compares equal to 0 as well, so this path never returns a signed zero.
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen digits in 'g' form print 0.1 + 0.2 (0.30000000000000004) as 0.3, and large values
    // switch to exponent form, e.g. 1e+20.
    return QString::number(v, 'g', 15);
}

} // namespace

// The display text is the only store of the current entry; partial entries such as '0.' or '12.'
// still parse.
double CalcEngine::entryValue() const {
    return m_display.toDouble();
}

// An infinity or NaN, e.g. from 1e308 * 10, puts the engine into the error state instead of
// showing a number.
void CalcEngine::showValue(double v) {
    if (!std::isfinite(v)) {
        m_error = true;
        m_display = QStringLiteral("错误");
        return;
    }
    m_display = showNumber(v);
}

// Combines the accumulator with the right operand under the pending operator; with nothing
// pending, the right operand simply becomes the accumulator. Division by zero sets the error state
// before anything is stored. The result is false when the error flag is set, including when
// showValue raised it on an infinite result.
bool CalcEngine::apply(double right) {
    double r = right;
    switch (m_pending.unicode()) {
    case '+':
        r = m_acc + right;
        break;
    case '-':
        r = m_acc - right;
        break;
    case '*':
        r = m_acc * right;
        break;
    case '/':
        if (right == 0) {
            m_error = true;
            m_display = QStringLiteral("错误");
            return false;
        }
        r = m_acc / right;
        break;
    default:
        break;
    }
    m_acc = r;
    showValue(r);
    return !m_error;
}

// False covers both a refused key and any key ignored while in error; the window beeps on either.
bool CalcEngine::press(QChar key) {
    const char16_t k = key.unicode();
    // While in error, only C (clear all) and E (clear entry) get through.
    if (m_error && k != u'C' && k != u'E')
        return false;
    if (k >= u'0' && k <= u'9') {
        // A new entry or a lone '0' is replaced, so typing 0 then 5 gives '5', not '05'.
        if (m_newEntry || m_display == u"0") {
            m_display = key;
            m_newEntry = false;
        } else if (m_display.size() < 20) {
            m_display += key;
        } else {
            return false;
        }
        return true;
    }
    switch (k) {
    case u'.':
        // A point after an operator or '=' starts '0.'; a second point in the same entry is
        // ignored but still counts as accepted.
        if (m_newEntry) {
            m_display = QStringLiteral("0.");
            m_newEntry = false;
        } else if (!m_display.contains(u'.')) {
            m_display += u'.';
        }
        return true;
    case u'+':
    case u'-':
    case u'*':
    case u'/':
        // Chained operators compute as they go, left to right with no precedence: 2 + 3 * shows 5,
        // with '*' now pending.
        if (!m_pending.isNull() && !m_newEntry) {
            if (!apply(entryValue()))
                return false;
        } else if (m_pending.isNull() || !m_newEntry) {
            m_acc = entryValue();
        }
        m_pending = key;
        m_newEntry = true;
        return true;
    case u'=':
        // With nothing pending, '=' keeps the display. After it the pending operator is cleared,
        // so pressing '=' again does not repeat the last operation.
        if (!m_pending.isNull()) {
            if (!apply(entryValue()))
                return false;
            m_pending = QChar();
        }
        m_newEntry = true;
        return true;
    // With nothing pending, this is a percent of the entry alone (50 % shows 0.5). With an
    // operator pending, it is a percent of the accumulator: 200 + 10 % shows 20, and '=' then
    // gives 220.
    case u'%':
        showValue(m_pending.isNull() ? entryValue() / 100 : m_acc * entryValue() / 100);
        // The result stays an open entry, so a further digit appends to it (20 then 5 shows 205).
        m_newEntry = false;
        return !m_error;
    case u'n':
        // Changes the sign of the text only, so it also works on a partial entry; a lone '0' stays
        // unsigned.
        if (m_display.startsWith(u'-'))
            m_display.remove(0, 1);
        else if (m_display != u"0")
            m_display.prepend(u'-');
        return true;
    case u'r':
        // Root and reciprocal replace the entry and start a new one; their results meet the
        // pending operator only at the next operator or '='.
        if (entryValue() < 0) {
            m_error = true;
            m_display = QStringLiteral("错误");
            return false;
        }
        showValue(std::sqrt(entryValue()));
        m_newEntry = true;
        return true;
    case u'i':
        if (entryValue() == 0) {
            m_error = true;
            m_display = QStringLiteral("错误");
            return false;
        }
        showValue(1 / entryValue());
        m_newEntry = true;
        return true;
    case u'C':
        *this = CalcEngine();
        return true;
    case u'E':
        // Keeps the accumulator and the pending operator, so 5 + 3 CE 4 = gives 9.
        m_display = QStringLiteral("0");
        m_error = false;
        m_newEntry = true;
        return true;
    case u'B':
        // A computed result is left alone; only an entry being typed loses characters. Removing
        // the last one, or leaving just '-', shows '0'.
        if (m_newEntry)
            return true;
        m_display.chop(1);
        if (m_display.isEmpty() || m_display == u"-")
            m_display = QStringLiteral("0");
        return true;
    default:
        return false;
    }
}

// Accepts only plain decimal text in the C locale; exponent notation is refused even when it
// parses. The value is reformatted by showNumber, so '007' shows 7. Success clears any error state
// and leaves the number open for more digits.
bool CalcEngine::paste(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || t.contains(u'e', Qt::CaseInsensitive))
        return false;
    m_error = false;
    m_display = showNumber(v);
    m_newEntry = false;
    return true;
}

// Builds the menus, the display and the keypad, then fixes the window at the size its layout asks
// for and centres it on the primary screen.
Tcalcu::Tcalcu(QWidget* parent) : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("计算器"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::WindowMinimizeButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑"));
    QAction* copy = edit->addAction(QStringLiteral("复制"), this, &Tcalcu::copyValue);
    copy->setObjectName(QStringLiteral("N2"));
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    QAction* paste = edit->addAction(QStringLiteral("粘贴"), this, &Tcalcu::pasteValue);
    paste->setObjectName(QStringLiteral("N3"));
    paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));

    QMenu* view = menuBar()->addMenu(QStringLiteral("查看"));
    auto* styles = new QActionGroup(this);
    const std::pair<const char*, Style> styleItems[] = {
        {"标准", Style::Standard}, {"平面", Style::Flat}, {"超级平面", Style::UltraFlat}};
    // The three style actions share an exclusive action group, so checking one unchecks the
    // others; each calls setButtonStyle with its own style.
    for (const auto& [caption, style] : styleItems) {
        QAction* a = view->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(caption));
        a->setCheckable(true);
        a->setChecked(style == m_style);
        styles->addAction(a);
        connect(a, &QAction::triggered, this, [this, s = style] { setButtonStyle(s); });
    }
    view->addSeparator();
    // flag points at a member of this window; toggling the action writes that member and restyles
    // the keypad.
    auto toggle = [this, view](const char* caption, bool* flag) {
        QAction* a = view->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(caption));
        a->setCheckable(true);
        a->setChecked(*flag); // from the keypad's current settings
        connect(a, &QAction::toggled, this, [this, flag](bool on) {
            *flag = on;
            applyLook();
        });
    };
    toggle("显示按钮边框", &m_frames);
    toggle("显示焦点方框", &m_focusRect);
    toggle("错误铃声提示", &m_beep);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    dxCalcDisplay1 = new QLineEdit(QStringLiteral("0"), central);
    dxCalcDisplay1->setObjectName(QStringLiteral("dxCalcDisplay1"));
    // Read-only: input reaches the engine only through keys, buttons and the menu, never by
    // editing the text.
    dxCalcDisplay1->setReadOnly(true);
    // The display has the keyboard; its own copy and paste would take
    // Ctrl+C and Ctrl+V from the menu's, which work on the value.
    dxCalcDisplay1->installEventFilter(this);
    dxCalcDisplay1->setAlignment(Qt::AlignRight);
    QFont f = dxCalcDisplay1->font();
    f.setPointSize(f.pointSize() + 4);
    dxCalcDisplay1->setFont(f);
    grid->addWidget(dxCalcDisplay1, 0, 0, 1, 5);

    struct Key {
        const char* text;
        char16_t key;
        int row, col;
    };
    // Each entry holds its caption, engine key and keypad position. Rows are placed one lower in
    // the grid below, so key row 1 lands in grid row 2.
    static const Key keys[] = {
        {"←", u'B', 1, 0}, {"CE", u'E', 1, 1}, {"C", u'C', 1, 2}, {"±", u'n', 1, 3}, {"√", u'r', 1, 4},
        {"7", u'7', 2, 0}, {"8", u'8', 2, 1},  {"9", u'9', 2, 2}, {"/", u'/', 2, 3}, {"%", u'%', 2, 4},
        {"4", u'4', 3, 0}, {"5", u'5', 3, 1},  {"6", u'6', 3, 2}, {"*", u'*', 3, 3}, {"1/x", u'i', 3, 4},
        {"1", u'1', 4, 0}, {"2", u'2', 4, 1},  {"3", u'3', 4, 2}, {"-", u'-', 4, 3}, {"=", u'=', 4, 4},
        {"0", u'0', 5, 0}, {".", u'.', 5, 2},  {"+", u'+', 5, 3},
    };
    for (const Key& k : keys) {
        auto* b = new QPushButton(QString::fromUtf8(k.text), central);
        b->setObjectName(QStringLiteral("key_") + QChar(k.key));
        // The key is stored as a property so that key() can find the button again.
        b->setProperty("calcKey", QChar(k.key));
        b->setMinimumSize(44, 34);
        // '0' spans two columns, filling columns 0 and 1 before '.'; '=' spans two rows, reaching
        // down beside '+'.
        const int span = k.key == u'0' ? 2 : 1;
        const int rowSpan = k.key == u'=' ? 2 : 1;
        grid->addWidget(b, k.row + 1, k.col, rowSpan, span);
        if (k.key == u'=')
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Button clicks and keyboard keys share press(), so both beep and refresh the display in
        // the same way.
        connect(b, &QPushButton::clicked, this, [this, c = QChar(k.key)] { press(c); });
        m_keys << b;
    }
    setCentralWidget(central);
    applyLook();
    adjustSize();
    // The window keeps the size computed from the keypad's minimum sizes and cannot be resized.
    setFixedSize(sizeHint());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Linear search over the keypad; returns nullptr for a character with no button, e.g. 'n' is found
// but 'x' is not.
QPushButton* Tcalcu::key(QChar k) const {
    for (QPushButton* b : m_keys)
        if (b->property("calcKey").toChar() == k)
            return b;
    return nullptr;
}

QAction* Tcalcu::action(const QString& name) const {
    return findChild<QAction*>(name);
}

void Tcalcu::press(QChar k) {
    // The display is refreshed even on refusal, since a refusal such as division by zero changes
    // the text to '错误'.
    if (!m_engine.press(k) && m_beep)
        QApplication::beep();
    dxCalcDisplay1->setText(m_engine.display());
}

void Tcalcu::copyValue() {
    QApplication::clipboard()->setText(m_engine.display());
}

void Tcalcu::pasteValue() {
    // On failure the display and the engine are left as they were.
    if (!m_engine.paste(QApplication::clipboard()->text())) {
        if (m_beep)
            QApplication::beep();
        return;
    }
    dxCalcDisplay1->setText(m_engine.display());
}

void Tcalcu::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    // Enter, Backspace and Escape map to '=', back space and clear all, and the listed characters
    // go straight in. Sign, root, reciprocal and CE have no keyboard character and are reached
    // only by their buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        press(u'=');
    else if (event->key() == Qt::Key_Backspace)
        press(u'B');
    else if (event->key() == Qt::Key_Escape)
        press(u'C');
    else if (t.size() == 1 && QStringLiteral("0123456789.+-*/=%").contains(t[0]))
        press(t[0]);
    else
        QMainWindow::keyPressEvent(event);
}

bool Tcalcu::eventFilter(QObject* watched, QEvent* event) {
    // A focused line edit claims Ctrl+C and Ctrl+V during ShortcutOverride. Ignoring the event
    // here lets the menu's shortcuts fire, so copy takes the whole value and paste goes through
    // the engine's checks.
    if (watched == dxCalcDisplay1 && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) {
            event->ignore(); // left to the menu's shortcut
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tcalcu::setButtonStyle(Style style) {
    m_style = style;
    applyLook();
}

// Buttons are raised only with the Standard style and frames on; Flat and UltraFlat are always
// flat, and frames off flattens Standard too. The focus frame can show only when the buttons
// accept focus.
void Tcalcu::applyLook() {
    for (QPushButton* b : m_keys) {
        b->setFlat(m_style != Style::Standard || !m_frames);
        b->setFocusPolicy(m_focusRect ? Qt::StrongFocus : Qt::NoFocus);
        QString sheet;
        if (m_style == Style::UltraFlat)
            sheet = m_frames
                        ? QStringLiteral("QPushButton { border: 1px solid #9aa9bd; background: #f6f8fb; }")
                        : QStringLiteral("QPushButton { border: none; background: #f6f8fb; }");
        else if (m_style == Style::Flat && m_frames)
            sheet = QStringLiteral("QPushButton { border: 1px solid #7f8ea3; }");
        // An empty sheet clears whatever an earlier style had set.
        b->setStyleSheet(sheet);
    }
}
