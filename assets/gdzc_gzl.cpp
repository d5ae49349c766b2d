/*
 * A dialog for typing the current month's workload of each card. On its first program-driven show,
 * it has `assets::sync_workload_rows` prepare the rows, closing after showing the refusal if there
 * is one. It then reopens the card list and opens the rows into `ADOQuery1`, whose gzmc and yjyf
 * are lookups into `cards` by gzbh. OK saves through `assets::save_workload` and closes only when
 * that succeeds, so a refusal or database error leaves the typed values in place. A double-click
 * opens the row's asset card.
 */
#include "assets/gdzc_gzl.h"

#include "assets/gdzc_kp2.h"
#include "assets/workload.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tgdzc_gzl::Tgdzc_gzl(db::Connection* connection, QWidget* parent)
    : QDialog(parent), m_connection(connection ? *connection : dm1->ADOConnection1) {
    setWindowTitle(QStringLiteral("工作量录入"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Every `close()` below also deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    cards = new db::Query(&m_connection, this);
    cards->setSql(QStringLiteral("select gzbh, gzmc, yjyf from gdzc_kp"));
    ADOQuery1 = new db::Query(&m_connection, this);
    // The lookups resolve gzbh through `cards`, which `FormShow` reopens before the rows are
    // opened.
    ADOQuery1->addLookupField(QStringLiteral("gzmc"), QStringLiteral("gzbh"), cards, QStringLiteral("gzbh"),
                              QStringLiteral("gzmc"));
    ADOQuery1->addLookupField(QStringLiteral("yjyf"), QStringLiteral("gzbh"), cards, QStringLiteral("gzbh"),
                              QStringLiteral("yjyf"));
    m_model = new db::DatasetModel(ADOQuery1, this);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(m_model);
    // One row per card that needs one, prepared by the window: the month's
    // workload is typed in, no row is added or deleted.
    dxDBGrid1->setFixedRows(true);
    const QColor shaded(235, 235, 235);
    // Read-only columns are shaded; the only editable column is `gzl`.
    const auto column = [&](controls::Column c, bool typed) {
        c.editable(typed);
        if (!typed)
            c.shaded(shaded);
        dxDBGrid1->addColumn(c);
    };
    using controls::numberColumn;
    using controls::textColumn;
    column(textColumn(QStringLiteral("gzbh"), QStringLiteral("固资编号"), 90), false);
    column(textColumn(QStringLiteral("gzmc"), QStringLiteral("固资名称"), 180), false);
    column(numberColumn(QStringLiteral("yjyf"), QStringLiteral("预计工作量"), 100, QStringLiteral("#")),
           false);
    column(
        numberColumn(QStringLiteral("qcgzl"), QStringLiteral("期初累计工作量 "), 120, QStringLiteral("###")),
        false);
    column(numberColumn(QStringLiteral("gzl"), QStringLiteral("本月工作量"), 100, QStringLiteral("###")),
           true);
    // The month's workload is a whole number of units, never negative.
    connect(dxDBGrid1, &controls::DBGrid::cellValidate, this,
            [this](int, int column, const QString& text, bool* accept) {
                if (column != dxDBGrid1->columnOfField(QStringLiteral("gzl")))
                    return;
                bool ok = false;
                // Empty text counts as 0. For example, "12" is accepted, while "-1", "1.5"
                // (`toLongLong` fails) and anything above `int`'s maximum are refused.
                const qint64 v = text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(&ok);
                *accept = (ok || text.trimmed().isEmpty()) && v >= 0 && v <= std::numeric_limits<int>::max();
            });
    connect(dxDBGrid1, &controls::DBGrid::rowDoubleClicked, this, &Tgdzc_gzl::dxDBGrid1DblClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dxDBGrid1, 1);
    auto* row = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    row->addStretch();
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    layout->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgdzc_gzl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgdzc_gzl::BitBtn2Click);
    resize(640, 420);
}

void Tgdzc_gzl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events, such as a restore after minimizing, are skipped, so the rows are
    // not synced and reopened again over typed values.
    if (!event->spontaneous())
        FormShow();
}

void Tgdzc_gzl::FormShow() {
    try {
        const QString refused = assets::sync_workload_rows(m_connection, sys());
        if (!refused.isEmpty()) {
            // Another desktop ran the month since the menu let this one in.
            show_info(refused);
            close();
            return;
        }
        // Closing and then opening re-reads the cards, so names and expected workloads reflect the
        // rows that were just synced.
        cards->close();
        cards->open();
        assets::open_workload_rows(*ADOQuery1, sys());
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return;
    }
    // The keyboard starts on the first workload.
    dxDBGrid1->setCurrentCell(0, dxDBGrid1->columnOfField(QStringLiteral("gzl")));
    dxDBGrid1->setFocus();
}

void Tgdzc_gzl::BitBtn1Click() {
    // With no open query or no rows, OK closes without saving.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty()) {
        close();
        return;
    }
    QString refused;
    try {
        refused = assets::save_workload(m_connection, sys(), *ADOQuery1);
    } catch (const db::Error& e) {
        // Nothing was written; what was typed stays to be saved again.
        show_save_error(e, this);
        return;
    }
    if (!refused.isEmpty()) {
        show_info(refused);
        return;
    }
    close();
}

void Tgdzc_gzl::BitBtn2Click() {
    close();
}

void Tgdzc_gzl::dxDBGrid1DblClick() {
    // With no open query or no rows, a double-click does nothing.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    show_asset_card(ADOQuery1->asString(QStringLiteral("gzbh")), &m_connection);
}
