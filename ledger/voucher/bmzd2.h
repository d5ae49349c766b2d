#pragma once
// The department picker of a voucher line.

#include "ledger/voucher/linepicker.h"

class Tbmzd2 : public ledger::LinePicker {
    Q_OBJECT
public:
    explicit Tbmzd2(QWidget* parent = nullptr);
};
