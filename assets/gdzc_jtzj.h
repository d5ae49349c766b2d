#pragma once
// The monthly run "本月计提折旧" and its reversal "反计提折旧": modal
// dialogs with their explanatory text, 确定 (run, respectively reverse) and
// 取消; each closes after its message.

#include "ledger/closing/closingdialog.h"

namespace db {
class Connection;
}

class Tgdzc_jtzj : public TClosingDialog {
    Q_OBJECT
public:
    explicit Tgdzc_jtzj(db::Connection* connection = nullptr, QWidget* parent = nullptr);
    void BitBtn1Click();

private:
    db::Connection& m_connection;
};

class Tgdzc_fjtzj : public TClosingDialog {
    Q_OBJECT
public:
    explicit Tgdzc_fjtzj(db::Connection* connection = nullptr, QWidget* parent = nullptr);
    void BitBtn1Click();

private:
    db::Connection& m_connection;
};
