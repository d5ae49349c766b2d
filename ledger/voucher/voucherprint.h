#pragma once
// Printing a voucher: its lines as a row set for the print service, with the
// account names beside the codes, and the built-in template that lays them
// out as a voucher (title, date, number, attachments, the lines in a ruled
// table, the totals, preparer, reviewer and poster).

#include "ledger/rules/voucher.h"
#include "platform/db/query.h"
#include "platform/report/template.h"

#include <QHash>

#include <memory>

namespace ledger {

inline constexpr char kVoucherFormKey[] = "zw_kjpz";

// The voucher's lines as rows of `account` (never written) plus `kmmc`.
std::unique_ptr<db::Query> voucherPrintRows(db::Connection& connection, const Voucher& voucher,
                                            const QHash<QString, QString>& accountNames);

report::Template voucherTemplate();
// Registers voucherTemplate() as the built-in template of "zw_kjpz".
void registerVoucherTemplate();

} // namespace ledger
