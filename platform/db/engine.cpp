/*
 * Default behaviour shared by the engines, and a process-wide table of engines by provider name.
 * Most defaults build SQL text: CREATE TABLE, quoted names, savepoints and LIKE prefix search.
 * Others convert values for binding or read back dates and catalogue defaults. The row-reading
 * hooks return false or null, so callers read through Qt SQL or take every row at once.
 * feedOnReader wraps an engine's own feed-opening with the checks for when the reader connection
 * may be used.
 */
#include "platform/db/engine.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/postgres_engine.h"
#include "platform/db/sqlite_engine.h"

#include <QHash>
#include <QMutex>

namespace db {

// Builds one clause per column, then one key clause: columns id (Identity) and code (Text) with
// primaryKey {code} end in UNIQUE ("code") rather than PRIMARY KEY.
QString Engine::createTableSql(const TableDef& table) const {
    QStringList parts;
    bool hasIdentity = false;
    for (const ColumnDef& c : table.columns) {
        QString text = quoteIdentifier(c.name) + QLatin1Char(' ') + typeName(c);
        // An identity column gets neither NOT NULL nor a DEFAULT; its typeName text stands alone.
        if (c.type == ColumnType::Identity)
            hasIdentity = true;
        else if (c.notNull)
            text += QStringLiteral(" NOT NULL");
        if (c.defaultValue.isValid() && c.type != ColumnType::Identity) {
            // toStored turns a Money or Rate default into its whole number first; text defaults
            // are quoted with inner quotes doubled, and every other default goes through
            // toLongLong.
            const QVariant v = toStored(c.defaultValue);
            if (v.typeId() == QMetaType::QString)
                text += QStringLiteral(" DEFAULT '") +
                        v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            else
                text += QStringLiteral(" DEFAULT ") + QString::number(v.toLongLong());
        }
        parts << text;
    }
    if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString& k : table.primaryKey)
            keys << quoteIdentifier(k);
        // With an identity column the engine-assigned number is the key, and
        // the business key stays unique.
        parts << (hasIdentity ? QStringLiteral("UNIQUE (") : QStringLiteral("PRIMARY KEY (")) +
                     keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(table.name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Engine::quoteIdentifier(const QString& name) const {
    QString n = name;
    // Works on a copy because replace() changes the string in place: a"b becomes "a""b".
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QVariant Engine::toEngine(const QVariant& value) const {
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A date binds as the same canonical text as a date-time at midnight.
        return value.isNull() ? QVariant()
                              : QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    case QMetaType::QDateTime: {
        if (value.isNull())
            return QVariant();
        const QDateTime dt = value.toDateTime();
        // Milliseconds appear only when nonzero: 12:30:00.000 binds as "… 12:30:00", 12:30:00.250
        // as "… 12:30:00.250".
        return QVariant(dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                     : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

bool Engine::readRows(Connection&, const QString&, const QVariantList&, RowSink&) const {
    return false;
}

void Engine::refreshStatistics(Connection&) const {}

void Engine::beforeClose(Connection&) const noexcept {}

std::unique_ptr<RowFeed> Engine::feedRows(Connection&, const QString&, const QVariantList&) const {
    return nullptr;
}

std::unique_ptr<RowFeed> Engine::feedOnReader(
    Connection& connection,
    const std::function<std::unique_ptr<RowFeed>(const std::shared_ptr<Connection>& reader)>& open) {
    // A read on the reader connection would not see this transaction's uncommitted changes.
    if (connection.inTransaction())
        return nullptr;
    std::shared_ptr<Connection> reader;
    try {
        reader = connection.readerConnection();
        // A reader already inside a transaction is still holding another feed's snapshot.
        if (reader->inTransaction())
            return nullptr;
        return open(reader);
    } catch (const Error&) {
        // An Error from opening the reader or from `open` closes the reader so a later call opens
        // a new one; the error is dropped and null returned. Exceptions of other types pass
        // through.
        connection.closeReaderConnection();
    }
    return nullptr;
}

// The base engine takes no index hint: the plain quoted table name.
QString Engine::tableThroughIndex(const QString& table, const QString&, const QStringList&) const {
    return quoteIdentifier(table);
}

QString Engine::storedOrder(const QString& table, const QString&) const {
    return quoteIdentifier(table);
}

QString Engine::likeClause(const QString& expression, const QString& placeholder) const {
    // The backslash escape matches what likePrefixPattern() writes.
    return expression + QStringLiteral(" LIKE ") + placeholder + QStringLiteral(" ESCAPE '\\'");
}

// For example, 50%_a becomes 50\%\_a%. The reserve is only a size hint, since each escape adds a
// character.
QString Engine::likePrefixPattern(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    for (QChar c : value) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

QString Engine::savepointSql(const QString& name) const {
    return QStringLiteral("SAVEPOINT ") + quoteIdentifier(name);
}

QString Engine::releaseSavepointSql(const QString& name) const {
    return QStringLiteral("RELEASE SAVEPOINT ") + quoteIdentifier(name);
}

QString Engine::rollbackToSavepointSql(const QString& name) const {
    return QStringLiteral("ROLLBACK TO SAVEPOINT ") + quoteIdentifier(name);
}

QDateTime Engine::parseDateTime(const QVariant& value) {
    // A null or invalid value gives an invalid QDateTime.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    // Formats are tried from most to least specific. Text holding only yyyy-MM-dd reaches the last
    // one and gives midnight.
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd HH:mm",        "yyyy-MM-ddTHH:mm:ss.zzz",
                                          "yyyy-MM-ddTHH:mm:ss",     "yyyy-MM-dd"};
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    // An ISO fallback for other spellings, such as ones with a zone offset. It too may return an
    // invalid QDateTime.
    return QDateTime::fromString(text, Qt::ISODate);
}

QVariant Engine::constantDefault(QString text) {
    text = text.trimmed();
    // Strips any number of wrapping parentheses: ((0)) becomes 0.
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty())
        return QVariant();
    // Quoted text with doubled quotes unescaped: 'it''s' gives it's.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = false;
    // Integers are tried before doubles, so 10 stays an integer and -1.5 becomes a double.
    // Anything else, such as CURRENT_TIMESTAMP, gives null.
    const qlonglong i = text.toLongLong(&ok);
    if (ok)
        return QVariant(i);
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

QStringList Engine::primaryKey(Connection& connection, const QString& table) const {
    QStringList keys;
    // Keys come in the order columns() lists the columns.
    for (const ColumnInfo& c : columns(connection, table))
        if (c.primaryKey)
            keys << c.name;
    return keys;
}

namespace {

// Built on first use with the two built-in engines; the function-local static is initialised once
// even under threads. The mutex guards every later lookup and registration.
struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<const Engine>> engines;
    Registry() {
        engines.insert(QStringLiteral("sqlite"), std::make_shared<SqliteEngine>());
        engines.insert(QStringLiteral("postgresql"), std::make_shared<PostgresEngine>());
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

const Engine* Engine::forProvider(const QString& provider) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The name is trimmed and lowercased. An unknown name gives an empty shared_ptr and so null;
    // the registry keeps ownership of the returned engine.
    const auto e = r.engines.value(provider.trimmed().toLower());
    return e.get();
}

void Engine::registerEngine(std::shared_ptr<const Engine> engine) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // A provider already registered is replaced. Its name is lowercased but not trimmed.
    r.engines.insert(engine->provider().toLower(), std::move(engine));
}

} // namespace db
