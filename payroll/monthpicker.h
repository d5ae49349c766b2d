#pragma once
// The month picker "选择月份" of the salary grid and the sheets: the book
// pattern's period dialog for one month, set to the current period at every
// showing; 确定 refuses a month before the set's opening month and otherwise
// opens the month in the picker's window. Centred, on top, non-modal,
// freed when closed.

#include "ledger/books/bookpattern.h"

class SalaryMonthPicker : public books::BookDialog {
    Q_OBJECT
public:
    explicit SalaryMonthPicker(QWidget* parent = nullptr);

protected:
    // Shows the month in the picker's window.
    virtual void openMonth(int year, int month) = 0;
    bool build() override;
};
