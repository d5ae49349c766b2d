/*
 * Shows the general ledger of an account range in one grid. The constructor lays out the code,
 * name, month, summary, debit, credit, direction and balance columns. build asks the engine for
 * the book and continues only when its selected flag is set. It then keeps the conditions, opens
 * the query on the book's rows, passes each row's hh on as a row ordinal and sets the period
 * labels.
 */
#include "ledger/books/zflz.h"

#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QPushButton>

using books::centred;
using books::gridColumn;
using books::moneyColumn;

Tzflz::Tzflz(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("总帐"), QStringLiteral("zflz1"), connection, parent) {
    setModalConditions(true);
    // Its rows are no voucher lines: there is no voucher to show.
    BitBtn2->hide();
    BitBtn5->setShortcut(Qt::Key_Escape);
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("itembm"), QStringLiteral("科目编码"), 100));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("kmmc"), QStringLiteral("科目名称"), 180));
    dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("yf"), QStringLiteral("月份"), 60)));
    dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 90)));
    dxDBGrid1->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("借方金额"), -1, 130));
    dxDBGrid1->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("贷方金额"), -1, 130));
    dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40)));
    dxDBGrid1->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额"), -1, 130));
    dxDBGrid1->setModel(model());
}

bool Tzflz::build(const ledger::GeneralLedgerConditions& conditions) {
    const ledger::GeneralLedger book = ledger::buildGeneralLedger(connection(), sys().code_len, conditions);
    // When the engine reports nothing selected, build returns false before touching the window.
    // The query, ordinals and kept conditions of the last successful build therefore stay in
    // place.
    if (!book.selected)
        return false;
    m_conditions = conditions;
    ADOQuery1->open(ledger::generalLedgerRows(book));
    std::vector<int> ordinals;
    for (const ledger::GeneralLedgerRow& r : book.rows)
        ordinals.push_back(r.hh);
    setRowOrdinals(std::move(ordinals));
    setPeriodLabels(conditions.year, conditions.firstMonth, conditions.lastMonth);
    return true;
}

void Tzflz::rebuild() {
    // The result of build is ignored here, so a rebuild that selects nothing leaves the window as
    // it was.
    build(m_conditions);
}

QString Tzflz::printKey() const {
    return QStringLiteral("zflz");
}
