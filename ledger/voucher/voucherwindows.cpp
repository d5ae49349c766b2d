/*
 * Registers the voucher form and its three line pickers with the form factory by class name, each
 * with a factory lambda and the flag true, then registers the voucher's built-in print template.
 */
#include "ledger/voucher/voucherwindows.h"

#include "core/formfactory.h"
#include "ledger/voucher/bmzd2.h"
#include "ledger/voucher/voucherprint.h"
#include "ledger/voucher/wb2.h"
#include "ledger/voucher/xmzd2.h"
#include "ledger/voucher/zw_kjpz.h"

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
