/*
 * Asks for the year, one month and the deepest level, and builds the trial balance into the "phb"
 * window. build first checks the period with the engine and shows any refusal. It then reuses or
 * makes the window. A database error is shown, and the dialog stays open.
 */
#include "ledger/books/phb1.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "ledger/books/phb.h"
#include "ledger/engine/balancebooks.h"
#include "platform/controls/editors.h"
#include "platform/db/error.h"

#include <QFormLayout>

Tphb1::Tphb1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("平衡表条件"), PeriodCheck::Own, parent), m_connection(connection) {
    setSingleMonth();
    dxSpinEdit2 = books::levelSpin(this);
    conditions()->addRow(QStringLiteral("级次："), dxSpinEdit2);
}

int Tphb1::level() const {
    return dxSpinEdit2->value();
}

bool Tphb1::build() {
    const QString refusal = ledger::checkTrialBalancePeriod(year(), month());
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return false;
    }
    auto* window = find_or_make_form<Tphb>(QStringLiteral("phb"), [&] { return new Tphb(m_connection); });
    try {
        window->build(year(), month(), level());
    } catch (const db::Error& e) {
        show_db_error(e);
        return false;
    }
    books::showResult(window);
    return true;
}
