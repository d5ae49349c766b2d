#include "transfer.h"

#include "accountcode.h"
#include "generatedvouchers.h"
#include "query.h"
#include "reportfunctions.h"

namespace ledger {

QString greatest_account(db::Connection& connection, const QString& namePart, const QStringList& codes) {
    db::Query q(&connection);
    q.setSql(QStringLiteral("select itembm, itemmc from iteminfo"));
    q.open();
    QString best;
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q.asString(QStringLiteral("itembm"));
        if (q.asString(QStringLiteral("itemmc")).contains(namePart) || codes.contains(code))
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
    if (!state.hasRight(right_flag::entry)) {
        out.message = kNoRightText;
        return out;
    }
    if (connection
            .scalar(QStringLiteral("select count(*) from account where kjnf = ? and kjyf = ? and jzbz < 1"),
                    {year, month})
            .toLongLong() > 0) {
        out.message = transfer_text::unposted;
        return out;
    }
    const GeneratedVoucher* transfer = generated_voucher(kProfitTransferTag);
    if (generated_voucher_exists(connection, transfer->tag, year, month)) {
        out.message = transfer->alreadyMade;
        return out;
    }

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
    db::Query accounts(&connection);
    accounts.setSql(QStringLiteral("select itembm,itemmc,jhd from iteminfo where zl=5 order by itembm"));
    accounts.open();
    Money profit;
    std::vector<VoucherLine> lines;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const QString code = accounts.asString(QStringLiteral("itembm"));
        if (!details.contains(code))
            continue;
        const Money g =
            report_function_value(connection, code, year, month, month, report_function::periodClosing);
        if (g.isZero())
            continue;
        // An expense is credited, a revenue debited, each by its balance on
        // its own side (a balance on the other side gives a negative line).
        if (accounts.asInt(QStringLiteral("jhd")) == 1) {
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
    if (!profit.isZero()) {
        const QString account = profit_account(connection);
        out.lines.push_back(profit.isNegative() ? line(account, -profit, Money())
                                                : line(account, Money(), profit));
    }
    out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    return out;
}

} // namespace ledger
