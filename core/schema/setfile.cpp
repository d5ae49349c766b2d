#include "setfile.h"

#include "dialect.h"
#include "schema.h"

#include <QAtomicInt>
#include <QDate>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace schema {

namespace {

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

bool isOpen(const SqliteFile& file, QString* error) {
    if (file.db().isOpen())
        return true;
    fail(error, file.db().lastError().text());
    return false;
}

bool exec(QSqlQuery& q, const QString& sql, QString* error) {
    if (q.exec(sql))
        return true;
    fail(error, q.lastError().text() + QLatin1String("\nin: ") + sql);
    return false;
}

// Runs `work` in one transaction on `db`; rolls back when it fails.
template <typename Work> bool inTransaction(QSqlDatabase db, QString* error, Work work) {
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
                 const QDateTime& writtenAt, QString* error) {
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

// A value as it travels between engines: dates and times as the canonical
// text that SQLite keeps and every server reads in a date column; an engine's
// native date never meets a time zone on the way.
QVariant portable(const QVariant& value, Kind kind) {
    if (value.isNull())
        return value;
    if (kind == Kind::DateTime && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QLatin1String(kSqliteDateTimeFormat));
    if (kind == Kind::Date && value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QLatin1String(kSqliteDateFormat));
    if (kind == Kind::Date && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QLatin1String(kSqliteDateFormat));
    return value;
}

bool copyTable(const TableDef& table, const QSqlDatabase& source, const QSqlDatabase& target,
               const Dialect& targetDialect, bool targetHasTable, QString* error) {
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
    QList<Kind> kinds;
    for (const ColumnDef& c : table.columns)
        if (present.contains(c.name)) {
            from << driver->escapeIdentifier(c.name, QSqlDriver::FieldName);
            to << targetDialect.quote(c.name);
            marks << QStringLiteral("?");
            kinds << c.kind;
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
    const QString insert = QLatin1String("INSERT INTO ") + targetDialect.quote(table.name) +
                           QLatin1String(" (") + to.join(QLatin1String(", ")) + QLatin1String(") VALUES (") +
                           marks.join(QLatin1String(", ")) + u')';
    if (!out.prepare(insert)) {
        fail(error, out.lastError().text() + QLatin1String("\nin: ") + insert);
        return false;
    }
    while (in.next()) {
        for (int i = 0; i < from.size(); ++i)
            out.bindValue(i, portable(in.value(i), kinds[i]));
        if (!out.exec()) {
            fail(error, out.lastError().text() + QLatin1String("\nin: ") + insert);
            return false;
        }
    }
    for (const QString& sql : targetDialect.afterRowsCopied(table))
        if (!exec(out, sql, error))
            return false;
    return true;
}

bool copyTables(const QSqlDatabase& source, const QSqlDatabase& target, const Dialect& targetDialect,
                QString* error) {
    const QStringList existing = target.tables();
    for (const TableDef& table : setTables())
        if (!copyTable(table, source, target, targetDialect,
                       existing.contains(table.name, Qt::CaseInsensitive), error))
            return false;
    return true;
}

// Writes a fresh container at `path` through `fill`, then the marker; leaves
// no file behind when anything fails.
template <typename Fill>
bool writeContainer(const QString& path, const QString& setCode, const QString& programVersion,
                    const QDateTime& writtenAt, QString* error, Fill fill) {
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
    : m_name(QStringLiteral("kestrel-sqlitefile-%1").arg(connectionCounter().fetchAndAddRelaxed(1))) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
}

SqliteFile::~SqliteFile() {
    db().close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase SqliteFile::db() const {
    return QSqlDatabase::database(m_name, false);
}

QAtomicInt& SqliteFile::connectionCounter() {
    static QAtomicInt n;
    return n;
}

const Dialect& dialectFor(const QSqlDatabase& database) {
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    const QString driver = database.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return sqlite;
    if (driver == QLatin1String("QPSQL"))
        return postgres;
    throw std::invalid_argument("no table definitions for the database driver " + driver.toStdString());
}

bool writeSetFile(const QString& path, const QString& setCode, const QString& programVersion,
                  const QStringList& seedScripts, const QDateTime& writtenAt, QString* error) {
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

std::optional<BackupMarker> readBackupMarker(const QSqlDatabase& db) {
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
                   QString* error) {
    return inTransaction(target, error, [&] { return copyTables(source, target, targetDialect, error); });
}

bool copySetTables(const QSqlDatabase& source, const QSqlDatabase& target, QString* error) {
    return copySetTables(source, target, dialectFor(target), error);
}

bool writeBackupFile(const QSqlDatabase& set, const QString& path, const QString& setCode,
                     const QString& programVersion, const QDateTime& writtenAt, QString* error) {
    return writeContainer(path, setCode, programVersion, writtenAt, error, [&](const QSqlDatabase& db) {
        return copyTables(set, db, SqliteDialect(), error);
    });
}

bool restoreBackupFile(const QString& path, const QSqlDatabase& target, const Dialect& targetDialect,
                       QString* error) {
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
        fail(error,
             QStringLiteral("set backup format version %1 is not supported").arg(marker->formatVersion));
        return false;
    }
    return copySetTables(file.db(), target, targetDialect, error);
}

} // namespace schema

namespace schema {

bool restoreBackupFile(const QString& path, const QSqlDatabase& target, QString* error) {
    return restoreBackupFile(path, target, dialectFor(target), error);
}

} // namespace schema
