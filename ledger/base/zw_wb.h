#pragma once
// The currency list "外币种类": the currencies of the set with their default
// exchange rates, added, changed and deleted through Tzw_wb1.

#include "ledger/base/keyedlist.h"

class Tzw_wb : public KeyedListWindow {
    Q_OBJECT
public:
    explicit Tzw_wb(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tzw_wb(QWidget* parent = nullptr);

protected:
    KeyedEditDialog* makeEditor() override;
    QString deleteRefusal() override;
    bool confirmDelete() override;
};
