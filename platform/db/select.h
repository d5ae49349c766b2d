#pragma once
// What the data set and the row set share in running a select: the values of
// ":name" placeholders bound by name and the one table a plain select reads.

#include "platform/db/connection.h"

#include <QHash>
#include <QString>
#include <QVariant>

class QSqlQuery;

namespace db {

// The value of every placeholder of `text` from `params` (keys in lower
// case), in order and as the engine takes it; throws db::Error for a
// placeholder without a value or a "?".
QVariantList namedValues(const Engine& engine, const PreparedText& text,
                         const QHash<QString, QVariant>& params);
// Binds them to `query`.
void bindNamed(QSqlQuery& query, const Engine& engine, const PreparedText& text,
               const QHash<QString, QVariant>& params);

// The one table a plain "select ... from t [where ...]" reads; empty for a
// join, a list of tables or anything else.
QString baseTableOf(const QString& sql);

} // namespace db
