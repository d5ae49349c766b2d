#pragma once
// The project opening balances "项目期初" of one detail account with project
// accounting: every project with its opening balance.

#include "ledger/base/breakdowndialog.h"

class Txmqc : public OpeningBreakdownDialog {
    Q_OBJECT
public:
    explicit Txmqc(db::Connection& connection, QWidget* parent = nullptr);
};
