/*
 * Registers each fixed-asset window's constructor with the form factory under its class name, and
 * a guard for four of them. Each guard wraps a refusal rule, which gets the shared connection and
 * the system state and returns a message that is empty when the window may open.
 * `register_assets_windows` ends by registering the print templates, so one call sets up both the
 * windows and their templates.
 */
#include "assets/assetwindows.h"

#include "assets/assetquerywindows.h"
#include "assets/assettemplates.h"
#include "assets/codetablewindows.h"
#include "assets/depreciationrun.h"
#include "assets/depreciationvoucher.h"
#include "assets/gdzc_gzl.h"
#include "assets/gdzc_jc.h"
#include "assets/gdzc_jtzj.h"
#include "assets/gdzc_kp.h"
#include "assets/gdzc_kp2.h"
#include "assets/gdzc_zzpz.h"
#include "assets/workload.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "platform/db/error.h"

#include <functional>

namespace {

// A guard from a rule's refusal of the open set's current period.
formfactory::Guard refusedBy(std::function<QString(db::Connection&, const SysPublic&)> refusal) {
    // The rule is moved into the closure, so the guard owns it. A database error raised while
    // checking is shown, and it blocks the opening just as a refusal does.
    return [refusal = std::move(refusal)] {
        QString refused;
        try {
            refused = refusal(dm1->ADOConnection1, sys());
        } catch (const db::Error& e) {
            show_db_error(e);
            return false;
        }
        // An empty text means the rule has no objection, so the guard lets the window open.
        if (refused.isEmpty())
            return true;
        // A refusal is shown to the user as information, not as an error, before the opening is
        // blocked.
        show_info(refused);
        return false;
    };
}

} // namespace

// Each guard is registered under the same name as its window, directly after that window.
void register_assets_windows() {
    formfactory::registerWindow(QStringLiteral("Tgdzc_zclb"), [] { return new Tgdzc_zclb; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_zjfs"), [] { return new Tgdzc_zjfs; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_syzk"), [] { return new Tgdzc_syzk; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_kp"), [] { return new Tgdzc_kp; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_kp2"), [] { return new Tgdzc_kp2; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_gzl"), [] { return new Tgdzc_gzl; });
    // The workload window, the depreciation run, its reversal and the depreciation voucher each
    // check their rule before they open. The other windows have no guard here.
    formfactory::registerGuard(QStringLiteral("Tgdzc_gzl"), refusedBy(assets::workload_refusal));
    formfactory::registerWindow(QStringLiteral("Tgdzc_jtzj"), [] { return new Tgdzc_jtzj; });
    formfactory::registerGuard(QStringLiteral("Tgdzc_jtzj"), refusedBy(assets::run_refusal));
    formfactory::registerWindow(QStringLiteral("Tgdzc_fjtzj"), [] { return new Tgdzc_fjtzj; });
    formfactory::registerGuard(QStringLiteral("Tgdzc_fjtzj"), refusedBy(assets::reversal_refusal));
    formfactory::registerWindow(QStringLiteral("Tgdzc_jc"), [] { return new Tgdzc_jc; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_zzpz"), [] { return new Tgdzc_zzpz; });
    formfactory::registerGuard(QStringLiteral("Tgdzc_zzpz"), refusedBy(assets::depreciation_voucher_refusal));
    formfactory::registerWindow(QStringLiteral("Tgdzc_zjcx1"), [] { return new Tgdzc_zjcx1; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_zjcx_lb1"), [] { return new Tgdzc_zjcx_lb1; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_zccx_lb1"), [] { return new Tgdzc_zccx_lb1; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_zccx_bm1"), [] { return new Tgdzc_zccx_bm1; });
    formfactory::registerWindow(QStringLiteral("Tgdzc_gzlcx1"), [] { return new Tgdzc_gzlcx1; });
    // The print templates are registered after all the windows.
    assets::register_asset_templates();
}
