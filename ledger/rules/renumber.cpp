#include "ledger/rules/renumber.h"

#include "core/schema/schema.h"
#include "ledger/rules/ledgerdb.h"
#include "ledger/rules/splitrows.h"
#include "ledger/rules/voucher.h"
#include "platform/db/engine.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace ledger {

namespace {

std::vector<int> numbersOf(db::Connection& connection, int year, int month) {
    db::Query q(&connection);
    q.setSql(QStringLiteral(
        "select distinct pzbh from account where kjnf = :kjnf and kjyf = :kjyf order by pzbh"));
    q.setParam(QStringLiteral("kjnf"), year);
    q.setParam(QStringLiteral("kjyf"), month);
    q.open();
    std::vector<int> out;
    out.reserve(size_t(q.recordCount()));
    for (q.first(); !q.eof(); q.next())
        out.push_back(q.asInt(QStringLiteral("pzbh")));
    return out;
}

// Voucher by voucher in ascending old number, each to the number it takes:
// numbers only move down, so no two vouchers ever share one. The lines moved.
qint64 renumberOneByOne(db::Connection& connection, int year, int month) {
    db::PreparedStatement move(
        connection, QStringLiteral("update account set pzbh = ? where kjnf = ? and kjyf = ? and pzbh = ?"));
    MonthSplitRows splitRows(connection, quint16(year), quint16(month));
    quint16 next = 1;
    qint64 moved = 0;
    for (int old : numbersOf(connection, year, month)) {
        if (old != next) {
            moved += move.run({next, year, month, old});
            splitRows.move(quint16(old), next);
        }
        ++next;
    }
    return moved;
}

// Vouchers whose old numbers run from `first` to `last` and who all move
// down by `shift`.
struct Run {
    int first = 0, last = 0, shift = 0;
};

// The runs of vouchers that move down alike (after one gap, every voucher
// behind it) among the month's numbers in ascending order.
std::vector<Run> runsOf(const std::vector<int>& numbers) {
    std::vector<Run> runs;
    int next = 1;
    for (int old : numbers) {
        const int shift = old - next++;
        if (shift == 0)
            continue;
        // One shift holds for numbers that follow each other.
        if (!runs.empty() && runs.back().shift == shift)
            runs.back().last = old;
        else
            runs.push_back({old, old, shift});
    }
    return runs;
}

// The same for a server, where each statement is a round trip and each line
// rewritten writes an entry into every index of the table (the number is in
// the key, so no rewrite stays in place). The key of a line is checked row by
// row, in no given order: a statement moving the lines down in place could
// meet a number another line still holds. So the lines from the first voucher
// that moves on are copied into a scratch table beside their new number (the
// rank of their old one), deleted, and written back once under the new
// number; the indexes of a range of the key find them whatever the planner
// knows of the table. The split rows, which have no such key, move a run at a
// time, and only where a voucher of the run has some. The lines written.
qint64 renumberThroughCopy(db::Connection& connection, int year, int month) {
    const std::vector<Run> runs = runsOf(numbersOf(connection, year, month));
    if (runs.empty())
        return 0;
    // The number the first voucher that moves takes, less one.
    const int before = runs.front().first - runs.front().shift - 1;
    const QString from = QStringLiteral(" from account where kjnf = ? and kjyf = ? and pzbh >= ?");
    const QVariantList fromValues{year, month, runs.front().first};
    QStringList columns = schema::findTable(QStringLiteral("account"))->columnNames();
    const QString names = columns.join(QStringLiteral(", "));
    // Made empty by a statement that names its columns, then filled through bound values.
    connection.exec(QStringLiteral("create temporary table renumbered as select pzbh as new_pzbh, ") + names +
                    QStringLiteral(" from account where 1 = 0"));
    connection.exec(
        QStringLiteral(
            "insert into renumbered select cast(? as integer) + dense_rank() over (order by pzbh), ") +
            names + from,
        QVariantList{before} + fromValues);
    connection.exec(QStringLiteral("delete") + from, fromValues);
    std::replace(columns.begin(), columns.end(), QStringLiteral("pzbh"), QStringLiteral("new_pzbh"));
    const qint64 moved =
        connection.exec(QStringLiteral("insert into account (") + names + QStringLiteral(") select ") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(" from renumbered"));
    connection.exec(QStringLiteral("drop table renumbered"));

    // A run's rows must not land in the range of a run still to move: the
    // runs that move up (stored numbers below their rank, as a number below
    // 1 makes them) go first and from the highest down, then the runs that
    // move down from the lowest up.
    const auto down = std::find_if(runs.begin(), runs.end(), [](const Run& r) { return r.shift > 0; });
    std::vector<Run> order(std::make_reverse_iterator(down), runs.rend());
    order.insert(order.end(), down, runs.end());
    const QSet<quint16> withSplitRows = split_row_numbers(connection, quint16(year), quint16(month));
    std::optional<db::PreparedStatement> splits;
    for (const Run& r : order) {
        if (std::none_of(withSplitRows.begin(), withSplitRows.end(),
                         [&](quint16 n) { return int(qint16(n)) >= r.first && int(qint16(n)) <= r.last; }))
            continue;
        if (!splits)
            splits.emplace(connection,
                           QStringLiteral("update xjll_gzdg set pzbh = pzbh - cast(? as integer) "
                                          "where kjnf = ? and kjyf = ? and pzbh >= ? and pzbh <= ?"));
        splits->run({r.shift, year, month, r.first, r.last});
    }
    return moved;
}

} // namespace

QString renumber_text::question(int after) {
    return QStringLiteral("第") + QString::number(after) +
           QStringLiteral("号凭证后出现断号，确认重排凭证吗？");
}

std::optional<int> first_gap(db::Connection& connection, int year, int month) {
    int expected = 1;
    for (int number : numbersOf(connection, year, month)) {
        if (number != expected)
            return expected - 1;
        ++expected;
    }
    return std::nullopt;
}

QString renumber_vouchers(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::review))
        return kNoRightText;
    const int year = state.cur_year, month = state.cur_month;
    const db::Engine& engine = connection.engine();
    db::Transaction tx(connection);
    lock_for_write(connection);
    if (period_moved(connection, state))
        return kPeriodMoved;
    connection.exec(
        QStringLiteral("delete from xjll_gzdg where kjnf = ? and kjyf = ? and pzbh > 0 and pzbh not in "
                       "(select pzbh from account where kjnf = ? and kjyf = ?)"),
        {year, month, year, month});
    const qint64 moved = engine.runsInProcess() ? renumberOneByOne(connection, year, month)
                                                : renumberThroughCopy(connection, year, month);
    keep_statistics(connection, moved);
    tx.commit();
    return QString();
}

} // namespace ledger
