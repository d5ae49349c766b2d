/*
 * Builds and shows the journal of one account. build keeps the conditions, empties the rows and
 * has the ledger engine fill them for the chosen months. It then opens the query on the shown
 * rows, numbers the rows by voucher over the whole book and shows the grid of the chosen layout.
 * rebuild repeats build with the kept conditions.
 */
#include "ledger/books/rjz.h"

#include "core/syspublic.h"
#include "ledger/books/bookgrids.h"
#include "ledger/books/bookshading.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/engine/ledgerengine.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QLabel>

Trjz::Trjz(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("日记帐"), QStringLiteral("rjz1"), connection, parent) {
    topPanel()->addWidget(new QLabel(QStringLiteral("科目："), this));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    topPanel()->addWidget(Label6, 1);

    dxDBGrid1 = addGrid();
    dxDBGrid2 = addGrid();
    books::defineDetailGrids(dxDBGrid1, dxDBGrid2, model());
}

void Trjz::build(const RjzConditions& conditions) {
    m_conditions = conditions;
    // The rows of any earlier build are dropped before the engine is asked again.
    m_rows.clear();
    ledger::DetailOptions options = ledger::detailOptions(conditions.year, conditions.firstMonth,
                                                          conditions.lastMonth, conditions.includeUnposted);
    // Contra expansion is masked by the layout here as well, so conditions that arrive with both
    // flags set still build without expansion in the foreign layout.
    options.expandContra = conditions.expandContra && !conditions.foreignLayout;
    ledger::LedgerEngine engine(connection(), sys().code_len);
    engine.build_detail_ledger(m_rows, conditions.code, options);

    ADOQuery1->open(ledger::shownBookRows(m_rows));
    // A single range from 0 to the row count covers every row, so the voucher ordinals run over
    // the whole book.
    const std::vector<ledger::RowIndices::Range> whole{{0, m_rows.size()}};
    setRowOrdinals(ledger::voucherOrdinals(m_rows, ledger::RowIndices(&whole)));

    if (conditions.foreignLayout)
        books::showLayout(dxDBGrid2, dxDBGrid1, model());
    else
        books::showLayout(dxDBGrid1, dxDBGrid2, model());
    setPeriodLabels(conditions.year, conditions.firstMonth, conditions.lastMonth);
    // The label shows the long name from the first row, and is emptied when there are no rows.
    Label6->setText(m_rows.isEmpty() ? QString() : m_rows.at(0).kmmc_long);
}

void Trjz::rebuild() {
    build(m_conditions);
}

QString Trjz::printKey() const {
    return QStringLiteral("rjz");
}

void Trjz::BitBtn1Click() {
    showConditionsModally();
}
