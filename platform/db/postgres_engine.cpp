#include "platform/db/postgres_engine.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QAtomicInt>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace db {

namespace {

const QString kRegisterCatalog = QStringLiteral("master");

bool isRegisterCatalog(const QString& name) {
    return name.compare(kRegisterCatalog, Qt::CaseInsensitive) == 0;
}

// Database names are quoted identifiers, but they are still held to plain
// names: letters, digits and "_", within the server's 63-byte limit.
QString checkedName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,63}$"));
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("not a valid database name: %1").arg(name));
    return name;
}

QString quoted(const QString& name) {
    static const PostgresEngine engine;
    return engine.quoteIdentifier(name);
}

bool isThisComputer(const QString& host) {
    const QString h = host.trimmed();
    return h.isEmpty() || h == QLatin1String(".") || h == QLatin1String("#local#") ||
           h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           h == QLatin1String("127.0.0.1") || h == QLatin1String("::1") ||
           h.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// libpq options for QSqlDatabase::setConnectOptions (";"-separated).
QString connectOptions(int connectTimeoutSeconds) {
    // libpq takes 2 seconds as its shortest wait.
    return QStringLiteral("connect_timeout=%1;application_name=kestrel")
        .arg(std::max(connectTimeoutSeconds, 2));
}

void setLogin(QSqlDatabase& database, const ConnectionString& cs, int connectTimeoutSeconds) {
    const bool integrated = PostgresEngine::integratedSecurity(cs);
    const PostgresEngine::Address a = PostgresEngine::parseServer(cs.dataSource(), integrated);
    if (!a.host.isEmpty())
        database.setHostName(a.host);
    if (a.port > 0)
        database.setPort(a.port);
    if (integrated) {
        // The operating system vouches for the user; no password goes out.
        database.setUserName(PostgresEngine::systemUser());
    } else {
        database.setUserName(cs.value(QStringLiteral("User ID")));
        database.setPassword(cs.value(QStringLiteral("Password")));
    }
    database.setConnectOptions(connectOptions(connectTimeoutSeconds));
}

QAtomicInt g_sideConnections;

// An error text, or empty when the register exists or was made now.
QString makeRegisterIfMissing(QSqlDatabase& side, const QString& registerName) {
    QSqlQuery q(side);
    q.prepare(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_database WHERE datname = ?"));
    q.addBindValue(registerName);
    if (!q.exec() || !q.next())
        return q.lastError().text();
    if (q.value(0).toInt() > 0)
        return QString();
    if (q.exec(QStringLiteral(
                   "CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                   .arg(quoted(registerName))))
        return QString();
    // Another desktop made it in the meantime: just as good.
    return q.lastError().nativeErrorCode() == QLatin1String("42P04") ? QString() : q.lastError().text();
}

// Makes the register database on first use, from the maintenance database.
// Asked once per server and register in a run.
void ensureRegister(const ConnectionString& cs, const QString& registerName, int connectTimeoutSeconds) {
    static QMutex mutex;
    static QSet<QString> known;
    const QString key = cs.dataSource() + QLatin1Char('|') + cs.value(QStringLiteral("User ID")) +
                        QLatin1Char('|') + registerName;
    {
        QMutexLocker lock(&mutex);
        if (known.contains(key))
            return;
    }
    const QString qtName = QStringLiteral("kestrel_pg_side_%1").arg(g_sideConnections.fetchAndAddRelaxed(1));
    QString failure;
    {
        QSqlDatabase side = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qtName);
        setLogin(side, cs, connectTimeoutSeconds);
        const QString maintenance = cs.value(QStringLiteral("Maintenance Database"));
        side.setDatabaseName(maintenance.isEmpty() ? QString::fromLatin1(PostgresEngine::kDefaultMaintenance)
                                                   : maintenance);
        failure = side.open() ? makeRegisterIfMissing(side, registerName)
                              : QStringLiteral("cannot connect: ") + side.lastError().text();
        side.close();
    }
    QSqlDatabase::removeDatabase(qtName);
    if (!failure.isEmpty())
        throw Error(QStringLiteral("cannot make the register database %1: %2").arg(registerName, failure));
    QMutexLocker lock(&mutex);
    known.insert(key);
}

void refuseRegisterOrOwn(Connection& connection, const QString& serverName, const char* what) {
    if (serverName == PostgresEngine::serverDatabase(connection.parsed(), kRegisterCatalog))
        throw Error(QStringLiteral("the register database cannot be %1").arg(QLatin1String(what)));
    if (connection.isOpen() &&
        PostgresEngine::serverDatabase(connection.parsed(), connection.databaseName()) == serverName)
        throw Error(QStringLiteral("the database this connection has open cannot be %1: %2")
                        .arg(QLatin1String(what), serverName));
}

// "'abc'::character varying", "'-1'::integer", "0": the constant without its casts.
QString withoutCasts(QString text) {
    text = text.trimmed();
    for (;;) {
        const qsizetype cast = text.lastIndexOf(QStringLiteral("::"));
        if (cast < 0 || text.indexOf(QLatin1Char('\''), cast) >= 0)
            break;
        text = text.left(cast).trimmed();
    }
    return text;
}

} // namespace

namespace {
QString prefixOf(const ConnectionString& cs) {
    const QString prefix = cs.value(QStringLiteral("Database Prefix"));
    if (!prefix.isEmpty())
        checkedName(prefix);
    return prefix;
}
} // namespace

QString PostgresEngine::serverDatabase(const ConnectionString& cs, const QString& catalog) {
    if (isRegisterCatalog(catalog)) {
        const QString name = cs.value(QStringLiteral("Register"));
        return checkedName(prefixOf(cs) + (name.isEmpty() ? QString::fromLatin1(kDefaultRegister) : name));
    }
    return checkedName(prefixOf(cs) + checkedName(catalog));
}

QString PostgresEngine::catalogName(const ConnectionString& cs, const QString& serverName) {
    const QString prefix = prefixOf(cs);
    if (!serverName.startsWith(prefix))
        return QString();
    if (serverName == serverDatabase(cs, kRegisterCatalog))
        return kRegisterCatalog;
    return serverName.mid(prefix.size());
}

bool PostgresEngine::integratedSecurity(const ConnectionString& cs) {
    const QString v = cs.value(QStringLiteral("Integrated Security")).trimmed();
    return !v.isEmpty() && v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
           v.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0 && v != QLatin1String("0");
}

QString PostgresEngine::systemUser() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

PostgresEngine::Address PostgresEngine::parseServer(const QString& server, bool integrated) {
    Address a;
    QString s = server.trimmed();
    static const QRegularExpression withPort(QStringLiteral("^(.*):([0-9]{1,5})$"));
    if (s.startsWith(QLatin1Char('['))) { // [v6 address] or [v6 address]:port
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw Error(QStringLiteral("not a server address: %1").arg(server));
        const QString rest = s.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')) || (a.port = rest.mid(1).toInt()) <= 0)
                throw Error(QStringLiteral("not a server address: %1").arg(server));
        }
        s = s.mid(1, close - 1);
    } else if (s.count(QLatin1Char(':')) <= 1 || s.startsWith(QLatin1Char('/'))) {
        // host:port or /socket/folder:port; a bare v6 address has several colons.
        const QRegularExpressionMatch m = withPort.match(s);
        if (m.hasMatch()) {
            s = m.captured(1);
            a.port = m.captured(2).toInt();
        }
    }
    if (a.port > 65535)
        throw Error(QStringLiteral("not a server port: %1").arg(server));
    // Peer authentication works over the local socket only: this computer's
    // names go there; a socket folder is used as it is.
    a.host = integrated && isThisComputer(s) ? QString() : s;
    if (!integrated && (s.isEmpty() || s == QLatin1String("#local#") || s == QLatin1String(".")))
        a.host = QStringLiteral("localhost");
    return a;
}

void PostgresEngine::configure(QSqlDatabase& database, const ConnectionString& cs, int connectTimeoutSeconds,
                               int) const {
    const QString name = serverDatabase(cs, cs.catalog());
    setLogin(database, cs, connectTimeoutSeconds);
    database.setDatabaseName(name);
    // A sum of bigints is an exact decimal: read as its text, never through
    // a double, which holds no more than 53 bits.
    database.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // A server always has its register; sets must have been made first, so a
    // mistyped name fails at the server instead of making an empty set.
    if (isRegisterCatalog(cs.catalog()))
        ensureRegister(cs, name, connectTimeoutSeconds);
}

void PostgresEngine::afterOpen(Connection& connection) const {
    // A statement waits for another desktop's lock as long as the command
    // time-out, then fails instead of hanging; notices stay on the server.
    connection.exec(
        QStringLiteral("SET lock_timeout = %1").arg(std::max(connection.commandTimeout(), 1) * 1000));
    connection.exec(QStringLiteral("SET client_min_messages = warning"));
    // The data layer reads through cursors (postgres_rows.h) and always to
    // the last row: each is planned for its whole result, as a plain query.
    connection.exec(QStringLiteral("SET cursor_tuple_fraction = 1"));
}

std::unique_ptr<SoleUse> PostgresEngine::takeSoleUse(Connection& connection) const {
    // Client sessions only: the server's own workers (autovacuum) come and go.
    const qint64 others =
        connection
            .scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                   "and pid <> pg_backend_pid() and backend_type = 'client backend'"))
            .toLongLong();
    if (others > 0)
        return nullptr;
    return std::make_unique<SoleUse>();
}

QString PostgresEngine::tableThroughIndex(const QString& table, const QString&,
                                          const QStringList& indexColumns) const {
    // The planner, which has no index hints, takes the order as the cheapest
    // way to the rows: through the index, from the index alone when the
    // outer query reads only its columns.
    QStringList order;
    for (const QString& c : indexColumns)
        order << quoteIdentifier(c);
    return QStringLiteral("(select * from ") + quoteIdentifier(table) + QStringLiteral(" order by ") +
           order.join(QStringLiteral(", ")) + QStringLiteral(") ") + quoteIdentifier(table);
}

QString PostgresEngine::typeName(const ColumnDef& column) const {
    switch (column.type) {
    case ColumnType::TinyInt:
    case ColumnType::SmallInt:
        return QStringLiteral("smallint");
    case ColumnType::Integer:
        return QStringLiteral("integer");
    case ColumnType::BigInt:
    case ColumnType::Money:
    case ColumnType::Rate:
        return QStringLiteral("bigint");
    case ColumnType::Text:
        // Codes compare and sort by their bytes, whatever the server's locale.
        return (column.length > 0 ? QStringLiteral("varchar(%1)").arg(column.length)
                                  : QStringLiteral("text")) +
               QStringLiteral(" COLLATE \"C\"");
    case ColumnType::Double:
        return QStringLiteral("double precision");
    case ColumnType::Date:
        return QStringLiteral("date");
    case ColumnType::DateTime:
        return QStringLiteral("timestamp");
    case ColumnType::Blob:
        return QStringLiteral("bytea");
    case ColumnType::Identity:
        // BY DEFAULT: copied rows keep their ids.
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    return QStringLiteral("text");
}

QString PostgresEngine::nullSafeEquals(const QString& quotedColumn, const QString& placeholder) const {
    return quotedColumn + QStringLiteral(" IS NOT DISTINCT FROM ") + placeholder;
}

QString PostgresEngine::textToDate(const QString& expression, DateStyle) const {
    // Both server styles are "yyyy-mm-dd hh:mi:ss".
    return QStringLiteral("CAST(to_timestamp(") + expression +
           QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS') AS timestamp)");
}

QString PostgresEngine::textToInteger(const QString& expression) const {
    return QStringLiteral("CAST(") + expression + QStringLiteral(" AS integer)");
}

QString PostgresEngine::textLength(const QString& expression) const {
    return QStringLiteral("char_length(") + expression + QLatin1Char(')');
}

bool PostgresEngine::isUniqueViolation(const Error& error) const {
    return error.nativeCode() == QLatin1String("23505");
}

bool PostgresEngine::tableExists(Connection& connection, const QString& table) const {
    return connection
               .scalar(
                   QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                  "WHERE table_schema = current_schema() AND lower(table_name) = lower(?)"),
                   {table})
               .toLongLong() > 0;
}

QList<ColumnInfo> PostgresEngine::columns(Connection& connection, const QString& table) const {
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    Connection::check(
        q.prepare(QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
            "  EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = c.oid AND i.indisprimary "
            "          AND a.attnum = ANY (i.indkey)), "
            "  a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false), "
            "  pg_get_expr(d.adbin, d.adrelid) "
            "FROM pg_catalog.pg_attribute a "
            "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE n.nspname = current_schema() AND lower(c.relname) = lower(?) AND a.attnum > 0 "
            "  AND NOT a.attisdropped ORDER BY a.attnum")),
        q, QStringLiteral("table columns"));
    q.addBindValue(table);
    Connection::check(q.exec(), q, QStringLiteral("table columns"));
    QList<ColumnInfo> out;
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.declaredType = q.value(1).toString();
        c.primaryKey = q.value(2).toBool();
        c.identity = q.value(3).toBool();
        if (!c.identity)
            c.defaultValue = constantDefault(withoutCasts(q.value(4).toString()));
        out << c;
    }
    return out;
}

QString PostgresEngine::insertReturning(const QString& quotedIdentityColumn) const {
    return QStringLiteral(" RETURNING ") + quotedIdentityColumn;
}

QVariant PostgresEngine::lastInsertId(QSqlQuery& query) const {
    // The insert carried " RETURNING id": its one row is the key.
    if (query.isActive() && query.isSelect() && query.next())
        return query.value(0);
    return QVariant();
}

QStringList PostgresEngine::listDatabases(Connection& connection) const {
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    Connection::check(q.exec(QStringLiteral("SELECT datname FROM pg_catalog.pg_database "
                                            "WHERE NOT datistemplate AND datallowconn ORDER BY datname")),
                      q, QStringLiteral("list databases"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,63}$"));
    QStringList names;
    while (q.next()) {
        const QString server = q.value(0).toString();
        const QString name =
            plain.match(server).hasMatch() ? catalogName(connection.parsed(), server) : QString();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool PostgresEngine::databaseExists(Connection& connection, const QString& name) const {
    return connection
               .scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_database WHERE datname = ?"),
                       {serverDatabase(connection.parsed(), name)})
               .toLongLong() > 0;
}

void PostgresEngine::createDatabase(Connection& connection, const QString& name) const {
    // Byte order for every text of the set, also outside our own columns.
    connection.exec(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
            .arg(quoted(serverDatabase(connection.parsed(), name))));
}

void PostgresEngine::dropDatabase(Connection& connection, const QString& name) const {
    const QString serverName = serverDatabase(connection.parsed(), name);
    refuseRegisterOrOwn(connection, serverName, "dropped");
    // Not forced: a set another desktop has open stays, and the drop fails.
    connection.exec(QStringLiteral("DROP DATABASE %1").arg(quoted(serverName)));
}

void PostgresEngine::backupDatabase(Connection&, const QString& filePath) const {
    throw Error(QStringLiteral("a server database is backed up into the set container, not by the engine: %1")
                    .arg(filePath));
}

void PostgresEngine::restoreDatabase(Connection&, const QString& name, const QString&) const {
    throw Error(QStringLiteral("a server database is restored from the set container, not by the engine: %1")
                    .arg(name));
}

} // namespace db
