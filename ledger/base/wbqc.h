#pragma once
// The foreign-currency opening figures "外币期初" of the grid's current row:
// the year opening and the debit and credit before the set's first month
// in the account's currency, with the foreign opening balance they give.
// It edits the grid's row, which is written when posted.

#include "ledger/base/modalwindow.h"
#include "ledger/base/openings.h"

namespace controls {
class CurrencyEdit;
}
namespace db {
class Query;
}

class Twbqc : public ModalWindow {
    Q_OBJECT
public:
    // Edits the current row of `rows` in the columns `rights` allows.
    Twbqc(db::Query& rows, const ledger::OpeningRights& rights, QWidget* parent = nullptr);

    void FormShow() override;

    controls::CurrencyEdit* Edit1 = nullptr; // 年初外币余额 (wbncye)
    controls::CurrencyEdit* Edit2 = nullptr; // 累计借方 (wbljjf)
    controls::CurrencyEdit* Edit3 = nullptr; // 累计贷方 (wbljdf)
    controls::CurrencyEdit* Edit4 = nullptr; // 期初外币余额 (wbqcye), shown only

private:
    void store(const QString& column, Money value);
    void showBalance();

    db::Query& m_rows;
    ledger::OpeningRights m_rights;
};
