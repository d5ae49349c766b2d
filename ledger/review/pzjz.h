#pragma once
// The posting window ("凭证记帐"): the reviewed, unposted lines of the
// current period and 登帐, which posts them into the month's balances.
// One instance, freed on close.

#include "ledger/review/voucherlist.h"

class QLabel;

namespace ledger {
struct PostingOutcome;
}

class Tpzjz : public ledger::VoucherListWindow {
    Q_OBJECT
public:
    // On the open set's connection (dm1->ADOConnection1 when none is given).
    explicit Tpzjz(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 登帐
    QPushButton* BitBtn2 = nullptr; // 显示凭证
    QPushButton* BitBtn3 = nullptr; // 返回

    void FormShow() override;
    void BitBtn1Click(); // 登帐
    void BitBtn2Click(); // 显示凭证
};

// The outcome of posting or un-posting in its plain box: OK button, warning
// icon, the outcome's caption. Nothing when it has no message.
void showPostingOutcome(QWidget* parent, const ledger::PostingOutcome& outcome);
