/*
 * Shows the one-month trial balance in a single banded grid. The constructor lays out an account
 * band and four debit/credit bands. build asks the engine for the rows and remembers the year,
 * month and level so rebuild can run it again. It then opens the query on the rows and passes the
 * rows' hh values on as row ordinals.
 */
#include "ledger/books/phb.h"

#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "ledger/engine/balancebooks.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QLabel>
#include <QPushButton>

Tphb::Tphb(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("试算平衡表"), QStringLiteral("phb1"), connection, parent) {
    setModalConditions(true);
    // Its rows are no voucher lines: there is no voucher to show.
    BitBtn2->hide();
    BitBtn5->setShortcut(Qt::Key_Escape);
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    const int account = dxDBGrid1->addBand(QString());
    dxDBGrid1->addColumn(books::gridColumn(QStringLiteral("itembm"), QStringLiteral("科目编码"), 90,
                                           controls::ColumnKind::Mask, account));
    dxDBGrid1->addColumn(books::gridColumn(QStringLiteral("kmmc"), QStringLiteral("科目名称"), 150,
                                           controls::ColumnKind::Mask, account));
    const QStringList bands{QStringLiteral("期初余额"), QStringLiteral("本期发生"),
                            QStringLiteral("期末余额"), QStringLiteral("本年累计")};
    // Each band b takes the amounts at positions 2b and 2b+1 of the engine's field list as its
    // debit and credit columns. For example, for b = 2 ("期末余额") those are entries 4 and 5.
    for (int b = 0; b < bands.size(); ++b) {
        const int band = dxDBGrid1->addBand(bands[b]);
        dxDBGrid1->addColumn(
            books::moneyColumn(ledger::trialBalanceAmounts()[2 * b], QStringLiteral("借方"), band));
        dxDBGrid1->addColumn(
            books::moneyColumn(ledger::trialBalanceAmounts()[2 * b + 1], QStringLiteral("贷方"), band));
    }
    dxDBGrid1->setBandsVisible(true);
    dxDBGrid1->setModel(model());
}

void Tphb::build(int year, int month, int level) {
    // The rows are built before any member changes, so if this build throws, rebuild still has the
    // last year, month and level.
    const std::vector<ledger::TrialBalanceRow> rows =
        ledger::buildTrialBalance(connection(), sys().code_len, year, month, level);
    m_year = year;
    m_month = month;
    m_level = level;
    ADOQuery1->open(ledger::trialBalanceRows(rows));
    std::vector<int> ordinals;
    for (const ledger::TrialBalanceRow& r : rows)
        ordinals.push_back(r.hh);
    // There is one ordinal per row, in row order, taken from each row's hh.
    setRowOrdinals(std::move(ordinals));
    Label4->setText(QString::number(year) + QStringLiteral("年"));
    Label5->setText(QString::number(month) + QStringLiteral("月"));
}

void Tphb::rebuild() {
    build(m_year, m_month, m_level);
}

QString Tphb::printKey() const {
    return QStringLiteral("phb");
}
