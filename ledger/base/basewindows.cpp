/*
 * Registers one factory per window class under that class's name, so the form factory can make a
 * new window of the class by name; after the nine windows, the chart list's built-in template is
 * registered by its own class.
 */
#include "ledger/base/basewindows.h"

#include "core/formfactory.h"
#include "ledger/base/bmzdnew.h"
#include "ledger/base/kmqc.h"
#include "ledger/base/kmqc1.h"
#include "ledger/base/kmzddy.h"
#include "ledger/base/xmzd.h"
#include "ledger/base/zw_kmzd.h"
#include "ledger/base/zw_kmzd1.h"
#include "ledger/base/zw_wb.h"
#include "ledger/base/zw_zy.h"
#include "ledger/base/zw_zy1.h"

void register_ledger_base_windows() {
    // Only Tzw_zy, Tzw_zy1, Tzw_kmzd and Tzw_kmzd1 pass true as the third argument; the other five
    // leave it out.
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
