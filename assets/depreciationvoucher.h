#pragma once
// The depreciation voucher of the current period (制作折旧凭证): the
// accumulated-depreciation account credited with the month's depreciation,
// each expense account debited with its cards' share. Nothing is written
// here: the lines go to the voucher form, where the operator saves them;
// its save refuses a second depreciation voucher of the month.

#include "core/syspublic.h"
#include "ledger/rules/voucher.h"
#include "platform/db/connection.h"

#include <QString>

#include <vector>

namespace assets {

namespace voucher_text {
inline const QString notRun = QStringLiteral("本月还没有折旧。   ");
inline const QString creditSummary = QStringLiteral("折旧费用");
inline const QString debitSummary = QStringLiteral("计提折旧费用");
} // namespace voucher_text

// The opening rule: the period must have been run and have no depreciation
// voucher yet, and the depreciation right (bz10) of `state` is needed
// ("您没有使用授权！  "); the refusal, or an empty text.
QString depreciation_voucher_refusal(db::Connection& connection, const SysPublic& state);

// The accumulated-depreciation account: the greatest code whose name is
// exactly 累计折旧; in a chart without one, the greatest code among the
// accounts whose name contains 累计折旧 and the codes 165 and 1502; empty
// when none.
QString accumulated_depreciation_account(db::Connection& connection);

struct DepreciationVoucher {
    QString refusal; // the opening rule's, asked again; empty when it lets
    // The credit line first, then one debit line per expense account in code
    // order; empty when the month's depreciation is all zero.
    std::vector<ledger::VoucherLine> lines;
};

DepreciationVoucher prepare_depreciation_voucher(db::Connection& connection, const SysPublic& state);

} // namespace assets
