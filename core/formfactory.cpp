/*
 * Keeps three registries keyed by name: window classes with their factory, guard and auto-created
 * flag; in-place actions by component; and the living auto-created windows. Registration fills
 * them and the has/run functions only read them. create and createAutoWindows turn a registered
 * factory into a window named after its class.
 */
#include "core/formfactory.h"

#include "core/functions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace formfactory {

namespace {

struct Entry {
    Factory factory;
    Guard guard;
    bool autoCreated = false;
};

// Function-local statics exist from their first use, so registration works whichever code runs it
// first.
QHash<QString, Entry>& windows() {
    static QHash<QString, Entry> w;
    return w;
}

QHash<QString, Action>& actions() {
    static QHash<QString, Action> a;
    return a;
}

QHash<QString, QPointer<QWidget>>& autoInstances() {
    static QHash<QString, QPointer<QWidget>> a;
    return a;
}

} // namespace

void registerWindow(const QString& className, Factory factory, bool autoCreated) {
    // operator[] creates the entry or overwrites its factory and flag while keeping any guard
    // registered earlier, so guard and window may be registered in either order. A guard alone
    // leaves hasWindow false, because the factory is empty.
    Entry& e = windows()[className];
    e.factory = std::move(factory);
    e.autoCreated = autoCreated;
}

void registerGuard(const QString& className, Guard guard) {
    windows()[className].guard = std::move(guard);
}

void registerAction(const QString& component, Action action) {
    actions()[component] = std::move(action);
}

void unregisterAll() {
    windows().clear();
    actions().clear();
    autoInstances().clear();
}

bool hasWindow(const QString& className) {
    auto it = windows().constFind(className);
    return it != windows().constEnd() && it->factory;
}

bool hasAction(const QString& component) {
    return actions().contains(component);
}

bool runGuard(const QString& className) {
    auto it = windows().constFind(className);
    // An unknown class, or one without a guard, opens unhindered.
    return it == windows().constEnd() || !it->guard || it->guard();
}

bool runAction(const QString& component) {
    auto it = actions().constFind(component);
    if (it == actions().constEnd() || !*it)
        return false;
    (*it)();
    return true;
}

QWidget* create(const QString& className) {
    if (!hasWindow(className))
        return nullptr;
    QWidget* w = windows()[className].factory();
    if (w)
        w->setObjectName(functions::instanceName(className));
    return w;
}

const QStringList& autoCreationOrder() {
    // The navigation page and the data module come before these; the program
    // body makes them itself.
    static const QStringList order = {"Tzw_zy", "Tzw_kmzd", "Tzw_kmzd1", "Tzw_zy1",   "Tzw_kjpz",
                                      "Txmzd2", "Tbmzd2",   "Twb2",      "Tprintform"};
    return order;
}

void createAutoWindows() {
    for (const QString& cls : autoCreationOrder()) {
        auto it = windows().constFind(cls);
        // Skips classes that are unregistered, not flagged auto-created, or still alive. Instances
        // are held by QPointer, so a destroyed window reads as null here and is made again on the
        // next call.
        if (it == windows().constEnd() || !it->autoCreated || autoWindow(cls))
            continue;
        autoInstances()[cls] = create(cls);
    }
}

QWidget* autoWindow(const QString& className) {
    return autoInstances().value(className).data();
}

} // namespace formfactory
