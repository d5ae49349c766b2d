#include "setfile.h"

#include "dialect.h"
#include "schema.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace schema {

namespace {

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kestrel-setfile-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool exec(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text() + QLatin1String("\nin: ") + sql;
    return false;
}

bool fill(QSqlDatabase& db, const QString& setCode, const QString& programVersion, const QStringList& seedScripts,
          const QDateTime& writtenAt, QString* error)
{
    const SqliteDialect dialect;
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("PRAGMA foreign_keys = OFF"), error) || !db.transaction()) {
        if (error && error->isEmpty())
            *error = db.lastError().text();
        return false;
    }
    QList<TableDef> tables = setTables();
    tables << backupMarkerTable();
    QStringList statements = createTablesSql(tables, dialect);
    for (const QString& script : seedScripts)
        statements << splitSqlScript(script);
    for (const QString& sql : statements)
        if (!exec(q, sql, error)) {
            db.rollback();
            return false;
        }
    const TableDef& marker = backupMarkerTable();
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
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace

bool writeSetFile(const QString& path, const QString& setCode, const QString& programVersion,
                  const QStringList& seedScripts, const QDateTime& writtenAt, QString* error)
{
    QFile::remove(path);
    const QString name = uniqueConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = fill(db, setCode, programVersion, seedScripts, writtenAt, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(path);
    return ok;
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

} // namespace schema
