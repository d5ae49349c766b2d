#include "ledger/cashflow/cashflowwindows.h"

#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/cashflow/cashflowsplit.h"
#include "ledger/cashflow/xjllcf.h"
#include "ledger/cashflow/xjllgzdg.h"
#include "ledger/cashflow/xjllgzdg1.h"
#include "ledger/cashflow/xjllzd.h"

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
