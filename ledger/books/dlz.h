#pragma once
// The multi-column ledger "多栏帐": a summary account's book with one amount
// column per column of its definition, the columns of the account's own
// side before its side's total and the others after; the lines of one
// voucher share a row. The columns are made at each run; prints under "dlz"
// with a built-in template laid out from the columns shown.

#include "ledger/books/bookpattern.h"
#include "ledger/books/dlz1.h"
#include "ledger/engine/bookrows.h"

class QLabel;

namespace controls {
class DBGrid;
}

class Tdlz : public books::BookWindow {
    Q_OBJECT
public:
    explicit Tdlz(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void build(const DlzConditions& conditions);
    const DlzConditions& conditions() const { return m_conditions; }
    const ledger::BookRowSet& rows() const { return m_rows; }

    QLabel* Label6 = nullptr; // the account's full name
    controls::DBGrid* dxDBGrid1 = nullptr;

    QList<ListColumn> shownColumns() const override;

protected:
    void rebuild() override;
    QString printKey() const override;

private:
    void makeColumns();
    void fitColumns();

    DlzConditions m_conditions;
    ledger::BookRowSet m_rows;
};
