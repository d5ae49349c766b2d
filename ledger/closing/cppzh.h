#pragma once
// "重排凭证号": closes the gaps in the voucher numbers of the current month
// after asking; modal, made per use, closed whatever the answer.

#include "ledger/closing/closingdialog.h"

namespace db {
class Connection;
}

class Tcppzh : public TClosingDialog {
    Q_OBJECT
public:
    // On the open set's connection when none is given.
    explicit Tcppzh(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void BitBtn1Click(); // "确定"

private:
    db::Connection& m_connection;
};
