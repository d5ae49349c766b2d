/*
 * Modal dialog for ticking which items the salary grid shows, working in place on the grid
 * window's own item query rather than on a copy. FormShow narrows that query with a filter, the
 * check column writes each tick into its hh field, and FormClose posts a tick still being edited
 * before lifting the filter, so the grid window reads every tick afterwards.
 */
#include "payroll/gz_gzlr2.h"

#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tgz_gzlr2::Tgz_gzlr2(db::Query* items, QWidget* parent) : ModalWindow(parent), m_items(items) {
    setWindowTitle(QStringLiteral("选择要显示的项目"));
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(new db::DatasetModel(items, this));
    // The one editable column: a tick edits the hh field of the shared query's current row
    // directly.
    dxDBGrid1->addColumn(controls::checkColumn(QStringLiteral("hh"), QString(), 30).editable());
    dxDBGrid1->addColumn(controls::textColumn(QStringLiteral("xmmc"), QStringLiteral("项目名称"), 160));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dxDBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 360);
}

void Tgz_gzlr2::FormShow() {
    // Rows with id 3 or below stay hidden only while the dialog is open; FormClose turns the
    // filter off again.
    m_items->setFilter(QStringLiteral("id > 3"));
    m_items->setFiltered(true);
}

void Tgz_gzlr2::FormClose() {
    // Posting first keeps a tick the user left in edit, instead of leaving it pending on the grid
    // window's query.
    if (m_items->state() == db::EditState::Edit)
        m_items->post();
    m_items->setFiltered(false);
}
