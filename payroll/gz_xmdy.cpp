/*
 * Lists the salary items in a read-only grid over a batch-optimistic query and acts on the current
 * row. On first show the reserved items are ensured and then the list opens. 增加 appends a row and
 * 修改 edits the current one, both through a modal Tgz_xmdy1 that works on this same query and
 * learns its mode from sys().open_mode. 删除 and the arrows change the cached rows and hand the
 * query to payroll helpers to write. A delete restores the rows with cancelUpdates when the helper
 * refuses or throws; a move restores them only when it throws. Closing closes the query, and the
 * window deletes itself on close.
 */
#include "payroll/gz_xmdy.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/base/modalwindow.h"
#include "payroll/gz_xmdy1.h"
#include "payroll/salaryitems.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace payroll;

Tgz_xmdy::Tgz_xmdy(db::Connection& connection, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_connection(connection) {
    setWindowTitle(QStringLiteral("工资项目定义"));
    setAttribute(Qt::WA_DeleteOnClose);
    ADOQuery1 = new db::Query(&connection, this);
    ADOQuery1->setSql(kItemListSql);
    // Batch mode keeps a deleted or moved row in the cache until a helper writes it or
    // cancelUpdates brings it back.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);

    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(new db::DatasetModel(ADOQuery1, this));
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"xmmc", "项目名称", 120},
                   {"zjbz", "增减项", 60},
                   {"sybz", "正在使用", 60},
                   {"exp", "计算表达式", 260},
                   {"field_id", "字段号", 60}};
    for (const auto& c : columns) {
        const QString field = QString::fromLatin1(c.field), caption = QString::fromUtf8(c.caption);
        controls::Column col = field == QLatin1String("sybz") ? controls::checkColumn(field, caption, c.width)
                                                              : controls::textColumn(field, caption, c.width);
        if (field == QLatin1String("field_id"))
            col.displayFormat = QStringLiteral("JE##");
        dxDBGrid1->addColumn(col);
    }

    Button1 = new QPushButton(QStringLiteral("增加"), this);
    Button2 = new QPushButton(QStringLiteral("修改"), this);
    Button3 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn1 = new QPushButton(QStringLiteral("↑"), this);
    BitBtn2 = new QPushButton(QStringLiteral("↓"), this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(dxDBGrid1, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();
    layout->addLayout(side);

    connect(Button1, &QPushButton::clicked, this, &Tgz_xmdy::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgz_xmdy::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tgz_xmdy::Button3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgz_xmdy::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgz_xmdy::BitBtn2Click);
    // A double-click on a row does the same as 修改.
    connect(dxDBGrid1, &controls::DBGrid::rowDoubleClicked, this, &Tgz_xmdy::Button2Click);
    resize(680, 420);
}

Tgz_xmdy::Tgz_xmdy(QWidget* parent) : Tgz_xmdy(dm1->ADOConnection1, parent) {}

// The work runs once, on the first show that the program asks for; a spontaneous show, such as
// restoring from minimised, does not move the window or reload the list.
void Tgz_xmdy::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        FormShow();
    }
}

// The query is closed before the base handler; with WA_DeleteOnClose the widget is deleted after
// this.
void Tgz_xmdy::closeEvent(QCloseEvent* event) {
    ADOQuery1->close();
    QWidget::closeEvent(event);
}

// The reserved items are created before the open, so that a new set shows them in the first
// listing.
void Tgz_xmdy::FormShow() {
    create_reserved_items(m_connection);
    ADOQuery1->open();
}

// The limit is checked against the rows already listed, so when the count equals kMaxItems nothing
// is appended.
void Tgz_xmdy::Button1Click() {
    if (ADOQuery1->recordCount() >= kMaxItems) {
        show_info(item_text::tooMany);
        return;
    }
    // open_mode 1 tells the dialog's FormShow to treat the freshly appended row as new and fill
    // its defaults.
    sys().open_mode = 1;
    ADOQuery1->append();
    Tgz_xmdy1 dialog(m_connection, *ADOQuery1, this);
    dialog.showModal();
}

// Edits the current row. The name, kind and flag stay editable only for an item whose id is above
// kReservedItems and whose name no formula uses; otherwise only the formula can change.
void Tgz_xmdy::Button2Click() {
    if (ADOQuery1->isEmpty())
        return;
    Tgz_xmdy1 dialog(m_connection, *ADOQuery1, this);
    dialog.setNameEditable(true);
    if (ADOQuery1->asInt(QStringLiteral("id")) <= kReservedItems) {
        dialog.setNameEditable(false);
    } else if (item_named_in_formula(m_connection, ADOQuery1->asString(QStringLiteral("xmmc")))) {
        show_info(item_text::usedChangeFormulaOnly);
        dialog.setNameEditable(false);
    }
    // Setting the mode after the dialog is built is still in time, because the dialog reads
    // open_mode in FormShow, which runs during showModal.
    sys().open_mode = 2;
    dialog.showModal();
}

// Deletes the current item in four steps: a refusal check, a confirmation, a delete in the cache,
// then the write in delete_item. A refusal or error at the write restores the cached row.
void Tgz_xmdy::Button3Click() {
    if (ADOQuery1->isEmpty())
        return;
    const QString refusal = item_delete_refusal(m_connection, *ADOQuery1);
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return;
    }
    if (!dialogs::confirmWarning(this, dialogs::captions::confirmDelete, item_text::confirmDelete))
        return;
    // The name is read before deleteRecord, while the row is still current.
    const QString name = ADOQuery1->asString(QStringLiteral("xmmc"));
    ADOQuery1->deleteRecord();
    try {
        const QString refused = delete_item(m_connection, *ADOQuery1, name);
        if (!refused.isEmpty()) {
            ADOQuery1->cancelUpdates();
            show_info(refused);
        }
    } catch (const db::Error& e) {
        ADOQuery1->cancelUpdates();
        show_db_error(e, this);
    }
}

// Shared by ↑ and ↓. move_item works on the query's current row; Refused and NoRight only show a
// message, and only a database error brings back the cached rows.
void Tgz_xmdy::moveItem(bool up) {
    try {
        const MoveOutcome moved = move_item(m_connection, *ADOQuery1, up);
        if (moved == MoveOutcome::Refused)
            show_info(item_text::changedMeanwhile);
        else if (moved == MoveOutcome::NoRight)
            show_info(kNoRightText);
    } catch (const db::Error& e) {
        ADOQuery1->cancelUpdates();
        show_db_error(e, this);
    }
}

void Tgz_xmdy::BitBtn1Click() {
    moveItem(true);
}

void Tgz_xmdy::BitBtn2Click() {
    moveItem(false);
}
