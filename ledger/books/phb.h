#pragma once
// The trial balance "试算平衡表" of one month: per account down to the
// chosen level the opening balance, the month's debit and credit, the
// closing balance and the year to date, each balance in its direction's
// column; a totals row adds up the level-1 accounts. Prints under "phb".

#include "ledger/books/bookpattern.h"

namespace controls {
class DBGrid;
}

class Tphb : public books::BookWindow {
    Q_OBJECT
public:
    explicit Tphb(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    // Builds the trial balance (the caller has checked the month).
    void build(int year, int month, int level);

    controls::DBGrid* dxDBGrid1 = nullptr;

protected:
    void rebuild() override;
    QString printKey() const override;

private:
    int m_year = 0;
    int m_month = 1;
    int m_level = 1;
};
