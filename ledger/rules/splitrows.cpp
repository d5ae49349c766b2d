/*
 * Reads and moves the cash-flow split rows of xjll_gzdg by voucher key. Each free function runs
 * its statements on the caller's connection. MonthSplitRows serves a run of moves within one
 * month: it keeps the voucher numbers that have rows in memory, so a move that touches neither
 * number runs no statement. It updates that set as rows move, so later moves in the same run see
 * the table as it now is.
 */
#include "ledger/rules/splitrows.h"

namespace ledger {

QSet<QString> cash_flow_accounts(db::Connection& connection) {
    db::Query q(&connection);
    q.setSql(QStringLiteral("select itembm from iteminfo where xjll=1 order by itembm "));
    q.open();
    QSet<QString> out;
    for (q.first(); !q.eof(); q.next())
        out.insert(q.asString(QStringLiteral("itembm")).trimmed().toUpper());
    return out;
}

void open_by_key(db::Query& query, const QString& sql, const VoucherKey& key) {
    query.setSql(sql);
    query.setParam(QStringLiteral("kjnf"), key.kjnf);
    query.setParam(QStringLiteral("kjyf"), key.kjyf);
    query.setParam(QStringLiteral("pzbh"), key.pzbh);
    query.open();
}

namespace {

const QString kDeleteRows = QStringLiteral("delete from xjll_gzdg where kjnf = ? and kjyf = ? and pzbh = ?");
const QString kMoveRows = QStringLiteral("update xjll_gzdg set kjnf = ?, kjyf = ?, pzbh = ? "
                                         "where kjnf = ? and kjyf = ? and pzbh = ?");

} // namespace

void delete_split_rows(db::Connection& connection, const VoucherKey& key) {
    connection.exec(kDeleteRows, {key.kjnf, key.kjyf, key.pzbh});
}

void move_split_rows(db::Connection& connection, const VoucherKey& from, const VoucherKey& to) {
    // Same key: deleting the rows under `to` first would wipe the very rows to be moved.
    if (from == to)
        return;
    // Destination first, then the move, so `to` ends up holding only the rows from `from`.
    delete_split_rows(connection, to);
    connection.exec(kMoveRows, {to.kjnf, to.kjyf, to.pzbh, from.kjnf, from.kjyf, from.pzbh});
}

QSet<quint16> split_row_numbers(db::Connection& connection, quint16 kjnf, quint16 kjyf) {
    QSet<quint16> out;
    db::Reader r(connection,
                 QStringLiteral("select distinct pzbh from xjll_gzdg where kjnf = ? and kjyf = ?"),
                 {kjnf, kjyf});
    // pzbh is read as an integer and narrowed to the quint16 of the keys.
    while (r.next())
        out.insert(quint16(r.integer(0)));
    return out;
}

MonthSplitRows::MonthSplitRows(db::Connection& connection, quint16 kjnf, quint16 kjyf)
    : m_connection(connection), m_kjnf(kjnf), m_kjyf(kjyf),
      m_numbers(split_row_numbers(connection, kjnf, kjyf)) {}

void MonthSplitRows::move(quint16 fromPzbh, quint16 toPzbh) {
    if (fromPzbh == toPzbh)
        return;
    // remove is true only when `to` had rows; they are deleted before the move.
    if (m_numbers.remove(toPzbh)) {
        // Each statement is prepared on its first use and reused by later moves of this object.
        if (!m_clear)
            m_clear.emplace(m_connection, kDeleteRows);
        m_clear->run({m_kjnf, m_kjyf, toPzbh});
    }
    if (m_numbers.remove(fromPzbh)) {
        if (!m_move)
            m_move.emplace(m_connection, kMoveRows);
        m_move->run({m_kjnf, m_kjyf, toPzbh, m_kjnf, m_kjyf, fromPzbh});
        // Example: set {3, 5}, move(5, 4): 4 has no rows, 5's rows are moved, set becomes {3, 4};
        // a later move(4, 2) then finds them.
        m_numbers.insert(toPzbh);
    }
}

} // namespace ledger
