/*
 * Asks for the working paper's conditions: the year and month range kept by the BookDialog base,
 * plus whether vouchers already split are listed. build gathers them and stops with a message when
 * ledger::working_paper_refusal returns text. Otherwise it finds or makes the Txjllgzdg window and
 * fills it. A database error while filling is shown and makes build return false, as a refusal
 * does.
 */
#include "ledger/cashflow/xjllgzdg1.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/cashflow/cashflowsplit.h"
#include "ledger/cashflow/xjllgzdg.h"
#include "platform/db/error.h"

#include <QCheckBox>
#include <QFormLayout>

namespace {

// The open set's period at every showing: the dialog outlives a change of
// set, and the months of the set used before mean nothing in the next.
books::PeriodAsk periodOfTheOpenSet() {
    books::PeriodAsk ask;
    ask.proposeEveryShowing = true;
    return ask;
}

} // namespace

Txjllgzdg1::Txjllgzdg1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("查询条件"), periodOfTheOpenSet(), parent), m_connection(connection) {
    CheckBox1 = new QCheckBox(QStringLiteral("包括已拆分凭证"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    conditions()->addRow(CheckBox1);
}

GzdgConditions Txjllgzdg1::conditionsAsked() const {
    return {year(), startMonth(), endMonth(), CheckBox1->isChecked()};
}

bool Txjllgzdg1::build() {
    const GzdgConditions c = conditionsAsked();
    const QString refusal = ledger::working_paper_refusal(sys(), c.year, c.firstMonth);
    // An empty refusal text means the period may be listed.
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return false;
    }
    auto* window =
        find_or_make_form<Txjllgzdg>(QStringLiteral("xjllgzdg"), [&] { return new Txjllgzdg(m_connection); });
    try {
        window->build(c);
    } catch (const db::Error& e) {
        show_db_error(e);
        return false;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}
