/*
 * Runs SQL outside a data set through one of three paths picked from the connection: a
 * SqliteStatement stepped on the SQLite driver's handle, a PostgresRows result for readers when it
 * offers one, or a forward-only QSqlQuery otherwise. On every path caller values go through
 * toStored and the engine's toEngine and are then bound by position, after prepareNamed has
 * rewritten the statement text. BatchInsert reuses a PreparedStatement for its full batches. It
 * either writes buffered rows in multi-row statements or, where the connection can copy in, keeps
 * them all and streams them with CopyIn at finish(). Reader's typed getters try the raw form of
 * their path first and fall back to value().
 */
#include "platform/db/statement.h"

#include "platform/db/connection.h"
#include "platform/db/datetext.h"
#include "platform/db/engine.h"
#include "platform/db/kinds.h"
#include "platform/db/postgres_copy.h"
#include "platform/db/postgres_rows.h"
#include "platform/db/sqlite_statement.h"

#include <QAnyStringView>
#include <QRegularExpression>
#include <QScopeGuard>

namespace db {

namespace {

// Binds by position from index 0, so the statement's placeholders must match the list in count and
// order; toStored gives the stored form of each value and toEngine adapts it to the engine.
void bindInOrder(QSqlQuery& query, const Engine& engine, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, engine.toEngine(toStored(values[i])));
}

} // namespace

PreparedStatement::PreparedStatement(Connection& connection, const QString& sql)
    : m_connection(connection), m_sql(sql) {
    // Only the prepared text is the one prepareNamed rewrote; m_sql keeps the caller's text so
    // Connection::check can report the statement as it was written.
    const QString text = prepareNamed(sql).sql;
    // On a SQLite handle the statement is compiled on the driver's own handle, and m_query is
    // never prepared.
    if (isSqliteHandle(connection.database())) {
        m_sqlite = std::make_unique<SqliteStatement>(connection.database(), text);
        return;
    }
    m_query = QSqlQuery(connection.database());
    // Forward-only, so the driver keeps no rows for moving backward.
    m_query.setForwardOnly(true);
    Connection::check(m_query.prepare(text), m_query, sql);
}

PreparedStatement::~PreparedStatement() = default;

// Returns the rows affected: the driver's numRowsAffected() on the QSqlQuery path, SQLite's
// changes() on the handle path. On the QSqlQuery path a refusal throws from Connection::check.
int PreparedStatement::run(const QVariantList& values) {
    if (!m_sqlite) {
        bindInOrder(m_query, m_connection.engine(), values);
        Connection::check(m_query.exec(), m_query, m_sql);
        return m_query.numRowsAffected();
    }
    // Same conversion as bindInOrder, gathered into one list because SqliteStatement binds all
    // values at once.
    const Engine& engine = m_connection.engine();
    QVariantList engineValues;
    engineValues.reserve(values.size());
    for (const QVariant& v : values)
        engineValues << engine.toEngine(toStored(v));
    // Ready for the next run however this one ends.
    const auto reset = qScopeGuard([this] { m_sqlite->reset(); });
    // The bind comes after the guard exists, so a bind that throws still leaves the statement
    // reset for the next run.
    m_sqlite->bind(engineValues);
    // Steps until no row comes back; a write yields none, and any rows the statement does yield
    // are passed over.
    while (m_sqlite->step()) {
    }
    return m_sqlite->changes();
}

// Decides once whether rows go in by COPY. m_copyTable stays empty, which means statements, unless
// the connection can copy in, any tail has its transaction, and the head parses into a table and
// exactly `columns` column names.
BatchInsert::BatchInsert(Connection& connection, const QString& head, int columns, const QString& tail,
                         int rowsPerStatement)
    : m_connection(connection), m_head(head), m_tail(tail), m_columns(columns), m_batch(rowsPerStatement) {
    // The temporary table of a tail lives as long as the transaction.
    if (!canCopyIn(connection.database()) || (!tail.isEmpty() && !connection.inTransaction()))
        return;
    // The program's own "insert into table (a, b)"; any other head is
    // written by statements.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)\\s*\\(([\\w\\s,]+)\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // For "insert into ledger (code, amount)", capture 1 is "ledger" and capture 2 is "code,
    // amount", which splits into two trimmed names. A dotted or quoted table name does not match
    // \w+ and keeps the statement path.
    const QRegularExpressionMatch m = shape.match(head);
    if (!m.hasMatch())
        return;
    QStringList names;
    for (const QString& name : m.captured(2).split(u','))
        names << name.trimmed();
    // When the names disagree with `columns`, the head stays on statements, whose tuples have
    // `columns` placeholders.
    if (names.size() != columns)
        return;
    m_copyTable = m.captured(1);
    m_copyColumns = names;
}

// Values are flattened into m_values, one row after another, so each row must hold exactly
// `columns` values. On the statement path a batch is written once it is full: with 3 columns and
// 100 rows per statement, that happens at 300 values. On the COPY path nothing is written here.
void BatchInsert::add(const QVariantList& row) {
    m_values << row;
    if (m_copyTable.isEmpty() && m_values.size() == qsizetype(m_columns) * m_batch)
        write();
}

// Returns the running total m_written; called again with nothing buffered, it only returns that
// total.
qint64 BatchInsert::finish() {
    if (m_values.isEmpty())
        return m_written;
    // Rows that fit one statement go in by it: a copy (and with a tail its
    // temporary table) costs more round trips than it saves.
    if (m_copyTable.isEmpty() || m_values.size() <= qsizetype(m_columns) * m_batch)
        write();
    else
        copy();
    return m_written;
}

// The fallback of copy() when no temporary table can be made. It cuts the buffer into slices of
// one full statement each: 250 rows at 100 per statement run as 100, 100 and 50. The full slices
// use the cached m_full and the last one a statement of its own.
void BatchInsert::writeByStatements() {
    // Moved out first because each write() clears m_values after its slice.
    const QVariantList all = std::move(m_values);
    const qsizetype perStatement = qsizetype(m_columns) * m_batch;
    for (qsizetype i = 0; i < all.size(); i += perStatement) {
        m_values = all.mid(i, perStatement);
        write();
    }
}

// Streams the whole buffer with one COPY. With a tail, the rows go into a temporary table shaped
// like the target and then move with a single insert that carries the tail.
void BatchInsert::copy() {
    const Engine& engine = m_connection.engine();
    const auto rows = int(m_values.size() / m_columns);
    const QString columns = m_copyColumns.join(QStringLiteral(", "));
    QString target = m_copyTable;
    if (!m_tail.isEmpty()) {
        // The columns' types without the table's constraints, which the
        // statement from it meets instead; gone with the transaction, or
        // dropped below when the copy is done.
        target = QStringLiteral("kestrel_batch");
        try {
            // A savepoint: a server that grants no temporary tables leaves
            // the transaction usable, and the rows go in by statements.
            Transaction temporary(m_connection);
            m_connection.exec(QStringLiteral("create temporary table %1 on commit drop as select %2 from %3 "
                                             "where false")
                                  .arg(target, columns, m_copyTable));
            temporary.commit();
        } catch (const Error&) {
            // The statements carry the tail themselves, so the fallback gives the same result
            // without the temporary table.
            writeByStatements();
            return;
        }
    }
    {
        // The block ends the CopyIn before the insert and the drop below run on the same
        // connection.
        CopyIn in(m_connection.database(), target, m_copyColumns);
        QVariantList row;
        row.reserve(m_columns);
        for (qsizetype i = 0; i < m_values.size(); i += m_columns) {
            row.clear();
            for (int c = 0; c < m_columns; ++c)
                row << engine.toEngine(toStored(m_values[i + c]));
            in.add(row);
        }
        in.finish();
    }
    if (!m_tail.isEmpty()) {
        // The tail applies to this one insert as it would to a batch statement. With "on conflict
        // do nothing", rows already present are skipped. QString::arg fills both %2 with the
        // column list.
        m_connection.exec(QStringLiteral("insert into %1 (%2) select %2 from %3 %4")
                              .arg(m_copyTable, columns, target, m_tail));
        m_connection.exec(QStringLiteral("drop table ") + target);
    }
    // Counts the rows sent, not the rows a tail let through; write() counts the same way.
    m_written += rows;
    m_values.clear();
}

// Builds head, " values ", one tuple per row, then the tail. With 2 columns and 3 rows the middle
// is "(?,?), (?,?), (?,?)".
void BatchInsert::write() {
    const auto rows = int(m_values.size() / m_columns);
    const auto sql = [&] {
        const QString tuple = u'(' + QStringList(m_columns, QStringLiteral("?")).join(u',') + u')';
        return m_head + QStringLiteral(" values ") + QStringList(rows, tuple).join(QStringLiteral(", ")) +
               (m_tail.isEmpty() ? QString() : u' ' + m_tail);
    };
    // Only a full batch reuses the cached statement, which is prepared on first use. A shorter
    // remainder has a different tuple count, so it is prepared, run and dropped each time.
    if (rows == m_batch) {
        if (!m_full)
            m_full.emplace(m_connection, sql());
        m_full->run(m_values);
    } else {
        PreparedStatement(m_connection, sql()).run(m_values);
    }
    m_written += rows;
    m_values.clear();
}

// Tries PostgresRows first: Returned runs the statement whole, and the other kinds open it,
// reading ahead when asked. When that gives no result, the SQLite path or the QSqlQuery path runs
// instead.
Reader::Reader(Connection& connection, const QString& sql, const QVariantList& values, Rows rows)
    : m_sql(sql) {
    const QString text = prepareNamed(sql).sql;
    const Engine& engine = connection.engine();
    QVariantList engineValues;
    engineValues.reserve(values.size());
    for (const QVariant& v : values)
        engineValues << engine.toEngine(toStored(v));
    m_rows = rows == Rows::Returned
                 ? PostgresRows::runWhole(connection, text, engineValues)
                 : PostgresRows::open(connection, text, engineValues, rows == Rows::ReadAhead);
    if (m_rows)
        return;
    if (isSqliteHandle(connection.database())) {
        // Run at once, as the driver runs a query: the first step takes the
        // read's snapshot and meets any error.
        m_sqlite = std::make_unique<SqliteStatement>(connection.database(), text);
        m_sqlite->bind(engineValues);
        // The constructor's step is kept here so the first next() hands it over without stepping
        // again.
        m_firstRow = m_sqlite->step();
        return;
    }
    m_query = QSqlQuery(connection.database());
    m_query.setForwardOnly(true);
    Connection::check(m_query.prepare(text), m_query, sql);
    for (int i = 0; i < engineValues.size(); ++i)
        m_query.bindValue(i, engineValues[i]);
    Connection::check(m_query.exec(), m_query, sql);
    // Records which columns the server sends as numeric text, so value() can keep their exact
    // decimals.
    m_textNumerics = PostgresRows::textNumerics(m_query);
}

Reader::~Reader() = default;

// On SQLite the first call returns the step the constructor took, later calls step again, and once
// a call finds no row every further call returns false without stepping the reset statement.
bool Reader::next() {
    if (m_rows)
        return m_rows->next();
    if (!m_sqlite)
        return m_query.next();
    bool row = false;
    switch (m_step) {
    case Step::First:
        row = m_firstRow;
        break;
    case Step::Row:
        row = m_sqlite->step();
        break;
    case Step::Done:
        return false;
    }
    m_step = row ? Step::Row : Step::Done;
    // Done: the statement lets go of its snapshot, as the driver's does.
    if (!row)
        m_sqlite->reset();
    return row;
}

namespace {

// A null statement never matches, so callers on the other paths fall through.
bool sqliteIs(const SqliteStatement* s, int column, SqliteStatement::Type type) {
    return s && s->type(column) == type;
}

} // namespace

QVariant Reader::value(int column) const {
    if (m_rows)
        return m_rows->value(column);
    if (!m_sqlite) {
        // A server's exact decimal, never through a double.
        const bool numeric =
            column >= 0 && std::size_t(column) < m_textNumerics.size() && m_textNumerics[std::size_t(column)];
        return PostgresRows::driverValue(m_query.value(column), numeric);
    }
    // As the Qt driver gives them.
    switch (m_sqlite->type(column)) {
    case SqliteStatement::Type::Integer:
        return QVariant(m_sqlite->integer(column));
    case SqliteStatement::Type::Real:
        return QVariant(m_sqlite->real(column));
    case SqliteStatement::Type::Text:
        return QVariant(QString::fromUtf8(m_sqlite->text(column)));
    case SqliteStatement::Type::Blob:
        return QVariant(m_sqlite->blob(column).toByteArray());
    case SqliteStatement::Type::Null:
        break;
    }
    // The driver's null is a null text whatever the column.
    return QVariant(QMetaType::fromType<QString>());
}

// On the PostgresRows path nullness comes from the raw row; on the QSqlQuery path it comes from
// the driver.
bool Reader::isNull(int column) const {
    if (m_sqlite)
        return m_sqlite->type(column) == SqliteStatement::Type::Null;
    return m_rows ? m_rows->isNull(column) : m_query.isNull(column);
}

// Text columns are decoded straight from their raw UTF-8. Any other type goes through value() and
// toString(), and a null gives a null QString.
QString Reader::text(int column) const {
    if (m_rows && m_rows->type(column) == PostgresRows::Type::Text)
        return m_rows->isNull(column) ? QString() : QString::fromUtf8(m_rows->raw(column));
    if (sqliteIs(m_sqlite.get(), column, SqliteStatement::Type::Text))
        return QString::fromUtf8(m_sqlite->text(column));
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

namespace {

// Whether UTF-8 `bytes` hold the text `s`; false when unsure, and the
// caller then reads the text as usual.
bool sameText(QByteArrayView bytes, const QString& s) {
    // A null `same` never matches. Fewer bytes than UTF-16 units cannot encode `s`, since each
    // unit takes at least one byte.
    if (s.isNull() || bytes.size() < s.size())
        return false;
    // A longer text in UTF-8 holds other than plain ASCII.
    if (bytes.size() > s.size())
        return QAnyStringView::equal(QUtf8StringView(bytes), QStringView(s));
    // With equal lengths only plain ASCII can match: every byte must be below 0x80 and equal its
    // code unit, as the bytes of "AB" do against the text "AB".
    const QChar* c = s.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (uchar(bytes[i]) >= 0x80 || char16_t(uchar(bytes[i])) != c[i].unicode())
            return false;
    return true;
}

} // namespace

// Returns `same` itself only on an exact match against raw text; in every other case a new string
// is decoded.
QString Reader::text(int column, const QString& same) const {
    if (m_rows && m_rows->type(column) == PostgresRows::Type::Text && !m_rows->isNull(column) &&
        sameText(m_rows->raw(column), same))
        return same;
    if (sqliteIs(m_sqlite.get(), column, SqliteStatement::Type::Text) &&
        sameText(m_sqlite->text(column), same))
        return same;
    return text(column);
}

// For raw text the view points into the row's own bytes. Otherwise it points into m_utf8, which
// the next such call replaces.
QByteArrayView Reader::utf8(int column) const {
    if (m_rows && m_rows->type(column) == PostgresRows::Type::Text)
        return m_rows->raw(column);
    if (sqliteIs(m_sqlite.get(), column, SqliteStatement::Type::Text))
        return m_sqlite->text(column);
    m_utf8 = text(column).toUtf8();
    return m_utf8;
}

// The int cast keeps only values within int range; integer64 also takes big-integer columns.
int Reader::integer(int column) const {
    if (m_rows && m_rows->type(column) == PostgresRows::Type::Integer)
        return int(PostgresRows::wholeNumber(m_rows->raw(column)));
    if (sqliteIs(m_sqlite.get(), column, SqliteStatement::Type::Integer))
        return int(m_sqlite->integer(column));
    return value(column).toInt();
}

qint64 Reader::integer64(int column) const {
    if (m_rows && (m_rows->type(column) == PostgresRows::Type::Integer ||
                   m_rows->type(column) == PostgresRows::Type::BigInteger))
        return PostgresRows::wholeNumber(m_rows->raw(column));
    if (sqliteIs(m_sqlite.get(), column, SqliteStatement::Type::Integer))
        return m_sqlite->integer(column);
    return value(column).toLongLong();
}

// An empty column gives a default Money.
Money Reader::money(int column) const {
    return moneyOrEmpty(column).value_or(Money());
}

namespace {

// A money or rate column: on a server the whole number as it sent it
// (integers, and numeric values without a fraction: a sum of integers),
// else through the layer's stored-value check.
template <typename T>
std::optional<T> storedWhole(const Reader& reader, const PostgresRows* rows, const SqliteStatement* sqlite,
                             int column, Kind kind, T (*fromWhole)(qint64)) {
    // A SQLite integer becomes the amount directly: 12345 through Money::fromCents. A real or text
    // value falls through to fromStored.
    if (sqlite) {
        // Kept as a whole number by this layer; anything else is checked.
        switch (sqlite->type(column)) {
        case SqliteStatement::Type::Null:
            return std::nullopt;
        case SqliteStatement::Type::Integer:
            return fromWhole(sqlite->integer(column));
        default:
            break;
        }
    }
    if (rows) {
        if (rows->isNull(column))
            return std::nullopt;
        const PostgresRows::Type t = rows->type(column);
        if (t == PostgresRows::Type::Integer || t == PostgresRows::Type::BigInteger ||
            t == PostgresRows::Type::Real || t == PostgresRows::Type::Numeric) {
            bool ok = false;
            // Only a whole number read with ok set is taken, so a numeric "1500" is used as sent
            // and "15.25" falls back to fromStored.
            const qint64 n = PostgresRows::wholeNumber(rows->raw(column), &ok);
            if (ok)
                return fromWhole(n);
        }
    }
    // The fallback path converts through fromStored with the column's kind, and a null result
    // reads as empty.
    const QVariant v = fromStored(reader.value(column), kind);
    if (v.isNull())
        return std::nullopt;
    return v.value<T>();
}

} // namespace

std::optional<Money> Reader::moneyOrEmpty(int column) const {
    return storedWhole<Money>(*this, m_rows.get(), m_sqlite.get(), column, Kind::Money, &Money::fromCents);
}

std::optional<Rate> Reader::rate(int column) const {
    return storedWhole<Rate>(*this, m_rows.get(), m_sqlite.get(), column, Kind::Rate, &Rate::fromMicros);
}

// A date kept as text is parsed by readDateText into a QDateTime built with Qt::UTC. Text the
// reader refuses, and any value that is not text, go to Engine::parseDateTime.
QDateTime Reader::dateTime(int column) const {
    if (isNull(column))
        return QDateTime();
    QDate date;
    QTime time;
    if (m_rows) {
        if (readDateText(m_rows->raw(column), date, time))
            return QDateTime(date, time, Qt::UTC);
    } else if (m_sqlite) {
        if (m_sqlite->type(column) == SqliteStatement::Type::Text &&
            readDateText(m_sqlite->text(column), date, time))
            return QDateTime(date, time, Qt::UTC);
    } else {
        const QVariant v = m_query.value(column);
        if (v.typeId() == QMetaType::QString && readDateText(QStringView(v.toString()), date, time))
            return QDateTime(date, time, Qt::UTC);
    }
    return Engine::parseDateTime(value(column));
}

} // namespace db
