/*
 * Builds the general ledger and the trial balance from the year's balance rows and the chart of
 * accounts. readBalanceAccounts joins the two into code-ordered accounts with a name, a direction
 * and a level. buildGeneralLedger and buildTrialBalance walk those accounts month by month, each
 * under one ConsistentRead so the chart and the balances match. generalLedgerRows and
 * trialBalanceRows turn the results into row sets with fixed fields. The period checks compare
 * against the opening and current periods of sys().
 */
#include "ledger/engine/balancebooks.h"

#include "core/syspublic.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/engine/linereader.h"
#include "ledger/rules/accountcode.h"
#include "platform/db/connection.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace ledger {

namespace {

// What the books take from a chart account. kmjc becomes level, where 0 or less means
// readBalanceAccounts derives the level from the code length.
struct ChartEntry {
    QString name;
    Direction direction = Direction::Credit;
    int level = 0;
};

// The whole chart, read once per book and looked up by code for every balance row.
QHash<QString, ChartEntry> readChart(db::Connection& connection) {
    QHash<QString, ChartEntry> chart;
    db::Reader r(connection, QStringLiteral("select itembm, itemmc, jhd, kmjc from iteminfo order by itembm"),
                 {});
    while (r.next()) {
        const QString code = r.text(0);
        // A code that stands twice counts once, with its first attributes.
        if (!chart.contains(code))
            chart.insert(code, {r.text(1), directionOfJhd(r.integer(2)), r.integer(3)});
    }
    return chart;
}

// Example: with the set opened at 2023/4, both 2023/3 and 2022/12 come before the opening; 2023/4
// does not.
bool beforeOpening(int year, int month) {
    const SysPublic& s = sys();
    return year < s.open_year || (year == s.open_year && month < s.open_month);
}

// Example: with the current period 2024/6, both 2024/7 and 2025/1 are after the current period;
// 2024/6 is not.
bool afterCurrent(int year, int month) {
    const SysPublic& s = sys();
    return year > s.cur_year || (year == s.cur_year && month > s.cur_month);
}

// "3月"; the twelve texts are made once and shared by every row.
const QString& monthText(int month) {
    // A function-local static, so the array is built once on first use, even with concurrent
    // callers.
    static const std::array<QString, 12> texts = [] {
        std::array<QString, 12> t;
        for (int m = 1; m <= 12; ++m)
            t[std::size_t(m - 1)] = QString::number(m) + QStringLiteral("月");
        return t;
    }();
    // An out-of-range month is clamped: 0 shows as month 1 and 13 shows as month 12.
    return texts[std::size_t(std::clamp(month, 1, 12) - 1)];
}

// An empty text goes into the row set as a null field rather than an empty string.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant amountOrNull(const std::optional<Money>& m) {
    return m ? QVariant::fromValue(*m) : QVariant();
}

} // namespace

// The first month is checked against the opening and the last against the current period; empty
// means the range is allowed. Example: opened 2024/3 and current 2024/6. Months 2 to 5 are refused
// as before the opening, 3 to 7 as after the current period, and 3 to 6 pass.
QString checkGeneralLedgerPeriod(int year, int firstMonth, int lastMonth) {
    if (beforeOpening(year, firstMonth))
        return kStartBeforeOpening;
    if (afterCurrent(year, lastMonth))
        return kEndAfterCurrent;
    return QString();
}

// One month takes both checks, the opening check first.
QString checkTrialBalancePeriod(int year, int month) {
    if (beforeOpening(year, month))
        return kMonthBeforeOpening;
    if (afterCurrent(year, month))
        return kMonthAfterCurrent;
    return QString();
}

// True only when the year's opening balance, its carried totals and all twelve monthly debits and
// credits are zero, foreign figures included.
bool allFiguresZero(const BalanceRow& row) {
    auto zero = [](const std::array<Money, 12>& months) {
        return std::all_of(months.begin(), months.end(), [](Money m) { return m.isZero(); });
    };
    return row.ncye.isZero() && row.ljjf.isZero() && row.ljdf.isZero() && row.wbncye.isZero() &&
           row.wbljjf.isZero() && row.wbljdf.isZero() && zero(row.jf) && zero(row.df) && zero(row.wbjf) &&
           zero(row.wbdf);
}

// The bounds are inclusive text comparisons, and an empty bound is open. Example: from 1001 to
// 1002 keeps 1001 and 1002, but drops 100201, because 1002 < 100201 as text.
std::vector<BalanceAccount> readBalanceAccounts(db::Connection& connection, int year,
                                                const std::array<qint32, 6>& levelLengths,
                                                const QString& from, const QString& to) {
    const QHash<QString, ChartEntry> chart = readChart(connection);
    // Every code is at least the empty text (a null one would bind as NULL);
    // these books show no foreign figures.
    const QHash<QString, BalanceRow> rows =
        readBalanceRows(connection, year, QStringLiteral(""), QString(), false);
    QStringList codes;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const QString& code = it.key();
        if ((!from.isEmpty() && code < from) || (!to.isEmpty() && to < code))
            continue;
        codes << code;
    }
    // QHash order is unspecified, so the codes are sorted to give the books their code order.
    std::sort(codes.begin(), codes.end());
    const CodeLevels levels(levelLengths);
    std::vector<BalanceAccount> out;
    out.reserve(std::size_t(codes.size()));
    for (const QString& code : codes) {
        BalanceAccount a;
        a.code = code;
        a.figures = rows.value(code);
        const auto entry = chart.constFind(code);
        if (entry == chart.constEnd()) {
            // Its direction is unknown: left out when there is nothing to
            // show, else shown under its code so nothing goes unseen.
            if (allFiguresZero(a.figures))
                continue;
            // A code length that gives no positive level counts as level 1, so the account passes
            // any level filter of 1 or more.
            a.level = std::max(1, levels.levelOf(int(code.size())));
        } else {
            a.name = entry->name;
            a.direction = entry->direction;
            // The chart's level is used when it is positive; otherwise the level comes from the
            // code length as above.
            a.level = entry->level > 0 ? entry->level : std::max(1, levels.levelOf(int(code.size())));
        }
        out.push_back(std::move(a));
    }
    return out;
}

GeneralLedger buildGeneralLedger(db::Connection& connection, const std::array<qint32, 6>& levelLengths,
                                 const GeneralLedgerConditions& c) {
    const db::ConsistentRead read(connection);
    GeneralLedger book;
    const std::vector<BalanceAccount> accounts =
        readBalanceAccounts(connection, c.year, levelLengths, c.fromCode, c.toCode);
    // selected says that some account lies in the code range, before the movement and level
    // filters.
    book.selected = !accounts.empty();
    const int first = std::clamp(c.firstMonth, 1, 12);
    // The last month is never before the first. For example, months 5 to 3 become 5 to 5.
    const int last = std::clamp(c.lastMonth, first, 12);
    // Each account shows one opening row plus a month row and a year row per month. For example,
    // months 3 to 5 give 1 + 2*3 = 7 rows.
    book.rows.reserve(accounts.size() * std::size_t(1 + 2 * (last - first + 1)));
    int n = 0;
    for (const BalanceAccount& a : accounts) {
        const BalanceRow& f = a.figures;
        // An account with no debit or credit in the shown months is skipped even when it has a
        // balance.
        if (c.hideWithoutMovement) {
            bool moved = false;
            for (int m = first; m <= last && !moved; ++m)
                moved = !f.jf[std::size_t(m - 1)].isZero() || !f.df[std::size_t(m - 1)].isZero();
            if (!moved)
                continue;
        }
        if (a.level > c.level)
            continue;
        // The balance and the year's debits and credits before the first month; the year rows go
        // on from these totals.
        const OpeningBalance ob = openingFromRow(&f, first, a.direction);
        Money b = ob.balance, debit = ob.debit, credit = ob.credit;

        GeneralLedgerRow opening;
        // hh groups the rows of one account. n counts only shown accounts, so it has no gaps.
        opening.hh = n;
        opening.itembm = a.code;
        opening.kmmc = a.name;
        opening.pzzy = kOpeningText;
        opening.yf = monthText(first);
        opening.ye = b;
        opening.jhdmc = balanceText(a.direction, b);
        book.rows.push_back(std::move(opening));

        for (int m = first; m <= last; ++m) {
            const Money j = f.jf[std::size_t(m - 1)];
            const Money k = f.df[std::size_t(m - 1)];
            debit += j;
            credit += k;
            // The movement is applied along the account's own direction, so a debit raises a
            // debit-side balance and lowers a credit-side one.
            b = applyMovement(a.direction, b, j, k);
            GeneralLedgerRow month;
            month.hh = n;
            month.yf = monthText(m);
            month.pzzy = kMonthTotalText;
            month.jfje = j;
            month.dfje = k;
            month.ye = b;
            month.jhdmc = balanceText(a.direction, b);
            book.rows.push_back(std::move(month));

            // The year row shows the cumulative debit and credit since the start of the year, and
            // no balance.
            GeneralLedgerRow year;
            year.hh = n;
            year.yf = monthText(m);
            year.pzzy = kYearTotalText;
            year.jfje = debit;
            year.dfje = credit;
            book.rows.push_back(std::move(year));
        }
        ++n;
    }
    return book;
}

// Turns the general ledger into a row set whose fields keep the order listed here.
db::RowSet generalLedgerRows(const GeneralLedger& book) {
    db::RowSet shown;
    shown.setFields({db::integerField(QStringLiteral("hh")), db::textField(QStringLiteral("pzzy")),
                     db::textField(QStringLiteral("itembm")), db::moneyField(QStringLiteral("jfje")),
                     db::moneyField(QStringLiteral("dfje")), db::textField(QStringLiteral("yf")),
                     db::textField(QStringLiteral("kmmc")), db::textField(QStringLiteral("jhdmc")),
                     db::moneyField(QStringLiteral("ye"))});
    for (const GeneralLedgerRow& r : book.rows)
        // The name goes with the code: an account outside the chart has none.
        shown.appendRow({r.hh, r.pzzy, textOrNull(r.itembm), amountOrNull(r.jfje), amountOrNull(r.dfje), r.yf,
                         textOrNull(r.itembm.isEmpty() ? QString() : r.kmmc), textOrNull(r.jhdmc),
                         amountOrNull(r.ye)});
    return shown;
}

// Gives one row per account up to `level` for the clamped month, then a total row.
std::vector<TrialBalanceRow> buildTrialBalance(db::Connection& connection,
                                               const std::array<qint32, 6>& levelLengths, int year, int month,
                                               int level) {
    const db::ConsistentRead read(connection);
    std::vector<TrialBalanceRow> out;
    const int m = std::clamp(month, 1, 12);
    TrialBalanceRow total;
    std::array<MoneySum, 8> totals;
    int n = 0;
    for (const BalanceAccount& a : readBalanceAccounts(connection, year, levelLengths)) {
        if (a.level > level)
            continue;
        const OpeningBalance ob = openingFromRow(&a.figures, m, a.direction);
        const Money j = a.figures.jf[std::size_t(m - 1)];
        const Money k = a.figures.df[std::size_t(m - 1)];
        const Money closing = applyMovement(a.direction, ob.balance, j, k);
        const bool debitSide = a.direction == Direction::Debit;
        TrialBalanceRow row;
        row.hh = n++;
        row.itembm = a.code;
        row.kmmc = a.name;
        (debitSide ? row.qcjf : row.qcdf) = ob.balance;
        row.bqjf = j;
        row.bqdf = k;
        (debitSide ? row.qmjf : row.qmdf) = closing;
        // The year-to-date figure is the total before the month plus the month's amount, summed as
        // a MoneySum and handed to shownSum with the column's name.
        row.bnjf = shownSum(MoneySum(ob.debit) += j, QStringLiteral("本年累计借方"));
        row.bndf = shownSum(MoneySum(ob.credit) += k, QStringLiteral("本年累计贷方"));
        // Only level-1 accounts are totalled, so a sub-account's amounts are not counted again
        // under its parent.
        if (a.level == 1) {
            const std::array<Money, 8> figures{row.qcjf, row.qcdf, row.bqjf, row.bqdf,
                                               row.qmjf, row.qmdf, row.bnjf, row.bndf};
            for (std::size_t f = 0; f < figures.size(); ++f)
                totals[f] += figures[f];
        }
        out.push_back(std::move(row));
    }
    // Exact over however many accounts; a total no amount can show is said.
    Money* const fields[8] = {&total.qcjf, &total.qcdf, &total.bqjf, &total.bqdf,
                              &total.qmjf, &total.qmdf, &total.bnjf, &total.bndf};
    for (std::size_t f = 0; f < totals.size(); ++f)
        *fields[f] = shownSum(totals[f], QStringLiteral("合计"));
    // The total row follows the last account's hh and carries the total text as its code; its
    // empty name shows as null.
    total.hh = n;
    total.itembm = kTotalText;
    out.push_back(std::move(total));
    return out;
}

// The eight amount columns in the order trialBalanceRows fills them.
const QStringList& trialBalanceAmounts() {
    static const QStringList amounts{QStringLiteral("qcjf"), QStringLiteral("qcdf"), QStringLiteral("bqjf"),
                                     QStringLiteral("bqdf"), QStringLiteral("qmjf"), QStringLiteral("qmdf"),
                                     QStringLiteral("bnjf"), QStringLiteral("bndf")};
    return amounts;
}

db::RowSet trialBalanceRows(const std::vector<TrialBalanceRow>& rows) {
    std::vector<db::FieldInfo> fields{db::integerField(QStringLiteral("hh")),
                                      db::textField(QStringLiteral("itembm")),
                                      db::textField(QStringLiteral("kmmc"))};
    for (const QString& a : trialBalanceAmounts())
        fields.push_back(db::moneyField(a));
    db::RowSet shown;
    shown.setFields(std::move(fields));
    for (const TrialBalanceRow& r : rows) {
        // The name shows as null for an account outside the chart.
        QVariantList values{r.hh, r.itembm, textOrNull(r.kmmc)};
        for (const Money& m : {r.qcjf, r.qcdf, r.bqjf, r.bqdf, r.qmjf, r.qmdf, r.bnjf, r.bndf})
            values << QVariant::fromValue(m);
        shown.appendRow(values);
    }
    return shown;
}

} // namespace ledger
