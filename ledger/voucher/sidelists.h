#pragma once
// The lists the voucher form reads when it is shown and never writes: the
// account names (a sub-account's name led by its level-1 account's name), the
// detail departments, the projects, the cash-flow accounts and the rate of a
// currency. Each is one statement, so a voucher of any length shows its names
// without a query per line.

#include "platform/db/connection.h"
#include "platform/money/money.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>

namespace ledger {

struct CodeName {
    QString code;
    QString name;
};

// Account code -> name as the voucher lines show it: accounts longer than a
// level-1 code get "<level-1 name>/<own name>" when their level-1 account
// exists; `decorate` false gives the plain names.
QHash<QString, QString> voucherAccountNames(db::Connection& connection, int level1Length,
                                            bool decorate = true);

// One row with empty code and name, then the detail departments (no longer
// code starts with the code), by code.
QList<CodeName> voucherDepartments(db::Connection& connection);
// One row with empty code and name, then all projects by code.
QList<CodeName> voucherProjects(db::Connection& connection);
// Codes of the accounts whose lines are split over cash-flow items.
QSet<QString> cashFlowAccounts(db::Connection& connection);
// The rate of a currency from `moneyhl`, 0 when it has none.
Rate currencyRate(db::Connection& connection, const QString& currency);

} // namespace ledger
