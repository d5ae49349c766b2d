#include "phb1.h"

#include "balancebooks.h"
#include "bookcolumns.h"
#include "editors.h"
#include "error.h"
#include "errorbox.h"
#include "phb.h"
#include "syspublic.h"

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
