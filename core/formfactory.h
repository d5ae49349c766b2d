#pragma once
// The application's form factory: window classes register how they are made,
// in-place functions register their action, and the main window, the tool bar
// and the navigation page open everything through here. A class that is not
// registered yet opens nothing.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace formfactory {

using Factory = std::function<QWidget*()>;
// A guard runs before a window opens and may refuse (showing its own message).
using Guard = std::function<bool()>;
using Action = std::function<void()>;

// Registers a window class ("Tpzsh1"). `autoCreated` windows are made once at
// start-up, in the order of `autoCreationOrder()`, and live until the end.
void registerWindow(const QString& className, Factory factory, bool autoCreated = false);
void registerGuard(const QString& className, Guard guard);
// In-place functions of menu items ("N4" review reversal, "MenuItem63" backup).
void registerAction(const QString& component, Action action);
void unregisterAll(); // tests

bool hasWindow(const QString& className);
bool hasAction(const QString& component);
bool runGuard(const QString& className);
bool runAction(const QString& component);

// Creates a new instance owned by the application, named by its instance name
// ("pzsh1" for "Tpzsh1"); nullptr when the class is not registered.
QWidget* create(const QString& className);

// The long-lived windows in the order they are created at start.
const QStringList& autoCreationOrder();
// Creates every registered auto-created window that does not exist yet.
void createAutoWindows();
// The one instance of an auto-created window, or nullptr.
QWidget* autoWindow(const QString& className);

} // namespace formfactory
