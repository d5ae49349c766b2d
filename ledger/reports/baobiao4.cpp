/*
 * Asks for a year and one of the period items on the shared book dialog, and hands the answer back
 * through the shared sys() state. periodItems() builds the dialog's list. FormShow presets the
 * answer to 0 and "" so that any close without 确定 reads as cancelled. build() writes the chosen
 * year and item when 确定 goes through.
 */
#include "ledger/reports/baobiao4.h"

#include "core/syspublic.h"
#include "ledger/reports/reportbook.h"

#include <QPushButton>

namespace {

books::PeriodAsk periodItems() {
    books::PeriodAsk ask;
    ask.span = books::PeriodAsk::Span::Entry;
    ask.yearCaption = QStringLiteral("年    份：");
    ask.periodCaption = QStringLiteral("期    间：");
    ask.after.clear();
    // The month items carry a leading blank, as the list always showed them.
    for (const QString& item : ledger::reports::period_items())
        ask.entries << (item.endsWith(QStringLiteral("月")) ? QLatin1Char(' ') + item : item);
    ask.proposeEveryShowing = true;
    return ask;
}

} // namespace

Tbaobiao4::Tbaobiao4(QWidget* parent) : books::BookDialog(QStringLiteral("选择期间"), periodItems(), parent) {
    // Removes every handler the base dialog connected from BitBtn2 to this window, so CancelClick
    // is the only one that runs.
    disconnect(BitBtn2, nullptr, this, nullptr);
    connect(BitBtn2, &QPushButton::clicked, this, &Tbaobiao4::CancelClick);
}

void Tbaobiao4::FormShow() {
    books::BookDialog::FormShow();
    // Closing the window any other way counts as 取消.
    sys().return_number = 0;
    sys().return_text.clear();
}

bool Tbaobiao4::build() {
    // The entry keeps its leading blank here. Callers that look it up through months_of() trim it.
    sys().return_number = year();
    sys().return_text = entry();
    return true;
}

void Tbaobiao4::OkClick() {
    BitBtn1Click();
}

void Tbaobiao4::CancelClick() {
    sys().return_number = 0;
    sys().return_text.clear();
    reject();
}
