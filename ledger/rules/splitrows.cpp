#include "splitrows.h"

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

void delete_split_rows(db::Connection& connection, const VoucherKey& key) {
    connection.exec(QStringLiteral("delete from xjll_gzdg where kjnf = ? and kjyf = ? and pzbh = ?"),
                    {key.kjnf, key.kjyf, key.pzbh});
}

void move_split_rows(db::Connection& connection, const VoucherKey& from, const VoucherKey& to) {
    if (from == to)
        return;
    delete_split_rows(connection, to);
    connection.exec(QStringLiteral("update xjll_gzdg set kjnf = ?, kjyf = ?, pzbh = ? "
                                   "where kjnf = ? and kjyf = ? and pzbh = ?"),
                    {to.kjnf, to.kjyf, to.pzbh, from.kjnf, from.kjyf, from.pzbh});
}

} // namespace ledger
