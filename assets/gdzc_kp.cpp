#include "gdzc_kp.h"

#include "assetlist.h"
#include "assettemplates.h"
#include "cards.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "displayformat.h"
#include "dm1pas.h"
#include "error.h"
#include "gdzc_kp1.h"
#include "query.h"
#include "syspublic.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tgdzc_kp::Tgdzc_kp(db::Connection* connection, QWidget* parent)
    : ModalWindow(parent), m_connection(connection ? *connection : dm1->ADOConnection1) {
    setWindowTitle(QStringLiteral("固定资产卡片"));
    ADOQuery1 = new db::Query(&m_connection, this);
    ADOQuery1->setSql(QStringLiteral("select * from gdzc_kp where zxyf = 0 or zxyf >= :kjny order by gzbh"));
    m_model = new db::DatasetModel(ADOQuery1, this);
    m_model->setReadOnly(true);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    const auto column = [&](const char* field, const char* caption, int width, const QString& format = {},
                            Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        controls::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        c.displayFormat = format;
        c.alignment = align;
        c.readOnly = true;
        if (!format.isEmpty())
            c.kind = controls::ColumnKind::Currency;
        dxDBGrid1->addColumn(c);
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    column("gzbh", "固资编号", 90);
    column("gzmc", "固资名称", 160);
    column("ggxh", "规格型号", 120);
    column("gzyz", "原值", 110, QString::fromLatin1(kMoneyDisplayFormat), right);
    controls::Column date;
    date.kind = controls::ColumnKind::Date;
    date.field = QStringLiteral("rq");
    date.caption = QStringLiteral("入帐日期");
    date.width = 100;
    date.readOnly = true;
    dxDBGrid1->addColumn(date);
    column("yjyf", "预计使用月份（工作量）", 150, {}, right);
    column("yjczl", "残值率(%)", 80, QStringLiteral("#.####"), right);

    lay_out_asset_list(this, dxDBGrid1, &QDialog::reject);
    resize(860, 480);
}

void Tgdzc_kp::FormShow() {
    reload(QString());
}

void Tgdzc_kp::FormClose() {
    ADOQuery1->close();
}

void Tgdzc_kp::reload(const QString& number) {
    ADOQuery1->close();
    ADOQuery1->setParam(QStringLiteral("kjny"), sys().cur_period);
    ADOQuery1->open();
    if (!number.isEmpty())
        ADOQuery1->locate(QStringLiteral("gzbh"), number);
}

void Tgdzc_kp::edit(int mode) {
    sys().open_mode = quint16(mode);
    const QString number = mode == 2 ? ADOQuery1->asString(QStringLiteral("gzbh")) : QString();
    Tgdzc_kp1 editor(m_connection, number, this);
    editor.showModal();
    const QString saved = editor.savedNumber();
    if (!saved.isEmpty())
        reload(saved);
}

void Tgdzc_kp::Button4Click() {
    edit(1);
}

void Tgdzc_kp::Button1Click() {
    if (ADOQuery1->isEmpty())
        return;
    edit(2);
}

void Tgdzc_kp::Button2Click() {
    if (ADOQuery1->isEmpty())
        return;
    const QString number = ADOQuery1->asString(QStringLiteral("gzbh"));
    try {
        if (assets::card_has_records(m_connection, number)) {
            show_info(assets::card_text::inUse);
            return;
        }
        if (!basemsg::yesNoWarning(this, QStringLiteral("确认信息"), QStringLiteral("确实要删除吗?")))
            return;
        const QString refused = assets::delete_card(m_connection, number);
        if (!refused.isEmpty()) {
            show_info(refused);
            return;
        }
        reload(QString());
    } catch (const db::Error& e) {
        basemsg::saveFailed(this, e);
    }
}

void Tgdzc_kp::Button3Click() {
    if (ADOQuery1->isEmpty())
        return;
    assets::print_rows(ADOQuery1, QStringLiteral("gdzc_kp"));
}
