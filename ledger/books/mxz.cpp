#include "mxz.h"

#include "accountcode.h"
#include "bookcolumns.h"
#include "bookconditions.h"
#include "bookshading.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "query.h"
#include "syspublic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using books::centred;
using books::gridColumn;
using books::moneyColumn;

Tmxz::Tmxz(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("三栏明细帐"), QStringLiteral("mxz1"), connection, parent) {
    topPanel()->addWidget(new QLabel(QStringLiteral("科目："), this));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    topPanel()->addWidget(Label6, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(15);
    ComboBox1->setMinimumContentsLength(24);
    topPanel()->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });

    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    defineAmountGrid();
    dxDBGrid2 = addGrid();
    dxDBGrid2->setObjectName(QStringLiteral("dxDBGrid2"));
    defineForeignGrid();
    dxDBGrid1->setModel(model());
    dxDBGrid2->hide();

    BitBtn4 = addButton(QStringLiteral("全部打印"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
}

void Tmxz::defineAmountGrid() {
    using controls::ColumnKind;
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Date));
    dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("pzbh"), QStringLiteral("凭证编号"), 70)));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 220));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("dfkm"), QStringLiteral("对方科目"), 120));
    dxDBGrid1->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("借方金额")));
    dxDBGrid1->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("贷方金额")));
    dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40)));
    dxDBGrid1->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额")));
}

void Tmxz::defineForeignGrid() {
    using controls::ColumnKind;
    const int none = dxDBGrid2->addBand(QString());
    const int debit = dxDBGrid2->addBand(QStringLiteral("借方金额"));
    const int credit = dxDBGrid2->addBand(QStringLiteral("贷方金额"));
    const int side = dxDBGrid2->addBand(QString());
    const int balance = dxDBGrid2->addBand(QStringLiteral("余额"));
    dxDBGrid2->addColumn(
        gridColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Date, none));
    dxDBGrid2->addColumn(
        centred(gridColumn(QStringLiteral("pzbh"), QStringLiteral("编号"), 50, ColumnKind::Mask, none)));
    dxDBGrid2->addColumn(
        gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 180, ColumnKind::Mask, none));
    dxDBGrid2->addColumn(
        gridColumn(QStringLiteral("dfkm"), QStringLiteral("对方科目"), 100, ColumnKind::Mask, none));
    controls::Column rate =
        gridColumn(QStringLiteral("hl"), QStringLiteral("汇率"), 70, ColumnKind::Mask, none);
    rate.displayFormat = QStringLiteral("#.######");
    rate.alignment = Qt::AlignRight | Qt::AlignVCenter;
    dxDBGrid2->addColumn(rate);
    dxDBGrid2->addColumn(moneyColumn(QStringLiteral("wbjf"), QStringLiteral("外币"), debit, 90));
    dxDBGrid2->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("本位币"), debit, 90));
    dxDBGrid2->addColumn(moneyColumn(QStringLiteral("wbdf"), QStringLiteral("外币"), credit, 90));
    dxDBGrid2->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("本位币"), credit, 90));
    dxDBGrid2->addColumn(
        centred(gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40, ColumnKind::Mask, side)));
    dxDBGrid2->addColumn(moneyColumn(QStringLiteral("wbye"), QStringLiteral("外币"), balance, 90));
    dxDBGrid2->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额"), balance, 90));
    dxDBGrid2->setBandsVisible(true);
}

controls::DBGrid* Tmxz::visibleGrid() const {
    return m_conditions.foreignLayout ? dxDBGrid2 : dxDBGrid1;
}

void Tmxz::build(const MxzConditions& conditions, const ledger::Progress& progress, bool keepShown) {
    const QString before = keepShown ? m_shown : QString();
    m_conditions = conditions;

    const std::vector<ledger::Account> accounts =
        ledger::accountsInRange(connection(), conditions.startCode, conditions.endCode);
    QStringList codes;
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (const ledger::Account& a : accounts) {
            ComboBox1->addItem(a.code + QStringLiteral("-") + a.name, a.code);
            codes << a.code;
        }
    }

    m_rows.clear();
    ledger::DetailOptions options;
    options.year = conditions.year;
    options.firstMonth = conditions.firstMonth;
    options.lastMonth = conditions.lastMonth;
    options.minPosted = conditions.includeUnposted ? 0 : 1;
    options.expandContra = false;
    options.showAlways = !conditions.hideWithoutLines;
    ledger::LedgerEngine engine(connection(), sys().code_len);
    engine.build_detail_ledger(m_rows, codes, options, progress);

    controls::DBGrid* shown = visibleGrid();
    controls::DBGrid* other = shown == dxDBGrid1 ? dxDBGrid2 : dxDBGrid1;
    other->hide();
    other->setModel(nullptr);
    if (shown->model() != model())
        shown->setModel(model());
    shown->show();

    setPeriodLabels(conditions.year, conditions.firstMonth, conditions.lastMonth);

    int at = before.isEmpty() ? -1 : codes.indexOf(before);
    if (at < 0)
        at = codes.isEmpty() ? -1 : 0;
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(at);
    }
    showAccount(at < 0 ? QString() : codes.at(at));
}

void Tmxz::ComboBox1Change() {
    const QString code = ComboBox1->currentData().toString();
    if (!code.isEmpty())
        guarded([&] { showAccount(code); });
}

void Tmxz::showAccount(const QString& code) {
    m_shown = code;
    ledger::openBookQuery(*ADOQuery1);
    setRowOrdinals({});
    if (code.isEmpty()) {
        Label6->clear();
        return;
    }
    ledger::appendToQuery(*ADOQuery1, m_rows, code);
    ADOQuery1->first();
    const ledger::RowIndices mine = m_rows.rowsOf(code);
    setRowOrdinals(ledger::voucherOrdinals(m_rows, mine));
    if (!mine.empty())
        Label6->setText(m_rows.at(mine.front()).kmmc_long);
    else
        Label6->setText(ledger::account_full_name(ledger::CodeContext{connection(), sys()}, code));
}

void Tmxz::rebuild() {
    build(m_conditions, {}, true);
}

QString Tmxz::printKey() const {
    return QStringLiteral("mxz");
}

void Tmxz::BitBtn4Click() {
    if (m_rows.isEmpty())
        return;
    // The row of the whole set that the shown account's current row is.
    const ledger::RowIndices shown = m_rows.rowsOf(m_shown);
    const int at = ADOQuery1->isOpen() ? ADOQuery1->currentIndex() : -1;
    guarded(
        [&] { printBooks(m_rows, QStringLiteral("mxz1"), at >= 0 && at < shown.size() ? shown[at] : -1); });
}
