#pragma once
// The project dialog "项目编辑": the code and the name of one project of the
// list window's cached set. The code of a project that a voucher line or a
// project opening balance names cannot be changed.

#include "ledger/base/keyedlist.h"

class Txmzd1 : public KeyedEditDialog {
    Q_OBJECT
public:
    Txmzd1(db::Connection& connection, db::Query& list, QWidget* parent = nullptr);

    QLineEdit* nameEdit = nullptr; // 项目名称

protected:
    void loadFields() override;
    bool storeFields() override;
    QString write(const QString& oldKey, const QString& newKey) override;
};
