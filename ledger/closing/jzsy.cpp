/*
 * The profit-and-loss transfer dialog. 确定 prepares the transfer lines and hands them to a new
 * voucher form. A refusal is only shown, while "nothing to transfer" also closes the window.
 * Unlike the modal closing dialogs, this one stays on top and frees itself when closed.
 */
#include "ledger/closing/jzsy.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/closing/transfer.h"
#include "ledger/voucher/zw_kjpz.h"

#include <QPushButton>

Tjzsy::Tjzsy(db::Connection* connection, QWidget* parent)
    : TClosingDialog(QStringLiteral("结转损益科目"),
                     {QString(), QStringLiteral("  确认后"),
                      QStringLiteral("  自动生成一张结转凭证，将损益结转本年度利润。"), QString(),
                      QStringLiteral("  前提条件：事先将本月全部凭证登帐")},
                     parent),
      m_connection(connection ? *connection : dm1->ADOConnection1) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Accept and reject both close the dialog, so either one deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(okButton(), &QPushButton::clicked, this, &Tjzsy::BitBtn1Click);
}

void Tjzsy::BitBtn1Click() {
    ledger::TransferOutcome o;
    try {
        o = ledger::prepare_profit_transfer(m_connection, sys());
    } catch (const db::Error& e) {
        show_db_error(e, this);
        // The dialog stays open after a database error, so 确定 can be tried again.
        return;
    }
    if (!o.message.isEmpty()) {
        show_info(o.message);
        if (o.closeWindow)
            reject();
        return;
    }
    // A new voucher, shown without waiting, holding the transfer's lines.
    if (!open_prepared_voucher(o.lines))
        return;
    accept();
}
