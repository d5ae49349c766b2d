#include "windows.h"

#include "about.h"
#include "basewindows.h"
#include "calcu.h"
#include "daohang.h"
#include "formfactory.h"
#include "printform.h"
#include "voucherwindows.h"

void register_windows()
{
    formfactory::registerWindow(QStringLiteral("Tdaohang"), [] { return new Tdaohang; });
    formfactory::registerWindow(QStringLiteral("TAbout"), [] { return new TAbout; });
    formfactory::registerWindow(QStringLiteral("Tcalcu"), [] { return new Tcalcu; });
    formfactory::registerWindow(QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    register_ledger_base_windows();
    register_voucher_windows();
}
