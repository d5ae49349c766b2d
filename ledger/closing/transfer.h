#pragma once
// The profit-and-loss transfer (结转损益): the lines of the voucher that
// brings every detail profit-and-loss account of the current month to zero
// against the current-year profit account. Nothing is written here: the
// lines go to the voucher form, where the operator saves them like a typed
// voucher.

#include "core/syspublic.h"
#include "ledger/rules/voucher.h"
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ledger {

namespace transfer_text {
inline const QString unposted = QStringLiteral("凭证没有全部登帐。   ");
inline const QString nothingToTransfer = QStringLiteral("本月没有要结转的数据。    ");
inline const QString summary = QStringLiteral("结转本年利润");
} // namespace transfer_text

struct TransferOutcome {
    QString message;          // to show; empty when the lines are ready
    bool closeWindow = false; // after the message
    // The profit account's line first (left out when the profit is exactly
    // zero), then one line per detail profit-and-loss account with a
    // closing balance, in code order; summary "结转本年利润", tag "sys_jzsy".
    std::vector<VoucherLine> lines;
};

// The greatest code (compared as text) among the accounts whose name
// contains `namePart` or whose code is one of `codes`; empty when none is.
QString greatest_account(db::Connection& connection, const QString& namePart, const QStringList& codes);

// The current-year profit account: the greatest code among the accounts
// whose name contains 本年利润 or whose code is 321 or 3131; empty when
// there is none (the voucher save then refuses the line).
QString profit_account(db::Connection& connection);

// The transfer of the current period of `state`: refused while a line of
// the month is unposted or a transfer voucher of the month exists; "nothing
// to transfer" closes the window. Needs the entry right (bz1) of `state`
// ("您没有使用授权！  " without it).
TransferOutcome prepare_profit_transfer(db::Connection& connection, const SysPublic& state);

} // namespace ledger
