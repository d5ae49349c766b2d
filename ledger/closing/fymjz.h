#pragma once
// 反结帐: moves the open set back by one month, from January undoing the
// year-end closing; modal, freed when closed.

#include "ledger/closing/closingdialog.h"

class Tfymjz : public TClosingDialog {
    Q_OBJECT
public:
    explicit Tfymjz(QWidget* parent = nullptr);

    void BitBtn1Click(); // 确定
};
