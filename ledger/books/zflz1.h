#pragma once
// The conditions of the general ledger "总帐条件": the year and months, an
// optional account range (typed or picked from the chart), the deepest level
// and "无发生不显示"; "确定" builds the book into the result window Tzflz.

#include "ledger/books/bookpattern.h"
#include "ledger/engine/balancebooks.h"

class QCheckBox;

namespace controls {
class ButtonEdit;
class SpinEdit;
} // namespace controls

class Tzflz1 : public books::BookDialog {
    Q_OBJECT
public:
    // The result window reads on `connection` (the open set when none is given).
    explicit Tzflz1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    ledger::GeneralLedgerConditions conditionsAsked() const;

    // The buttons of the two account fields: the chart of accounts in its
    // picking mode; a picked code replaces the field's text.
    void dxButtonEdit1ButtonClick();
    void dxButtonEdit2ButtonClick();

    controls::ButtonEdit* dxButtonEdit1 = nullptr; // from code
    controls::ButtonEdit* dxButtonEdit2 = nullptr; // to code
    controls::SpinEdit* dxSpinEdit2 = nullptr;     // level
    QCheckBox* CheckBox2 = nullptr;                // 无发生不显示

protected:
    bool build() override;

private:
    void pick(controls::ButtonEdit* field);
    db::Connection* m_connection;
};
