/*
 * Builds the department and project ledgers and detail books, all in memory. readDimensionLists
 * supplies the members and flagged accounts. Each build then takes a consistent read and makes a
 * PairIndex. Opening sums and then lines are added into a hash of PairSums keyed by
 * pairKey(member, account), and every line goes to every pair it matches. forEachPair walks the
 * kept pairs, members first and then accounts, both in list order. The ledger emits one row per
 * month. The detail build sorts lines into book order and hands each pair's lines to
 * appendDimensionBook, which appends to a BookRowSet.
 */
#include "ledger/engine/dimensionbooks.h"

#include "core/syspublic.h"
#include "ledger/engine/linereader.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace ledger {

namespace {

QString dimensionColumn(DimensionKind kind) {
    return kind == DimensionKind::Department ? QStringLiteral("bmbm") : QStringLiteral("xmbm");
}

QString openingTable(DimensionKind kind) {
    return kind == DimensionKind::Department ? QStringLiteral("bmqc") : QStringLiteral("xmqc");
}

// The pairs a stored code belongs to: the flagged accounts whose code
// begins the line's account code, and the members that take in the line's
// department (every department whose code begins it) or project (its own).
class PairIndex {
public:
    // Maps each code to its list position; with a duplicate code, QHash::insert keeps the later
    // position. m_prefixMembers is true only for departments, so projects match by the whole code.
    PairIndex(DimensionKind kind, const DimensionLists& lists)
        : m_prefixMembers(kind == DimensionKind::Department) {
        for (int i = 0; i < int(lists.accounts.size()); ++i)
            m_account.insert(lists.accounts[std::size_t(i)].code, i);
        for (int i = 0; i < int(lists.members.size()); ++i)
            m_member.insert(lists.members[std::size_t(i)].code, i);
    }

    // Accounts always match by prefix: a line of "10203" belongs to flagged "1" and "102" alike.
    const std::vector<int>& accountsOf(const QString& code) {
        return matches(m_accountCache, m_account, code, true);
    }
    const std::vector<int>& membersOf(const QString& code) {
        return matches(m_memberCache, m_member, code, m_prefixMembers);
    }

private:
    // Collects the positions of the list codes equal to a leading part of `code`, shortest first,
    // and caches them per code. Example: accounts "1" and "102" give both positions for "10203".
    // An empty code matches nothing.
    static const std::vector<int>& matches(QHash<QString, std::vector<int>>& cache,
                                           const QHash<QString, int>& index, const QString& code,
                                           bool byPrefix) {
        auto at = cache.find(code);
        if (at != cache.end())
            return *at;
        std::vector<int> found;
        if (!code.isEmpty()) {
            // Starting at length 1 tries every prefix; starting at the full length tries only the
            // exact code.
            for (qsizetype n = byPrefix ? 1 : code.size(); n <= code.size(); ++n) {
                const auto hit = index.constFind(code.left(n));
                if (hit != index.constEnd())
                    found.push_back(*hit);
            }
        }
        return *cache.insert(code, std::move(found));
    }

    bool m_prefixMembers;
    QHash<QString, int> m_account, m_member;
    QHash<QString, std::vector<int>> m_accountCache, m_memberCache;
};

// Member position in the high 32 bits, account in the low ones: member 2, account 5 gives 2 << 32
// | 5. Both positions are non-negative, so keys never collide.
qint64 pairKey(int member, int account) {
    return qint64(member) << 32 | qint64(account);
}

// What one pair gathers: its opening balance for the year and, per month,
// its debit and credit and whether any line matched.
struct PairSums {
    Money opening;
    std::array<Money, 12> debit{}, credit{};
    std::array<bool, 12> found{};

    // Checks months 1..lastMonth; lastMonth must lie in 0..12 or the range passes the array's end.
    bool foundUpTo(int lastMonth) const {
        return std::any_of(found.begin(), found.begin() + lastMonth, [](bool f) { return f; });
    }
};

// The year's dimension opening balances, added to every pair they belong to.
void addOpenings(db::Connection& connection, DimensionKind kind, int year, PairIndex& index,
                 QHash<qint64, PairSums>& pairs) {
    // The table sums per account and dimension code. A zero sum is skipped, so on its own it
    // creates no pair; an unflagged account is skipped before its members are looked up.
    const QString dim = dimensionColumn(kind);
    db::Reader r(connection,
                 QStringLiteral("select itembm, %1, sum(qcye) from %2 where kjnf = ? group by itembm, %1")
                     .arg(dim, openingTable(kind)),
                 {year});
    while (r.next()) {
        const Money qcye = r.money(2);
        if (qcye.isZero())
            continue;
        const std::vector<int>& accounts = index.accountsOf(r.text(0));
        if (accounts.empty())
            continue;
        for (int m : index.membersOf(r.text(1)))
            for (int a : accounts)
                pairs[pairKey(m, a)].opening += qcye;
    }
}

// The selection of the lines a build reads: the year's months 1 to the last
// month, the posting flag, and a department or project on the line.
QString lineWhere(DimensionKind kind, const PeriodOptions& o, QVariantList& values) {
    values << o.year << o.lastMonth << o.minPosted;
    // Placeholders take year, lastMonth and minPosted in this order. The comparison with '' leaves
    // out lines whose dimension code is empty or null.
    return QStringLiteral("kjnf = ? and kjyf >= 1 and kjyf <= ? and jzbz >= ? and %1 > ''")
        .arg(dimensionColumn(kind));
}

// Month is used as an array index (month - 1), so anything outside 1..12 would overrun the twelve
// slots.
bool validMonth(int month) {
    return month >= 1 && month <= 12;
}

// Walks every pair that got something, in book order, with its sums.
template <typename F>
void forEachPair(const DimensionLists& lists, const QHash<qint64, PairSums>& pairs, int lastMonth, F&& f) {
    // hh restarts at 0 for each member and counts only the pairs passed to f. A pair is passed
    // when it has a non-zero opening or a line found in months 1..lastMonth.
    if (pairs.isEmpty())
        return;
    for (int m = 0; m < int(lists.members.size()); ++m) {
        int hh = 0;
        for (int a = 0; a < int(lists.accounts.size()); ++a) {
            const auto it = pairs.constFind(pairKey(m, a));
            if (it == pairs.constEnd())
                continue;
            if (it->opening.isZero() && !it->foundUpTo(lastMonth))
                continue;
            f(m, a, hh, *it);
            ++hh;
        }
    }
}

} // namespace

// Expects lines in ascending month order from firstMonth on. A month total is written each time
// the month changes and once at the end. Example: firstMonth 3 with lines in months 3 and 5 gives
// opening, lines of 3, total 3, lines of 5, total 5. With no lines, a single zero total for month
// 3 follows the opening row. If the first line falls in month 4, a zero total for month 3 comes
// first.
void appendDimensionBook(BookRowSet& rows, const BookRow& base, Direction direction, Money opening,
                         int firstMonth, const std::vector<const Line*>& lines) {
    Money b = opening;
    BookRow row = base;
    row.kind = RowKind::Opening;
    row.pzzy = kOpeningText;
    row.rq = period_first_day(base.kjnf, firstMonth);
    row.ye = b;
    row.jhdmc = balanceText(direction, b);
    rows.append(row);

    int month = firstMonth;
    Money md, mc;
    auto closeMonth = [&] {
        BookRow total = base;
        total.kind = RowKind::MonthTotal;
        total.pzzy = kMonthTotalText;
        total.rq = period_last_day(base.kjnf, month);
        total.ye = b;
        total.jfje = md;
        total.dfje = mc;
        total.jhdmc = balanceText(direction, b);
        rows.append(total);
    };
    for (const Line* l : lines) {
        if (l->kjyf != month) {
            closeMonth();
            month = l->kjyf;
            md = mc = Money();
        }
        // The balance moves by the line's debit and credit according to the account's direction
        // before the row takes it, so each row shows the balance after itself.
        b = applyMovement(direction, b, l->jfje, l->dfje);
        md += l->jfje;
        mc += l->dfje;
        BookRow line = base;
        line.kind = RowKind::Line;
        line.kjyf = l->kjyf;
        line.pzbh = l->pzbh;
        line.pzzy = l->pzzy;
        line.rq = l->rq;
        line.jfje = l->jfje;
        line.dfje = l->dfje;
        line.ye = b;
        line.jhdmc = balanceText(direction, b);
        rows.append(line);
    }
    closeMonth();
}

// Members come from the department list statement or the project table. Accounts are those whose
// bmhs or xmhs flag is 1, in code order, each with a direction derived from its jhd value.
DimensionLists readDimensionLists(db::Connection& connection, DimensionKind kind) {
    DimensionLists lists;
    const bool dept = kind == DimensionKind::Department;
    {
        db::Reader r(connection, dept ? department_list_sql()
                                      : QStringLiteral("select xmbm, xmmc from xmbm order by xmbm"));
        while (r.next())
            lists.members.push_back({r.text(0), r.text(1)});
    }
    db::Reader r(connection,
                 QStringLiteral("select itembm, itemmc, jhd from iteminfo where %1 = 1 order by itembm")
                     .arg(dept ? QStringLiteral("bmhs") : QStringLiteral("xmhs")));
    while (r.next())
        lists.accounts.push_back({r.text(0), r.text(1), directionOfJhd(r.integer(2))});
    return lists;
}

std::vector<DimensionLedgerRow> buildDimensionLedger(db::Connection& connection, DimensionKind kind,
                                                     const DimensionLists& lists, const PeriodOptions& o) {
    // The openings and the lines read as one state of the set.
    const db::ConsistentRead read(connection);
    std::vector<DimensionLedgerRow> rows;
    // With no member or no flagged account, nothing is read and the result is empty.
    if (lists.members.empty() || lists.accounts.empty())
        return rows;
    PairIndex index(kind, lists);
    QHash<qint64, PairSums> pairs;
    addOpenings(connection, kind, o.year, index, pairs);

    {
        const QString dim = dimensionColumn(kind);
        QVariantList values;
        const QString where = lineWhere(kind, o, values);
        // Read line by line and summed here: a grouped read would be ordered
        // by account, and the engine would walk the whole year's lines in
        // that order to give it.
        db::Reader r(
            connection,
            QStringLiteral("select itembm, %1, kjyf, jfje, dfje from account where %2").arg(dim, where),
            values);
        // Each line's amounts go into the month slot of every pair it matches.
        while (r.next()) {
            const int month = r.integer(2);
            if (!validMonth(month))
                continue;
            const std::vector<int>& accounts = index.accountsOf(r.text(0));
            if (accounts.empty())
                continue;
            const Money debit = r.money(3), credit = r.money(4);
            for (int m : index.membersOf(r.text(1))) {
                for (int a : accounts) {
                    PairSums& p = pairs[pairKey(m, a)];
                    p.debit[std::size_t(month - 1)] += debit;
                    p.credit[std::size_t(month - 1)] += credit;
                    p.found[std::size_t(month - 1)] = true;
                }
            }
        }
    }

    forEachPair(lists, pairs, o.lastMonth, [&](int m, int a, int hh, const PairSums& p) {
        const FlaggedAccount& account = lists.accounts[std::size_t(a)];
        Money b = p.opening;
        // Opening for the range: the year's opening moved by months 1 to firstMonth - 1.
        for (int month = 1; month < o.firstMonth; ++month)
            b = applyMovement(account.direction, b, p.debit[std::size_t(month - 1)],
                              p.credit[std::size_t(month - 1)]);
        // One row for every month of the range, including months with no lines. qcye is the
        // balance before the month and ye the balance after it.
        for (int month = o.firstMonth; month <= o.lastMonth; ++month) {
            DimensionLedgerRow row;
            row.hh = hh;
            row.itembm = account.code;
            row.member = lists.members[std::size_t(m)].code;
            row.month = month;
            row.qcye = b;
            row.jfje = p.debit[std::size_t(month - 1)];
            row.dfje = p.credit[std::size_t(month - 1)];
            b = applyMovement(account.direction, b, row.jfje, row.dfje);
            row.ye = b;
            row.jhdmc = balanceText(account.direction, b);
            rows.push_back(std::move(row));
        }
    });
    return rows;
}

std::vector<DimensionPairRows> buildDimensionDetail(db::Connection& connection, DimensionKind kind,
                                                    const DimensionLists& lists, const PeriodOptions& o,
                                                    BookRowSet& rows) {
    const db::ConsistentRead read(connection);
    std::vector<DimensionPairRows> built;
    if (lists.members.empty() || lists.accounts.empty())
        return built;
    PairIndex index(kind, lists);
    QHash<qint64, PairSums> pairs;
    addOpenings(connection, kind, o.year, index, pairs);

    // The lines of the year up to the last month, in book order; those
    // before the first month only move the opening balance.
    std::vector<Line> lines;
    std::vector<QString> lineDims;
    {
        QVariantList values;
        const QString where = lineWhere(kind, o, values);
        db::Reader r(connection,
                     QStringLiteral("select ") + lineColumns() + QStringLiteral(", ") +
                         dimensionColumn(kind) + QStringLiteral(" from account where ") + where,
                     values);
        // The dimension column is selected right after the line columns. Its position therefore
        // equals the number of line columns, which is the comma count plus one.
        const int dimAt = int(lineColumns().count(u',')) + 1;
        while (r.next()) {
            Line l = readLine(r);
            // Lines of unflagged accounts are dropped here, so they are never stored or sorted.
            if (!validMonth(l.kjyf) || index.accountsOf(l.itembm).empty())
                continue;
            lineDims.push_back(r.text(dimAt));
            lines.push_back(std::move(l));
        }
    }
    // The lines are sorted through indices so that lineDims stays parallel to lines. A stable sort
    // keeps read order among lines that compare equal.
    std::vector<int> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return bookOrderLess(lines[std::size_t(x)], lines[std::size_t(y)]);
    });

    QHash<qint64, std::vector<int>> shown; // the lines of the first to the last month of each pair
    for (int i : order) {
        const Line& l = lines[std::size_t(i)];
        const std::vector<int>& accounts = index.accountsOf(l.itembm);
        for (int m : index.membersOf(lineDims[std::size_t(i)])) {
            for (int a : accounts) {
                const qint64 key = pairKey(m, a);
                PairSums& p = pairs[key];
                // found is set for every month read, including those before firstMonth. A pair
                // whose only lines are early still gets a book: opening row plus one zero month
                // total.
                p.found[std::size_t(l.kjyf - 1)] = true;
                // Early lines only feed the monthly sums used for the opening balance. Later ones
                // are listed by index, already in book order.
                if (l.kjyf < o.firstMonth) {
                    p.debit[std::size_t(l.kjyf - 1)] += l.jfje;
                    p.credit[std::size_t(l.kjyf - 1)] += l.dfje;
                } else {
                    shown[key].push_back(i);
                }
            }
        }
    }

    const bool dept = kind == DimensionKind::Department;
    forEachPair(lists, pairs, o.lastMonth, [&](int m, int a, int, const PairSums& p) {
        // The row count before appending marks where this pair's book starts; the count after it
        // gives its length.
        const int first = rows.size();
        const FlaggedAccount& account = lists.accounts[std::size_t(a)];
        Money b = p.opening;
        for (int month = 1; month < o.firstMonth; ++month)
            b = applyMovement(account.direction, b, p.debit[std::size_t(month - 1)],
                              p.credit[std::size_t(month - 1)]);

        BookRow base;
        base.kjnf = o.year;
        base.itembm = account.code;
        (dept ? base.bmbm : base.xmbm) = lists.members[std::size_t(m)].code;

        std::vector<const Line*> mine;
        // A pair kept only for its opening, or for early lines, gets an empty list here.
        if (const auto it = shown.constFind(pairKey(m, a)); it != shown.constEnd()) {
            mine.reserve(it->size());
            for (int i : *it)
                mine.push_back(&lines[std::size_t(i)]);
        }
        appendDimensionBook(rows, base, account.direction, b, o.firstMonth, mine);
        built.push_back({m, a, first, rows.size() - first});
    });
    return built;
}

} // namespace ledger
