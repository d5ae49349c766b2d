#pragma once
// The PGconn behind a Qt PostgreSQL connection, for the pieces of this layer
// that speak to the server through libpq directly (COPY, cursor reads).
// Internal to the data layer.

#include <QSqlDatabase>

#include <libpq-fe.h>

namespace db {

// The driver's connection, or null when `database` is no open PostgreSQL
// connection.
PGconn* pgConnection(const QSqlDatabase& database);

} // namespace db
