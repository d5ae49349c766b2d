#pragma once
// The whole program on the sample set, as a bookkeeper meets it after the
// login: the administrator logged in with every right, every window class
// registered, the long-lived windows made and the main window there (not
// shown); windows keep to the screen and Tab follows the fields as they
// stand. The windows left open are closed when it goes.

#include "tests/core/loginfixture.h"

#include <QString>

#include <memory>

class QPushButton;
class QWidget;
class Tmainform;

class ProgramDesk {
public:
    ProgramDesk();
    ~ProgramDesk();

    // The button of `window` with this caption (blanks around it aside).
    static QPushButton* buttonOf(QWidget* window, const QString& caption);

    LoginFixture fx;
    std::unique_ptr<Tmainform> main;
};
