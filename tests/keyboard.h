#pragma once
// Typing as a user types, for the keyboard-only tests of the entry windows:
// every key goes to the widget that has the focus when it is pressed, so a
// key that opens a cell editor or moves the focus sends the next key there.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace keyboard {

// The widget with the keyboard focus, or the active window when none has it.
inline QWidget* target() {
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target(), key, modifiers);
}

// Each character of `text`, one key after the other.
inline void type(const QString& text) {
    for (const QChar c : text)
        QTest::keyClicks(target(), QString(c));
}

// `text`, then Enter.
inline void enter(const QString& text) {
    type(text);
    press(Qt::Key_Return);
}

// `text`, then Tab.
inline void tab(const QString& text = QString()) {
    type(text);
    press(Qt::Key_Tab);
}

} // namespace keyboard
