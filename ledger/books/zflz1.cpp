/*
 * Builds the conditions dialog of the general ledger and turns its fields into a
 * GeneralLedgerConditions for the result window. The constructor lays out the account range, with
 * a picker button on each end, the level spin and the "无发生不显示" box, and conditionsAsked reads them
 * back with the codes trimmed. build first checks the period, then finds the open "zflz" window or
 * makes one and has it build. A window made by this call is deleted again when building throws or
 * finds nothing, so a failed try leaves no empty window behind, while a window that was already
 * open is kept.
 */
#include "ledger/books/zflz1.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "ledger/books/zflz.h"
#include "ledger/engine/bookconditions.h"
#include "platform/controls/editors.h"
#include "platform/db/error.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

Tzflz1::Tzflz1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("总帐条件"), PeriodCheck::Own, parent), m_connection(connection) {
    dxButtonEdit1 = accountField(QStringLiteral("dxButtonEdit1"));
    dxButtonEdit2 = accountField(QStringLiteral("dxButtonEdit2"));
    auto* range = new QHBoxLayout;
    range->addWidget(dxButtonEdit1);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(dxButtonEdit2);
    conditions()->addRow(QStringLiteral("科目范围："), range);
    connect(dxButtonEdit1, &controls::ButtonEdit::buttonClicked, this,
            [this] { dxButtonEdit1ButtonClick(); });
    connect(dxButtonEdit2, &controls::ButtonEdit::buttonClicked, this,
            [this] { dxButtonEdit2ButtonClick(); });

    dxSpinEdit2 = books::levelSpin(this);
    conditions()->addRow(QStringLiteral("级   次："), dxSpinEdit2);

    CheckBox2 = new QCheckBox(QStringLiteral("无发生不显示"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    conditions()->addRow(CheckBox2);
}

ledger::GeneralLedgerConditions Tzflz1::conditionsAsked() const {
    ledger::GeneralLedgerConditions c;
    c.year = year();
    c.firstMonth = startMonth();
    c.lastMonth = endMonth();
    c.fromCode = dxButtonEdit1->text().trimmed();
    c.toCode = dxButtonEdit2->text().trimmed();
    c.level = dxSpinEdit2->value();
    c.hideWithoutMovement = CheckBox2->isChecked();
    return c;
}

// An empty code from books::pickAccount leaves the field's text unchanged, so only an actual pick
// overwrites what was typed.
void Tzflz1::pick(controls::ButtonEdit* field) {
    const QString code = books::pickAccount(this);
    if (!code.isEmpty())
        field->setText(code);
}

void Tzflz1::dxButtonEdit1ButtonClick() {
    pick(dxButtonEdit1);
}
void Tzflz1::dxButtonEdit2ButtonClick() {
    pick(dxButtonEdit2);
}

bool Tzflz1::build() {
    const ledger::GeneralLedgerConditions c = conditionsAsked();
    // A non-empty text from the period check refuses the conditions before any window is looked up
    // or made.
    const QString refusal = ledger::checkGeneralLedgerPeriod(c.year, c.firstMonth, c.lastMonth);
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return false;
    }
    // Records whether the window is new to this call; only a new window is deleted on failure, and
    // a book that was already open stays on screen.
    const bool made = !qobject_cast<Tzflz*>(find_form(QStringLiteral("zflz")));
    auto* window = find_or_make_form<Tzflz>(QStringLiteral("zflz"), [&] { return new Tzflz(m_connection); });
    bool built = false;
    try {
        built = window->build(c);
    } catch (const db::Error& e) {
        if (made)
            delete window;
        show_db_error(e);
        return false;
    }
    if (!built) {
        // A reversed range, or a year or range without balance rows.
        if (made)
            delete window;
        show_info(ledger::kRangeOrder);
        return false;
    }
    books::showResult(window);
    return true;
}
