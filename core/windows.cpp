#include "windows.h"

#include "about.h"
#include "calcu.h"
#include "czyxx.h"
#include "daohang.h"
#include "formfactory.h"
#include "login.h"
#include "login1.h"
#include "login2.h"
#include "mmxg.h"
#include "printform.h"
#include "setbackup_ui.h"
#include "sjlog.h"
#include "ztxx.h"

void register_windows()
{
    formfactory::registerWindow(QStringLiteral("Tdaohang"), [] { return new Tdaohang; });
    formfactory::registerWindow(QStringLiteral("TAbout"), [] { return new TAbout; });
    formfactory::registerWindow(QStringLiteral("Tcalcu"), [] { return new Tcalcu; });
    formfactory::registerWindow(QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    formfactory::registerWindow(QStringLiteral("Tlogin"), [] { return new Tlogin; });
    formfactory::registerWindow(QStringLiteral("Tlogin1"), [] { return new Tlogin1; });
    formfactory::registerWindow(QStringLiteral("Tlogin2"), [] { return new Tlogin2; });
    formfactory::registerWindow(QStringLiteral("Tczyxx"), [] { return new Tczyxx; });
    formfactory::registerWindow(QStringLiteral("Tmmxg"), [] { return new Tmmxg; });
    formfactory::registerWindow(QStringLiteral("Tsjlog"), [] { return new Tsjlog; });
    formfactory::registerWindow(QStringLiteral("Tztxx"), [] { return new Tztxx; });
    formfactory::registerAction(QStringLiteral("MenuItem63"), [] { MenuItem63Click(); });
    formfactory::registerAction(QStringLiteral("MenuItem64"), [] { MenuItem64Click(); });
}
