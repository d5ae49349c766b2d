#include "core/program.h"

#include "core/dm1pas.h"
#include "core/face.h"
#include "core/formfactory.h"
#include "core/main.h"
#include "core/syspublic.h"
#include "core/windows.h"
#include "platform/controls/taborder.h"
#include "platform/dialogs/placement.h"

#include <QApplication>
#include <QScreen>

#include <memory>

void keep_windows_in_order(QWidget* mainWindow) {
    controls::keepTabsAsLaidOut();
    controls::pressButtonsWithEnter();
    dialogs::keepWindowsOnScreen(mainWindow);
}

void delete_long_lived_windows(QWidget* mainWindow) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != mainWindow && !w->parentWidget()) {
            // Hidden first, while the window is whole: a cell still being
            // edited ends as on closing, not from inside its destructor.
            w->hide();
            w->deleteLater();
        }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int run_kestrel() {
    register_windows();

    Tmainform main;
    keep_windows_in_order(&main);
    auto face = std::make_unique<Tface>();
    face->show();
    face->repaint();
    QApplication::processEvents();

    formfactory::create(QStringLiteral("Tdaohang"));
    Tdm1 dm;
    formfactory::createAutoWindows();

    face.reset();
    QApplication::setApplicationName(QString::fromLatin1(kProductName));
    // Without a window manager (a bare X server) maximising does nothing, so
    // the window is given the screen's size first.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    const int rc = QApplication::exec();
    delete_long_lived_windows(&main);
    return rc;
}
