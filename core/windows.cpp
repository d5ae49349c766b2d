#include "windows.h"

#include "formfactory.h"
#include "login.h"
#include "login1.h"
#include "login2.h"

void register_windows()
{
    formfactory::registerWindow(QStringLiteral("Tlogin"), [] { return new Tlogin; });
    formfactory::registerWindow(QStringLiteral("Tlogin1"), [] { return new Tlogin1; });
    formfactory::registerWindow(QStringLiteral("Tlogin2"), [] { return new Tlogin2; });
}
