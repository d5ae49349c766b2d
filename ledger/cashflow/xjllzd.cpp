/*
 * Sets up the cash-flow item dictionary. The CodeDictionaryWindow base works over
 * ledger::cashflow_codes(), while this class adds the code, name and direction columns, sorts the
 * tree by code, and hands out Txjllzd1 as its editor.
 */
#include "ledger/cashflow/xjllzd.h"

#include "core/dm1pas.h"
#include "ledger/base/codetree.h"
#include "ledger/cashflow/cashflowitems.h"
#include "ledger/cashflow/xjllzd1.h"

#include <QCloseEvent>
#include <QShowEvent>

Txjllzd::Txjllzd(db::Connection& connection, QWidget* parent)
    : CodeDictionaryWindow(connection, ledger::cashflow_codes(), parent) {
    setWindowTitle(QStringLiteral("现金流量代码设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("bm"), QStringLiteral("代码"), 120);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("mc"), QStringLiteral("项目名称"), 260);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("fx"), QStringLiteral("方向"), 50);
    dxDBTreeList1->tree()->setSortColumn(0);
    resize(560, 460);
}

Txjllzd::Txjllzd(QWidget* parent) : Txjllzd(dm1->ADOConnection1, parent) {}

CodeDictionaryEditor* Txjllzd::makeEditor() {
    return new Txjllzd1(this);
}

void Txjllzd::showEvent(QShowEvent* event) {
    CodeDictionaryWindow::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only
    // shows the program requests run FormShow.
    if (!event->spontaneous())
        FormShow();
}

void Txjllzd::closeEvent(QCloseEvent* event) {
    FormClose();
    CodeDictionaryWindow::closeEvent(event);
}
