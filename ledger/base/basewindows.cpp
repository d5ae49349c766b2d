#include "basewindows.h"

#include "bmzdnew.h"
#include "formfactory.h"
#include "kmqc.h"
#include "kmqc1.h"
#include "kmzddy.h"
#include "xmzd.h"
#include "zw_kmzd.h"
#include "zw_kmzd1.h"
#include "zw_wb.h"
#include "zw_zy.h"
#include "zw_zy1.h"

void register_ledger_base_windows() {
    formfactory::registerWindow(
        QStringLiteral("Tzw_zy"), [] { return new Tzw_zy; }, true);
    formfactory::registerWindow(
        QStringLiteral("Tzw_zy1"), [] { return new Tzw_zy1; }, true);
    formfactory::registerWindow(
        QStringLiteral("Tzw_kmzd"), [] { return new Tzw_kmzd; }, true);
    formfactory::registerWindow(
        QStringLiteral("Tzw_kmzd1"), [] { return new Tzw_kmzd1; }, true);
    formfactory::registerWindow(QStringLiteral("Tzw_wb"), [] { return new Tzw_wb; });
    formfactory::registerWindow(QStringLiteral("Tbmzdnew"), [] { return new Tbmzdnew; });
    formfactory::registerWindow(QStringLiteral("Txmzd"), [] { return new Txmzd; });
    formfactory::registerWindow(QStringLiteral("Tkmqc1"), [] { return new Tkmqc1; });
    formfactory::registerWindow(QStringLiteral("Tkmqc"), [] { return new Tkmqc; });
    Tkmzddy::registerTemplate();
}
