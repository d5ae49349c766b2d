#pragma once
// A forward-only read on a PostgreSQL connection, spoken to the server
// through libpq: inside a transaction the statement becomes a cursor of that
// transaction and its rows come over in batches, each batch one message
// exchange, and are read straight from the server's text. Through the Qt
// driver a forward-only read costs a result object and several conversions
// per row, which a year of lines repeats a million times; here a row costs
// what its columns cost. Between two batches nothing is pending on the
// connection, so other statements may run while a read is open. Used by
// db::Reader and by the engine's reader of many rows (PostgresEngine::
// readRows); internal to the data layer.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlQuery;

namespace db {

class Connection;

class PostgresRows {
public:
    // How a column's text is read.
    // Numeric is the server's exact decimal (what sum() of a bigint gives).
    enum class Type { Text, Integer, BigInteger, Real, Numeric, Bool, Date, Time, DateTime, Bytes };

    // The rows of `sql` ("?" placeholders, bound in order to `values`, which
    // are in the engine's form) when `connection` is a PostgreSQL connection
    // inside a transaction; null otherwise, and the caller reads through the
    // driver. Throws db::Error naming the statement when the server refuses.
    // With `readAhead` the next batch is asked for as soon as one arrives,
    // so the server reads it while the caller takes in this one; nothing
    // else may then run on the connection until the last row was read or
    // the rows are gone.
    static std::unique_ptr<PostgresRows> open(Connection& connection, const QString& sql,
                                              const QVariantList& values, bool readAhead = false);
    // The rows of a statement that writes and returns rows ("update ...
    // returning ..."), which no cursor can hold: run at once on a
    // PostgreSQL connection, its rows in one result; null when `connection`
    // is no PostgreSQL connection. Throws db::Error as open() does.
    static std::unique_ptr<PostgresRows> runWhole(Connection& connection, const QString& sql,
                                                  const QVariantList& values);
    ~PostgresRows();
    PostgresRows(const PostgresRows&) = delete;
    PostgresRows& operator=(const PostgresRows&) = delete;

    bool next();
    // The columns, known once next() has been called (also when it found no
    // row).
    int columnCount() const { return int(m_types.size()); }
    const QString& columnName(int column) const { return m_names[std::size_t(column)]; }
    // The type of the Qt driver's value of a column of type `type`, and of
    // its null.
    static QMetaType metaType(Type type);
    bool isNull(int column) const;
    // The column's text as the server sent it (empty for a null).
    QByteArrayView raw(int column) const;
    Type type(int column) const { return m_types[std::size_t(column)]; }
    // The value as the Qt driver gives it: integers, floating numbers, text,
    // dates and times, bytes; a typed null for a null; a numeric as
    // exactNumber() reads it.
    QVariant value(int column) const;
    // A whole number in the text the server sends ("-123"), as
    // QByteArrayView::toLongLong() reads it: `ok` false for any other text.
    // Read by hand where it can be (Qt's reading goes through its locale
    // code, a tenth of a year's lines' time); anything unusual is left to Qt.
    static qint64 wholeNumber(QByteArrayView text, bool* ok = nullptr);
    // The server's exact decimal (a sum of bigints) as the embedded engine
    // gives the same sum: a whole number in 64 bits as one. A whole number
    // past them stays its exact text, which an amount refuses as out of
    // range; a fraction is no amount and is read as a floating number.
    static QVariant exactNumber(QByteArrayView text);
    // Per column of a query run through the Qt driver, whether it is a
    // numeric that the driver hands over as its text (the connection's
    // precision policy); driverValue() reads such a value as exactNumber().
    static std::vector<bool> textNumerics(const QSqlQuery& query);
    static QVariant driverValue(const QVariant& value, bool textNumeric);

private:
    PostgresRows(void* connection, const QString& sql) : m_connection(connection), m_sql(sql) {}
    QByteArray fetchSql() const;
    void sizeNextBatch();
    void fetch();
    void askNext();
    void close();
    void takeColumns(const void* result);

    void* m_connection = nullptr; // the driver's PGconn
    QString m_sql;
    QByteArray m_cursor;
    void* m_batch = nullptr; // the PGresult of the current batch
    int m_row = -1;
    int m_rows = 0;
    int m_fetches = 0;
    int m_wanted = 0; // rows of the batch asked for next
    bool m_exhausted = false;
    bool m_closed = false;
    bool m_readAhead = false;
    bool m_pending = false; // a FETCH was sent and its result not yet taken
    std::vector<Type> m_types;
    std::vector<QString> m_names;
};

} // namespace db
