#include "renumber.h"

#include "engine.h"
#include "ledgerdb.h"
#include "query.h"
#include "splitrows.h"
#include "statement.h"
#include "voucher.h"

#include <algorithm>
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

// Vouchers moved by one statement on a server.
constexpr int kVouchersPerStatement = 100;

// "update <table> set pzbh = case pzbh when ? then cast(? as integer) ... end where kjnf = ?
// and kjyf = ? and pzbh in (?, ...)" for `vouchers` vouchers: the key's
// index finds the lines whatever the planner knows of the table.
QString batchMove(const QString& table, int vouchers) {
    return QStringLiteral("update %1 set pzbh = case pzbh%2 end where kjnf = ? and kjyf = ? and pzbh in (%3)")
        .arg(table, QStringLiteral(" when ? then cast(? as integer)").repeated(vouchers),
             QStringList(vouchers, QStringLiteral("?")).join(u','));
}

// Runs `table`'s move of every (old, new) pair, a batch of vouchers to a
// statement (the statement of a full batch prepared once); the rows moved.
qint64 moveInBatches(db::Connection& connection, const QString& table, int year, int month,
                     const std::vector<std::pair<int, int>>& moves) {
    std::optional<db::PreparedStatement> full;
    qint64 rows = 0;
    for (size_t from = 0; from < moves.size(); from += kVouchersPerStatement) {
        const int count = int(std::min(moves.size() - from, size_t(kVouchersPerStatement)));
        QVariantList values;
        for (int i = 0; i < count; ++i)
            values << moves[from + size_t(i)].first << moves[from + size_t(i)].second;
        values << year << month;
        for (int i = 0; i < count; ++i)
            values << moves[from + size_t(i)].first;
        if (count < kVouchersPerStatement) {
            rows += db::PreparedStatement(connection, batchMove(table, count)).run(values);
            continue;
        }
        if (!full)
            full.emplace(connection, batchMove(table, count));
        rows += full->run(values);
    }
    return rows;
}

// The same in a statement for many vouchers at a time, for a server, where
// each statement is a round trip. The lines pass through the negative of
// their new number, so that no line ever takes a number another still holds
// (the key of a line is checked row by row, in no given order); the split
// rows, which have no such key, move at once, and only those of vouchers
// that have them. The lines moved.
qint64 renumberInBatches(db::Connection& connection, int year, int month) {
    const QSet<quint16> withSplitRows = split_row_numbers(connection, quint16(year), quint16(month));
    std::vector<std::pair<int, int>> lines, splits;
    int next = 1;
    for (int old : numbersOf(connection, year, month)) {
        if (old != next) {
            lines.push_back({old, -next});
            if (withSplitRows.contains(quint16(old)))
                splits.push_back({old, next});
        }
        ++next;
    }
    moveInBatches(connection, QStringLiteral("xjll_gzdg"), year, month, splits);
    const qint64 moved = moveInBatches(connection, QStringLiteral("account"), year, month, lines);
    connection.exec(
        QStringLiteral("update account set pzbh = -pzbh where kjnf = ? and kjyf = ? and pzbh < 0"),
        {year, month});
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
                                                : renumberInBatches(connection, year, month);
    keep_statistics(connection, moved);
    tx.commit();
    return QString();
}

} // namespace ledger
