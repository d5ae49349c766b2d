#pragma once
// The three-column detail ledger "三栏明细帐": the books of every account of
// a range built at once, shown one account at a time through the account
// chooser, in the amount or the foreign-currency layout; prints the shown
// account ("mxz") or all of them ("mxz1").

#include "ledger/books/bookpattern.h"
#include "ledger/books/mxz1.h"
#include "ledger/engine/bookrows.h"
#include "ledger/engine/ledgerengine.h"

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace controls {
class DBGrid;
}

class Tmxz : public books::BookWindow {
    Q_OBJECT
public:
    explicit Tmxz(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    // Builds the books of the accounts of the range, fills the chooser and
    // shows the first account; `keepShown` (the rebuild after a voucher was
    // changed) shows the account shown before, when it is still in the range.
    void build(const MxzConditions& conditions, const ledger::Progress& progress = {},
               bool keepShown = false);
    const MxzConditions& conditions() const { return m_conditions; }
    const ledger::BookRowSet& rows() const { return m_rows; }

    // Shows one account's book (the account switch).
    void showAccount(const QString& code);
    QString shownAccount() const { return m_shown; }
    void ComboBox1Change();

    void BitBtn4Click(); // "全部打印"

    QLabel* Label6 = nullptr;       // full name of the account shown
    QComboBox* ComboBox1 = nullptr; // the accounts of the range
    QPushButton* BitBtn4 = nullptr;
    controls::DBGrid* dxDBGrid1 = nullptr; // 金额式
    controls::DBGrid* dxDBGrid2 = nullptr; // 外币式
    controls::DBGrid* visibleGrid() const;

protected:
    void rebuild() override;
    QString printKey() const override;

private:
    MxzConditions m_conditions;
    ledger::BookRowSet m_rows;
    QString m_shown;
};
