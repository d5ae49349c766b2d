#include "voucherwindows.h"

#include "bmzd2.h"
#include "formfactory.h"
#include "voucherprint.h"
#include "wb2.h"
#include "xmzd2.h"
#include "zw_kjpz.h"

void register_voucher_windows() {
    formfactory::registerWindow(
        QStringLiteral("Tzw_kjpz"), [] { return new Tzw_kjpz; }, true);
    formfactory::registerWindow(
        QStringLiteral("Txmzd2"), [] { return new Txmzd2; }, true);
    formfactory::registerWindow(
        QStringLiteral("Tbmzd2"), [] { return new Tbmzd2; }, true);
    formfactory::registerWindow(
        QStringLiteral("Twb2"), [] { return new Twb2; }, true);
    ledger::registerVoucherTemplate();
}
