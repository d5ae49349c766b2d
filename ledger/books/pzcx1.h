#pragma once
// The conditions of the voucher query "选择凭证查询条件": the voucher date
// (always), an account range, a text of the summary, an amount range, the
// review and posting state and a number range; "确定" lists the matching
// lines in the result window Tpzcx.

#include "ledger/books/bookpattern.h"
#include "ledger/engine/bookqueries.h"

class QLineEdit;

namespace controls {
class ButtonEdit;
class CurrencyEdit;
} // namespace controls

namespace books {
class DateRangeEdit;
class FlagGroup;
} // namespace books

class Tpzcx1 : public books::BookDialog {
    Q_OBJECT
public:
    // The result window reads on `connection` (the open set when none is given).
    explicit Tpzcx1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    ledger::VoucherQueryConditions conditionsAsked() const;

    // The buttons of the two account fields: the chart of accounts in its
    // picking mode; what it hands back replaces the field (a cancelled pick
    // empties it).
    void dxButtonEdit1ButtonClick();
    void dxButtonEdit2ButtonClick();

    books::DateRangeEdit* dates = nullptr;             // dxDateEdit1, dxDateEdit2
    controls::ButtonEdit* dxButtonEdit1 = nullptr;     // account from
    controls::ButtonEdit* dxButtonEdit2 = nullptr;     // account to
    QLineEdit* dxEdit1 = nullptr;                      // summary text
    controls::CurrencyEdit* dxCurrencyEdit1 = nullptr; // amount from
    controls::CurrencyEdit* dxCurrencyEdit2 = nullptr; // amount to
    books::FlagGroup* RadioGroup1 = nullptr;           // 复核
    books::FlagGroup* RadioGroup2 = nullptr;           // 登帐
    controls::CurrencyEdit* dxCurrencyEdit3 = nullptr; // number from
    controls::CurrencyEdit* dxCurrencyEdit4 = nullptr; // number to

protected:
    bool build() override;

private:
    void pickAccount(controls::ButtonEdit* field);
    db::Connection* m_connection;
};
