/*
 * Implements the split window. The constructor builds a CashFlowSplit on the key handed over in
 * sys(), loads it, and shows its rows in an in-memory query behind a grid model that refuses row
 * inserts and removals, with only the amount columns editable. Every close goes through done,
 * which runs FormCloseQuery: it reads the typed rows back, checks the ranges and, for a real
 * voucher, the balance, then saves and turns each outcome into a message and a decision on whether
 * the window may close.
 */
#include "ledger/cashflow/xjllcf.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "ledger/base/modalwindow.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QVBoxLayout>

namespace {

// The rows are the detail items: none is added or removed in the grid.
class FixedRowsModel : public db::DatasetModel {
public:
    using db::DatasetModel::DatasetModel;
    // Returning false refuses every insert and remove, so the grid always holds exactly the rows
    // that load produced.
    bool insertRows(int, int, const QModelIndex& = {}) override { return false; }
    bool removeRows(int, int, const QModelIndex& = {}) override { return false; }
};

// The amounts are typed; the item's code and name are not.
controls::Column column(const char* field, const QString& caption, int width, bool amount) {
    const QString f = QString::fromLatin1(field);
    return (amount ? controls::amountColumn(f, caption, width) : controls::textColumn(f, caption, width))
        .editable(amount);
}

ledger::VoucherKey handedKey() {
    const SysPublic& s = sys();
    return {s.voucher_year, s.voucher_month, s.voucher_no};
}

} // namespace

Txjllcf::Txjllcf(db::Connection* connection, QWidget* parent)
    : QDialog(parent), m_connection(connection ? *connection : dm1->ADOConnection1),
      m_split(m_connection, handedKey()) {
    setWindowTitle(QStringLiteral("拆分底稿"));
    ADOQuery1 = new db::Query(&m_connection, this);
    // The amounts are typed into the rows shown, which the split then saves.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    m_model = new FixedRowsModel(ADOQuery1, this);

    DBGrid1 = new controls::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->addColumn(column("bm", QStringLiteral("代码"), 90, false));
    DBGrid1->addColumn(column("mc", QStringLiteral("名称"), 240, false));
    DBGrid1->addColumn(column("lrje", QStringLiteral("流入金额"), 110, true));
    DBGrid1->addColumn(column("lcje", QStringLiteral("流出金额"), 110, true));
    DBGrid1->setDeleteConfirmation(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    resize(600, 420);
    FormShow();
}

Txjllcf::~Txjllcf() {
    // Detaches the model from the grid before the child objects are destroyed.
    DBGrid1->setModel(nullptr);
}

void Txjllcf::FormShow() {
    try {
        m_split.load();
        // m_loaded becomes true only after a load that did not throw. After a failed first load
        // the grid shows no rows, and closing saves nothing.
        m_loaded = true;
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
    showRows();
}

void show_split_rows(db::Query& query, const std::vector<ledger::SplitRow>& rows) {
    db::RowSet shown;
    shown.setFields({db::textField(QStringLiteral("bm")), db::textField(QStringLiteral("mc")),
                     db::moneyField(QStringLiteral("lrje")), db::moneyField(QStringLiteral("lcje"))});
    for (const ledger::SplitRow& r : rows)
        shown.appendRow({r.bm, r.mc, QVariant::fromValue(r.lrje), QVariant::fromValue(r.lcje)});
    query.open(std::move(shown));
}

void Txjllcf::showRows() {
    // The model is detached while the query reopens on the new rows and attached again afterwards,
    // so the grid picks up the new rows.
    DBGrid1->setModel(nullptr);
    show_split_rows(*ADOQuery1, m_split.rows);
    DBGrid1->setModel(m_model);
}

std::vector<ledger::SplitRow> Txjllcf::typedRows() {
    // Posts the pending edit first, so the amount typed last is part of what is read back.
    m_model->post();
    std::vector<ledger::SplitRow> rows;
    const int bm = ADOQuery1->fieldIndex(QStringLiteral("bm"));
    const int mc = ADOQuery1->fieldIndex(QStringLiteral("mc"));
    const int lr = ADOQuery1->fieldIndex(QStringLiteral("lrje"));
    const int lc = ADOQuery1->fieldIndex(QStringLiteral("lcje"));
    for (int i = 0; i < ADOQuery1->recordCount(); ++i)
        rows.push_back({ADOQuery1->valueAt(i, bm).toString(), ADOQuery1->valueAt(i, mc).toString(),
                        ADOQuery1->valueAt(i, lr).value<Money>(), ADOQuery1->valueAt(i, lc).value<Money>()});
    return rows;
}

bool Txjllcf::check_xjll_balance(ledger::SplitBalance* checked) {
    *checked = m_split.balance();
    SysPublic& s = sys();
    if (checked->equal()) {
        s.return_number = 1;
        return true;
    }
    // When the sums differ, return_number stays 0 even if the operator answers yes, so the save
    // then marks the voucher only when non-zero rows remain.
    s.return_number = 0;
    return ask_confirm(ledger::balance_question(*checked));
}

bool Txjllcf::FormCloseQuery() {
    // Nothing could be read: there is nothing to save either.
    if (!m_loaded)
        return true;
    using Saved = ledger::CashFlowSplit::Saved;
    try {
        m_split.rows = typedRows();
        // An amount past the range is never saved; the figures stay.
        if (const QString past = m_split.pastRange(); !past.isEmpty()) {
            show_info(past);
            return false;
        }
        ledger::SplitBalance checked;
        // For the initial values the balance check is skipped, and checked stays default-built;
        // save ignores it for that key.
        if (!m_split.isInitialValues() && !check_xjll_balance(&checked))
            return false;
        // balanced comes from the return_number set by the check just made; it is false for the
        // initial values.
        const bool balanced = !m_split.isInitialValues() && sys().return_number == 1;
        switch (m_split.save(balanced, checked)) {
        case Saved::Yes:
            return true;
        case Saved::VoucherGone:
            show_info(ledger::cashflow_text::voucherGone);
            // A deleted voucher leaves nothing to save against, so the window is allowed to close.
            return true;
        case Saved::VoucherChanged:
            show_info(ledger::cashflow_text::voucherChanged);
            return false;
        case Saved::SplitChanged:
            // save has already reloaded the rows, and showRows puts them in the grid before the
            // message is shown.
            showRows();
            show_info(ledger::cashflow_text::splitChanged);
            return false;
        case Saved::PastRange:
            show_info(m_split.pastRange());
            return false;
        }
    } catch (const db::Error& e) {
        // Nothing was written; the figures stay for another try.
        show_save_error(e, this);
    }
    // Reached after a database error: the window stays open with the figures as they were typed.
    return false;
}

void Txjllcf::done(int result) {
    // A false answer keeps the dialog open; the result is dropped.
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}
