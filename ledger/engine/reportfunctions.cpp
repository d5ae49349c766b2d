/*
 * Computes the amounts that report cells ask for by name. report_function_value looks up the
 * account's side in iteminfo and then takes one of three paths: the profit-and-loss transfer lines
 * summed from account, the split of detail-account balances, or row_function_value on the code's
 * own balance row. Balances come from openingFromRow through balanceAfter, and period totals come
 * from monthSum over the row's twelve monthly amounts. cashflow_item_total sums xjll_gzdg split
 * rows, and the two formula helpers check and evaluate a cell's arithmetic.
 */
#include "ledger/engine/reportfunctions.h"

#include "ledger/engine/balances.h"
#include "ledger/engine/linereader.h"
#include "ledger/rules/generatedvouchers.h"
#include "platform/db/prefixrange.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace ledger {

namespace {

namespace rf = report_function;

// The account's side; a code the chart does not have counts as debit.
Direction directionOf(db::Connection& connection, const QString& code) {
    db::Reader r(connection, QStringLiteral("select jhd from iteminfo where itembm = ?"), {code});
    // With no iteminfo row for the code, the account is taken as a debit account.
    return r.next() ? directionOfJhd(r.integer(0)) : Direction::Debit;
}

// B(k): the balance after month k (0: before January), carried-in totals included.
Money balanceAfter(const BalanceRow& row, int month, Direction direction) {
    // The opening of month k+1 is the balance after month k, so the month is shifted by one. The
    // clamp keeps it in 0..12: for example, periodOpening with firstMonth 1 asks for month 0 and
    // reads the opening of January, while month -1 is treated as 0 and 13 as 12.
    return openingFromRow(&row, std::clamp(month, 0, 12) + 1, direction).balance;
}

Money monthSum(const std::array<Money, 12>& months, int first, int last) {
    MoneySum sum;
    // The range is clipped to 1..12, so first 0 and last 14 sum all twelve months. A range with
    // first greater than last sums nothing.
    for (int m = std::max(first, 1); m <= std::min(last, 12); ++m)
        sum += months[std::size_t(m - 1)];
    return shownSum(sum, QStringLiteral("发生额合计"));
}

bool isRowFunction(const QString& function) {
    // These are the seven functions that are answered from a single balance row. Any other name
    // stops report_function_value before it reads balance rows.
    static const QStringList names{rf::yearOpening,  rf::periodOpening, rf::periodClosing, rf::periodDebit,
                                   rf::periodCredit, rf::yearDebit,     rf::yearCredit};
    return names.contains(function);
}

// The lines of the profit-and-loss transfer under the code, net on its side.
Money transferred(db::Connection& connection, const QString& code, int year, int firstMonth, int lastMonth,
                  Direction direction) {
    // The four placeholders come first in the text and in `values`. The prefix condition is built
    // last, so any values it adds follow them in the same order.
    QVariantList values{year, firstMonth, lastMonth, kProfitTransferTag};
    const QString where = QStringLiteral("kjnf = ? and kjyf >= ? and kjyf <= ? and pzly = ? and ") +
                          db::PrefixRange(code).condition(QStringLiteral("itembm"), values);
    db::Reader r(connection, QStringLiteral("select sum(jfje), sum(dfje) from account where ") + where,
                 values);
    if (!r.next())
        return Money();
    const Money debit = r.money(0), credit = r.money(1);
    // The transfer is reversed against the account's side: for a debit account it is credit minus
    // debit. For example, transfer lines with debit 0 and credit 500 give 500 for a debit account
    // and -500 for a credit account.
    return direction == Direction::Debit ? credit - debit : debit - credit;
}

// The balances after month k of the detail accounts that begin with the
// code, each on its own side, split into a debit and a credit total.
struct SideTotals {
    MoneySum debit, credit;
};

// Collects the chart codes under the prefix, keeps only those with no code below them, and adds
// each one's balance after `month` to one side. For example, with 1001, 100101 and 100102, 1001 is
// followed by 100101 below it and is dropped, so only the two six-digit codes count.
SideTotals subAccountSplit(db::Connection& connection, const QString& code, int year, int month) {
    QVariantList values;
    const QString where = db::PrefixRange(code).condition(QStringLiteral("itembm"), values);
    std::vector<std::pair<QString, Direction>> chart;
    db::Reader r(connection, QStringLiteral("select itembm, jhd from iteminfo where ") + where, values);
    while (r.next())
        chart.emplace_back(r.text(0), directionOfJhd(r.integer(1)));
    // Sorting by code puts each code directly before the codes below it, which is what the
    // one-step look-ahead in the loop depends on.
    std::sort(chart.begin(), chart.end());
    // In code order the codes that begin with a code follow it directly.
    QHash<QString, Direction> details;
    for (std::size_t i = 0; i < chart.size(); ++i) {
        const QString& c = chart[i].first;
        const bool hasChild = i + 1 < chart.size() && db::isBelow(chart[i + 1].first, c);
        if (!hasChild)
            details.insert(c, chart[i].second);
    }
    SideTotals t;
    const QString next = db::prefixSuccessor(code);
    // Balance rows are read for the codes from `code` up to its prefix successor. Rows whose code
    // is not a detail code are skipped below.
    const QHash<QString, BalanceRow> rows = readBalanceRows(connection, year, code, next);
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const auto detail = details.constFind(it.key());
        if (detail == details.constEnd())
            continue;
        const Money b = balanceAfter(it.value(), month, *detail);
        const bool onOwnSide = !b.isNegative();
        // A balance that is not negative stays on the account's own side, and a negative one moves
        // to the other side. For example, a credit account at -30 adds 30 to the debit total. A
        // zero balance adds 0 to the account's own side.
        const bool debitSide = (*detail == Direction::Debit) == onOwnSide;
        (debitSide ? t.debit : t.credit) += b.abs();
    }
    return t;
}

} // namespace

Money report_function_value(db::Connection& connection, const QString& code, int year, int firstMonth,
                            int lastMonth, const QString& function) {
    // The side is read first for every function, including the names that end up returning 0.
    const Direction direction = directionOf(connection, code);

    if (function == rf::transferInPeriod)
        return transferred(connection, code, year, firstMonth, lastMonth, direction);
    // The year's transfer is the period transfer with the first month fixed at 1.
    if (function == rf::transferInYear)
        return transferred(connection, code, year, 1, lastMonth, direction);

    // Each sub-account function name maps to the month whose closing balance it reads and the side
    // it returns. Opening of year is month 0, and opening of period is the month before
    // firstMonth.
    const struct {
        const QString& name;
        int month; // the balance after this month
        bool debit;
    } subAccounts[] = {
        {rf::subYearOpeningDebit, 0, true},
        {rf::subYearOpeningCredit, 0, false},
        {rf::subPeriodOpeningDebit, firstMonth - 1, true},
        {rf::subPeriodOpeningCredit, firstMonth - 1, false},
        {rf::subPeriodClosingDebit, lastMonth, true},
        {rf::subPeriodClosingCredit, lastMonth, false},
    };
    for (const auto& s : subAccounts) {
        if (function != s.name)
            continue;
        const SideTotals t = subAccountSplit(connection, code, year, s.month);
        return shownSum(s.debit ? t.debit : t.credit, QStringLiteral("明细科目余额合计"));
    }
    // Names that are not row functions give 0 without reading a balance row.
    if (!isRowFunction(function))
        return Money();
    const QHash<QString, BalanceRow> rows = readBalanceRows(connection, year, QStringList{code});
    const auto row = rows.constFind(code);
    // A code with no balance row for the year passes null, which gives 0.
    return row_function_value(row == rows.constEnd() ? nullptr : &*row, direction, firstMonth, lastMonth,
                              function);
}

// Returns the stored ncye as it is for the year opening. The other balances go through
// balanceAfter, and the four totals sum the row's jf or df months, with the year totals starting
// at month 1.
Money row_function_value(const BalanceRow* row, Direction direction, int firstMonth, int lastMonth,
                         const QString& function) {
    if (!row)
        return Money();
    if (function == rf::yearOpening)
        return row->ncye;
    if (function == rf::periodOpening)
        return balanceAfter(*row, firstMonth - 1, direction);
    if (function == rf::periodClosing)
        return balanceAfter(*row, lastMonth, direction);
    if (function == rf::periodDebit)
        return monthSum(row->jf, firstMonth, lastMonth);
    if (function == rf::periodCredit)
        return monthSum(row->df, firstMonth, lastMonth);
    if (function == rf::yearDebit)
        return monthSum(row->jf, 1, lastMonth);
    if (function == rf::yearCredit)
        return monthSum(row->df, 1, lastMonth);
    return Money();
}

Money cashflow_item_total(db::Connection& connection, const QString& code, int year, int firstMonth,
                          int lastMonth, const QString& kind) {
    // Only the two kind names are accepted, checked before any query runs.
    if (kind != kInflow && kind != kOutflow)
        return Money();
    QVariantList values{year, firstMonth, lastMonth};
    const QString where = QStringLiteral("kjnf = ? and kjyf >= ? and kjyf <= ? and ") +
                          db::PrefixRange(code).condition(QStringLiteral("bm"), values);
    db::Reader r(connection, QStringLiteral("select sum(lrje), sum(lcje) from xjll_gzdg where ") + where,
                 values);
    if (!r.next())
        return Money();
    // Column 0 is the inflow sum and column 1 the outflow sum.
    return r.money(kind == kInflow ? 0 : 1);
}

bool is_valid_formula(const QString& text) {
    // This guarantees the text is not empty, so front() and back() below are safe to call.
    if (text.trimmed().isEmpty())
        return false;
    const auto isOperator = [](QChar c) { return c == u'*' || c == u'+' || c == u'-' || c == u'/'; };
    const auto isTight = [](QChar c) { return c == u'*' || c == u'.' || c == u'/'; };
    const qsizetype n = text.size();
    const QChar first = text.front(), last = text.back();
    // A leading '+' or '-' is allowed as a sign, but '*', '.' and '/' cannot start the text.
    if (first == u'*' || first == u'.' || first == u'/')
        return false;
    if (isOperator(last) || last == u'.')
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar before = i > 0 ? text[i - 1] : QChar();
        const QChar after = i + 1 < n ? text[i + 1] : QChar();
        const bool allowed =
            (c >= u'0' && c <= u'9') || c == u' ' || c == u'(' || c == u')' || c == u'.' || isOperator(c);
        if (!allowed)
            return false;
        // Two tight characters may not touch. For example, "2**3", "1..5" and "4/.2" are all
        // refused.
        if (i > 0 && isTight(c) && isTight(before))
            return false;
        if (c == u'(') {
            // A '(' must open the text or follow '(' or an operator, so "2(3)" is refused.
            if (i > 0 && before != u'(' && !isOperator(before))
                return false;
            // A '(' may not be followed directly by ')', '*' or '/', which refuses "()" and
            // "(*2)".
            if (after == u')' || after == u'*' || after == u'/')
                return false;
            ++depth;
        } else if (c == u')') {
            if (isOperator(before))
                return false;
            // A ')' must end the text or be followed by ')' or an operator, so "(1)2" is refused.
            if (i + 1 < n && after != u')' && !isOperator(after))
                return false;
            // Depth going below zero catches a ')' with no matching '(', such as ")1+2(". The
            // final check at the end catches any '(' left unclosed.
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0;
}

formula::Result evaluate_formula(const QString& text) {
    return formula::evaluate(text);
}

} // namespace ledger
