/*
 * Makes the month's depreciation voucher from a closing dialog: OK asks
 * assets::prepare_depreciation_voucher for the lines, then shows a refusal and rejects, rejects
 * when there are no lines, or passes the lines to open_prepared_voucher and accepts only if that
 * succeeds.
 */
#include "assets/gdzc_zzpz.h"

#include "assets/depreciationvoucher.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/voucher/zw_kjpz.h"

#include <QPushButton>

// With no connection given, the shared dm1->ADOConnection1 is used; only a reference is kept, so
// it must outlive the dialog.
Tgdzc_zzpz::Tgdzc_zzpz(db::Connection* connection, QWidget* parent)
    : TClosingDialog(QStringLiteral("制作折旧凭证"),
                     {QString(), QStringLiteral("  自动生成折旧凭证"), QString(),
                      QStringLiteral("  前提条件：事先进行本月折旧。")},
                     parent),
      m_connection(connection ? *connection : dm1->ADOConnection1) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(okButton(), &QPushButton::clicked, this, &Tgdzc_zzpz::BitBtn1Click);
}

void Tgdzc_zzpz::BitBtn1Click() {
    assets::DepreciationVoucher v;
    try {
        v = assets::prepare_depreciation_voucher(m_connection, sys());
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return;
    }
    // Another desktop may have made the voucher since this window opened.
    if (!v.refusal.isEmpty()) {
        show_info(v.refusal);
        reject();
        return;
    }
    if (v.lines.empty()) {
        reject();
        return;
    }
    // A new voucher, shown without waiting, holding the depreciation's lines.
    if (!open_prepared_voucher(v.lines))
        return;
    accept();
}
