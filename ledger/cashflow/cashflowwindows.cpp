#include "cashflowwindows.h"

#include "cashflowsplit.h"
#include "formfactory.h"
#include "syspublic.h"
#include "xjllcf.h"
#include "xjllgzdg.h"
#include "xjllgzdg1.h"
#include "xjllzd.h"

void register_cashflow_windows() {
    formfactory::registerWindow(QStringLiteral("Txjllzd"), [] { return new Txjllzd; });
    formfactory::registerWindow(QStringLiteral("Txjllcf"), [] { return new Txjllcf; });
    // The menu opens the split window on the initial values; the voucher
    // form and the working paper hand over a voucher's key themselves.
    formfactory::registerGuard(QStringLiteral("Txjllcf"), [] {
        SysPublic& s = sys();
        const QString refusal = ledger::initial_values_refusal(s);
        if (!refusal.isEmpty()) {
            show_info(refusal);
            return false;
        }
        const ledger::VoucherKey key = ledger::initial_values_key(s);
        s.voucher_year = key.kjnf;
        s.voucher_month = key.kjyf;
        s.voucher_no = key.pzbh;
        return true;
    });
    formfactory::registerWindow(QStringLiteral("Txjllgzdg1"), [] { return new Txjllgzdg1; });
    formfactory::registerWindow(QStringLiteral("Txjllgzdg"), [] { return new Txjllgzdg; });
}
