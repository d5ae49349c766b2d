#pragma once
// The general ledger "总帐": per account of the range down to the chosen
// level, the opening balance, then each month's totals and the year so far,
// all from the balance rows; accounts alternate their shade. Prints under
// "zflz".

#include "ledger/books/bookpattern.h"
#include "ledger/engine/balancebooks.h"

namespace controls {
class DBGrid;
}

class Tzflz : public books::BookWindow {
    Q_OBJECT
public:
    explicit Tzflz(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    // Builds the book for the conditions (the caller has checked them);
    // false when the year and range hold no balance row (nothing changes).
    bool build(const ledger::GeneralLedgerConditions& conditions);
    const ledger::GeneralLedgerConditions& conditions() const { return m_conditions; }

    controls::DBGrid* dxDBGrid1 = nullptr;

protected:
    void rebuild() override;
    QString printKey() const override;

private:
    ledger::GeneralLedgerConditions m_conditions;
};
