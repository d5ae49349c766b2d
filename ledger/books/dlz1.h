#pragma once
// "选择多栏帐": the period, "包括未记帐凭证" and the list of multi-column
// definitions, which it adds, changes (Tdlz2) and deletes; "确定" builds the
// chosen definition's ledger into the result window Tdlz.

#include "ledger/books/bookpattern.h"
#include "ledger/books/multicolumn.h"
#include "ledger/engine/balances.h"

class QCheckBox;
class QPushButton;

namespace controls {
class DBGrid;
}

// What a run of the multi-column ledger was asked for; the result window
// keeps it to build the same book again.
struct DlzConditions {
    int year = 0;
    int firstMonth = 1;
    int lastMonth = 1;
    bool includeUnposted = true; // "包括未记帐凭证"
    ledger::Definition definition;
    ledger::Direction direction = ledger::Direction::Credit; // of the definition's account
};

class Tdlz1 : public books::BookDialog {
    Q_OBJECT
public:
    // Reads and builds on `connection` (the open set when none is given).
    explicit Tdlz1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void Button1Click(); // "增加"
    void Button2Click(); // "修改", also a double-click on the list
    void Button3Click(); // "删除"

    QCheckBox* CheckBox1 = nullptr; // 包括未记帐凭证
    controls::DBGrid* dxDBGrid1 = nullptr;
    db::Query* ADOQuery1 = nullptr; // the definitions: name and account
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    bool build() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    db::Connection& connection() const;
    void readList();
    // Runs the definition editor in a mode; true when it saved.
    bool edit(int mode, const QString& name);

    db::Connection* m_connection;
    db::DatasetModel* m_model = nullptr;
};
