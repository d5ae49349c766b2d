/*
 * Gives each listed row a shading ordinal, counting from 0. A row starts a new group unless it
 * continues the previous row's group. Two rows continue one group when both are voucher lines with
 * the same year, month and number, or when a month total is followed by a year total. Example: two
 * lines of one voucher, one line of another, then a month total and its year total give 0, 0, 1,
 * 2, 2.
 */
#include "ledger/books/bookshading.h"

#include <optional>

namespace ledger {

std::vector<int> voucherOrdinals(const BookRowSet& rows, const RowIndices& indices) {
    std::vector<int> out;
    out.reserve(std::size_t(indices.size()));
    std::optional<BookRow> previous;
    // Starting at -1 lets the first row, which never has a previous row, raise the ordinal to 0.
    int ordinal = -1;
    for (int index : indices) {
        BookRow row = rows.at(index);
        bool sameGroup = false;
        if (previous) {
            if (row.hasVoucher() && previous->hasVoucher())
                sameGroup =
                    row.kjnf == previous->kjnf && row.kjyf == previous->kjyf && row.pzbh == previous->pzbh;
            else
                sameGroup = previous->kind == RowKind::MonthTotal && row.kind == RowKind::YearTotal;
        }
        if (!sameGroup)
            ++ordinal;
        out.push_back(ordinal);
        // Only the last row is kept to compare against, so the lines of one voucher share an
        // ordinal only while they stay adjacent in `indices`.
        previous = std::move(row);
    }
    return out;
}

} // namespace ledger
