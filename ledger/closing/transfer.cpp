/*
 * Builds the lines of the profit-and-loss transfer voucher and writes nothing. First come three
 * checks: the right, the posting, and a transfer already made. Then it reads every class-5 account
 * with its balance row of the year in one query. A debit-side detail account is credited by its
 * closing balance of the month and a credit-side one is debited. The net goes to the profit
 * account, whose line comes first.
 */
#include "ledger/closing/transfer.h"

#include "ledger/engine/balances.h"
#include "ledger/engine/reportfunctions.h"
#include "ledger/rules/accountcode.h"
#include "ledger/rules/generatedvouchers.h"
#include "platform/db/statement.h"

namespace ledger {

// Scans the whole chart and keeps the greatest qualifying code as text. For example, with 321 and
// 3131 both present and no name matching, 321 wins because '2' > '1' at the second character. A
// sub-account such as 32101 beats its parent 321. Any non-empty code beats the empty start.
QString greatest_account(db::Connection& connection, const QString& namePart, const QStringList& codes) {
    db::Reader r(connection, QStringLiteral("select itembm, itemmc from iteminfo"));
    QString best;
    while (r.next()) {
        const QString code = r.text(0);
        if (r.text(1).contains(namePart) || codes.contains(code))
            if (code > best)
                best = code;
    }
    return best;
}

QString profit_account(db::Connection& connection) {
    return greatest_account(connection, QStringLiteral("本年利润"),
                            {QStringLiteral("321"), QStringLiteral("3131")});
}

TransferOutcome prepare_profit_transfer(db::Connection& connection, const SysPublic& state) {
    const int year = state.cur_year, month = state.cur_month;
    TransferOutcome out;
    // The right is checked before anything is read.
    if (!state.hasRight(right_flag::entry)) {
        out.message = kNoRightText;
        return out;
    }
    // The checks, the chart and the balances read as one state of the set.
    const db::ConsistentRead read(connection);
    // A single line of the month with jzbz below 1 refuses the transfer.
    if (connection
            .scalar(QStringLiteral("select count(*) from account where kjnf = ? and kjyf = ? and jzbz < 1"),
                    {year, month})
            .toLongLong() > 0) {
        out.message = transfer_text::unposted;
        return out;
    }
    const GeneratedVoucher* transfer = generated_voucher(kProfitTransferTag);
    // One transfer per month: a voucher of the month carrying the transfer's tag refuses a second
    // one.
    if (generated_voucher_exists(connection, transfer->tag, year, month)) {
        out.message = transfer->alreadyMade;
        return out;
    }

    // Every line carries the same summary and the transfer's tag, the same tag the check above
    // looks for.
    const auto line = [&](const QString& code, Money debit, Money credit) {
        VoucherLine l;
        l.itembm = code;
        l.jfje = debit;
        l.dfje = credit;
        l.pzzy = transfer_text::summary;
        l.pzly = transfer->tag;
        return l;
    };
    const DetailAccounts details(connection);
    // Every profit-and-loss account with its balance row of the year, in one
    // read however large the chart.
    db::Reader accounts(connection,
                        QStringLiteral("select i.itembm, i.jhd, c.itembm, ") +
                            balanceRowColumns(QStringLiteral("c"), false) +
                            QStringLiteral(" from iteminfo i left join accountcount c on c.itembm = i.itembm "
                                           "and c.kjnf = ? where i.zl = 5 order by i.itembm"),
                        {year});
    Money profit;
    std::vector<VoucherLine> lines;
    while (accounts.next()) {
        const QString code = accounts.text(0);
        // Only detail accounts get lines, since a summary account's balance repeats its
        // sub-accounts' balances.
        if (!details.contains(code))
            continue;
        const Direction direction = directionOfJhd(accounts.integer(1));
        const BalanceRow row = readBalanceRow(accounts, 3, false);
        // The range month..month with periodClosing gives the balance at the end of the current
        // month. A missing row is passed as null.
        const Money g = row_function_value(accounts.isNull(2) ? nullptr : &row, direction, month, month,
                                           report_function::periodClosing);
        if (g.isZero())
            continue;
        // An expense is credited, a revenue debited, each by its balance on
        // its own side (a balance on the other side gives a negative line).
        if (direction == Direction::Debit) {
            // Example: an expense balance of 300 gives a credit line of 300 and profit -300. A
            // revenue balance of 500 gives a debit line of 500 and profit +500, so the net profit
            // is 200.
            lines.push_back(line(code, Money(), g));
            profit -= g;
        } else {
            lines.push_back(line(code, g, Money()));
            profit += g;
        }
    }
    if (lines.empty()) {
        out.message = transfer_text::nothingToTransfer;
        out.closeWindow = true;
        return out;
    }
    // A positive profit credits the profit account. For example, expenses of 800 and revenue of
    // 500 give -300, which debits it by 300.
    if (!profit.isZero()) {
        const QString account = profit_account(connection);
        out.lines.push_back(profit.isNegative() ? line(account, -profit, Money())
                                                : line(account, Money(), profit));
    }
    // The profit line, when there is one, comes before the account lines.
    out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    return out;
}

} // namespace ledger
