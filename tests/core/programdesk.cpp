/*
 * ProgramDesk logs the fixture into the sample set, re-registers every window class, makes the
 * main window and the auto windows and stops the main window's Timer1. Teardown closes visible
 * top-level windows other than the main one, deletes the long-lived windows, then the main window,
 * and clears the registrations so the next desk starts from none.
 */
#include "tests/core/programdesk.h"

#include "core/formfactory.h"
#include "core/main.h"
#include "core/program.h"
#include "core/syspublic.h"
#include "core/windows.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

ProgramDesk::ProgramDesk() {
    fx.logInToTheSampleSet();
    formfactory::unregisterAll();
    register_windows();
    main = std::make_unique<Tmainform>();
    formfactory::createAutoWindows();
    keep_windows_in_order(main.get());
    // Logged in already: the login chain of the first showing is not wanted.
    main->Timer1->stop();
}

ProgramDesk::~ProgramDesk() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main.get() && w->isVisible())
            w->close();
    delete_long_lived_windows(main.get());
    main.reset();
    formfactory::unregisterAll();
}

QPushButton* ProgramDesk::buttonOf(QWidget* window, const QString& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text().trimmed() == caption && b->window() == window)
            return b;
    return nullptr;
}
