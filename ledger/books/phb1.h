#pragma once
// The conditions of the trial balance "平衡表条件": the year, one month and
// the deepest level; "确定" builds the trial balance into Tphb.

#include "ledger/books/bookpattern.h"

namespace controls {
class SpinEdit;
}

class Tphb1 : public books::BookDialog {
    Q_OBJECT
public:
    // The result window reads on `connection` (the open set when none is given).
    explicit Tphb1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    int month() const { return startMonth(); }
    int level() const;

    controls::SpinEdit* dxSpinEdit2 = nullptr; // level

protected:
    bool build() override;

private:
    db::Connection* m_connection;
};
