#include "bookshading.h"

namespace ledger {

std::vector<int> voucherOrdinals(const BookRowSet& rows, const std::vector<int>& indices) {
    std::vector<int> out;
    out.reserve(indices.size());
    const BookRow* previous = nullptr;
    int ordinal = -1;
    for (int index : indices) {
        const BookRow& row = rows.at(index);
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
        previous = &row;
    }
    return out;
}

} // namespace ledger
