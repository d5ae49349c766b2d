/*
 * Project kind of the shared opening-breakdown dialog, titled 项目期初.
 */
#include "ledger/base/xmqc.h"

Txmqc::Txmqc(db::Connection& connection, QWidget* parent)
    : OpeningBreakdownDialog(connection, ledger::OpeningBreakdown::Projects, QStringLiteral("项目期初"),
                             QStringLiteral("项目"), parent) {}
