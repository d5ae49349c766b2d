#include "setfile.h"

#include "dialect.h"
#include "schema.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace schema {

namespace {

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool isOpen(const SqliteFile& file, QString* error)
{
    if (file.db().isOpen())
        return true;
    fail(error, file.db().lastError().text());
    return false;
}

bool exec(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    fail(error, q.lastError().text() + QLatin1String("\nin: ") + sql);
    return false;
}

// Runs `work` in one transaction on `db`; rolls back when it fails.
template <typename Work>
bool inTransaction(QSqlDatabase db, QString* error, Work work)
{
    if (!db.transaction()) {
        fail(error, db.lastError().text());
        return false;
    }
    if (!work()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        fail(error, db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

bool writeMarker(const QSqlDatabase& db, const QString& setCode, const QString& programVersion,
                 const QDateTime& writtenAt, QString* error)
{
    const SqliteDialect dialect;
    const TableDef& marker = backupMarkerTable();
    QSqlQuery q(db);
    for (const QString& sql : createTableSql(marker, dialect))
        if (!exec(q, sql, error))
            return false;
    QStringList cols;
    for (const ColumnDef& c : marker.columns)
        cols << dialect.quote(c.name);
    q.prepare(QLatin1String("INSERT INTO ") + dialect.quote(marker.name) + QLatin1String(" (") +
              cols.join(QLatin1String(", ")) + QLatin1String(") VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(QString::fromLatin1(kBackupFormat));
    q.addBindValue(kBackupFormatVersion);
    q.addBindValue(programVersion);
    q.addBindValue(setCode);
    q.addBindValue(writtenAt.toUTC().toString(QLatin1String(kSqliteDateTimeFormat)));
    if (q.exec())
        return true;
    fail(error, q.lastError().text());
    return false;
}

bool copyTable(const TableDef& table, const QSqlDatabase& source, const QSqlDatabase& target,
               const Dialect& targetDialect, bool targetHasTable, QString* error)
{
    QSqlQuery out(target);
    if (targetHasTable) {
        if (!exec(out, QLatin1String("DELETE FROM ") + targetDialect.quote(table.name), error))
            return false;
    } else {
        for (const QString& sql : createTableSql(table, targetDialect))
            if (!exec(out, sql, error))
                return false;
    }
    if (!source.tables().contains(table.name, Qt::CaseInsensitive))
        return true; // an older file without this table: it stays empty

    const QSqlRecord present = source.record(table.name);
    const QSqlDriver* driver = source.driver();
    QStringList from, to, marks;
    for (const ColumnDef& c : table.columns)
        if (present.contains(c.name)) {
            from << driver->escapeIdentifier(c.name, QSqlDriver::FieldName);
            to << targetDialect.quote(c.name);
            marks << QStringLiteral("?");
        }
    if (from.isEmpty())
        return true;

    QSqlQuery in(source);
    in.setForwardOnly(true);
    if (!exec(in,
              QLatin1String("SELECT ") + from.join(QLatin1String(", ")) + QLatin1String(" FROM ") +
                  driver->escapeIdentifier(table.name, QSqlDriver::TableName),
              error))
        return false;
    const QString insert = QLatin1String("INSERT INTO ") + targetDialect.quote(table.name) + QLatin1String(" (") +
                           to.join(QLatin1String(", ")) + QLatin1String(") VALUES (") +
                           marks.join(QLatin1String(", ")) + u')';
    if (!out.prepare(insert)) {
        fail(error, out.lastError().text() + QLatin1String("\nin: ") + insert);
        return false;
    }
    while (in.next()) {
        for (int i = 0; i < from.size(); ++i)
            out.bindValue(i, in.value(i));
        if (!out.exec()) {
            fail(error, out.lastError().text() + QLatin1String("\nin: ") + insert);
            return false;
        }
    }
    return true;
}

bool copyTables(const QSqlDatabase& source, const QSqlDatabase& target, const Dialect& targetDialect,
                QString* error)
{
    const QStringList existing = target.tables();
    for (const TableDef& table : setTables())
        if (!copyTable(table, source, target, targetDialect, existing.contains(table.name, Qt::CaseInsensitive),
                       error))
            return false;
    return true;
}

// Writes a fresh container at `path` through `fill`, then the marker; leaves
// no file behind when anything fails.
template <typename Fill>
bool writeContainer(const QString& path, const QString& setCode, const QString& programVersion,
                    const QDateTime& writtenAt, QString* error, Fill fill)
{
    QFile::remove(path);
    bool ok = false;
    {
        SqliteFile file(path);
        ok = isOpen(file, error) && inTransaction(file.db(), error, [&] {
                 return fill(file.db()) && writeMarker(file.db(), setCode, programVersion, writtenAt, error);
             });
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace

SqliteFile::SqliteFile(const QString& path, bool readOnly)
    : m_name(QStringLiteral("kestrel-sqlitefile-%1").arg(connectionCounter().fetchAndAddRelaxed(1)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
}

SqliteFile::~SqliteFile()
{
    db().close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase SqliteFile::db() const { return QSqlDatabase::database(m_name, false); }

QAtomicInt& SqliteFile::connectionCounter()
{
    static QAtomicInt n;
    return n;
}

bool writeSetFile(const QString& path, const QString& setCode, const QString& programVersion,
                  const QStringList& seedScripts, const QDateTime& writtenAt, QString* error)
{
    return writeContainer(path, setCode, programVersion, writtenAt, error, [&](const QSqlDatabase& db) {
        QStringList statements = createTablesSql(setTables(), SqliteDialect());
        for (const QString& script : seedScripts)
            statements << splitSqlScript(script);
        QSqlQuery q(db);
        for (const QString& sql : statements)
            if (!exec(q, sql, error))
                return false;
        return true;
    });
}

std::optional<BackupMarker> readBackupMarker(const QSqlDatabase& db)
{
    if (!db.tables().contains(QLatin1String(kBackupMarkerTable), Qt::CaseInsensitive))
        return std::nullopt;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT format, format_version, program_version, set_code, written_at FROM %1")
                    .arg(QLatin1String(kBackupMarkerTable))) ||
        !q.next())
        return std::nullopt;
    BackupMarker m;
    m.format = q.value(0).toString();
    m.formatVersion = q.value(1).toInt();
    m.programVersion = q.value(2).toString();
    m.setCode = q.value(3).toString();
    m.writtenAt = QDateTime::fromString(q.value(4).toString(), QLatin1String(kSqliteDateTimeFormat));
    m.writtenAt.setTimeSpec(Qt::UTC);
    if (q.next() || m.format != QLatin1String(kBackupFormat))
        return std::nullopt;
    return m;
}

bool copySetTables(const QSqlDatabase& source, const QSqlDatabase& target, const Dialect& targetDialect,
                   QString* error)
{
    return inTransaction(target, error, [&] { return copyTables(source, target, targetDialect, error); });
}

bool writeBackupFile(const QSqlDatabase& set, const QString& path, const QString& setCode,
                     const QString& programVersion, const QDateTime& writtenAt, QString* error)
{
    return writeContainer(path, setCode, programVersion, writtenAt, error, [&](const QSqlDatabase& db) {
        return copyTables(set, db, SqliteDialect(), error);
    });
}

bool restoreBackupFile(const QString& path, const QSqlDatabase& target, const Dialect& targetDialect,
                       QString* error)
{
    if (!QFile::exists(path)) {
        fail(error, QStringLiteral("no such file: ") + path);
        return false;
    }
    SqliteFile file(path, true);
    if (!isOpen(file, error))
        return false;
    const auto marker = readBackupMarker(file.db());
    if (!marker) {
        fail(error, QStringLiteral("not a set backup: ") + path);
        return false;
    }
    if (marker->formatVersion < 1 || marker->formatVersion > kBackupFormatVersion) {
        fail(error, QStringLiteral("set backup format version %1 is not supported").arg(marker->formatVersion));
        return false;
    }
    return copySetTables(file.db(), target, targetDialect, error);
}

} // namespace schema
