/*
 * Turns the book dialog's month question into one that proposes the current period at every
 * showing. build passes the chosen year and start month to the subclass's openMonth.
 */
#include "payroll/monthpicker.h"

namespace {

books::PeriodAsk salaryMonth() {
    books::PeriodAsk ask = books::monthAsk();
    ask.proposeEveryShowing = true;
    return ask;
}

} // namespace

SalaryMonthPicker::SalaryMonthPicker(QWidget* parent)
    : books::BookDialog(QStringLiteral("选择月份"), salaryMonth(), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

bool SalaryMonthPicker::build() {
    openMonth(year(), startMonth());
    return true;
}
