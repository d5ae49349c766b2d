#include "platform/db/sqlite_engine.h"

#include "platform/db/connection.h"
#include "platform/db/rowsink.h"
#include "platform/db/sqlite_statement.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace db {

namespace {

const QString kRegister = QStringLiteral("master");

bool isRegister(const QString& name) {
    return name.compare(kRegister, Qt::CaseInsensitive) == 0;
}

// Beside a set's file: the file whose locks say who has the set open.
constexpr char kInUseSuffix[] = "-inuse";

void removeDatabaseFiles(const QString& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm", kInUseSuffix})
        QFile::remove(file + QLatin1String(suffix));
}

#ifdef Q_OS_LINUX
// A lock of the whole in-use file, owned by its open file (not by the
// process), so that two connections of one program are two sessions too.
bool setInUseLock(int fd, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// This session's shared lock on the set's in-use file, held while the
// connection is open.
class InUseMark : public SessionMark {
public:
    explicit InUseMark(int fd) : m_fd(fd) {}
    ~InUseMark() override { ::close(m_fd); }
    InUseMark(const InUseMark&) = delete;
    InUseMark& operator=(const InUseMark&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The exclusive lock, back to the shared one when it goes.
class InUseSole : public SoleUse {
public:
    explicit InUseSole(int fd) : m_fd(fd) {}
    ~InUseSole() override { setInUseLock(m_fd, F_RDLCK); }
    InUseSole(const InUseSole&) = delete;
    InUseSole& operator=(const InUseSole&) = delete;

private:
    int m_fd;
};

// Marks the set `file` as open by this session: waits (up to `waitMs`)
// while another session holds it for sole use, then fails.
std::unique_ptr<SessionMark> markInUse(const QString& file, int waitMs) {
    const QByteArray path = QFile::encodeName(file + QLatin1String(kInUseSuffix));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(QStringLiteral("cannot open %1").arg(QFile::decodeName(path)));
    auto mark = std::make_unique<InUseMark>(fd);
    const QDeadlineTimer deadline(waitMs);
    while (!setInUseLock(fd, F_RDLCK)) {
        if (errno != EAGAIN && errno != EACCES)
            throw Error(QStringLiteral("cannot lock %1").arg(QFile::decodeName(path)));
        if (deadline.hasExpired())
            throw Error(QStringLiteral("另一台电脑正在恢复这个帐套，请稍后再打开"));
        QThread::msleep(50);
    }
    return mark;
}
#endif

void refuseOwnDatabase(Connection& connection, const QString& name, const char* what) {
    if (connection.isOpen() && connection.databaseName().compare(name, Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("cannot %1 the database this connection has open: %2")
                        .arg(QLatin1String(what), name));
}

} // namespace

QString SqliteEngine::databaseFile(const QString& dataFolder, const QString& name) {
    // The name becomes part of a path: only plain names, never separators or "..".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("not a valid database name: %1").arg(name));
    if (dataFolder.isEmpty())
        throw Error(QStringLiteral("the connection string names no Data Source folder"));
    return QDir(dataFolder).filePath(name + QStringLiteral(".db"));
}

void SqliteEngine::configure(QSqlDatabase& database, const ConnectionString& cs, int connectTimeoutSeconds,
                             int commandTimeoutSeconds) const {
    const QString folder = cs.dataSource();
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("data folder does not exist: %1").arg(folder));
    const QString file = databaseFile(folder, cs.catalog());
    // A server always has its register; any other database must have been
    // created or restored first, so a mistyped name never makes an empty set.
    if (!QFileInfo::exists(file) && !isRegister(cs.catalog()))
        throw Error(QStringLiteral("database does not exist: %1").arg(cs.catalog()));
    database.setDatabaseName(file);
    // A second program holding a lock makes us wait, not fail at once.
    const int waitMs = std::max(connectTimeoutSeconds, commandTimeoutSeconds) * 1000;
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(waitMs, 1000)));
}

void SqliteEngine::afterOpen(Connection& connection) const {
    // Write-ahead logging: a reader (a backup, a book) keeps its snapshot
    // while other desktops save and post, and a writer never waits for a
    // reader. The mode stays with the file; the set files live on this
    // computer, as WAL needs.
    connection.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    // Durable commits (a bookkeeper's entry survives a power cut once it is
    // committed), foreign keys enforced, and LIKE compares codes byte-wise
    // like "=" does.
    connection.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    connection.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    connection.exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
#ifdef Q_OS_LINUX
    if (!isRegister(connection.databaseName()))
        connection.setSessionMark(
            markInUse(connection.database().databaseName(), std::max(connection.commandTimeout(), 1) * 1000));
#endif
}

std::unique_ptr<SoleUse> SqliteEngine::takeSoleUse(Connection& connection) const {
#ifdef Q_OS_LINUX
    const auto* mark = dynamic_cast<const InUseMark*>(connection.sessionMark());
    if (!mark)
        throw Error(QStringLiteral("the connection marks no database as in use"));
    if (!setInUseLock(mark->fd(), F_WRLCK)) {
        if (errno != EAGAIN && errno != EACCES)
            throw Error(QStringLiteral("cannot lock the in-use file of %1").arg(connection.databaseName()));
        return nullptr;
    }
    return std::make_unique<InUseSole>(mark->fd());
#else
    // No lock of an open file to tell other sessions by: none is seen.
    Q_UNUSED(connection);
    return std::make_unique<SoleUse>();
#endif
}

namespace {

// Rows of each index that ANALYZE reads: enough for the planner to tell a
// selective index from one that is not, at a cost that does not grow with
// the set.
constexpr int kAnalysisRows = 1000;

} // namespace

void SqliteEngine::refreshStatistics(Connection& connection) const {
    connection.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(kAnalysisRows));
    connection.exec(QStringLiteral("ANALYZE"));
}

void SqliteEngine::beforeClose(Connection& connection) const noexcept {
    sqlite3* db = sqliteHandle(connection.database());
    if (!db || connection.inTransaction() || sqlite3_total_changes(db) == 0)
        return;
    // Another program's write lock is not waited for: its own close will
    // see to the statistics.
    sqlite3_busy_timeout(db, 0);
    const QByteArray sql =
        QStringLiteral("PRAGMA analysis_limit = %1; PRAGMA optimize").arg(kAnalysisRows).toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

QString SqliteEngine::typeName(const ColumnDef& column) const {
    switch (column.type) {
    case ColumnType::TinyInt:
    case ColumnType::SmallInt:
    case ColumnType::Integer:
    case ColumnType::BigInt:
    case ColumnType::Money:
    case ColumnType::Rate:
        return QStringLiteral("INTEGER");
    case ColumnType::Text:
        return column.length > 0 ? QStringLiteral("VARCHAR(%1)").arg(column.length) : QStringLiteral("TEXT");
    case ColumnType::Double:
        return QStringLiteral("REAL");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::DateTime:
        return QStringLiteral("DATETIME");
    case ColumnType::Blob:
        return QStringLiteral("BLOB");
    case ColumnType::Identity:
        // AUTOINCREMENT: a number once given is never given again.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QStringLiteral("TEXT");
}

bool SqliteEngine::isUniqueViolation(const Error& error) const {
    // The extended codes of a primary-key and a unique-index violation, and
    // the plain constraint code of drivers that report only that.
    const QString code = error.nativeCode();
    return code == QLatin1String("1555") || code == QLatin1String("2067") || code == QLatin1String("19");
}

QString SqliteEngine::nullSafeEquals(const QString& quotedColumn, const QString& placeholder) const {
    return quotedColumn + QStringLiteral(" IS ") + placeholder;
}

QString SqliteEngine::textToDate(const QString& expression, DateStyle) const {
    // Both server styles are "yyyy-mm-dd hh:mi:ss", the form dates are kept in.
    return QStringLiteral("datetime(") + expression + QLatin1Char(')');
}

QString SqliteEngine::textToInteger(const QString& expression) const {
    return QStringLiteral("CAST(") + expression + QStringLiteral(" AS INTEGER)");
}

QString SqliteEngine::textLength(const QString& expression) const {
    return QStringLiteral("length(") + expression + QLatin1Char(')');
}

QString SqliteEngine::tableThroughIndex(const QString& table, const QString& index,
                                        const QStringList&) const {
    return quoteIdentifier(table) + QStringLiteral(" INDEXED BY ") + quoteIdentifier(index);
}

QString SqliteEngine::storedOrder(const QString& table, const QString& storedOrderIndex) const {
    return tableThroughIndex(table, storedOrderIndex, {});
}

bool SqliteEngine::tableExists(Connection& connection, const QString& table) const {
    return connection
               .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                                      "AND lower(name) = lower(?)"),
                       {table})
               .toLongLong() > 0;
}

QList<ColumnInfo> SqliteEngine::columns(Connection& connection, const QString& table) const {
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    Connection::check(
        q.prepare(QStringLiteral("SELECT name, type, pk, dflt_value FROM pragma_table_info(?)")), q,
        QStringLiteral("table columns"));
    q.addBindValue(table);
    Connection::check(q.exec(), q, QStringLiteral("table columns"));
    QList<ColumnInfo> out;
    int keyCount = 0;
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.declaredType = q.value(1).toString();
        c.primaryKey = q.value(2).toInt() > 0;
        c.defaultValue = constantDefault(q.value(3).toString());
        keyCount += c.primaryKey ? 1 : 0;
        out << c;
    }
    // A single INTEGER PRIMARY KEY is SQLite's row number: the engine assigns it.
    if (keyCount == 1)
        for (ColumnInfo& c : out)
            if (c.primaryKey && c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                c.identity = true;
    return out;
}

QVariant SqliteEngine::lastInsertId(QSqlQuery& query) const {
    return query.lastInsertId();
}

QStringList SqliteEngine::listDatabases(Connection& connection) const {
    QStringList names;
    const QDir dir(connection.parsed().dataSource());
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
        if (plain.match(fi.completeBaseName()).hasMatch())
            names << fi.completeBaseName();
    return names;
}

bool SqliteEngine::databaseExists(Connection& connection, const QString& name) const {
    return QFileInfo::exists(databaseFile(connection.parsed().dataSource(), name));
}

void SqliteEngine::createDatabase(Connection& connection, const QString& name) const {
    // The register is made by its first connection; "MASTER" would be the
    // same file where file names ignore case.
    if (isRegister(name))
        throw Error(QStringLiteral("the register database cannot be created again"));
    const QString file = databaseFile(connection.parsed().dataSource(), name);
    QFile f(file);
    // An empty file is an empty SQLite database.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(QStringLiteral("cannot create database %1: %2").arg(name, f.errorString()));
}

void SqliteEngine::dropDatabase(Connection& connection, const QString& name) const {
    if (isRegister(name))
        throw Error(QStringLiteral("the register database cannot be dropped"));
    refuseOwnDatabase(connection, name, "drop");
    const QString file = databaseFile(connection.parsed().dataSource(), name);
    if (!QFileInfo::exists(file))
        throw Error(QStringLiteral("database does not exist: %1").arg(name));
    if (!QFile::remove(file))
        throw Error(QStringLiteral("cannot drop database %1").arg(name));
    removeDatabaseFiles(file);
}

void SqliteEngine::backupDatabase(Connection& connection, const QString& filePath) const {
    if (!connection.isOpen())
        throw Error(QStringLiteral("backup needs an open database"));
    // Written beside the target and renamed, so a failed backup never leaves
    // a half-written file under the chosen name.
    const QString temp = filePath + QStringLiteral(".part");
    QFile::remove(temp);
    try {
        connection.exec(QStringLiteral("VACUUM INTO ?"), {temp});
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    QFile::remove(filePath);
    if (!QFile::rename(temp, filePath)) {
        QFile::remove(temp);
        throw Error(QStringLiteral("cannot write backup file %1").arg(filePath));
    }
}

void SqliteEngine::restoreDatabase(Connection& connection, const QString& name,
                                   const QString& backupFile) const {
    if (isRegister(name))
        throw Error(QStringLiteral("the register database cannot be restored over"));
    refuseOwnDatabase(connection, name, "restore over");
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read backup file %1").arg(backupFile));
    if (in.read(16) != QByteArray("SQLite format 3\0", 16))
        throw Error(QStringLiteral("not a database backup: %1").arg(backupFile));
    in.close();
    const QString file = databaseFile(connection.parsed().dataSource(), name);
    const QString temp = file + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(backupFile, temp))
        throw Error(QStringLiteral("cannot copy backup file %1").arg(backupFile));
    removeDatabaseFiles(file);
    if (!QFile::rename(temp, file)) {
        QFile::remove(temp);
        throw Error(QStringLiteral("cannot restore database %1").arg(name));
    }
}

namespace {

// The type the Qt driver declares for a column: by its declared type, else
// by the type of its first value.
QMetaType::Type declaredType(sqlite3_stmt* statement, int column, bool haveRow) {
    const char* declared = sqlite3_column_decltype(statement, column);
    if (declared) {
        const QByteArray t = QByteArray(declared).toLower();
        if (t == "integer" || t == "int")
            return QMetaType::Int;
        if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
            return QMetaType::Double;
        if (t.startsWith("blob"))
            return QMetaType::QByteArray;
        if (t == "boolean" || t == "bool")
            return QMetaType::Bool;
        return QMetaType::QString;
    }
    switch (haveRow ? sqlite3_column_type(statement, column) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

[[noreturn]] void fail(sqlite3* db, const QString& sql) {
    throw Error(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(db))),
                QString::number(sqlite3_extended_errcode(db)));
}

} // namespace

namespace {

// The rows of a select stepped on the driver's handle, a cell at a time
// into the sink. Kept between two calls while a list is shown as it is read:
// an SQLite statement being stepped reads one snapshot until it is done.
class SqliteFeed : public RowFeed {
public:
    // `keep` is the connection read on when it is the reader connection,
    // held for as long as the feed reads on it, inside a read transaction
    // that marks it busy.
    SqliteFeed(Connection& connection, const QString& sql, const QVariantList& values,
               std::shared_ptr<Connection> keep = nullptr);
    bool feed(RowSink& sink, int rows) override;

private:
    std::shared_ptr<Connection> m_keep;
    std::optional<ReadSnapshot> m_read; // the statement is finalized before it ends
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> m_statement{nullptr, &sqlite3_finalize};
    sqlite3* m_db = nullptr;
    QString m_sql;
    int m_count = 0;
    int m_rc = SQLITE_DONE;
    bool m_started = false;
    bool m_advance = false; // the row was handed: the next is to be stepped to
};

SqliteFeed::SqliteFeed(Connection& connection, const QString& sql, const QVariantList& values,
                       std::shared_ptr<Connection> keep)
    : m_keep(std::move(keep)), m_db(sqliteHandle(connection.database())), m_sql(sql) {
    if (m_keep)
        m_read.emplace(connection);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * qsizetype(sizeof(char16_t))), &raw,
                             nullptr) != SQLITE_OK)
        fail(m_db, sql);
    m_statement.reset(raw);
    if (!raw || sqlite3_column_count(raw) == 0)
        throw Error(QStringLiteral("the statement returns no rows; run it with exec(): %1").arg(sql));
    // Bound as the Qt driver binds them, so that comparisons meet the same
    // storage classes.
    if (bindAsTheDriver(raw, values) != SQLITE_OK)
        fail(m_db, sql);
    m_count = sqlite3_column_count(raw);
}

bool SqliteFeed::feed(RowSink& sink, int rows) {
    sqlite3_stmt* raw = m_statement.get();
    if (!m_started) {
        m_started = true;
        m_rc = sqlite3_step(raw);
        if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE)
            fail(m_db, m_sql);
        QStringList names;
        QList<QMetaType::Type> types;
        for (int c = 0; c < m_count; ++c) {
            names << QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(raw, c)));
            types << declaredType(raw, c, m_rc == SQLITE_ROW);
        }
        sink.columns(names, types);
    }
    for (int n = 0; n < rows; ++n) {
        // The next row is stepped to only when it is wanted.
        if (m_advance) {
            m_rc = sqlite3_step(raw);
            m_advance = false;
            if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE)
                fail(m_db, m_sql);
        }
        if (m_rc != SQLITE_ROW)
            break;
        for (int c = 0; c < m_count; ++c) {
            // One call that takes the connection's mutex a cell, then the
            // value read as it is: the connection is used on this thread
            // alone, which is what reading such a value needs.
            sqlite3_value* cell = sqlite3_column_value(raw, c);
            switch (sqlite3_value_type(cell)) {
            case SQLITE_INTEGER:
                sink.integer(c, sqlite3_value_int64(cell), QMetaType::LongLong);
                break;
            case SQLITE_FLOAT:
                sink.real(c, sqlite3_value_double(cell));
                break;
            case SQLITE_TEXT: {
                // Made UTF-16 by the sink: the engine's own conversion takes
                // a buffer of its own for every value.
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
                sink.textUtf8(c, text, sqlite3_value_bytes(cell));
                break;
            }
            case SQLITE_BLOB:
                sink.value(c, QByteArray(static_cast<const char*>(sqlite3_value_blob(cell)),
                                         sqlite3_value_bytes(cell)));
                break;
            default:
                // The driver's null is a null text whatever the column.
                sink.null(c, QMetaType::QString);
            }
        }
        sink.endRow();
        m_advance = true;
    }
    return m_rc == SQLITE_ROW;
}

} // namespace

bool SqliteEngine::readRows(Connection& connection, const QString& sql, const QVariantList& values,
                            RowSink& sink) const {
    if (!sqliteHandle(connection.database()))
        return false;
    SqliteFeed(connection, sql, values).feed(sink, std::numeric_limits<int>::max());
    return true;
}

std::unique_ptr<RowFeed> SqliteEngine::feedRows(Connection& connection, const QString& sql,
                                                const QVariantList& values) const {
    if (!sqliteHandle(connection.database()))
        return nullptr;
    return feedOnReader(connection,
                        [&](const std::shared_ptr<Connection>& reader) -> std::unique_ptr<RowFeed> {
                            if (!sqliteHandle(reader->database()))
                                return nullptr;
                            return std::make_unique<SqliteFeed>(*reader, sql, values, reader);
                        });
}

} // namespace db
