#include "bmzdnew.h"

#include "bmzdnew1.h"
#include "codetree.h"
#include "departments.h"
#include "dm1pas.h"

Tbmzdnew::Tbmzdnew(db::Connection& connection, QWidget* parent)
    : CodeDictionaryWindow(connection, ledger::department_codes(), parent) {
    setWindowTitle(QStringLiteral("部门编码"));
    dxDBTreeList1->tree()->addColumn(QStringLiteral("bmbm"), QStringLiteral("编码"), 120);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("bmmc"), QStringLiteral("部门名称"), 220);
    dxDBTreeList1->tree()->setSortColumn(0);
}

Tbmzdnew::Tbmzdnew(QWidget* parent) : Tbmzdnew(dm1->ADOConnection1, parent) {}

CodeDictionaryEditor* Tbmzdnew::makeEditor() {
    return new Tbmzdnew1(this);
}
