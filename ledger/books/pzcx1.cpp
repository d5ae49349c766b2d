/*
 * Gathers the voucher-query conditions and runs them in the "pzcx" window. The constructor lays
 * out the date range, the summary text and the two flag groups, plus account, amount and number
 * ranges whose two fields are joined by "至". conditionsAsked reads every field into a
 * VoucherQueryConditions. build reuses or makes the result window and runs the query through
 * fillAndShow, without checking the ranges first.
 */
#include "ledger/books/pzcx1.h"

#include "core/syspublic.h"
#include "ledger/books/conditionedits.h"
#include "ledger/books/pzcx.h"
#include "platform/controls/editors.h"
#include "platform/money/displayformat.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Two fields side by side with "至" between them.
QHBoxLayout* pair(QWidget* from, QWidget* to, QWidget* parent) {
    // The layout is created without a parent; the form's addRow takes it over.
    auto* row = new QHBoxLayout;
    row->addWidget(from);
    // The label is parented to the dialog passed in as parent, because a layout cannot own a
    // widget.
    row->addWidget(new QLabel(QStringLiteral("至"), parent));
    row->addWidget(to);
    return row;
}

} // namespace

Tpzcx1::Tpzcx1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("选择凭证查询条件"), PeriodCheck::DateRange, parent),
      m_connection(connection) {
    dates = new books::DateRangeEdit(this);
    conditions()->addRow(QStringLiteral("日    期："), dates);

    dxButtonEdit1 = accountField(QStringLiteral("dxButtonEdit1"));
    dxButtonEdit2 = accountField(QStringLiteral("dxButtonEdit2"));
    conditions()->addRow(QStringLiteral("科    目："), pair(dxButtonEdit1, dxButtonEdit2, this));
    connect(dxButtonEdit1, &controls::ButtonEdit::buttonClicked, this,
            [this] { dxButtonEdit1ButtonClick(); });
    connect(dxButtonEdit2, &controls::ButtonEdit::buttonClicked, this,
            [this] { dxButtonEdit2ButtonClick(); });

    dxEdit1 = new QLineEdit(this);
    dxEdit1->setObjectName(QStringLiteral("dxEdit1"));
    conditions()->addRow(QStringLiteral("摘    要："), dxEdit1);

    dxCurrencyEdit1 = new controls::CurrencyEdit(this);
    dxCurrencyEdit1->setObjectName(QStringLiteral("dxCurrencyEdit1"));
    dxCurrencyEdit2 = new controls::CurrencyEdit(this);
    dxCurrencyEdit2->setObjectName(QStringLiteral("dxCurrencyEdit2"));
    // Both amount edits use the same money display format and start at a default Money().
    for (controls::CurrencyEdit* e : {dxCurrencyEdit1, dxCurrencyEdit2}) {
        e->setDisplayFormat(QString::fromLatin1(kMoneyDisplayFormat));
        e->setValue(Money());
    }
    conditions()->addRow(QStringLiteral("金    额："), pair(dxCurrencyEdit1, dxCurrencyEdit2, this));

    RadioGroup1 = new books::FlagGroup(QStringLiteral("RadioGroup1"), this);
    conditions()->addRow(QStringLiteral("复    核："), RadioGroup1);
    RadioGroup2 = new books::FlagGroup(QStringLiteral("RadioGroup2"), this);
    conditions()->addRow(QStringLiteral("登    帐："), RadioGroup2);

    // The number edits come from books::numberEdit, and conditionsAsked reads them back through
    // books::numberOf rather than through value().
    dxCurrencyEdit3 = books::numberEdit(QStringLiteral("dxCurrencyEdit3"), this);
    dxCurrencyEdit4 = books::numberEdit(QStringLiteral("dxCurrencyEdit4"), this);
    conditions()->addRow(QStringLiteral("凭证编号："), pair(dxCurrencyEdit3, dxCurrencyEdit4, this));
}

ledger::VoucherQueryConditions Tpzcx1::conditionsAsked() const {
    ledger::VoucherQueryConditions c;
    c.dates = dates->range();
    c.fromCode = dxButtonEdit1->text().trimmed();
    c.toCode = dxButtonEdit2->text().trimmed();
    // The summary is trimmed, so text made only of spaces gives an empty summary.
    c.summary = dxEdit1->text().trimmed();
    c.amountFrom = dxCurrencyEdit1->value();
    c.amountTo = dxCurrencyEdit2->value();
    c.reviewed = RadioGroup1->choice();
    c.posted = RadioGroup2->choice();
    c.numberFrom = books::numberOf(dxCurrencyEdit3);
    c.numberTo = books::numberOf(dxCurrencyEdit4);
    return c;
}

// Each field is picked on its own. Unlike Tmxz1, the other end of the range is never filled in.
void Tpzcx1::pickAccount(controls::ButtonEdit* field) {
    // A cancelled pick empties the edit.
    field->setText(books::pickAccount(this));
}

void Tpzcx1::dxButtonEdit1ButtonClick() {
    pickAccount(dxButtonEdit1);
}
void Tpzcx1::dxButtonEdit2ButtonClick() {
    pickAccount(dxButtonEdit2);
}

bool Tpzcx1::build() {
    auto* window = find_or_make_form<Tpzcx>(QStringLiteral("pzcx"), [&] { return new Tpzcx(m_connection); });
    // The conditions are read from the fields when fillAndShow calls the callback.
    return books::fillAndShow(window, [&] { window->run(conditionsAsked()); });
}
