#pragma once
// The door for automatic vouchers (the profit-and-loss transfer, payroll,
// depreciation): the voucher form opened as a new voucher holding lines made
// by the program, which the operator then checks and saves there. The form's
// side of the door (clearLines, appendLine, lineAt, lineUpdated, linesDone)
// is in preparedvoucher.cpp as well.

#include <vector>

class Tzw_kjpz;

namespace ledger {
struct VoucherLine;
}

// The voucher form as a new voucher, shown without waiting, holding the
// prepared `lines` (an open form is restarted as new first); nothing when the
// form cannot be made.
Tzw_kjpz* open_prepared_voucher(const std::vector<ledger::VoucherLine>& lines);
