#pragma once
// Rows streamed into one table of a PostgreSQL connection with
// COPY ... FROM STDIN: one statement for any number of rows, so a restore
// of a year's lines takes what the server needs to store them, not a
// statement per row. The values travel as data in COPY's text format, never
// as part of a statement.

#include "error.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// True when `database` is a PostgreSQL connection that can copy rows in.
bool canCopyIn(const QSqlDatabase& database);

class CopyIn {
public:
    // Starts COPY into `quotedTable` (columns `quotedColumns`, in the order
    // of every row's values); identifiers are quoted by the caller. Throws
    // db::Error when the server refuses.
    CopyIn(const QSqlDatabase& database, const QString& quotedTable, const QStringList& quotedColumns);
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // One row: null, integers, text (dates as their canonical text) or bytes.
    void add(const QVariantList& row);
    // Ends the copy; throws db::Error when the server refused a row.
    void finish();

private:
    void send();

    void* m_connection = nullptr; // the driver's PGconn
    QByteArray m_buffer;
    bool m_open = false;
};

} // namespace db
