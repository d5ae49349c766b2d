#pragma once
// Small database pieces the voucher rules share: the write lock that keeps two
// desktops from interleaving their voucher and balance writes, and a statement
// prepared once and run for many rows.

#include "connection.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace ledger {

// First statement of every write transaction of the voucher rules. It
// touches the one settings row, so the engine hands the write lock (or the
// row lock) to one transaction at a time and numbers, flags and balances read
// after it stay true until the commit.
void lock_for_write(db::Connection& connection);

// One statement with "?" placeholders, prepared once; run() binds the
// values in order (Money and Rate as their stored integers) and returns
// the rows affected. Throws db::Error.
class PreparedStatement {
public:
    PreparedStatement(db::Connection& connection, const QString& sql);
    int run(const QVariantList& values);

private:
    db::Connection& m_connection;
    QString m_sql;
    QSqlQuery m_query;
};

} // namespace ledger
