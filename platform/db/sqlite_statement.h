#pragma once
// One statement run through SQLite's own interface on the connection the Qt
// driver holds, for moving many rows at once: values are bound and read as
// the bytes SQLite keeps (UTF-8 text, blobs, 64-bit integers), with none of
// the per-value conversions of a QSqlQuery. Everything else goes through
// QSqlQuery as usual.

#include "platform/db/error.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// The handle the Qt driver holds, or null when `database` is no open SQLite
// connection.
sqlite3* sqliteHandle(const QSqlDatabase& database);
// True when `database` is an open SQLite connection whose handle this
// program can use.
bool isSqliteHandle(const QSqlDatabase& database);
// Binds `values` (in the engine's form, as Engine::toEngine gives them) to
// the placeholders in order, as the Qt driver binds them, so that
// comparisons meet the same storage classes; SQLite's result code.
int bindAsTheDriver(sqlite3_stmt* statement, const QVariantList& values);

class SqliteStatement {
public:
    enum class Type { Integer, Real, Text, Blob, Null };

    // Prepares `sql` on `database`; throws db::Error when SQLite refuses.
    SqliteStatement(const QSqlDatabase& database, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Values of the placeholders, numbered from 0; text and bytes are copied.
    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindText(int index, QByteArrayView utf8);
    // The same without the copy: `utf8` must stay as it is until the next
    // step() has run.
    void bindTextUncopied(int index, QByteArrayView utf8);
    void bindBlob(int index, QByteArrayView bytes);
    // Every placeholder, as bindAsTheDriver() binds them.
    void bind(const QVariantList& values);

    // Runs the statement one step: true when a row is there to read, false
    // when it is done; throws db::Error on failure.
    bool step();
    // Makes the statement ready to run again with new values.
    void reset();
    // The rows the last statement run to its end on the connection changed.
    int changes() const;

    // The columns of the row step() reached, numbered from 0. A view is good
    // until the next step().
    int columnCount() const;
    Type type(int column) const;
    qint64 integer(int column) const;
    QByteArrayView text(int column) const;
    QByteArrayView blob(int column) const;
    double real(int column) const;

private:
    [[noreturn]] void fail(const char* what) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace db
