#include "windows.h"

#include "about.h"
#include "calcu.h"
#include "daohang.h"
#include "formfactory.h"
#include "login.h"
#include "login1.h"
#include "login2.h"
#include "printform.h"

void register_windows()
{
    formfactory::registerWindow(QStringLiteral("Tdaohang"), [] { return new Tdaohang; });
    formfactory::registerWindow(QStringLiteral("TAbout"), [] { return new TAbout; });
    formfactory::registerWindow(QStringLiteral("Tcalcu"), [] { return new Tcalcu; });
    formfactory::registerWindow(QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    formfactory::registerWindow(QStringLiteral("Tlogin"), [] { return new Tlogin; });
    formfactory::registerWindow(QStringLiteral("Tlogin1"), [] { return new Tlogin1; });
    formfactory::registerWindow(QStringLiteral("Tlogin2"), [] { return new Tlogin2; });
}
