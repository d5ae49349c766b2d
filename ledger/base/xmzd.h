#pragma once
// The project list "项目字典": the projects in code order, added, changed
// (also by a double-click on a row) and deleted through Txmzd1. "返回" (and
// Escape) hands the current project back in return_text (code) and
// return_text2 (name), so the list also serves as a picker.

#include "ledger/base/keyedlist.h"

class Txmzd : public KeyedListWindow {
    Q_OBJECT
public:
    explicit Txmzd(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Txmzd(QWidget* parent = nullptr);

    void BackClick(); // "返回"

protected:
    KeyedEditDialog* makeEditor() override;
    QString deleteRefusal() override;
    bool confirmDelete() override;
    QString writeDelete(const QString& key) override;
    void keyPressEvent(QKeyEvent* event) override;
};
