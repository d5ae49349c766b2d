#pragma once
// The conditions of the three-column detail ledger "明细帐条件": the period,
// the account range (typed or picked from the chart), the layout and the
// two options; "确定" builds the ledger into the result window Tmxz.

#include "ledger/books/bookpattern.h"

class QCheckBox;
class QComboBox;

namespace controls {
class ButtonEdit;
}

// What a run of the detail ledger was asked for; the result window keeps it
// to build the same book again.
struct MxzConditions {
    int year = 0;
    int firstMonth = 1;
    int lastMonth = 1;
    QString startCode;
    QString endCode;
    bool foreignLayout = false;    // "外币式"
    bool includeUnposted = true;   // "包括未记帐凭证"
    bool hideWithoutLines = false; // "无发生不显示"
};

class Tmxz1 : public books::BookDialog {
    Q_OBJECT
public:
    // The result window reads on `connection` (the open set when none is given).
    explicit Tmxz1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    MxzConditions conditionsAsked() const;

    // The buttons of the two account fields: the chart of accounts in its
    // picking mode.
    void dxButtonEdit1ButtonClick();
    void dxButtonEdit2ButtonClick();

    controls::ButtonEdit* dxButtonEdit1 = nullptr; // start account
    controls::ButtonEdit* dxButtonEdit2 = nullptr; // end account
    QComboBox* ComboBox1 = nullptr;                // layout
    QCheckBox* CheckBox1 = nullptr;                // 包括未记帐凭证
    QCheckBox* CheckBox2 = nullptr;                // 无发生不显示

protected:
    bool build() override;

private:
    void pickAccount(controls::ButtonEdit* field, controls::ButtonEdit* other);
    db::Connection* m_connection;
};
