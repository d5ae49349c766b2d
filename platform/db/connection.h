#pragma once
// A database connection addressed by a connection string in the
// "key=value;key=value" shape, e.g.
//   "Provider=sqlite;Data Source=/path/to/data;Initial Catalog=test"
// The program keeps a base string ending in "Initial Catalog=" and appends
// the database name, so a string with an empty catalogue is incomplete.
// For SQLite a database name maps to the file <Data Source>/<name>.db and the
// register database is "master".

#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/kinds.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSqlQuery;

namespace db {

class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString& text) { parse(text); }

    void parse(const QString& text);
    QString text() const { return m_text; }

    // Key lookup is case-insensitive; surrounding blanks are ignored.
    QString value(const QString& key) const;
    bool contains(const QString& key) const;

    QString provider() const { return value("Provider"); }
    QString dataSource() const { return value("Data Source"); }
    QString catalog() const { return value("Initial Catalog"); }

    // The same string with "Initial Catalog" set to `name` (added at the end
    // when missing).
    QString withCatalog(const QString& name) const;

private:
    QString m_text;
    QList<std::pair<QString, QString>> m_pairs;
};

// The lists whose rows are still coming over a connection's reader
// connection (a list read as it is shown): each says how to take in the
// rest of its rows while its read is under way, and withdraws once the read
// is over. Shared with the lists, so that one outliving its connection still
// withdraws safely.
class OpenReads {
public:
    int add(std::function<void()> finish);
    void remove(int id);
    // Has every list still reading take in the rest of its rows.
    void finishAll();
    bool isEmpty() const { return m_reads.isEmpty(); }

private:
    QMap<int, std::function<void()>> m_reads;
    int m_next = 0;
};

class Connection {
public:
    Connection();
    explicit Connection(const QString& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text); // closes an open connection first
    QString connectionString() const { return m_string.text(); }
    const ConnectionString& parsed() const { return m_string; }
    QString databaseName() const { return m_string.catalog(); }

    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int connectTimeout() const { return m_connectTimeout; }
    // How long a statement waits for another process's lock before failing.
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }

    // Throws db::Error when the string is unusable or the engine refuses.
    void open();
    void close();
    bool isOpen() const;

    // Transactions span every statement and batch write on this connection.
    // Nesting is refused: a second begin throws (a Transaction guard nests as
    // a savepoint instead).
    void beginTransaction();
    // A read-only transaction that reads one snapshot (see ReadSnapshot);
    // commit() or rollback() ends it.
    void beginReadSnapshot();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Runs one statement with bound values (":name" placeholders matched in
    // order of the list, or by position) and returns rows affected.
    int exec(const QString& sql, const QVariantList& values = {});
    int exec(const QString& sql, const QVariantMap& namedValues);
    // First column of the first row, null when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    const Engine& engine() const; // throws when the provider is unknown
    QSqlDatabase database() const { return m_db; }

    // A second connection to the same database with this one's string and
    // timeouts, opened on first use: a list read as it is shown takes its
    // rows over it (Engine::feedRows()), leaving this one free. Closing this
    // connection lets go of it; a read still under way keeps it until the
    // read ends. Throws db::Error when it cannot be opened.
    std::shared_ptr<Connection> readerConnection();
    // Lets go of it (a read on it failed, and it may be lost): the next
    // read opens another.
    void closeReaderConnection() { m_reader.reset(); }
    // The engine's mark of this session on the database, kept while the
    // connection is open.
    void setSessionMark(std::unique_ptr<SessionMark> mark) { m_sessionMark = std::move(mark); }
    SessionMark* sessionMark() const { return m_sessionMark.get(); }

    // The lists reading on the reader connection.
    const std::shared_ptr<OpenReads>& openReads() const { return m_openReads; }
    // Has every list still reading on the reader connection take in the rest
    // of its rows, then lets go of the reader: no read of this program then
    // holds a snapshot or a lock of the database (what replaces its tables
    // whole would wait for them), and nothing of it stays connected there.
    void finishOpenReads();

    // Money and rate columns of this connection, consulted before the
    // process-wide table ColumnKinds::global().
    ColumnKinds& kinds() { return m_kinds; }
    Kind kindOf(const QString& column, const QString& table = {}) const;

    // Raises db::Error when the engine reported a failure for `query`.
    static void check(bool ok, const QSqlQuery& query, const QString& what);

private:
    ConnectionString m_string;
    QString m_qtName;
    QSqlDatabase m_db;
    int m_connectTimeout = 15;
    int m_commandTimeout = 30;
    bool m_inTransaction = false;
    int m_savepoints = 0; // guards open as savepoints inside the transaction
    ColumnKinds m_kinds;
    std::shared_ptr<Connection> m_reader;
    std::shared_ptr<OpenReads> m_openReads = std::make_shared<OpenReads>();
    std::unique_ptr<SessionMark> m_sessionMark;

    friend class Transaction;
};

// Guard: begins on construction, commit() explicitly; rolls back in the
// destructor when not committed (an exception on the way out of a save).
// Made while a transaction runs on the connection, the guard is a savepoint
// in it: its rollback takes back only what was written since the guard was
// made (a failed statement included, which on some engines would otherwise
// spoil the whole transaction), its commit keeps that for the outer
// transaction to commit or roll back.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
    bool isSavepoint() const { return !m_savepoint.isEmpty(); }

private:
    Connection& m_connection;
    QString m_savepoint; // empty for a transaction of its own
    bool m_done = false;
};

// Guard: while it lives, every read on the connection sees the database as
// of the first one, however many statements it takes and whatever other
// connections commit meanwhile; other connections' writers never wait for
// it. It is for reading only (a server refuses writes inside it).
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection& connection);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Connection& m_connection;
};

// Guard for a read of several statements that must agree with each other
// (a book, a report): one snapshot as ReadSnapshot reads it, or, on a
// connection already in a transaction, that transaction's own view, whose
// writer holds the write lock.
class ConsistentRead {
public:
    explicit ConsistentRead(Connection& connection);
    ConsistentRead(const ConsistentRead&) = delete;
    ConsistentRead& operator=(const ConsistentRead&) = delete;

private:
    std::optional<ReadSnapshot> m_snapshot;
};

// Parses ":name" placeholders out of a statement (outside quotes, not "::")
// and gives the statement with "?" in their places and the names in order.
struct PreparedText {
    QString sql;
    QStringList names;  // one per ":name" placeholder, in order
    int positional = 0; // "?" placeholders already in the text
};
PreparedText prepareNamed(const QString& sql);

} // namespace db
