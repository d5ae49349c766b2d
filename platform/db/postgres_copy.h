#pragma once
// Rows streamed into one table of a PostgreSQL connection with
// COPY ... FROM STDIN, and out of a query with COPY ... TO STDOUT: one
// statement for any number of rows, so a restore or a backup of a year's
// lines takes what the server needs to store or read them, not a statement
// per row. The values travel as data in COPY's text format, never as part
// of a statement.

#include "platform/db/error.h"

#include <QBitArray>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// True when `database` is a PostgreSQL connection that can copy rows in.
bool canCopyIn(const QSqlDatabase& database);

class CopyIn {
public:
    // COPY's text format reads every value from its text; its binary format
    // takes each value as the server keeps it, a third cheaper for the
    // server to store, but only in the width and form of its column's type.
    enum class Format { Text, Binary };

    // Starts COPY into `quotedTable` (columns `quotedColumns`, in the order
    // of every row's values); identifiers are quoted by the caller. Throws
    // db::Error when the server refuses.
    CopyIn(const QSqlDatabase& database, const QString& quotedTable, const QStringList& quotedColumns,
           Format format = Format::Text);
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // One row: null, integers, text (dates as their canonical text) or bytes.
    void add(const QVariantList& row);
    // The same a value at a time: each value of the row in order, then
    // endRow(). Text is UTF-8, a date its canonical text.
    void addNull();
    void addText(QByteArrayView utf8);
    void addInteger(qint64 value);
    void addBytes(QByteArrayView bytes);
    // In the binary format only: an integer of a column of `bytes` bytes
    // (2 smallint, 4 integer, 8 bigint; throws db::Error for a value the
    // column cannot hold), a timestamp as microseconds and a date as days
    // since 2000-01-01. addText() and addBytes() take the value as it is.
    void addInteger(qint64 value, int bytes);
    void addTimestamp(qint64 microseconds);
    void addDate(qint32 days);
    void endRow();
    // Ends the copy; throws db::Error when the server refused a row.
    void finish();

private:
    void separate();
    void send();

    void appendBinary(quint64 value, int bytes);

    void* m_connection = nullptr; // the driver's PGconn
    QByteArray m_buffer;
    Format m_format;
    qsizetype m_columns;
    bool m_open = false;
    bool m_rowStarted = false;
};

// The rows of a query streamed out of a PostgreSQL connection with
// COPY (...) TO STDOUT, in the transaction the connection is in: one
// statement and one buffer a row, instead of a result per row.
class CopyOut {
public:
    // Starts COPY (`query`) TO STDOUT; throws db::Error when the server
    // refuses. The query is the caller's own text, never a value.
    CopyOut(const QSqlDatabase& database, const QString& query);
    ~CopyOut();
    CopyOut(const CopyOut&) = delete;
    CopyOut& operator=(const CopyOut&) = delete;

    // Reads the next row: false after the last one; throws db::Error
    // when the server failed.
    bool next();
    qsizetype size() const { return m_ends.size(); }
    bool isNull(qsizetype column) const { return m_nulls.testBit(column); }
    // A value's text, unescaped (UTF-8), good until the next next().
    QByteArrayView text(qsizetype column) const;

private:
    void* m_connection = nullptr;
    bool m_open = false;
    QByteArray m_row;        // the values, unescaped, one after the other
    QList<qsizetype> m_ends; // where each value ends in m_row
    QBitArray m_nulls;
};

} // namespace db
