#include "zflz.h"

#include "bookcolumns.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "query.h"
#include "syspublic.h"

#include <QPushButton>

using books::centred;
using books::gridColumn;
using books::moneyColumn;

Tzflz::Tzflz(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("总帐"), QStringLiteral("zflz1"), connection, parent) {
    setModalConditions(true);
    // Its rows are no voucher lines: there is no voucher to show.
    BitBtn2->hide();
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
    const ledger::GeneralLedger book = ledger::build_general_ledger(connection(), sys().code_len, conditions);
    if (!book.selected)
        return false;
    m_conditions = conditions;
    db::Query& q = *ADOQuery1;
    books::openMemoryRows(q,
                          QStringLiteral("pzbh as hh, pzzy, itembm, jfje, dfje, dfkm as yf, pzzy as kmmc, "
                                         "zd as jhdmc, jfje as ye"),
                          {QStringLiteral("jfje"), QStringLiteral("dfje"), QStringLiteral("ye")});
    auto text = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    auto amount = [](const std::optional<Money>& m) { return m ? QVariant::fromValue(*m) : QVariant(); };
    std::vector<int> ordinals;
    q.disableControls();
    for (const ledger::GeneralLedgerRow& r : book.rows) {
        q.append();
        q.setValue(QStringLiteral("hh"), r.hh);
        q.setValue(QStringLiteral("itembm"), text(r.itembm));
        q.setValue(QStringLiteral("kmmc"), r.itembm.isEmpty() ? QVariant() : QVariant(r.kmmc));
        q.setValue(QStringLiteral("yf"), r.yf);
        q.setValue(QStringLiteral("pzzy"), r.pzzy);
        q.setValue(QStringLiteral("jfje"), amount(r.jfje));
        q.setValue(QStringLiteral("dfje"), amount(r.dfje));
        q.setValue(QStringLiteral("jhdmc"), text(r.jhdmc));
        q.setValue(QStringLiteral("ye"), amount(r.ye));
        q.post();
        ordinals.push_back(r.hh);
    }
    q.first();
    q.enableControls();
    setRowOrdinals(std::move(ordinals));
    setPeriodLabels(conditions.year, conditions.firstMonth, conditions.lastMonth);
    return true;
}

void Tzflz::rebuild() {
    build(m_conditions);
}

QString Tzflz::printKey() const {
    return QStringLiteral("zflz");
}
