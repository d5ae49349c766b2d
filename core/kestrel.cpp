// The program body of kestrel: the long-lived windows are made behind the
// splash picture, then the message loop shows the main window, whose first
// show starts the login.
#include "dm1pas.h"
#include "face.h"
#include "formfactory.h"
#include "main.h"
#include "syspublic.h"
#include "windows.h"

#include <QApplication>
#include <QScreen>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    register_windows();

    Tmainform main;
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
    return QApplication::exec();
}
