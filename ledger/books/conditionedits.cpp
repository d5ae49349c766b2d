/*
 * Condition widgets for the date-based books. DateRangeEdit pairs two date edits that keep from ≤
 * to. FlagGroup maps three radio buttons by position onto FlagChoice. numberEdit and numberOf
 * carry a voucher number in a currency edit with no decimals.
 */
#include "ledger/books/conditionedits.h"

#include "core/syspublic.h"
#include "platform/controls/editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace books {

namespace {
// The marker of an edit the operator has not touched yet; FormShow tests the from-date against it.
const QDate kDesignDate(1900, 1, 1);
} // namespace

DateRangeEdit::DateRangeEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dxDateEdit1 = new controls::DateEdit(this);
    dxDateEdit1->setObjectName(QStringLiteral("dxDateEdit1"));
    // Both edits start on the marker, so the first FormShow replaces them.
    dxDateEdit1->setDate(kDesignDate);
    dxDateEdit2 = new controls::DateEdit(this);
    dxDateEdit2->setObjectName(QStringLiteral("dxDateEdit2"));
    dxDateEdit2->setDate(kDesignDate);
    layout->addWidget(dxDateEdit1);
    layout->addWidget(new QLabel(QStringLiteral("至"), this));
    layout->addWidget(dxDateEdit2);
    connect(dxDateEdit1, &controls::DateEdit::dateChanged, this, [this] { dxDateEdit1Change(); });
    connect(dxDateEdit2, &controls::DateEdit::dateChanged, this, [this] { dxDateEdit2Change(); });
}

void DateRangeEdit::FormShow(bool anew) {
    if (!anew && dxDateEdit1->date() != kDesignDate)
        return;
    const SysPublic& s = sys();
    // A month outside 1–12 is clamped, so 0 becomes 1 and 13 becomes 12.
    const int month = qBound(1, int(s.cur_month), 12);
    // The end first, so the start never passes it on the way.
    dxDateEdit2->setDate(period_last_day(s.cur_year, month));
    dxDateEdit1->setDate(period_first_day(s.cur_year, month));
}

ledger::DateRange DateRangeEdit::range() const {
    return {dxDateEdit1->date(), dxDateEdit2->date()};
}

void DateRangeEdit::dxDateEdit1Change() {
    const QDate from = dxDateEdit1->date();
    // Moving the from-date past the to-date sets the to-date to match. That change fires
    // dxDateEdit2Change, which then finds the two equal and stops. An invalid date on either side
    // leaves the other alone.
    if (from.isValid() && dxDateEdit2->date().isValid() && from > dxDateEdit2->date())
        dxDateEdit2->setDate(from);
}

void DateRangeEdit::dxDateEdit2Change() {
    const QDate to = dxDateEdit2->date();
    // The mirror of dxDateEdit1Change: a to-date before the from-date pulls the from-date back to
    // it.
    if (to.isValid() && dxDateEdit1->date().isValid() && to < dxDateEdit1->date())
        dxDateEdit1->setDate(to);
}

FlagGroup::FlagGroup(const QString& name, QWidget* parent) : QGroupBox(parent) {
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    const QString captions[] = {QStringLiteral("全部"), QStringLiteral("是"), QStringLiteral("否")};
    // Button i stands for FlagChoice(i), so the captions must stay in the enum's order: all, yes,
    // no.
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QRadioButton(captions[i], this);
        layout->addWidget(m_buttons[i]);
    }
    m_buttons[0]->setChecked(true);
}

ledger::FlagChoice FlagGroup::choice() const {
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i]->isChecked())
            return ledger::FlagChoice(i);
    // Reached only when no button is checked, and then it answers as "all".
    return ledger::FlagChoice::All;
}

void FlagGroup::setChoice(ledger::FlagChoice choice) {
    button(choice)->setChecked(true);
}

QRadioButton* FlagGroup::button(ledger::FlagChoice choice) const {
    // The choice's integer value indexes the array directly, so it must be 0, 1 or 2.
    return m_buttons[int(choice)];
}

// A currency edit with zero decimals, capped at 9999 units and starting at zero, serves as the
// integer field.
controls::CurrencyEdit* numberEdit(const QString& name, QWidget* parent) {
    auto* edit = new controls::CurrencyEdit(parent);
    edit->setObjectName(name);
    edit->setDecimals(0);
    edit->setDisplayFormat(QStringLiteral("####"));
    edit->setMaximum(Money::fromUnits(9999));
    edit->setValue(Money());
    return edit;
}

int numberOf(const controls::CurrencyEdit* edit) {
    // The value is held in cents; dividing by 100 gives whole numbers back, so 12 units read 1200
    // cents and return 12.
    return int(edit->value().cents() / 100);
}

} // namespace books
