#include "ledger/closing/closing.h"

#include "ledger/engine/balancebooks.h"
#include "ledger/engine/balancewalk.h"
#include "ledger/rules/accountcode.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/prefixrange.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace ledger {

namespace closing_text {

QString numberGap(int lastBeforeGap) {
    return QStringLiteral("第") + QString::number(lastBeforeGap) + QStringLiteral("号凭证后出现断号。    ");
}

QString childrenDiffer(const QString& code, Money difference) {
    return code + QStringLiteral("科目余额与下级科目余额汇总不符,相差") + walk_amount_text(difference);
}

QString unbalanced(Money difference) {
    return QStringLiteral("余额不平,相差") + walk_amount_text(difference);
}

QString unknownAccount(const QString& code) {
    return QStringLiteral("科目") + code + QStringLiteral("已不在科目表中，但仍有余额，不能结帐。");
}

} // namespace closing_text

namespace {

struct ChartEntry {
    int zl = 0;
    Direction direction = Direction::Credit;
    bool dept = false;
    bool project = false;
};

// The chart in code order, with the attributes closing reads.
struct ClosingChart {
    QStringList codes;
    QHash<QString, ChartEntry> entries;
};

ClosingChart readChart(db::Connection& connection) {
    ClosingChart chart;
    db::Reader r(connection,
                 QStringLiteral("select itembm, zl, jhd, bmhs, xmhs from iteminfo order by itembm"), {});
    while (r.next()) {
        const QString code = r.text(0);
        // A code that stands twice counts once, with its first attributes.
        if (chart.entries.contains(code))
            continue;
        chart.codes << code;
        chart.entries.insert(
            code, {r.integer(1), directionOfJhd(r.integer(2)), r.integer(3) == 1, r.integer(4) == 1});
    }
    // The order every walk below relies on: a code's descendants follow it.
    std::sort(chart.codes.begin(), chart.codes.end());
    return chart;
}

MonthEndReview refuse(const QString& message, bool closeDialog) {
    MonthEndReview r;
    r.refusal = message;
    r.closeDialog = closeDialog;
    return r;
}

MonthEndReview review(db::Connection& connection, const SysPublic& state, const ClosingChart& chart) {
    const int year = state.cur_year;
    const int month = state.cur_month;

    // 1. Every line of the month posted.
    if (connection
            .scalar(QStringLiteral("select count(*) from account where kjnf = ? and kjyf = ? and jzbz = 0"),
                    {year, month})
            .toLongLong() > 0)
        return refuse(closing_text::unposted, false);

    // 2. Voucher numbers 1, 2, 3 ... without a gap.
    {
        db::Reader r(
            connection,
            QStringLiteral("select distinct pzbh from account where kjnf = ? and kjyf = ? order by pzbh"),
            {year, month});
        for (int c = 1; r.next(); ++c)
            if (r.integer(0) != c)
                return refuse(closing_text::numberGap(c - 1), true);
    }

    // 3. The balance of every row of the year at the end of the month.
    // Every code is at least the empty text (a null one would bind as NULL).
    const QHash<QString, BalanceRow> rows = readBalanceRows(connection, year, QStringLiteral(""), QString());
    QStringList codes = rows.keys();
    std::sort(codes.begin(), codes.end());
    const CodeLevels levels(state.code_len);
    MonthEndReview result;
    std::vector<WalkRow> walk;
    for (const QString& code : codes) {
        const BalanceRow& row = rows[code];
        const auto entry = chart.entries.constFind(code);
        if (entry == chart.entries.constEnd()) {
            if (allFiguresZero(row))
                continue;
            return refuse(closing_text::unknownAccount(code), false);
        }
        const OpeningBalance end = openingFromRow(&row, month + 1, entry->direction);
        result.balances.push_back({code, end.balance, end.foreignBalance});
        walk.push_back({code, entry->zl, entry->direction, end.balance});
        if (entry->zl == 5 && code.size() == levels.sum(1) && !end.balance.isZero())
            result.untransferredProfitAndLoss = true;
    }

    // 4 and 5. Summary accounts against their sub-accounts; the level-1 balance.
    const WalkResult w = walk_balances(walk, levels);
    if (w.kind == WalkResult::ChildrenDiffer)
        return refuse(closing_text::childrenDiffer(w.code, w.difference), false);
    if (w.kind == WalkResult::Unbalanced)
        return refuse(closing_text::unbalanced(w.difference), false);
    return result;
}

// Codes in order whose row has no longer code beginning with it.
QStringList leaves(const QStringList& sortedCodes) {
    QStringList out;
    for (qsizetype i = 0; i < sortedCodes.size(); ++i) {
        const QString& c = sortedCodes[i];
        // Sorted, every code that begins with c follows c directly.
        if (i + 1 < sortedCodes.size() && db::isBelow(sortedCodes[i + 1], c))
            continue;
        out << c;
    }
    return out;
}

// The distinct codes of the statement's first column, sorted.
QStringList readCodes(db::Connection& connection, const QString& sql) {
    QStringList out;
    db::Reader r(connection, sql, {});
    while (r.next())
        out << r.text(0);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The profit-and-loss accounts (class 5) that open the new year at 0: the
// December transfer closed them, through a line that names no department
// or project, so their breakdowns would open the year with last year's
// amounts while the account itself opens with none.
QSet<QString> closedProfitAndLoss(const ClosingChart& chart, const std::vector<CarriedBalance>& balances) {
    QSet<QString> carried;
    for (const CarriedBalance& b : balances)
        if (!b.balance.isZero())
            carried.insert(b.code);
    QSet<QString> out;
    for (const QString& code : chart.codes)
        if (chart.entries[code].zl == 5 && !carried.contains(code))
            out.insert(code);
    return out;
}

// Where a breakdown's carry reads: the openings table and the column that
// names the department (project) there and on the lines. A department
// takes the openings and lines of every code beginning with its own (codes
// of departments since removed included), a project those of its code.
struct Breakdown {
    QLatin1String table;
    QLatin1String column;
    bool underCode = false;
    bool ChartEntry::*flag = nullptr;
};

// Codes of which none begins with another (the leaves of a code tree, or a
// flat list), each found for a text that begins with it (`underCode`) or
// equals it. With no code a prefix of another, a text begins with one of
// them at most.
class LeafIndex {
public:
    LeafIndex(const QStringList& codes, bool underCode) : m_underCode(underCode) {
        for (qsizetype i = 0; i < codes.size(); ++i) {
            m_index.insert(codes[i], int(i));
            if (!m_lengths.contains(codes[i].size()))
                m_lengths << codes[i].size();
        }
    }
    // The index of the code `text` belongs to, or -1.
    int find(const QString& text) const {
        if (!m_underCode)
            return m_index.value(text, -1);
        for (const qsizetype length : m_lengths)
            if (length <= text.size()) {
                const auto it = m_index.constFind(QStringView(text).left(length).toString());
                if (it != m_index.constEnd())
                    return *it;
            }
        return -1;
    }

private:
    bool m_underCode;
    QHash<QString, int> m_index;
    QList<qsizetype> m_lengths;
};

// The new year's breakdown openings: for every detail department (project)
// and every detail account flagged for it that is not a closed profit-and-
// loss account, last year's opening plus the year's lines (every posting
// state), on the account's side; none for a pair with neither an opening
// nor a line. Two grouped reads, one of the openings and one of the lines
// with a department (project), summed by the engine for each stored pair of
// codes and added up here for the pair they belong to.
std::vector<CarriedOpening> carryOpenings(db::Connection& connection, const ClosingChart& chart, int year,
                                          const QStringList& dimensions, const Breakdown& breakdown,
                                          const QSet<QString>& closed) {
    QStringList accounts;
    std::vector<Direction> directions;
    for (const QString& code : leaves(chart.codes)) {
        const ChartEntry& e = chart.entries[code];
        if (e.*breakdown.flag && !closed.contains(code)) {
            accounts << code;
            directions.push_back(e.direction);
        }
    }
    if (accounts.isEmpty() || dimensions.isEmpty())
        return {};
    const LeafIndex accountOf(accounts, true);
    const LeafIndex dimensionOf(dimensions, breakdown.underCode);

    // Summed wide: many stored pairs add up to one pair, and a total no
    // amount can hold is refused (db::Error), never an overflow.
    struct Pair {
        MoneySum opening, debit, credit;
        bool lines = false;
    };
    QHash<qint64, Pair> pairs;
    const auto pairOf = [&](const QString& code, const QString& dimension) -> Pair* {
        const int a = accountOf.find(code);
        const int d = a < 0 ? -1 : dimensionOf.find(dimension);
        return d < 0 ? nullptr : &pairs[qint64(d) * accounts.size() + a];
    };
    const QString column = breakdown.column;
    {
        db::Reader r(
            connection,
            QStringLiteral("select itembm, %1, sum(qcye) from %2 where kjnf = ? and itembm is not null "
                           "and %1 is not null group by itembm, %1")
                .arg(column, breakdown.table),
            {year});
        while (r.next())
            if (Pair* p = pairOf(r.text(0), r.text(1)))
                p->opening += r.money(2);
    }
    {
        // A department's lines have a code that is not empty; so have a
        // project's, unless a project's code is.
        const bool emptyCode = !breakdown.underCode && dimensions.contains(QString(""));
        const QString named =
            emptyCode ? column + QStringLiteral(" is not null") : column + QStringLiteral(" > ''");
        db::Reader r(connection,
                     QStringLiteral("select itembm, %1, sum(jfje), sum(dfje) from account where kjnf = ? and "
                                    "kjyf >= 1 and kjyf <= 12 and jzbz >= 0 and itembm is not null and %2 "
                                    "group by itembm, %1")
                         .arg(column, named),
                     {year});
        while (r.next())
            if (Pair* p = pairOf(r.text(0), r.text(1))) {
                p->lines = true;
                p->debit += r.money(2);
                p->credit += r.money(3);
            }
    }
    QList<qint64> keys = pairs.keys();
    std::sort(keys.begin(), keys.end());
    std::vector<CarriedOpening> out;
    out.reserve(size_t(keys.size()));
    for (const qint64 key : keys) {
        const Pair& p = pairs[key];
        if (p.opening.isZero() && !p.lines)
            continue;
        const qsizetype a = qsizetype(key % accounts.size());
        out.push_back({accounts[a], dimensions[qsizetype(key / accounts.size())],
                       applyMovement(directions[size_t(a)], shownSum(p.opening, QStringLiteral("期初余额")),
                                     shownSum(p.debit, QStringLiteral("借方发生额")),
                                     shownSum(p.credit, QStringLiteral("贷方发生额")))});
    }
    return out;
}

std::vector<CarriedOpening> deptOpenings(db::Connection& connection, const ClosingChart& chart, int year,
                                         const QSet<QString>& closed) {
    // A detail department is one without sub-departments.
    const QStringList depts =
        leaves(readCodes(connection, QStringLiteral("select bmbm from bmbm order by bmbm")));
    return carryOpenings(connection, chart, year, depts,
                         {QLatin1String("bmqc"), QLatin1String("bmbm"), true, &ChartEntry::dept}, closed);
}

std::vector<CarriedOpening> projectOpenings(db::Connection& connection, const ClosingChart& chart, int year,
                                            const QSet<QString>& closed) {
    // Project codes are flat: every project counts.
    const QStringList projects = readCodes(connection, QStringLiteral("select xmbm from xmbm order by xmbm"));
    return carryOpenings(connection, chart, year, projects,
                         {QLatin1String("xmqc"), QLatin1String("xmbm"), false, &ChartEntry::project}, closed);
}

// The balance of every row of the year at its end, as the year-end carries it.
std::vector<CarriedBalance> yearEndBalances(db::Connection& connection, const ClosingChart& chart, int year) {
    const QHash<QString, BalanceRow> rows = readBalanceRows(connection, year, QStringLiteral(""), QString());
    std::vector<CarriedBalance> out;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const auto entry = chart.entries.constFind(it.key());
        if (entry == chart.entries.constEnd())
            continue;
        const OpeningBalance end = openingFromRow(&it.value(), 13, entry->direction);
        out.push_back({it.key(), end.balance, end.foreignBalance});
    }
    return out;
}

// Moves ztxx from the expected period to the new one; false when the set is
// no longer in the expected period.
bool movePeriod(db::Connection& connection, int fromYear, int fromMonth, int toYear, int toMonth) {
    return connection.exec(QStringLiteral("update ztxx set kjnf = ?, kjyf = ? where kjnf = ? and kjyf = ?"),
                           {toYear, toMonth, fromYear, fromMonth}) > 0;
}

ClosingOutcome outcome(ClosingOutcome::Result result, const QString& message, bool closeDialog) {
    ClosingOutcome o;
    o.result = result;
    o.message = message;
    o.closeDialog = closeDialog;
    return o;
}

// The rows written, many to a statement.
qint64 writeNewYear(db::Connection& connection, int newYear, const std::vector<CarriedBalance>& balances,
                    const std::vector<CarriedOpening>& depts, const std::vector<CarriedOpening>& projects) {
    db::BatchInsert rows(connection, QStringLiteral("insert into accountcount (itembm, kjnf, ncye, wbncye)"),
                         4);
    for (const CarriedBalance& b : balances)
        rows.add({b.code, newYear, QVariant::fromValue(b.balance), QVariant::fromValue(b.foreignBalance)});
    qint64 written = rows.finish();
    for (const auto& [table, column, list] :
         {std::tuple{QStringLiteral("bmqc"), QStringLiteral("bmbm"), &depts},
          std::tuple{QStringLiteral("xmqc"), QStringLiteral("xmbm"), &projects}}) {
        db::BatchInsert openings(
            connection, QStringLiteral("insert into %1 (kjnf, itembm, %2, qcye)").arg(table, column), 4);
        for (const CarriedOpening& o : *list)
            openings.add({newYear, o.itembm, o.dimension, QVariant::fromValue(o.qcye)});
        written += openings.finish();
    }
    return written;
}

// The first carried figure that the new year could not keep: past the range
// of an amount, named as the opening balances show it.
std::optional<QString> carriedPastRange(const std::vector<CarriedBalance>& balances,
                                        const std::vector<CarriedOpening>& depts,
                                        const std::vector<CarriedOpening>& projects) {
    for (const CarriedBalance& b : balances) {
        if (!b.balance.inAmountRange())
            return QStringLiteral("科目%1的").arg(b.code) + amountPastRangeText(QStringLiteral("年初余额"));
        if (!b.foreignBalance.inAmountRange())
            return QStringLiteral("科目%1的").arg(b.code) +
                   amountPastRangeText(QStringLiteral("年初外币余额"));
    }
    for (const auto& [list, what] : {std::pair{&depts, "部门"}, std::pair{&projects, "项目"}})
        for (const CarriedOpening& o : *list)
            if (!o.qcye.inAmountRange())
                return QStringLiteral("科目%1%2%3的").arg(o.itembm, QString::fromUtf8(what), o.dimension) +
                       amountPastRangeText(QStringLiteral("期初余额"));
    return std::nullopt;
}

// Every account of the chart gets a new-year row: those without a row of
// the closing year start at zero.
std::vector<CarriedBalance> withMissingRows(std::vector<CarriedBalance> balances, const ClosingChart& chart) {
    QSet<QString> present;
    for (const CarriedBalance& b : balances)
        present.insert(b.code);
    for (const QString& code : chart.codes)
        if (!present.contains(code))
            balances.push_back({code, Money(), Money()});
    std::sort(balances.begin(), balances.end(),
              [](const CarriedBalance& a, const CarriedBalance& b) { return a.code < b.code; });
    return balances;
}

// One attempt under the write lock. `agreed`: the operator has answered Yes
// to the profit-and-loss question. Returns nothing when the question must
// be asked first (the transaction is rolled back, so the lock is not held
// while the operator thinks).
std::optional<ClosingOutcome> closeLocked(db::Connection& connection, SysPublic& state, bool agreed) {
    const int year = state.cur_year;
    const int month = state.cur_month;
    const bool yearEnd = month == 12;
    db::Transaction transaction(connection);
    lock_for_write(connection);
    if (!movePeriod(connection, year, month, yearEnd ? year + 1 : year, yearEnd ? 1 : month + 1))
        return outcome(ClosingOutcome::Refused, closing_text::periodMoved, true);
    const ClosingChart chart = readChart(connection);
    const MonthEndReview r = review(connection, state, chart);
    if (!r.refusal.isEmpty())
        return outcome(ClosingOutcome::Refused, r.refusal, r.closeDialog);
    if (r.untransferredProfitAndLoss && !agreed)
        return std::nullopt;
    if (yearEnd) {
        const QSet<QString> closed = closedProfitAndLoss(chart, r.balances);
        const std::vector<CarriedOpening> depts = deptOpenings(connection, chart, year, closed);
        const std::vector<CarriedOpening> projects = projectOpenings(connection, chart, year, closed);
        if (const auto past = carriedPastRange(r.balances, depts, projects))
            return outcome(ClosingOutcome::Refused, *past, false);
        keep_statistics(connection, writeNewYear(connection, year + 1, withMissingRows(r.balances, chart),
                                                 depts, projects));
    }
    transaction.commit();
    if (yearEnd)
        state.setCurrentPeriod(year + 1, 1);
    else
        state.setCurrentPeriod(year, month + 1);
    return outcome(ClosingOutcome::Closed, yearEnd ? closing_text::yearDone : closing_text::monthDone, true);
}

} // namespace

MonthEndReview review_month_end(db::Connection& connection, const SysPublic& state) {
    return review(connection, state, readChart(connection));
}

std::vector<CarriedOpening> carried_dept_openings(db::Connection& connection, int year) {
    const ClosingChart chart = readChart(connection);
    return deptOpenings(connection, chart, year,
                        closedProfitAndLoss(chart, yearEndBalances(connection, chart, year)));
}

std::vector<CarriedOpening> carried_project_openings(db::Connection& connection, int year) {
    const ClosingChart chart = readChart(connection);
    return projectOpenings(connection, chart, year,
                           closedProfitAndLoss(chart, yearEndBalances(connection, chart, year)));
}

ClosingOutcome close_month(db::Connection& connection, SysPublic& state, const Confirm& ask) {
    if (!state.hasRight(right_flag::posting))
        return outcome(ClosingOutcome::Refused, kNoRightText, true);
    const bool yearEnd = state.cur_month == 12;
    bool agreed = false;
    for (;;) {
        std::optional<ClosingOutcome> o;
        if (yearEnd) {
            try {
                o = closeLocked(connection, state, agreed);
            } catch (const db::Error&) {
                return outcome(ClosingOutcome::Failed, closing_text::yearFailed, true);
            }
        } else {
            o = closeLocked(connection, state, agreed);
        }
        if (o)
            return *o;
        if (!ask(closing_text::untransferred))
            return outcome(ClosingOutcome::Declined, QString(), true);
        agreed = true;
    }
}

ClosingOutcome reverse_close_month(db::Connection& connection, SysPublic& state) {
    if (!state.hasRight(right_flag::posting))
        return outcome(ClosingOutcome::Refused, kNoRightText, true);
    const int year = state.cur_year;
    const int month = state.cur_month;
    if (year * 12 + month <= state.open_year * 12 + state.open_month)
        return outcome(ClosingOutcome::Refused, closing_text::beforeOpening, true);
    const bool fromJanuary = month == 1;
    auto run = [&]() -> ClosingOutcome {
        db::Transaction transaction(connection);
        lock_for_write(connection);
        if (connection
                .scalar(
                    QStringLiteral("select count(*) from account where kjnf = ? and kjyf = ? and jzbz = 1"),
                    {year, month})
                .toLongLong() > 0)
            return outcome(ClosingOutcome::Refused, closing_text::postedLines, true);
        if (!movePeriod(connection, year, month, fromJanuary ? year - 1 : year, fromJanuary ? 12 : month - 1))
            return outcome(ClosingOutcome::Refused, closing_text::periodMoved, true);
        if (fromJanuary)
            for (const char* table : {"accountcount", "bmqc", "xmqc"})
                connection.exec(QStringLiteral("delete from %1 where kjnf = ?").arg(QLatin1String(table)),
                                {year});
        transaction.commit();
        if (fromJanuary)
            state.setCurrentPeriod(year - 1, 12);
        else
            state.setCurrentPeriod(year, month - 1);
        return outcome(ClosingOutcome::Closed,
                       fromJanuary ? closing_text::reverseYearDone : closing_text::reverseMonthDone, true);
    };
    if (!fromJanuary)
        return run();
    try {
        return run();
    } catch (const db::Error&) {
        return outcome(ClosingOutcome::Failed, closing_text::reverseFailed, true);
    }
}

} // namespace ledger
