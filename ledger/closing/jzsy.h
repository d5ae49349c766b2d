#pragma once
// "结转损益科目": prepares the profit-and-loss transfer of the current month
// and hands its lines to the voucher form, shown without waiting, where the
// operator saves the voucher. Non-modal, on top, made once; it closes itself
// once the voucher is prepared or there is nothing to transfer.

#include "ledger/closing/closingdialog.h"

namespace db {
class Connection;
}

class Tjzsy : public TClosingDialog {
    Q_OBJECT
public:
    // On the open set's connection when none is given.
    explicit Tjzsy(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void BitBtn1Click(); // "确定"

private:
    db::Connection& m_connection;
};
