#pragma once
// The embedded engine: one SQLite file per database, <Data Source>/<name>.db.

#include "platform/db/engine.h"

namespace db {

class SqliteEngine : public Engine {
public:
    QString provider() const override { return QStringLiteral("sqlite"); }
    QString qtDriver() const override { return QStringLiteral("QSQLITE"); }

    void configure(QSqlDatabase& database, const ConnectionString& cs, int connectTimeoutSeconds,
                   int commandTimeoutSeconds) const override;
    void afterOpen(Connection& connection) const override;

    QString typeName(const ColumnDef& column) const override;
    QString beginTransactionSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // In WAL mode a deferred transaction reads one snapshot while writers go on.
    QString beginReadSnapshotSql() const override { return QStringLiteral("BEGIN DEFERRED"); }
    QString nullSafeEquals(const QString& quotedColumn, const QString& placeholder) const override;
    QString textToDate(const QString& expression, DateStyle style) const override;
    QString textToInteger(const QString& expression) const override;
    QString textLength(const QString& expression) const override;
    QString tableThroughIndex(const QString& table, const QString& index,
                              const QStringList& indexColumns) const override;
    QString storedOrder(const QString& table, const QString& storedOrderIndex) const override;
    // A unary plus keeps the condition from every index: likelihood() alone
    // is outweighed by the statistics of ANALYZE, and the plan then reads
    // most of the table through the index, a row lookup a line.
    bool runsInProcess() const override { return true; }
    QString mostRowsMatch(const QString& condition) const override {
        return QStringLiteral("+(%1)").arg(condition);
    }
    bool isUniqueViolation(const Error& error) const override;
    // ANALYZE with a bounded sample (analysis_limit): a few milliseconds
    // however large the set.
    void refreshStatistics(Connection& connection) const override;
    // PRAGMA optimize, as SQLite asks of a connection that closes.
    void beforeClose(Connection& connection) const noexcept override;

    bool tableExists(Connection& connection, const QString& table) const override;
    QList<ColumnInfo> columns(Connection& connection, const QString& table) const override;
    QVariant lastInsertId(QSqlQuery& query) const override;
    // Steps the statement on the handle the Qt driver holds.
    bool readRows(Connection& connection, const QString& sql, const QVariantList& values,
                  RowSink& sink) const override;
    // The same statement kept between two batches on the reader connection.
    bool feedsRows() const override { return true; }
    std::unique_ptr<RowFeed> feedRows(Connection& connection, const QString& sql,
                                      const QVariantList& values) const override;

    // Every open connection to a set holds a shared lock on the file
    // `<name>.db-inuse` beside it (locks of the open file, released by the
    // system when the program ends however it ends); sole use is that lock
    // made exclusive, which another session's shared lock refuses.
    std::unique_ptr<SoleUse> takeSoleUse(Connection& connection) const override;

    QStringList listDatabases(Connection& connection) const override;
    bool databaseExists(Connection& connection, const QString& name) const override;
    void createDatabase(Connection& connection, const QString& name) const override;
    void dropDatabase(Connection& connection, const QString& name) const override;
    void backupDatabase(Connection& connection, const QString& filePath) const override;
    void restoreDatabase(Connection& connection, const QString& name,
                         const QString& backupFile) const override;

    // File of database `name` under the data folder; throws for a name that
    // is not a plain database name (letters, digits, underscore).
    static QString databaseFile(const QString& dataFolder, const QString& name);
};

} // namespace db
