#pragma once
// The server engine: PostgreSQL through Qt's QPSQL driver.
//
// Connection string keys (the program's base string plus two of ours):
//   Data Source          host, host:port, [v6 address]:port, or a socket
//                        folder (/run/postgresql, /path:port)
//   Integrated Security  any value but "false"/"no"/"0": the operating-system
//                        user's own login; on this computer over the local
//                        socket (peer authentication), no password sent
//   User ID, Password    the login otherwise
//   Register             the database standing for "master" (default
//                        "kestrel_master"); made on first use
//   Maintenance Database where the register is created from (default "postgres")
//   Database Prefix      put before every database name of ours, so that
//                        several installations (or test runs) share a server
// Database names are always quoted identifiers, so a set code keeps its case
// and may be a reserved word. Text columns compare by bytes (COLLATE "C").

#include "platform/db/engine.h"

namespace db {

class PostgresEngine : public Engine {
public:
    static constexpr char kDefaultRegister[] = "kestrel_master";
    static constexpr char kDefaultMaintenance[] = "postgres";

    QString provider() const override { return QStringLiteral("postgresql"); }
    QString qtDriver() const override { return QStringLiteral("QPSQL"); }

    void configure(QSqlDatabase& database, const ConnectionString& cs, int connectTimeoutSeconds,
                   int commandTimeoutSeconds) const override;
    void afterOpen(Connection& connection) const override;

    QString beginReadSnapshotSql() const override {
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    QString typeName(const ColumnDef& column) const override;
    QString nullSafeEquals(const QString& quotedColumn, const QString& placeholder) const override;
    QString textToDate(const QString& expression, DateStyle style) const override;
    QString textToInteger(const QString& expression) const override;
    QString textLength(const QString& expression) const override;
    QString tableThroughIndex(const QString& table, const QString& index,
                              const QStringList& indexColumns) const override;
    bool isUniqueViolation(const Error& error) const override;

    bool tableExists(Connection& connection, const QString& table) const override;
    QList<ColumnInfo> columns(Connection& connection, const QString& table) const override;
    QString insertReturning(const QString& quotedIdentityColumn) const override;
    QVariant lastInsertId(QSqlQuery& query) const override;
    // Through a cursor, a batch of rows at a time (postgres_rows.cpp).
    bool readRows(Connection& connection, const QString& sql, const QVariantList& values,
                  RowSink& sink) const override;
    bool feedsRows() const override { return true; }
    std::unique_ptr<RowFeed> feedRows(Connection& connection, const QString& sql,
                                      const QVariantList& values) const override;

    // No other client session on the database in pg_stat_activity.
    std::unique_ptr<SoleUse> takeSoleUse(Connection& connection) const override;

    QStringList listDatabases(Connection& connection) const override;
    bool databaseExists(Connection& connection, const QString& name) const override;
    void createDatabase(Connection& connection, const QString& name) const override;
    void dropDatabase(Connection& connection, const QString& name) const override;
    // A server database is backed up and restored table by table into the
    // portable set container by the layer that knows the tables; the engine
    // itself has no whole-database copy (no pg_dump, no shell command).
    void backupDatabase(Connection& connection, const QString& filePath) const override;
    void restoreDatabase(Connection& connection, const QString& name,
                         const QString& backupFile) const override;

    // The server database a catalogue name stands for ("master" is the
    // register), with the prefix; and back (empty when not one of ours).
    static QString serverDatabase(const ConnectionString& cs, const QString& catalog);
    static QString catalogName(const ConnectionString& cs, const QString& serverName);

    struct Address {
        QString host; // empty: libpq's default local socket
        int port = 0; // 0: the default port
    };
    // Splits the server box; `integrated` sends this computer's names to the
    // local socket, where peer authentication knows the user.
    static Address parseServer(const QString& server, bool integrated);
    static bool integratedSecurity(const ConnectionString& cs);
    // The operating-system user's login name.
    static QString systemUser();
};

} // namespace db
