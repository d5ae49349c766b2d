#pragma once
// The engine seam: everything that differs between database engines lives
// behind this interface, and no SQL text outside an Engine implementation may
// depend on which engine runs. The embedded SQLite engine is built in; a
// server engine (PostgreSQL) plugs in by registering another Engine under its
// provider name.

#include "platform/db/kinds.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QSqlQuery;

namespace db {

class Connection;
class RowSink; // rowsink.h
class ConnectionString;
class Error;

// Portable column types for building tables (schema, register, tests).
enum class ColumnType {
    TinyInt, // 0..255 flags and small codes
    SmallInt,
    Integer,
    BigInt,
    Text,   // varchar(length); length 0 means unbounded text
    Money,  // amount in cents, 64-bit integer
    Rate,   // rate in millionths, 64-bit integer
    Double, // measurements that are not money
    Date,
    DateTime,
    Blob,
    Identity, // integer key the engine assigns on insert
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Integer;
    int length = 0; // for Text
    bool notNull = false;
    QVariant defaultValue; // invalid: no default
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // empty: none (an Identity column is its own key)
};

// What a column of a stored table looks like to the data layer.
struct ColumnInfo {
    QString name;
    QString declaredType;
    bool primaryKey = false;
    bool identity = false; // assigned by the engine on insert
    QVariant defaultValue; // a constant default (number or text); null when none
};

// Date text styles of the server statements: 120 and 20 are both
// "yyyy-mm-dd hh:mi:ss" (ODBC canonical).
enum class DateStyle { Canonical120 = 120, Canonical20 = 20 };

// A read whose rows are handed over a batch at a time as they are asked for
// (Engine::feedRows()).
class RowFeed {
public:
    virtual ~RowFeed() = default;
    // Hands up to `rows` more rows to `sink` (its columns before the first
    // batch, also when there is no row); true while more may follow, false
    // once the last row was handed.
    // Throws db::Error naming the statement.
    virtual bool feed(RowSink& sink, int rows) = 0;
};

// What an engine keeps beside an open connection to say that this session
// uses its database (Connection::setSessionMark()).
class SessionMark {
public:
    virtual ~SessionMark() = default;
};

// Held while a connection is the only session on its database
// (Engine::takeSoleUse()); let go of when it goes.
class SoleUse {
public:
    virtual ~SoleUse() = default;
};

class Engine {
public:
    virtual ~Engine() = default;

    // Provider name as written after "Provider=" (lower case), e.g. "sqlite".
    virtual QString provider() const = 0;
    // Qt SQL driver name ("QSQLITE", "QPSQL").
    virtual QString qtDriver() const = 0;

    // --- opening ---------------------------------------------------------
    // Fills the QSqlDatabase from the parsed string (file, host, user, ...)
    // and the time-outs in seconds. Throws db::Error for a string it cannot
    // use (for SQLite: a database file that does not exist, other than the
    // register database "master", which is created on first use).
    virtual void configure(QSqlDatabase& database, const ConnectionString& cs, int connectTimeoutSeconds,
                           int commandTimeoutSeconds) const = 0;
    // Session settings right after a successful open (durability, foreign
    // keys, busy waiting, byte-wise text comparison).
    virtual void afterOpen(Connection& connection) const = 0;

    // --- SQL text --------------------------------------------------------
    // "name" with inner quotes doubled: the standard form both engines read.
    virtual QString quoteIdentifier(const QString& name) const;
    // Column type text for CREATE TABLE.
    virtual QString typeName(const ColumnDef& column) const = 0;
    // Whole "CREATE TABLE" statement for a definition.
    virtual QString createTableSql(const TableDef& table) const;
    // "a equals b, nulls equal too" for key-less writes: "x IS ?" / "x IS NOT DISTINCT FROM ?".
    virtual QString nullSafeEquals(const QString& quotedColumn, const QString& placeholder) const = 0;
    // Expression turning text into a date-time (server style 120/20).
    virtual QString textToDate(const QString& expression,
                               DateStyle style = DateStyle::Canonical120) const = 0;
    // Expression turning text into an integer.
    virtual QString textToInteger(const QString& expression) const = 0;
    // Expression for the length of a text in characters ({fn length(x)}).
    virtual QString textLength(const QString& expression) const = 0;
    // A table as the FROM item of a query that reads a large part of it
    // through `index` (on `indexColumns`), in that index's order: an engine
    // that would otherwise scan the table, or follow another index and
    // fetch the rows one by one all over it, takes the hint (SQLite:
    // INDEXED BY; PostgreSQL: a derived table in the index's order, which
    // the planner reads through that index, from the index alone when the
    // outer query reads only its columns, and does not merge into the outer
    // query). The outer query's conditions still narrow the read.
    virtual QString tableThroughIndex(const QString& table, const QString& index,
                                      const QStringList& indexColumns) const;
    // The FROM item of a read of most of a table's rows in the order they
    // lie, with no ORDER BY, where an engine would rather follow an index of
    // the conditions and fetch the rows one by one all over the table:
    // SQLite reads them through `storedOrderIndex` (the index in the order
    // rows are added), PostgreSQL's planner scans the table. The caller puts
    // them in its own order.
    virtual QString storedOrder(const QString& table, const QString& storedOrderIndex) const;
    // Whether the engine runs inside the program, so that a statement costs
    // a call rather than a round trip to a server (and the server's own work
    // for each statement): many small statements may then cost less than one
    // statement that has to move every row twice.
    virtual bool runsInProcess() const { return false; }
    // A condition the plan is to take as true for most rows, where the
    // caller knows it is (SQLite, whose planner knows no distribution of
    // values, would otherwise read most of a table through an index:
    // likelihood()); a server engine estimates that from its statistics and
    // takes the condition plainly.
    virtual QString mostRowsMatch(const QString& condition) const { return condition; }
    // "x LIKE ? ESCAPE '\'" – the pattern comes from likePrefixPattern().
    virtual QString likeClause(const QString& expression, const QString& placeholder) const;
    // Escapes % _ and \ in a typed value and appends "%", for prefix search.
    static QString likePrefixPattern(const QString& value);
    // Starting a transaction. SQLite takes the write lock at once
    // ("BEGIN IMMEDIATE") so that two programs saving together wait for each
    // other instead of one failing when it first writes.
    virtual QString beginTransactionSql() const { return QStringLiteral("BEGIN"); }
    // Starting a read-only transaction whose reads all see the database as
    // of its first read, without keeping other connections' writers waiting.
    virtual QString beginReadSnapshotSql() const = 0;
    // Savepoints let a batch write inside an outer transaction fail alone.
    virtual QString savepointSql(const QString& name) const;
    virtual QString releaseSavepointSql(const QString& name) const;
    virtual QString rollbackToSavepointSql(const QString& name) const;

    // --- values ----------------------------------------------------------
    // What to bind for a value (Money/Rate already turned into integers):
    // dates as canonical text "yyyy-MM-dd HH:mm:ss[.zzz]" (SQLite keeps dates
    // so, and a server reads the text in the column's type without meeting a
    // time zone on the way), flags as integers.
    virtual QVariant toEngine(const QVariant& value) const;
    // Reads a date-time value the engine handed back (text or native).
    static QDateTime parseDateTime(const QVariant& value);
    // True when the statement failed on a unique key (a second desktop took
    // the same id first), so the caller may take a new id and try again.
    virtual bool isUniqueViolation(const Error& error) const = 0;

    // --- catalogue -------------------------------------------------------
    virtual bool tableExists(Connection& connection, const QString& table) const = 0;
    virtual QList<ColumnInfo> columns(Connection& connection, const QString& table) const = 0;
    QStringList primaryKey(Connection& connection, const QString& table) const;
    // Appended to an INSERT whose identity the engine assigns (PostgreSQL:
    // " RETURNING id"); empty where the engine reports it by itself.
    virtual QString insertReturning(const QString& quotedIdentityColumn) const {
        Q_UNUSED(quotedIdentityColumn);
        return QString();
    }
    // Key the engine assigned to the insert just run on this query.
    virtual QVariant lastInsertId(QSqlQuery& query) const = 0;

    // --- reading many rows ----------------------------------------------------
    // Runs a select (`sql` with "?" placeholders, `values` bound in order as
    // toEngine() gives them) and hands every row to `sink` cell by cell, each
    // value as the Qt driver would give it but without making a variant of
    // it. False, with nothing read, where the engine has no way of its own
    // (the caller then reads through Qt SQL); throws db::Error naming the
    // statement. The sink runs no statement on the connection meanwhile (a
    // server may be sending the next rows already).
    virtual bool readRows(Connection& connection, const QString& sql, const QVariantList& values,
                          RowSink& sink) const;
    // Whether feedRows() reads a batch at a time on this engine.
    virtual bool feedsRows() const { return false; }
    // The rows of a select a batch at a time, as a list shows them: read on
    // the connection's reader connection (Connection::readerConnection()),
    // in one snapshot of their own that lasts until the last row was handed
    // or the feed is gone, so `connection` stays free for other work
    // meanwhile. Null where the engine has no such read, while `connection`
    // is inside a transaction (whose own changes a read beside it would not
    // see), or while the reader connection feeds another list: the caller
    // then reads every row at once. Throws db::Error naming the statement.
    virtual std::unique_ptr<RowFeed> feedRows(Connection& connection, const QString& sql,
                                              const QVariantList& values) const;

    // --- sole use of a database ------------------------------------------
    // Held while `connection` is the only session on its database: null
    // while another one has it open (another desktop or program, or another
    // connection of this one, its reader connection included). Where the
    // engine can, nobody else opens the database while it is held.
    virtual std::unique_ptr<SoleUse> takeSoleUse(Connection& connection) const = 0;

    // --- planner statistics ----------------------------------------------------
    // Brings the planner's statistics up to date after many rows of the set
    // changed at once (a restore, a new set, a posting, a closing or a
    // renumbering of many lines): run by the writer on its own connection,
    // inside its transaction and so under its lock. The embedded engine
    // gathers none by itself and plans by guesses without them; a server
    // analyses a table whose rows changed by itself (autovacuum): nothing.
    virtual void refreshStatistics(Connection& connection) const;
    // Run as an open connection closes, never failing: the embedded engine's
    // own upkeep of its statistics where the connection wrote, without
    // waiting for another writer; nothing on a server.
    virtual void beforeClose(Connection& connection) const noexcept;

    // --- databases (the connection is open on any database of the server) --
    virtual QStringList listDatabases(Connection& connection) const = 0;
    virtual bool databaseExists(Connection& connection, const QString& name) const = 0;
    virtual void createDatabase(Connection& connection, const QString& name) const = 0;
    // Drops a database that no connection of ours has open.
    virtual void dropDatabase(Connection& connection, const QString& name) const = 0;
    // Full backup of the open database to one file (overwritten).
    virtual void backupDatabase(Connection& connection, const QString& filePath) const = 0;
    // Replaces (or creates) database `name` with the contents of a backup
    // file; the target must not be open on any connection of ours.
    virtual void restoreDatabase(Connection& connection, const QString& name,
                                 const QString& backupFile) const = 0;

    // The engine registered for a provider name (case-insensitive); "sqlite"
    // is always there. Null when unknown.
    static const Engine* forProvider(const QString& provider);
    static void registerEngine(std::shared_ptr<const Engine> engine);

protected:
    // The default of a column when it is a plain constant (0, -1.5, 'text'),
    // as the catalogue spells it; expressions (CURRENT_TIMESTAMP ...) give null.
    static QVariant constantDefault(QString text);

protected:
    // The feed `open` makes on the reader connection of `connection`, when a
    // list may be read there now: `connection` in no transaction and its
    // reader not feeding another list. Null otherwise, and when the reader
    // cannot be opened or the feed cannot start on it; the reader is then let
    // go (it may be lost), and the caller reads on `connection` itself,
    // which says what is wrong with the statement if anything.
    static std::unique_ptr<RowFeed> feedOnReader(
        Connection& connection,
        const std::function<std::unique_ptr<RowFeed>(const std::shared_ptr<Connection>& reader)>& open);
};

} // namespace db
