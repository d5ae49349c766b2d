#pragma once
// The cash-flow item window "现金流量代码设置": the items as a tree of codes
// of two characters a level, at most four levels, with their direction;
// added, changed and deleted through the dialog Txjllzd1. Non-modal, on top,
// made once (a second request shows it) and freed when closed.

#include "ledger/base/codedictionarywindow.h"

class Txjllzd : public CodeDictionaryWindow {
    Q_OBJECT
public:
    explicit Txjllzd(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Txjllzd(QWidget* parent = nullptr);

protected:
    CodeDictionaryEditor* makeEditor() override;
    // Shown without waiting: the show and close steps run here.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
