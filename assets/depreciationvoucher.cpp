/*
 * Builds the current period's depreciation voucher lines from `gdzc_zjjl` once
 * `depreciation_voucher_refusal` lets it. The period's nonzero amounts are summed per expense
 * account (`dykm`), and one credit line carrying their total to the accumulated-depreciation
 * account is put in front of them. Every line carries `ledger::kDepreciationTag` as its source,
 * and nothing is written here.
 */
#include "assets/depreciationvoucher.h"

#include "assets/depreciation.h"
#include "ledger/closing/transfer.h"
#include "ledger/rules/generatedvouchers.h"
#include "platform/db/statement.h"

namespace assets {

QString depreciation_voucher_refusal(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::depreciation))
        return kNoRightText;
    if (connection
            .scalar(QStringLiteral("select count(*) from gdzc_zjjl where yue = ?"),
                    {period_index(state.cur_year, state.cur_month)})
            .toLongLong() == 0)
        return voucher_text::notRun;
    // When the tag has no registered generated voucher (`made` is null), the existing-voucher
    // check is skipped.
    const ledger::GeneratedVoucher* made = ledger::generated_voucher(ledger::kDepreciationTag);
    if (made && ledger::generated_voucher_exists(connection, made->tag, state.cur_year, state.cur_month))
        return made->alreadyMade;
    return QString();
}

QString accumulated_depreciation_account(db::Connection& connection) {
    // A chart that also keeps the depreciation of other assets (生产性生物资产
    // 累计折旧 sorts after 累计折旧 in the shipped chart) names the plain
    // account exactly; only a chart without one falls back to the name part.
    const QVariant exact = connection.scalar(
        QStringLiteral("select max(itembm) from iteminfo where itemmc = ?"), {QStringLiteral("累计折旧")});
    // `max` returns null when no account has the exact name. An empty code also falls back to the
    // search by name part.
    if (!exact.isNull() && !exact.toString().isEmpty())
        return exact.toString();
    return ledger::greatest_account(connection, QStringLiteral("累计折旧"),
                                    {QStringLiteral("165"), QStringLiteral("1502")});
}

DepreciationVoucher prepare_depreciation_voucher(db::Connection& connection, const SysPublic& state) {
    DepreciationVoucher out;
    out.refusal = depreciation_voucher_refusal(connection, state);
    if (!out.refusal.isEmpty())
        return out;
    const auto line = [](const QString& code, Money debit, Money credit, const QString& summary) {
        ledger::VoucherLine l;
        l.itembm = code;
        l.jfje = debit;
        l.dfje = credit;
        l.pzzy = summary;
        l.pzly = ledger::kDepreciationTag;
        return l;
    };
    std::vector<ledger::VoucherLine> debits;
    Money total;
    {
        // The condition `yzje <> 0` drops the cards that booked nothing. Sorting by `dykm` puts
        // each account's records next to each other, which the merge below relies on.
        db::Reader r(
            connection,
            QStringLiteral("select dykm, yzje from gdzc_zjjl where yue = ? and yzje <> 0 order by dykm"),
            {period_index(state.cur_year, state.cur_month)});
        while (r.next()) {
            const QString account = r.text(0);
            const Money amount = r.money(1);
            // In code order, one account's records follow each other.
            if (!debits.empty() && debits.back().itembm == account)
                debits.back().jfje += amount;
            else
                debits.push_back(line(account, amount, Money(), voucher_text::debitSummary));
            // The credit equals the sum of the debit lines, so the voucher balances. For example,
            // records (6601, 100.00), (6601, 50.00) and (6602, 30.00) give debits of 150.00 and
            // 30.00 and a credit of 180.00.
            total += amount;
        }
    }
    // When every amount is zero, both `lines` and `refusal` come back empty.
    if (debits.empty())
        return out;
    out.lines.push_back(
        line(accumulated_depreciation_account(connection), Money(), total, voucher_text::creditSummary));
    out.lines.insert(out.lines.end(), debits.begin(), debits.end());
    return out;
}

} // namespace assets
