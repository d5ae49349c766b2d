#pragma once
// Statements run outside a data set, for the rules and the books that read or
// write many rows: a statement prepared once and run for many rows, and a
// forward-only read that hands each row over as it arrives and reads its
// columns by position. Both bind their values in order (":name" or "?"
// placeholders), Money and Rate as the integers they are stored as, and
// throw db::Error with the statement when the engine refuses.

#include "platform/money/money.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace db {

class Connection;
class PostgresRows;
class SqliteStatement;

// One statement prepared once; run() binds the values in order and returns
// the rows affected. On SQLite it runs on the driver's handle
// (sqlite_statement.h), bound as the driver binds: a statement run many
// times then costs SQLite's own work, not a QSqlQuery's as well.
class PreparedStatement {
public:
    PreparedStatement(Connection& connection, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    int run(const QVariantList& values);

private:
    Connection& m_connection;
    QString m_sql;
    QSqlQuery m_query;
    std::unique_ptr<SqliteStatement> m_sqlite;
};

// Rows written many to a statement: `head` ("insert into t (a, b)"), then
// " values " and up to `rowsPerStatement` tuples of `columns` placeholders,
// then `tail` (an "on conflict ..." clause, or nothing). The statement of a
// full batch is prepared once and run for each; finish() writes the rest.
// So a write of thousands of rows takes a few statements, which on a server
// are as many round trips.
//
// On PostgreSQL the rows are kept until finish() and streamed in with one
// COPY (CopyIn): a statement of a hundred rows costs the server several
// times what storing them does, and a year-end writes thousands. With a
// tail they are copied into a temporary table of the transaction first and
// written from it with one statement, the tail applying as it would to the
// rows of a batch (by statements after all where the server grants no
// temporary table). There nothing is written before finish(), and rows that
// fit one statement go in by it.
class BatchInsert {
public:
    BatchInsert(Connection& connection, const QString& head, int columns, const QString& tail = {},
                int rowsPerStatement = 100);
    // `row` holds `columns` values; a full batch is written at once.
    void add(const QVariantList& row);
    // Writes the rows not written yet; the rows written in all.
    qint64 finish();

private:
    void write();
    void writeByStatements();
    void copy();

    Connection& m_connection;
    QString m_head, m_tail;
    int m_columns, m_batch;
    QVariantList m_values;
    qint64 m_written = 0;
    std::optional<PreparedStatement> m_full;
    // The table and columns of `head` when the rows go in by COPY.
    QString m_copyTable;
    QStringList m_copyColumns;
};

// A query run forward-only: next() moves to the following row, and the
// columns of that row are read by their position in the select list, with
// the data layer's conversions (money as cents, rates as millionths, dates
// kept as text). On PostgreSQL inside a transaction (a ConsistentRead, a
// Transaction) the rows come through a cursor of that transaction in
// batches, read from the server's text (postgres_rows.h); on SQLite the
// statement is stepped on the driver's handle (sqlite_statement.h) and each
// value read as SQLite keeps it, with no copy of the row as variants.
//
// A statement that writes and returns rows ("update ... returning ...")
// is read with Rows::Returned: on PostgreSQL it runs at once, outside any
// cursor, its rows in one result.
class Reader {
public:
    // Rows::ReadAhead: on a server the next batch is asked for as soon as
    // one arrives, so that the server reads it while the caller takes in
    // this one; for a caller that reads every row before it runs anything
    // else on the connection.
    enum class Rows { Selected, ReadAhead, Returned };
    Reader(Connection& connection, const QString& sql, const QVariantList& values = {},
           Rows rows = Rows::Selected);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool next();

    QVariant value(int column) const;
    bool isNull(int column) const;
    // A null text reads as a null QString.
    QString text(int column) const;
    // The same, giving `same` itself (no new string) when the text equals
    // it: rows in the order of a code read each code once, the lines of a
    // voucher their summary.
    QString text(int column, const QString& same) const;
    // The text as UTF-8 bytes, valid until the next row (empty for a null):
    // for a caller that only compares it or looks it up.
    QByteArrayView utf8(int column) const;
    int integer(int column) const;
    qint64 integer64(int column) const;
    // A money column; empty counts as zero.
    Money money(int column) const;
    std::optional<Money> moneyOrEmpty(int column) const;
    std::optional<Rate> rate(int column) const;
    // Invalid when empty; a date kept as text is read without a time zone.
    QDateTime dateTime(int column) const;

private:
    QString m_sql;
    QSqlQuery m_query;
    std::unique_ptr<PostgresRows> m_rows;
    std::unique_ptr<SqliteStatement> m_sqlite;
    std::vector<bool> m_textNumerics; // read through the driver: PostgresRows::textNumerics()
    mutable QByteArray m_utf8;        // utf8() of a text read through the driver
    enum class Step { First, Row, Done };
    Step m_step = Step::First;
    bool m_firstRow = false; // what the step made when the statement ran
};

} // namespace db
