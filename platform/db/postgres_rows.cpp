#include "platform/db/postgres_rows.h"

#include "platform/db/connection.h"
#include "platform/db/datetext.h"
#include "platform/db/error.h"
#include "platform/db/postgres_engine.h"
#include "platform/db/postgres_handle.h"
#include "platform/db/rowsink.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace db {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
};

PostgresRows::Type typeOf(Oid oid) {
    using T = PostgresRows::Type;
    switch (oid) {
    case kBool:
        return T::Bool;
    case kBytea:
        return T::Bytes;
    case kInt8:
        return T::BigInteger;
    case kInt2:
    case kInt4:
    case kOid:
        return T::Integer;
    case kFloat4:
    case kFloat8:
        return T::Real;
    case kNumeric:
        return T::Numeric;
    case kDate:
        return T::Date;
    case kTime:
    case kTimeTz:
        return T::Time;
    case kTimestamp:
    case kTimestampTz:
        return T::DateTime;
    default:
        return T::Text;
    }
}

} // namespace

QMetaType PostgresRows::metaType(Type type) {
    using T = Type;
    switch (type) {
    case T::Bool:
        return QMetaType(QMetaType::Bool);
    case T::Bytes:
        return QMetaType(QMetaType::QByteArray);
    case T::BigInteger:
    case T::Numeric:
        return QMetaType(QMetaType::LongLong);
    case T::Integer:
        return QMetaType(QMetaType::Int);
    case T::Real:
        return QMetaType(QMetaType::Double);
    case T::Date:
        return QMetaType(QMetaType::QDate);
    case T::Time:
        return QMetaType(QMetaType::QTime);
    case T::DateTime:
        return QMetaType(QMetaType::QDateTime);
    case T::Text:
        break;
    }
    return QMetaType(QMetaType::QString);
}

namespace {

// The statement with PostgreSQL's numbered placeholders: every "?" outside
// quoted text, quoted names and comments becomes $1, $2, ... in order.
QByteArray numbered(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            out += c;
            for (++i; i < size; ++i) {
                out += sql[i];
                if (sql[i] == c) {
                    if (i + 1 < size && sql[i + 1] == c) {
                        out += sql[++i];
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
            while (i < size && sql[i] != u'\n')
                out += sql[i++];
            if (i < size)
                out += sql[i];
            continue;
        }
        if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// One parameter in the server's text form, or bytes; null stays null.
struct Parameter {
    QByteArray data;
    bool null = false;
    bool binary = false;
};

Parameter parameterOf(const QVariant& v) {
    Parameter p;
    if (!v.isValid() || v.isNull()) {
        p.null = true;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        p.data = v.toByteArray();
        p.binary = true;
        break;
    case QMetaType::Bool:
        p.data = v.toBool() ? "1" : "0";
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        p.data = QByteArray::number(v.toDouble(), 'g', std::numeric_limits<double>::max_digits10);
        break;
    default:
        p.data = v.toString().toUtf8();
        break;
    }
    return p;
}

// The parameters of a statement as PQexecParams takes them.
class Parameters {
public:
    explicit Parameters(const QVariantList& values) {
        m_parameters.reserve(std::size_t(values.size()));
        for (const QVariant& v : values)
            m_parameters.push_back(parameterOf(v));
        for (const Parameter& p : m_parameters) {
            m_data.push_back(p.null ? nullptr : p.data.constData());
            m_lengths.push_back(int(p.data.size()));
            m_formats.push_back(p.binary ? 1 : 0);
        }
    }
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;
    int count() const { return int(m_parameters.size()); }
    const char* const* data() const { return m_data.data(); }
    const int* lengths() const { return m_lengths.data(); }
    const int* formats() const { return m_formats.data(); }

private:
    std::vector<Parameter> m_parameters;
    std::vector<const char*> m_data;
    std::vector<int> m_lengths, m_formats;
};

QString serverMessage(const PGresult* result, PGconn* connection) {
    const char* m = result ? PQresultErrorMessage(result) : nullptr;
    if (!m || !*m)
        m = PQerrorMessage(connection);
    return QString::fromUtf8(m).trimmed();
}

QString sqlState(const PGresult* result) {
    const char* s = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QString::fromLatin1(s) : QString();
}

QAtomicInteger<quint64> g_cursors;

// The first batch is small, so a read of a few rows takes no more than it
// needs; later ones are large, so a read of many takes few exchanges.
constexpr int kFirstBatch = 1000;
constexpr int kBatch = 8000;
// Read ahead, the exchanges overlap with the work on the rows, and a batch
// is kept to about this many bytes as libpq holds it. Each batch is a
// statement the server runs (batches of a few hundred rows cost a year's
// list about a tenth more of the server's time than batches of two
// thousand); batches of megabytes had the server wait on the client and
// took longer again, and are new memory each time (the allocator hands a
// freed one back to the system).
constexpr int kFirstReadAhead = 256;
constexpr qsizetype kReadAheadBytes = 512 * 1024;

// `statement` run with `values` as its parameters, their types left to the
// server, which takes them from where they stand, as it does for a prepared
// statement; its result, or db::Error naming `sql` when the server answers
// other than `expected`.
PGresult* execute(PGconn* c, const QByteArray& statement, const QString& sql, const QVariantList& values,
                  ExecStatusType expected) {
    const Parameters parameters(values);
    PGresult* r = PQexecParams(c, statement.constData(), parameters.count(), nullptr, parameters.data(),
                               parameters.lengths(), parameters.formats(), 0);
    if (PQresultStatus(r) != expected) {
        const Error e(QStringLiteral("%1: %2").arg(sql, serverMessage(r, c)), sqlState(r));
        PQclear(r);
        throw e;
    }
    return r;
}

} // namespace

std::unique_ptr<PostgresRows> PostgresRows::open(Connection& connection, const QString& sql,
                                                 const QVariantList& values, bool readAhead) {
    if (!connection.inTransaction())
        return nullptr;
    PGconn* c = pgConnection(connection.database());
    if (!c)
        return nullptr;
    std::unique_ptr<PostgresRows> rows(new PostgresRows(c, sql));
    rows->m_readAhead = readAhead;
    rows->m_cursor = "kestrel_rows_" + QByteArray::number(g_cursors.fetchAndAddRelaxed(1) + 1);

    rows->m_closed = true; // until the cursor is open
    PQclear(execute(c, "DECLARE " + rows->m_cursor + " NO SCROLL CURSOR FOR " + numbered(sql), sql, values,
                    PGRES_COMMAND_OK));
    rows->m_closed = false;
    return rows;
}

std::unique_ptr<PostgresRows> PostgresRows::runWhole(Connection& connection, const QString& sql,
                                                     const QVariantList& values) {
    PGconn* c = pgConnection(connection.database());
    if (!c)
        return nullptr;
    std::unique_ptr<PostgresRows> rows(new PostgresRows(c, sql));
    // No cursor: every row is in the one result.
    rows->m_exhausted = true;
    rows->m_closed = true;
    PGresult* r = execute(c, numbered(sql), sql, values, PGRES_TUPLES_OK);
    rows->m_batch = r;
    rows->m_rows = PQntuples(r);
    rows->takeColumns(r);
    return rows;
}

void PostgresRows::takeColumns(const void* result) {
    if (!m_types.empty())
        return;
    const auto* r = static_cast<const PGresult*>(result);
    const int n = PQnfields(r);
    m_types.reserve(std::size_t(n));
    m_names.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        m_types.push_back(typeOf(PQftype(r, i)));
        m_names.push_back(QString::fromUtf8(PQfname(r, i)));
    }
}

PostgresRows::~PostgresRows() {
    PQclear(static_cast<PGresult*>(m_batch));
    auto* c = static_cast<PGconn*>(m_connection);
    // A batch asked for ahead and not taken is taken now, so the connection
    // is free for the next statement.
    if (m_pending)
        while (PGresult* r = PQgetResult(c))
            PQclear(r);
    if (m_closed)
        return;
    // Left before its last row. The cursor ends with its transaction; while
    // that still runs, and the cursor is still there (a savepoint rolled
    // back since would have closed it), it is closed now.
    if (PQtransactionStatus(c) != PQTRANS_INTRANS)
        return;
    const char* name[] = {m_cursor.constData()};
    PGresult* r =
        PQexecParams(c, "select 1 from pg_cursors where name = $1", 1, nullptr, name, nullptr, nullptr, 0);
    const bool open = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    PQclear(r);
    if (open)
        PQclear(PQexec(c, ("CLOSE " + m_cursor).constData()));
}

void PostgresRows::close() {
    m_closed = true;
    auto* c = static_cast<PGconn*>(m_connection);
    PGresult* r = PQexec(c, ("CLOSE " + m_cursor).constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        const Error e(QStringLiteral("%1: %2").arg(m_sql, serverMessage(r, c)), sqlState(r));
        PQclear(r);
        throw e;
    }
    PQclear(r);
}

QByteArray PostgresRows::fetchSql() const {
    return "FETCH FORWARD " + QByteArray::number(m_wanted) + " FROM " + m_cursor;
}

// The rows of the next batch, from what those of this one took.
void PostgresRows::sizeNextBatch() {
    if (!m_readAhead) {
        m_wanted = kBatch;
        return;
    }
    // The first batch tells the width of a row; the others keep its size.
    if (m_fetches > 1)
        return;
    const auto* r = static_cast<const PGresult*>(m_batch);
    const int columns = PQnfields(r);
    qsizetype bytes = 0;
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < columns; ++col)
            bytes += PQgetlength(r, row, col);
    // libpq keeps each value with a terminating zero and a length and
    // pointer beside it, and a pointer a row.
    const qsizetype perRow = bytes / std::max(m_rows, 1) + columns * qsizetype(1 + 16) + 8;
    m_wanted = int(std::clamp<qsizetype>(kReadAheadBytes / perRow, 64, kBatch));
}

void PostgresRows::askNext() {
    auto* c = static_cast<PGconn*>(m_connection);
    if (!PQsendQuery(c, fetchSql().constData())) {
        m_exhausted = true;
        m_closed = true;
        throw Error(QStringLiteral("%1: %2").arg(m_sql, serverMessage(nullptr, c)));
    }
    m_pending = true;
}

void PostgresRows::fetch() {
    auto* c = static_cast<PGconn*>(m_connection);
    PQclear(static_cast<PGresult*>(m_batch));
    m_batch = nullptr;
    m_rows = 0;
    m_row = -1;
    if (m_fetches == 0)
        m_wanted = m_readAhead ? kFirstReadAhead : kFirstBatch;
    const int wanted = m_wanted;
    PGresult* r = nullptr;
    if (m_pending) {
        // The batch asked for ahead: its result, then the end of it.
        r = PQgetResult(c);
        while (PGresult* more = PQgetResult(c))
            PQclear(more);
        m_pending = false;
    } else {
        r = PQexec(c, fetchSql().constData());
    }
    ++m_fetches;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const Error e(QStringLiteral("%1: %2").arg(m_sql, serverMessage(r, c)), sqlState(r));
        PQclear(r);
        m_exhausted = true;
        m_closed = true; // the transaction is spoilt; it ends with it
        throw e;
    }
    m_batch = r;
    m_rows = PQntuples(r);
    takeColumns(r);
    if (m_rows < wanted) {
        m_exhausted = true;
        close();
        return;
    }
    sizeNextBatch();
    if (m_readAhead)
        askNext();
}

bool PostgresRows::next() {
    if (m_row + 1 < m_rows) {
        ++m_row;
        return true;
    }
    if (m_exhausted)
        return false;
    fetch();
    if (m_rows == 0)
        return false;
    m_row = 0;
    return true;
}

bool PostgresRows::isNull(int column) const {
    return m_row < 0 || PQgetisnull(static_cast<const PGresult*>(m_batch), m_row, column);
}

QByteArrayView PostgresRows::raw(int column) const {
    if (m_row < 0)
        return {};
    const auto* r = static_cast<const PGresult*>(m_batch);
    return QByteArrayView(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column));
}

qint64 PostgresRows::wholeNumber(QByteArrayView text, bool* ok) {
    // Up to 18 digits after an optional minus: no overflow, nothing else to
    // read.
    const qsizetype first = !text.isEmpty() && text[0] == '-' ? 1 : 0;
    const qsizetype digits = text.size() - first;
    if (digits > 0 && digits <= 18) {
        qint64 n = 0;
        qsizetype i = first;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                break;
            n = n * 10 + (c - '0');
        }
        if (i == text.size()) {
            if (ok)
                *ok = true;
            return first ? -n : n;
        }
    }
    return text.toLongLong(ok);
}

namespace {

bool allDigits(QByteArrayView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

QVariant PostgresRows::exactNumber(QByteArrayView text) {
    bool whole = false;
    const qint64 n = PostgresRows::wholeNumber(text, &whole);
    if (whole)
        return n;
    if (allDigits(!text.isEmpty() && text[0] == '-' ? text.sliced(1) : text))
        return QString::fromLatin1(text);
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(QString::fromLatin1(text));
}

std::vector<bool> PostgresRows::textNumerics(const QSqlQuery& query) {
    std::vector<bool> out;
    const bool asText = query.driver() && query.driver()->numericalPrecisionPolicy() == QSql::HighPrecision;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        out.push_back(asText && record.field(i).metaType().id() == QMetaType::Double);
    return out;
}

QVariant PostgresRows::driverValue(const QVariant& value, bool textNumeric) {
    if (textNumeric && value.typeId() == QMetaType::QString && !value.isNull())
        return exactNumber(value.toString().toLatin1());
    return value;
}

QVariant PostgresRows::value(int column) const {
    if (column < 0 || column >= int(m_types.size()) || m_row < 0)
        return QVariant();
    const Type t = type(column);
    if (isNull(column))
        return QVariant(metaType(t), nullptr);
    const QByteArrayView text = raw(column);
    switch (t) {
    case Type::Text:
        return QString::fromUtf8(text);
    case Type::Integer:
        return int(wholeNumber(text));
    case Type::BigInteger:
        return wholeNumber(text);
    case Type::Numeric:
        return exactNumber(text);
    case Type::Real: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
        if (text.compare("NaN", Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        if (text.compare("Infinity", Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::infinity();
        if (text.compare("-Infinity", Qt::CaseInsensitive) == 0)
            return -std::numeric_limits<double>::infinity();
        return QVariant();
    }
    case Type::Bool:
        return !text.isEmpty() && text[0] == 't';
    case Type::Date:
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case Type::Time:
        return QTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    case Type::DateTime: {
        // A stored date is a date and a time of day, with no zone: held as
        // such, not moved by the time zone of this computer.
        QDate date;
        QTime time;
        if (readDateText(text, date, time))
            return QDateTime(date, time, Qt::UTC);
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    }
    case Type::Bytes: {
        size_t length = 0;
        const QByteArray escaped = text.toByteArray();
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(escaped.constData()), &length);
        if (!bytes)
            return QVariant();
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    }
    return QVariant();
}

namespace {

// The rows of a select through one cursor, outside a transaction in one
// read snapshot of their own: the driver's own way hands a million rows
// over one at a time, each in a result of its own and every value as a
// variant. Each cell goes to the sink as the driver would type it. Nothing
// else runs on the connection until the last row is in or the feed is gone:
// the server reads each batch while the one before is taken in.
class PostgresFeed : public RowFeed {
public:
    // `keep` is held for as long as the feed reads on it.
    PostgresFeed(Connection& connection, const QString& sql, const QVariantList& values,
                 std::shared_ptr<Connection> keep = nullptr)
        : m_keep(std::move(keep)), m_read(connection), m_rows(open(connection, sql, values, bool(m_keep))) {}
    bool opened() const { return bool(m_rows); }
    bool feed(RowSink& sink, int rows) override;

private:
    static std::unique_ptr<PostgresRows> open(Connection& connection, const QString& sql,
                                              const QVariantList& values, bool shown) {
        // A list shown as it comes is planned for its first rows (the
        // session plans for the last), and not compiled first: the plan of
        // a year's lines in voucher order through an index is costed high
        // enough for the server to compile it, which takes a tenth of a
        // second before the first row and gains nothing on rows that are
        // only handed over.
        if (shown) {
            connection.exec(QStringLiteral("SET LOCAL cursor_tuple_fraction = 0.1"));
            connection.exec(QStringLiteral("SET LOCAL jit = off"));
        }
        return PostgresRows::open(connection, sql, values, true);
    }
    void columns(RowSink& sink);

    std::shared_ptr<Connection> m_keep;
    // The cursor is closed before the snapshot ends.
    const ConsistentRead m_read;
    const std::unique_ptr<PostgresRows> m_rows;
    bool m_started = false;
    bool m_more = false;    // a row is there to hand, or may be
    bool m_advance = false; // the row was handed: the next is to be read
    QList<QMetaType::Type> m_types;
    // Per column, the text of the last stamp and what it read as: the lines
    // of a voucher share their date.
    std::vector<QByteArray> m_lastStamp;
    std::vector<std::pair<QDate, QTime>> m_lastRead;
};

void PostgresFeed::columns(RowSink& sink) {
    m_started = true;
    m_more = m_rows->next();
    const int columns = m_rows->columnCount();
    QStringList names;
    for (int col = 0; col < columns; ++col) {
        names << m_rows->columnName(col);
        m_types << QMetaType::Type(PostgresRows::metaType(m_rows->type(col)).id());
    }
    sink.columns(names, m_types);
    m_lastStamp.resize(std::size_t(columns));
    m_lastRead.resize(std::size_t(columns));
}

bool PostgresFeed::feed(RowSink& sink, int rows) {
    using Type = PostgresRows::Type;
    if (!m_started)
        columns(sink);
    const int columns = int(m_types.size());
    for (int n = 0; n < rows; ++n) {
        // The next row is asked for only when it is wanted: the batch it
        // may be in is not waited for at the end of this one.
        if (m_advance) {
            m_more = m_rows->next();
            m_advance = false;
        }
        if (!m_more)
            break;
        for (int col = 0; col < columns; ++col) {
            const Type t = m_rows->type(col);
            const QByteArrayView v = m_rows->raw(col);
            // A null comes as an empty text; only an empty one may be null.
            if (v.isEmpty() && m_rows->isNull(col)) {
                sink.null(col, m_types[col]);
                continue;
            }
            switch (t) {
            case Type::Text:
                sink.textUtf8(col, v.data(), v.size());
                break;
            case Type::Integer:
                sink.integer(col, PostgresRows::wholeNumber(v), QMetaType::Int);
                break;
            case Type::BigInteger: {
                // The driver gives a bigint that is not negative as an
                // unsigned number.
                const qint64 x = PostgresRows::wholeNumber(v);
                sink.integer(col, x, x < 0 ? QMetaType::LongLong : QMetaType::ULongLong);
                break;
            }
            case Type::Bool:
                sink.integer(col, !v.isEmpty() && v[0] == 't' ? 1 : 0, QMetaType::Bool);
                break;
            case Type::Real:
                sink.real(col, m_rows->value(col).toDouble());
                break;
            case Type::Numeric: {
                bool whole = false;
                const qint64 x = PostgresRows::wholeNumber(v, &whole);
                if (whole)
                    sink.integer(col, x, QMetaType::LongLong);
                else
                    sink.value(col, PostgresRows::exactNumber(v));
                break;
            }
            case Type::DateTime: {
                // A date and a time of day with no zone, as value() holds it.
                auto& [date, time] = m_lastRead[std::size_t(col)];
                QByteArray& last = m_lastStamp[std::size_t(col)];
                if (v != QByteArrayView(last)) {
                    if (!readDateText(v, date, time)) {
                        last.clear();
                        sink.value(col, m_rows->value(col));
                        break;
                    }
                    last = v.toByteArray();
                }
                sink.dateTime(col, date, time, Qt::UTC);
                break;
            }
            case Type::Date:
            case Type::Time:
            case Type::Bytes:
                sink.value(col, m_rows->value(col));
                break;
            }
        }
        sink.endRow();
        m_advance = true;
    }
    return m_more;
}

} // namespace

bool PostgresEngine::readRows(Connection& connection, const QString& sql, const QVariantList& values,
                              RowSink& sink) const {
    if (!pgConnection(connection.database()))
        return false;
    PostgresFeed feed(connection, sql, values);
    if (!feed.opened())
        return false;
    feed.feed(sink, std::numeric_limits<int>::max());
    return true;
}

std::unique_ptr<RowFeed> PostgresEngine::feedRows(Connection& connection, const QString& sql,
                                                  const QVariantList& values) const {
    if (!pgConnection(connection.database()))
        return nullptr;
    return feedOnReader(connection,
                        [&](const std::shared_ptr<Connection>& reader) -> std::unique_ptr<RowFeed> {
                            auto feed = std::make_unique<PostgresFeed>(*reader, sql, values, reader);
                            if (!feed->opened())
                                return nullptr;
                            return feed;
                        });
}

} // namespace db
