#pragma once
// The cash-flow working paper "工作底稿": the lines of the vouchers of a
// period that touch a cash-flow account, alternate vouchers shaded, the
// split of the voucher at the cursor below them; "显示" opens the voucher,
// "凭证拆分" opens the split window for it.

#include "ledger/books/bookpattern.h"
#include "ledger/cashflow/cashflowsplit.h"
#include "ledger/cashflow/xjllgzdg1.h"

#include <QHash>

class QPushButton;

namespace controls {
class DBGrid;
}

class Txjllgzdg : public books::BookWindow {
    Q_OBJECT
public:
    explicit Txjllgzdg(db::Connection* connection = nullptr, QWidget* parent = nullptr);
    ~Txjllgzdg() override;

    // Lists the lines asked for and puts the cursor on the first one.
    void build(const GzdgConditions& conditions);
    const GzdgConditions& conditions() const { return m_conditions; }

    // "查询条件": the condition dialog, made when there is none.
    void BitBtn1Click() override;
    // "凭证拆分": the split of the voucher at the cursor, then its split and
    // its marks read again.
    void BitBtn4Click();

    int hh(int row) const override;

    controls::DBGrid* dxDBGrid1 = nullptr; // the voucher lines
    controls::DBGrid* dxDBGrid2 = nullptr; // the split of the current voucher
    db::Query* ADOQuery2 = nullptr;        // its rows, in memory
    QPushButton* BitBtn4 = nullptr;

protected:
    void rebuild() override;
    QString printKey() const override;

private:
    void showSplit();
    std::optional<ledger::VoucherKey> currentKey() const;

    GzdgConditions m_conditions;
    QHash<QString, QString> m_names;
    std::optional<ledger::VoucherKey> m_splitShown;
    // The lines are being filled or marked: the lower grid waits.
    bool m_filling = false;
};
