#pragma once
// The conditions of the account summary "科目汇总条件": the voucher date
// range, a voucher number range and the review and posting state; "确定"
// totals the lines by level-1 account into the result window Tkmhz.

#include "ledger/books/bookpattern.h"
#include "ledger/engine/bookqueries.h"

namespace controls {
class CurrencyEdit;
}

namespace books {
class DateRangeEdit;
class FlagGroup;
} // namespace books

class Tkmhz1 : public books::BookDialog {
    Q_OBJECT
public:
    // The result window reads on `connection` (the open set when none is given).
    explicit Tkmhz1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    ledger::AccountSummaryConditions conditionsAsked() const;

    books::DateRangeEdit* dates = nullptr;             // dxDateEdit1, dxDateEdit2
    controls::CurrencyEdit* dxCurrencyEdit3 = nullptr; // number from
    controls::CurrencyEdit* dxCurrencyEdit4 = nullptr; // number to
    books::FlagGroup* RadioGroup1 = nullptr;           // 复核
    books::FlagGroup* RadioGroup2 = nullptr;           // 登帐

protected:
    bool build() override;

private:
    db::Connection* m_connection;
};
