#pragma once
// The review list ("凭证审核"): the unposted lines of one month, reviewed in
// one go (批量审核) or one voucher at a time in the voucher form (单张审核),
// printed under the form key "pzsh". One instance, freed on close.

#include "ledger/review/voucherlist.h"

class Tpzsh : public ledger::VoucherListWindow {
    Q_OBJECT
public:
    // On the open set's connection (dm1->ADOConnection1 when none is given).
    explicit Tpzsh(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    // The lines of (year, month) not posted yet: only the unreviewed ones
    // when `unreviewedOnly`, else the reviewed ones as well.
    void openMonth(int year, int month, bool unreviewedOnly);

    QPushButton* BitBtn1 = nullptr; // 批量审核
    QPushButton* BitBtn2 = nullptr; // 单张审核
    QPushButton* BitBtn3 = nullptr; // 打印凭证
    QPushButton* BitBtn4 = nullptr; // 查询条件
    QPushButton* BitBtn5 = nullptr; // 返回

    void BitBtn1Click(); // 批量审核
    void BitBtn2Click(); // 单张审核
    void BitBtn3Click(); // 打印凭证
    void BitBtn4Click(); // 查询条件
};

// The built-in template of the review list's print.
void registerReviewListTemplate();
