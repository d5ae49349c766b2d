#pragma once
// The project picker of a voucher line.

#include "ledger/voucher/linepicker.h"

class Txmzd2 : public ledger::LinePicker {
    Q_OBJECT
public:
    explicit Txmzd2(QWidget* parent = nullptr);
};
