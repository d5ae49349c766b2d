#include "zw_wb.h"

#include "currency.h"
#include "dbgrid.h"
#include "dm1pas.h"
#include "zw_wb1.h"

Tzw_wb::Tzw_wb(db::Connection& connection, QWidget* parent)
    : KeyedListWindow(connection, QStringLiteral("moneyhl"), QStringLiteral("name"), parent) {
    setWindowTitle(QStringLiteral("外币种类"));
    controls::Column name;
    name.field = QStringLiteral("name");
    name.caption = QStringLiteral("外币种类");
    name.width = 120;
    name.readOnly = true;
    grid()->addColumn(name);
    controls::Column rate;
    rate.kind = controls::ColumnKind::Currency;
    rate.field = QStringLiteral("hl");
    rate.caption = QStringLiteral("外币汇率");
    rate.width = 120;
    rate.displayFormat = QStringLiteral("#.######");
    rate.alignment = Qt::AlignRight | Qt::AlignVCenter;
    rate.readOnly = true;
    grid()->addColumn(rate);
    resize(420, 300);
}

Tzw_wb::Tzw_wb(QWidget* parent) : Tzw_wb(dm1->ADOConnection1, parent) {}

KeyedEditDialog* Tzw_wb::makeEditor() {
    return new Tzw_wb1(m_connection, *list(), this);
}

QString Tzw_wb::deleteRefusal() {
    return ledger::currency_in_use(m_connection, list()->asString(QStringLiteral("name")).trimmed())
               ? QStringLiteral("已使用不能删除。")
               : QString();
}

bool Tzw_wb::confirmDelete() {
    return basemsg::yesNoWarning(this, QStringLiteral("确认信息"), QStringLiteral("确实要删除吗?"));
}
