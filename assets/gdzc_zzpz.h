#pragma once
// "制作折旧凭证": prepares the month's depreciation voucher in the voucher
// form, which is shown without waiting; the operator saves it there.
// Non-modal, on top, made once.

#include "ledger/closing/closingdialog.h"

namespace db {
class Connection;
}

class Tgdzc_zzpz : public TClosingDialog {
    Q_OBJECT
public:
    explicit Tgdzc_zzpz(db::Connection* connection = nullptr, QWidget* parent = nullptr);
    void BitBtn1Click(); // "确定"

private:
    db::Connection& m_connection;
};
