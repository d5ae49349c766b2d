/*
 * Renumbers the current month's vouchers from a closing-style dialog. 确定 looks for the first gap
 * in the numbers, asks before renumbering, shows the result, and then accepts the dialog whatever
 * happened. The connection is the one given, or else the open set's.
 */
#include "ledger/closing/cppzh.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/rules/renumber.h"

#include <QPushButton>

Tcppzh::Tcppzh(db::Connection* connection, QWidget* parent)
    : TClosingDialog(QStringLiteral("重排凭证号"),
                     {QString(), QStringLiteral("        凭证号重排的功能只对当月凭证处理，如发现"),
                      QString(), QStringLiteral("   凭证断号的情况，自动将断点后凭证的凭证号向前顺延。"),
                      QString()},
                     parent),
      m_connection(connection ? *connection : dm1->ADOConnection1) {
    connect(okButton(), &QPushButton::clicked, this, &Tcppzh::BitBtn1Click);
}

void Tcppzh::BitBtn1Click() {
    namespace rt = ledger::renumber_text;
    const SysPublic& s = sys();
    try {
        // The question is asked only when a gap exists; with no gap there is nothing to renumber.
        const std::optional<int> gap = ledger::first_gap(m_connection, s.cur_year, s.cur_month);
        if (!gap) {
            show_info(rt::noGap);
        } else if (ask_yes_no(rt::question(*gap))) {
            const QString refusal = ledger::renumber_vouchers(m_connection, s);
            // An empty refusal means the renumbering went through.
            show_info(refusal.isEmpty() ? rt::done : refusal);
        }
    } catch (const db::Error& e) {
        // Nothing was renumbered.
        show_db_error(e, this, rt::failed);
    }
    // Reached alike after a No, a refusal, a done message or a database error.
    accept();
}
