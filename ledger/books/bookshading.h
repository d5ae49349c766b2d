#pragma once
// The row shading ordinal of a book: neighbouring groups of rows alternate
// between the tool-tip colour (odd) and white (even), so the eye can follow
// one voucher across its lines.

#include "ledger/engine/bookrows.h"

#include <vector>

namespace ledger {

// One value per listed row, from 0: the lines of one voucher share a value,
// and so do the rows that are no voucher line and stand together (the
// opening row; a month's total with its year total).
std::vector<int> voucherOrdinals(const BookRowSet& rows, const RowIndices& indices);

} // namespace ledger
