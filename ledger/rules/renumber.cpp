#include "renumber.h"

#include "engine.h"
#include "ledgerdb.h"
#include "query.h"
#include "splitrows.h"
#include "statement.h"
#include "voucher.h"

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

// The same in three statements, for a server, where each statement is a
// round trip: every voucher's new number is its rank among the month's
// numbers. The split rows move first, while the lines still hold the old
// numbers; the lines then pass through the negative of their new number, so
// that no line ever takes a number another still holds (the key of a line
// is checked row by row). The lines moved.
qint64 renumberAtOnce(db::Connection& connection, int year, int month) {
    const QString ranks =
        QStringLiteral("(select pzbh as old, row_number() over (order by pzbh) as n from "
                       "(select distinct pzbh from account where kjnf = ? and kjyf = ?) v) r");
    const QVariantList period{year, month, year, month};
    connection.exec(QStringLiteral("update xjll_gzdg set pzbh = r.n from %1 where xjll_gzdg.kjnf = ? and "
                                   "xjll_gzdg.kjyf = ? and xjll_gzdg.pzbh = r.old and r.old <> r.n")
                        .arg(ranks),
                    period);
    const qint64 moved =
        connection.exec(QStringLiteral("update account set pzbh = -r.n from %1 where account.kjnf = ? and "
                                       "account.kjyf = ? and account.pzbh = r.old and r.old <> r.n")
                            .arg(ranks),
                        period);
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
                                                : renumberAtOnce(connection, year, month);
    keep_statistics(connection, moved);
    tx.commit();
    return QString();
}

} // namespace ledger
