#pragma once
// The vouchers the program prepares itself, by the source tag (`pzly`) that
// their lines carry: at most one of each per month. The voucher save refuses
// a second one with the text of its row, inside its locked transaction, so
// two desktops cannot both book it; the window that prepares one asks first
// with the same text.

#include "ledger/rules/voucher.h"
#include "platform/db/connection.h"

#include <QList>
#include <QString>

namespace ledger {

struct GeneratedVoucher {
    QString tag;         // "sys_jzsy"
    QString alreadyMade; // the refusal of a second one in the month
};

// One row per kind of generated voucher.
const QList<GeneratedVoucher>& generated_vouchers();
// The row of a tag; nullptr for a typed voucher's (empty) or an unknown tag.
const GeneratedVoucher* generated_voucher(const QString& tag);

// True when a voucher of (year, month) other than `except` carries the tag.
bool generated_voucher_exists(db::Connection& connection, const QString& tag, int year, int month,
                              const VoucherKey& except = {});

inline const QString kProfitTransferTag = QStringLiteral("sys_jzsy");
inline const QString kSalaryTransferTag = QStringLiteral("sys_jzgz");
inline const QString kDepreciationTag = QStringLiteral("sys_jzzj");

} // namespace ledger
