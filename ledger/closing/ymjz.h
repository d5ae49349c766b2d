#pragma once
// 月末结帐: closes the current month (and at December the year) of the open
// set after its checks; modal, freed when closed.

#include "ledger/closing/closingdialog.h"

class Tymjz : public TClosingDialog {
    Q_OBJECT
public:
    explicit Tymjz(QWidget* parent = nullptr);

    void BitBtn1Click(); // 确定
};
