#include "windows.h"

#include "about.h"
#include "calcu.h"
#include "daohang.h"
#include "formfactory.h"
#include "fymjz.h"
#include "printform.h"
#include "ymjz.h"

void register_windows()
{
    formfactory::registerWindow(QStringLiteral("Tdaohang"), [] { return new Tdaohang; });
    formfactory::registerWindow(QStringLiteral("TAbout"), [] { return new TAbout; });
    formfactory::registerWindow(QStringLiteral("Tcalcu"), [] { return new Tcalcu; });
    formfactory::registerWindow(QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    formfactory::registerWindow(QStringLiteral("Tymjz"), [] { return new Tymjz; });
    formfactory::registerWindow(QStringLiteral("Tfymjz"), [] { return new Tfymjz; });
}
