#include "pzjz.h"

#include "dbgrid.h"
#include "dialogs.h"
#include "dm1pas.h"
#include "posting.h"
#include "syspublic.h"
#include "voucherlist.h"
#include "zw_kjpz.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kListSql = QStringLiteral(
    "select * from account where fhbz=1 and jzbz=0 and kjnf=:kjnf and kjyf=:kjyf  order by kjnf,kjyf,pzbh,pzfl ");

} // namespace

void showPostingOutcome(QWidget* parent, const ledger::PostingOutcome& outcome)
{
    if (outcome.message.isEmpty())
        return;
    dialogs::message(
        {parent, outcome.caption, outcome.message, dialogs::Icon::Warning, {dialogs::Button::Ok}, dialogs::Button::Ok});
}

Tpzjz::Tpzjz(db::Connection* connection, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_connection(connection ? *connection : dm1->ADOConnection1)
{
    setObjectName(QStringLiteral("pzjz"));
    setWindowTitle(QStringLiteral("凭证记帐"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = new ledger::VoucherList(m_connection, kListSql, false, this);
    m_list->addColumns(false);
    Label1 = new QLabel(QStringLiteral("以下是当前会计月份复核过未登帐的凭证："), this);
    BitBtn1 = new QPushButton(QStringLiteral("登帐"), this);
    BitBtn2 = new QPushButton(QStringLiteral("显示凭证"), this);
    BitBtn3 = new QPushButton(QStringLiteral("返回"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(m_list->grid(), 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tpzjz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tpzjz::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list->grid(), &controls::DBGrid::rowDoubleClicked, this, [this] { BitBtn2Click(); });
}

Tpzjz::~Tpzjz() = default;

controls::DBGrid* Tpzjz::grid() const { return m_list->grid(); }
db::Query* Tpzjz::lines() const { return m_list->query(); }

void Tpzjz::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tpzjz::FormShow()
{
    ledger::VoucherList::placeBelowToolArea(this);
    m_list->readChart();
    m_list->open(sys().cur_year, sys().cur_month);
}

void Tpzjz::closeEvent(QCloseEvent* event)
{
    m_list->close();
    setObjectName(QString());
    QWidget::closeEvent(event);
}

void Tpzjz::BitBtn1Click()
{
    // The rule reads the lines again itself, under the write lock.
    const ledger::PostingOutcome outcome = ledger::post_period(m_connection, sys());
    m_list->reread();
    if (outcome.result == ledger::PostingOutcome::NothingToDo)
        return;
    showPostingOutcome(this, outcome);
    if (outcome.closeWindow)
        close();
}

void Tpzjz::BitBtn2Click() { m_list->openVoucher(Tzw_kjpz::voucher_mode_open); }
