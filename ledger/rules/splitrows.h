#pragma once
// What the cash-flow split of vouchers rests on: the accounts that take part
// in it, and the split rows (`xjll_gzdg`) that belong to a voucher by its
// key. The rows go where the voucher goes: a deleted voucher takes its rows
// with it, a voucher saved under another key (a changed date or number, or a
// renumbering) moves them. The writes run inside the caller's transaction.

#include "ledger/rules/voucher.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

#include <QSet>

#include <optional>

namespace ledger {

// The accounts whose lines are split (`xjll` = 1), upper-cased: a voucher
// line's code is compared with them without regard to case.
QSet<QString> cash_flow_accounts(db::Connection& connection);

// Opens `query` on `sql`, whose parameters :kjnf, :kjyf and :pzbh name the key.
void open_by_key(db::Query& query, const QString& sql, const VoucherKey& key);

void delete_split_rows(db::Connection& connection, const VoucherKey& key);
// Rows already under `to` belong to no voucher (the key was free) and are
// dropped first, so the moved voucher never inherits them.
void move_split_rows(db::Connection& connection, const VoucherKey& from, const VoucherKey& to);

// The voucher numbers of a month that have split rows.
QSet<quint16> split_row_numbers(db::Connection& connection, quint16 kjnf, quint16 kjyf);

// The same for the vouchers of one month moved one after another (a
// renumbering): the keys of the month that have split rows are read once,
// and only a move that finds rows at either key runs its statements, each
// prepared once.
class MonthSplitRows {
public:
    MonthSplitRows(db::Connection& connection, quint16 kjnf, quint16 kjyf);
    void move(quint16 fromPzbh, quint16 toPzbh);

private:
    db::Connection& m_connection;
    quint16 m_kjnf, m_kjyf;
    QSet<quint16> m_numbers; // the vouchers of the month with split rows
    std::optional<db::PreparedStatement> m_clear, m_move;
};

} // namespace ledger
