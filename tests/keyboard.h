#pragma once
// Typing as a user types, for the keyboard-only tests of the entry windows:
// every key goes to the widget that has the focus when it is pressed, so a
// key that opens a cell editor or moves the focus sends the next key there.

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace keyboard {

// The widget with the keyboard focus, or the active window when none has it.
inline QWidget* target() {
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

// The calls a key queued for when its handling is done (a picker that comes
// after the grid has stored a cell) run before the next key, as they do in
// the program's event loop.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target(), key, modifiers);
    settle();
}

// Each character of `text`, one key after the other; a character beyond
// ASCII comes as the input method hands it over: a text without a key.
inline void type(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(target(), QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Press, target(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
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

// An answer for dialogs::ScriptedResponder::answerExec: the modal window
// runs as the program runs it for the user, and once it has the keyboard
// `inside` is done there (a window left open is then cancelled). Its class
// name is added to `opened` when given.
inline std::function<int(QDialog*)> runModal(std::function<void(QDialog*)> inside,
                                             QStringList* opened = nullptr) {
    return [inside = std::move(inside), opened](QDialog* d) {
        if (opened)
            *opened << QString::fromLatin1(d->metaObject()->className());
        QTimer::singleShot(0, d, [d, inside] {
            // Its own window active, not only the one it stands over.
            if (QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }))
                inside(d);
            if (d->isVisible())
                d->reject();
        });
        const dialogs::InFront front(d);
        return d->exec();
    };
}

// The same, `keys` typed into the window.
inline std::function<int(QDialog*)> answeredWithKeys(std::function<void()> keys,
                                                     QStringList* opened = nullptr) {
    return runModal([keys = std::move(keys)](QDialog*) { keys(); }, opened);
}

} // namespace keyboard
