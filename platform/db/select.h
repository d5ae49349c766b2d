#pragma once
// What the data set and the row set share in running a select: the values of
// ":name" placeholders bound by name, the one table a plain select reads, and
// dates kept as text read without a time-zone lookup.

#include "connection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTime>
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

// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss[...]", the form dates are kept in as
// text; read without a time-zone lookup, which a year of lines would repeat
// for every line. False for any other text.
bool readDateText(QStringView text, QDate& date, QTime& time);

} // namespace db
