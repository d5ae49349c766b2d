#pragma once
// The department opening balances "部门期初" of one detail account with
// department accounting: every detail department with its opening balance.

#include "ledger/base/breakdowndialog.h"

class Tbmqc : public OpeningBreakdownDialog {
    Q_OBJECT
public:
    explicit Tbmqc(db::Connection& connection, QWidget* parent = nullptr);
};
