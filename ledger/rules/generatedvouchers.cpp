/*
 * Holds the fixed table of generated-voucher tags and their refusal texts, finds a row by tag, and
 * tells whether a month already has a voucher carrying a tag.
 */
#include "ledger/rules/generatedvouchers.h"

namespace ledger {

const QList<GeneratedVoucher>& generated_vouchers() {
    // Built on the first call and kept for the program's life, so pointers from
    // generated_voucher() stay valid.
    static const QList<GeneratedVoucher> rows{
        {kProfitTransferTag, QStringLiteral("结转凭证已生成过，如有必要删除后再结转。")},
        {kSalaryTransferTag, QStringLiteral("工资结转凭证已生成过，如有必要删除后再结转。")},
        {kDepreciationTag, QStringLiteral("本月折旧凭证已生成过，如有必要删除后再做。")},
    };
    return rows;
}

const GeneratedVoucher* generated_voucher(const QString& tag) {
    for (const GeneratedVoucher& g : generated_vouchers())
        if (g.tag == tag)
            return &g;
    return nullptr;
}

bool generated_voucher_exists(db::Connection& connection, const QString& tag, int year, int month,
                              const VoucherKey& except) {
    // Lines of the voucher `except` are left out, so a voucher being saved again does not count
    // itself.
    return connection
               .scalar(QStringLiteral("select count(*) from account where kjnf = ? and kjyf = ? and pzly = ? "
                                      "and not (kjnf = ? and kjyf = ? and pzbh = ?)"),
                       {year, month, tag, except.kjnf, except.kjyf, except.pzbh})
               .toLongLong() > 0;
}

} // namespace ledger
