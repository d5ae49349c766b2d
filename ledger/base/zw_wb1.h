#pragma once
// The currency dialog "外币编辑": the name and the default exchange rate of
// one currency of the list window's cached set.

#include "ledger/base/keyedlist.h"

class Tzw_wb1 : public KeyedEditDialog {
    Q_OBJECT
public:
    Tzw_wb1(db::Connection& connection, db::Query& list, QWidget* parent = nullptr);

    // The rate box: up to six decimals; empty stores 0.
    QLineEdit* rateEdit = nullptr;

    // The rate as shown: "6.123456" keeps its digits, trailing zeros go, 0 is
    // empty.
    static QString rateText(const Rate& rate);

protected:
    void loadFields() override;
    bool storeFields() override;
    QString write(const QString& oldKey, const QString& newKey) override;
};
