/*
 * Department code window: the shared code-dictionary window on the department dictionary, with
 * code and name columns sorted by code, and Tbmzdnew1 as its editor.
 */
#include "ledger/base/bmzdnew.h"

#include "core/dm1pas.h"
#include "ledger/base/bmzdnew1.h"
#include "ledger/base/codetree.h"
#include "ledger/base/departments.h"

Tbmzdnew::Tbmzdnew(db::Connection& connection, QWidget* parent)
    : CodeDictionaryWindow(connection, ledger::department_codes(), parent) {
    setWindowTitle(QStringLiteral("部门编码"));
    dxDBTreeList1->tree()->addColumn(QStringLiteral("bmbm"), QStringLiteral("编码"), 120);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("bmmc"), QStringLiteral("部门名称"), 220);
    dxDBTreeList1->tree()->setSortColumn(0);
}

Tbmzdnew::Tbmzdnew(QWidget* parent) : Tbmzdnew(dm1->ADOConnection1, parent) {}

// Each call makes a new editor whose window is this one.
CodeDictionaryEditor* Tbmzdnew::makeEditor() {
    return new Tbmzdnew1(this);
}
