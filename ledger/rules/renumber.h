#pragma once
// Renumbering the vouchers of the current month (重排凭证号): a month whose
// numbers have a gap gets them back as 1, 2, 3 ... in their old order, the
// lines, dates and flags kept, the cash-flow split rows moved with their
// vouchers.

#include "core/syspublic.h"
#include "platform/db/connection.h"

#include <QString>

#include <optional>

namespace ledger {

namespace renumber_text {
inline const QString noGap = QStringLiteral("没有发现本月凭证出现断号的现象，不能重排凭证号。");
inline const QString done = QStringLiteral("重排凭证号完成。");
inline const QString failed = QStringLiteral("重排凭证号失败，凭证号没有改变。");
// "第" N "号凭证后出现断号，确认重排凭证吗？"
QString question(int after);
} // namespace renumber_text

// The number after which the first gap of (year, month) appears (0 when the
// first number is above 1), or nothing when the numbers run 1, 2, 3 ...
// (an empty month included).
std::optional<int> first_gap(db::Connection& connection, int year, int month);

// Gives the vouchers of the current period of `state` the numbers 1..n in
// the order of their old numbers, in one transaction under the write lock,
// each voucher with its split rows: on the embedded engine voucher by voucher
// in ascending old number (numbers only move down, so no two vouchers ever
// share one); on a server the lines from the first voucher that moves are
// written once under their new numbers, every other column (the id too)
// kept. Split rows of the month whose voucher is gone are dropped. Returns "您没有使用授权！  "
// without the right bz3 of the login state, kPeriodMoved when another
// desktop moved the period meanwhile (nothing written either way), else an
// empty text.
// Throws db::Error with nothing written.
QString renumber_vouchers(db::Connection& connection, const SysPublic& state);

} // namespace ledger
