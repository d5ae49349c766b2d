#pragma once
// The split window "拆分底稿": one row per detail cash-flow item for the
// voucher key handed over (voucher_year, voucher_month, voucher_no; number 0
// for the initial values), the inflow and outflow amounts editable. It has
// no buttons: closing it checks the split against the voucher and saves it.
// Made per use, modal, freed by its caller.

#include "ledger/cashflow/cashflowsplit.h"

#include <QDialog>

namespace controls {
class DBGrid;
}
namespace db {
class DatasetModel;
class Query;
} // namespace db

// Opens `query` on the split rows (bm, mc, lrje, lcje) as they are, on its
// first row (db::Query::open(RowSet): nothing of it is ever written).
void show_split_rows(db::Query& query, const std::vector<ledger::SplitRow>& rows);

class Txjllcf : public QDialog {
    Q_OBJECT
public:
    // Reads the key from the hand-over values and loads the rows; on the open
    // set's connection when none is given.
    explicit Txjllcf(db::Connection* connection = nullptr, QWidget* parent = nullptr);
    ~Txjllcf() override;

    void FormShow();
    // The balance check and the save; false keeps the window open.
    bool FormCloseQuery();
    // Every way of closing (the close box, Escape) asks FormCloseQuery first.
    void done(int result) override;

    const ledger::VoucherKey& key() const { return m_split.key(); }
    // The balance check: return_number 1 when equal, else 0 and the question.
    bool check_xjll_balance(ledger::SplitBalance* checked);

    controls::DBGrid* DBGrid1 = nullptr;
    db::Query* ADOQuery1 = nullptr; // the rows being edited, in memory

private:
    void showRows();
    std::vector<ledger::SplitRow> typedRows();

    db::Connection& m_connection;
    ledger::CashFlowSplit m_split;
    db::DatasetModel* m_model = nullptr;
    bool m_loaded = false;
};
