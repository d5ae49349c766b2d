/*
 * Lists the currencies of moneyhl, keyed by name, with their rates. It supplies the keyed list
 * base with the currency dialog, a usage check before deletion and a warning confirmation.
 */
#include "ledger/base/zw_wb.h"

#include "core/dm1pas.h"
#include "ledger/base/currency.h"
#include "ledger/base/zw_wb1.h"
#include "platform/controls/dbgrid.h"

Tzw_wb::Tzw_wb(db::Connection& connection, QWidget* parent)
    : KeyedListWindow(connection, QStringLiteral("moneyhl"), QStringLiteral("name"), parent) {
    setWindowTitle(QStringLiteral("外币种类"));
    grid()->addColumn(controls::textColumn(QStringLiteral("name"), QStringLiteral("外币种类"), 120));
    // Rates show with up to six decimals, the same precision the dialog accepts.
    grid()->addColumn(controls::numberColumn(QStringLiteral("hl"), QStringLiteral("外币汇率"), 120,
                                             QStringLiteral("#.######")));
    resize(420, 300);
}

Tzw_wb::Tzw_wb(QWidget* parent) : Tzw_wb(dm1->ADOConnection1, parent) {}

KeyedEditDialog* Tzw_wb::makeEditor() {
    return new Tzw_wb1(m_connection, *list(), this);
}

QString Tzw_wb::deleteRefusal() {
    // A currency that the ledger finds in use under its trimmed name is refused; an empty text
    // lets the deletion go on.
    return ledger::currency_in_use(m_connection, list()->asString(QStringLiteral("name")).trimmed())
               ? QStringLiteral("已使用不能删除。")
               : QString();
}

bool Tzw_wb::confirmDelete() {
    return dialogs::confirmWarning(this, dialogs::captions::confirmDelete, QStringLiteral("确实要删除吗?"));
}
