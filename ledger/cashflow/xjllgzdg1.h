#pragma once
// The conditions of the cash-flow working paper "查询条件": the year, the
// month range and whether vouchers already split are listed too. "确定"
// refuses a start before the opening period and fills the working paper
// Txjllgzdg (made when there is none).

#include "ledger/books/bookpattern.h"

class QCheckBox;

struct GzdgConditions {
    int year = 0;
    int firstMonth = 1;
    int lastMonth = 1;
    bool includeSplit = false; // "包括已拆分凭证"
};

class Txjllgzdg1 : public books::BookDialog {
    Q_OBJECT
public:
    // The working paper reads on `connection` (the open set when none is given).
    explicit Txjllgzdg1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    GzdgConditions conditionsAsked() const;

    QCheckBox* CheckBox1 = nullptr;

protected:
    bool build() override;

private:
    db::Connection* m_connection;
};
