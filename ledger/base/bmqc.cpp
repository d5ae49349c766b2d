/*
 * Department opening dialog: the shared breakdown dialog on departments, titled "部门期初".
 */
#include "ledger/base/bmqc.h"

Tbmqc::Tbmqc(db::Connection& connection, QWidget* parent)
    : OpeningBreakdownDialog(connection, ledger::OpeningBreakdown::Departments, QStringLiteral("部门期初"),
                             QStringLiteral("部门"), parent) {}
