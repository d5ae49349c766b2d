/*
 * Runs SQL directly through SQLite's C interface, on the handle that the Qt QSQLITE driver already
 * holds for an open connection. sqliteHandle pulls that handle out of the driver. SqliteStatement
 * prepares on it in its constructor; callers then bind values, step through rows, read columns as
 * views into SQLite's own buffers, and reset to run again. The destructor finalizes the statement.
 * Every failing call ends in fail(), which throws db::Error with SQLite's message, the statement
 * text and the extended result code.
 */
#include "platform/db/sqlite_statement.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace db {

sqlite3* sqliteHandle(const QSqlDatabase& database) {
    if (database.driverName() != QLatin1String("QSQLITE") || !database.isOpen())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // The driver hands its handle back as a QVariant; checking the type name guards the cast
    // below, which reads the sqlite3* stored inside it.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool isSqliteHandle(const QSqlDatabase& database) {
    return sqliteHandle(database) != nullptr;
}

int bindAsTheDriver(sqlite3_stmt* statement, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            // An invalid or null QVariant binds SQL NULL.
            rc = sqlite3_bind_null(statement, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                // SQLite numbers placeholders from 1, so values[0] binds ?1.
                rc = sqlite3_bind_int64(statement, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because `bytes` and `text`
                // are locals gone at the end of their case.
                rc = sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString text = v.toString();
                // Any other type binds its toString() text as UTF-16, and the length is in bytes:
                // a 5-character string binds 10.
                rc = sqlite3_bind_text16(statement, i + 1, text.utf16(),
                                         int(text.size() * qsizetype(sizeof(char16_t))), SQLITE_TRANSIENT);
            }
            }
        }
        // Stops at the first bind that fails and returns its code, leaving earlier placeholders
        // bound.
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

SqliteStatement::SqliteStatement(const QSqlDatabase& database, const QString& sql)
    : m_db(sqliteHandle(database)) {
    if (!m_db)
        throw Error(QStringLiteral("no open SQLite connection for: %1").arg(sql));
    const QByteArray text = sql.toUtf8();
    // The byte length spares SQLite a scan for a terminator; only the first statement in `sql` is
    // compiled.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        fail(text.constData());
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail(const char* what) const {
    // sqlite3_errmsg and sqlite3_extended_errcode report the connection's latest error, so fail()
    // must run right after the failing call, before another call on m_db replaces it.
    throw Error(
        QStringLiteral("%1\nin: %2").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromUtf8(what)),
        QString::number(sqlite3_extended_errcode(m_db)));
}

void SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(m_statement, index + 1) != SQLITE_OK)
        fail(sqlite3_sql(m_statement));
}

void SqliteStatement::bindInteger(int index, qint64 value) {
    if (sqlite3_bind_int64(m_statement, index + 1, value) != SQLITE_OK)
        fail(sqlite3_sql(m_statement));
}

namespace {
int bindUtf8(sqlite3_stmt* statement, int index, QByteArrayView utf8, void (*keep)(void*)) {
    // `keep` chooses whether SQLite copies the text (SQLITE_TRANSIENT) or points into the caller's
    // bytes (SQLITE_STATIC).
    return sqlite3_bind_text64(statement, index + 1, utf8.data(), sqlite3_uint64(utf8.size()), keep,
                               SQLITE_UTF8);
}
} // namespace

void SqliteStatement::bindText(int index, QByteArrayView utf8) {
    if (bindUtf8(m_statement, index, utf8, SQLITE_TRANSIENT) != SQLITE_OK)
        fail(sqlite3_sql(m_statement));
}

void SqliteStatement::bindTextUncopied(int index, QByteArrayView utf8) {
    if (bindUtf8(m_statement, index, utf8, SQLITE_STATIC) != SQLITE_OK)
        fail(sqlite3_sql(m_statement));
}

void SqliteStatement::bindBlob(int index, QByteArrayView bytes) {
    // A zero-length blob, not a null: SQLite takes a null pointer for null.
    static const char empty = 0;
    if (sqlite3_bind_blob64(m_statement, index + 1, bytes.isEmpty() ? &empty : bytes.data(),
                            sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(sqlite3_sql(m_statement));
}

void SqliteStatement::bind(const QVariantList& values) {
    if (bindAsTheDriver(m_statement, values) != SQLITE_OK)
        fail(sqlite3_sql(m_statement));
}

bool SqliteStatement::step() {
    // Any other result, such as a busy or constraint error, throws.
    switch (sqlite3_step(m_statement)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        fail(sqlite3_sql(m_statement));
    }
}

void SqliteStatement::reset() {
    // The result is ignored because a failing step() has already thrown; SQLite keeps the bindings
    // across a reset.
    sqlite3_reset(m_statement);
}

int SqliteStatement::changes() const {
    // sqlite3_changes counts per connection, so a QSqlQuery run on the same connection after this
    // statement changes what it returns.
    return sqlite3_changes(m_db);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_statement);
}

SqliteStatement::Type SqliteStatement::type(int column) const {
    // The storage class belongs to this row's value and can differ from row to row in the same
    // column.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

QByteArrayView SqliteStatement::text(int column) const {
    // The byte count is read after sqlite3_column_text so that it gives the UTF-8 length of the
    // text.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView SqliteStatement::blob(int column) const {
    // A zero-length blob or a NULL comes back as a null pointer with size 0.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

} // namespace db
