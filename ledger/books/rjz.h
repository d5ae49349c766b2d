#pragma once
// The journal "日记帐" of one cash or bank account: the opening balance,
// every line of the chosen months with the running balance, optionally one
// row per contra account, and the month and year totals; in the amount or
// the foreign-currency layout. Prints "rjz".

#include "ledger/books/bookpattern.h"
#include "ledger/books/rjz1.h"
#include "ledger/engine/bookrows.h"

class QLabel;

namespace controls {
class DBGrid;
}

class Trjz : public books::BookWindow {
    Q_OBJECT
public:
    explicit Trjz(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    // Builds the account's book (always, also without lines) and shows it
    // from its first row.
    void build(const RjzConditions& conditions);
    const RjzConditions& conditions() const { return m_conditions; }
    const ledger::BookRowSet& rows() const { return m_rows; }

    // "查询条件": the condition dialog, modally.
    void BitBtn1Click() override;

    QLabel* Label6 = nullptr;              // full name of the account
    controls::DBGrid* dxDBGrid1 = nullptr; // 金额式
    controls::DBGrid* dxDBGrid2 = nullptr; // 外币式

protected:
    void rebuild() override;
    QString printKey() const override;

private:
    RjzConditions m_conditions;
    ledger::BookRowSet m_rows;
};
