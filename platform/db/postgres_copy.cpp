/*
 * Streams rows into and out of a PostgreSQL connection through libpq's COPY protocol, using the
 * PGconn taken from an open QPSQL QSqlDatabase. CopyIn's constructor issues COPY ... FROM STDIN.
 * Each value then goes through separate() into m_buffer in text or binary form, endRow() closes
 * the row, and send() pushes the buffer once it reaches kChunk. finish() sends the rest, ends the
 * copy and checks the server's results. CopyOut issues COPY (query) TO STDOUT, and each next()
 * fetches one row, splits it at tabs and unescapes its values into m_row, recording where each
 * ends. Both destructors settle a copy left open so the connection can take the next statement.
 */
#include "platform/db/postgres_copy.h"

#include "platform/db/postgres_handle.h"

#include <QSqlDriver>

#include <cctype>
#include <cstring>

namespace db {

namespace {

// PQerrorMessage is the connection's latest error, trimmed of its closing newline.
Error serverError(PGconn* connection, const char* what) {
    return Error(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                              QString::fromUtf8(PQerrorMessage(connection)).trimmed()));
}

// Text of one value in COPY's text format: backslash, tab, newline and
// carriage return escaped.
void appendEscaped(QByteArray& out, QByteArrayView text) {
    // Escaping the backslash is what keeps a value's text from ever reading as the null marker \N:
    // a value "a\tb" goes out as a, backslash, t, b.
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// The buffer is flushed once a row brings it to 256 KiB; the constructor reserves 4096 bytes
// beyond that.
constexpr qsizetype kChunk = 256 * 1024;

// Reads the results that end a COPY; false, with the server's message, when
// one of them is a failure.
bool finishedResults(PGconn* connection, QString* message) {
    bool ok = true;
    // PQgetResult gives null after the last result; every result is cleared, and message keeps the
    // last failure's text.
    while (PGresult* r = PQgetResult(connection)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            *message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    return ok;
}

// A value of COPY's text format as its text: the escapes undone.
void appendUnescaped(QByteArray& out, const char* from, const char* to) {
    while (from < to) {
        // The run up to the next escape at once.
        const char* escape = static_cast<const char*>(std::memchr(from, '\\', std::size_t(to - from)));
        const char* plain = escape ? escape : to;
        out.append(from, plain - from);
        from = plain;
        if (from == to)
            break;
        const char c = *from++;
        // A backslash that is the value's last byte is kept as it is.
        if (c != '\\' || from == to) {
            out += c;
            continue;
        }
        const char e = *from++;
        switch (e) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            // For example "\101" gives 65, 'A'.
            if (e >= '0' && e <= '7') { // up to three octal digits
                int v = e - '0';
                for (int i = 0; i < 2 && from < to && *from >= '0' && *from <= '7'; ++i)
                    v = v * 8 + (*from++ - '0');
                out += char(v);
            } else if (e == 'x' && from < to && std::isxdigit(uchar(*from))) { // one or two hex digits
                int v = 0;
                for (int i = 0; i < 2 && from < to && std::isxdigit(uchar(*from)); ++i) {
                    const char d = char(std::tolower(uchar(*from++)));
                    v = v * 16 + (d <= '9' ? d - '0' : d - 'a' + 10);
                }
                out += char(v);
            } else {
                // "\\" yields one backslash. "\N" yields 'N' here, since null is recognised in
                // next() only for a whole value.
                out += e; // the character itself, a backslash among them
            }
        }
    }
}

} // namespace

// Null for any other driver or a closed database, so callers such as canCopyIn() can test for COPY
// support.
PGconn* pgConnection(const QSqlDatabase& database) {
    if (database.driverName() != QLatin1String("QPSQL") || !database.isOpen())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // The driver hands its PGconn over under the name of the struct behind it.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant holds the PGconn pointer itself; constData() points at that pointer.
    return *static_cast<PGconn* const*>(handle.constData());
}

namespace {

// The connection of `database` in the copy state `expected` after `sql`.
PGconn* startCopy(const QSqlDatabase& database, const QString& sql, ExecStatusType expected) {
    PGconn* c = pgConnection(database);
    if (!c)
        throw Error(QStringLiteral("COPY needs an open PostgreSQL connection"));
    // The COPY statement's result must be in the expected copy state; it is cleared before any
    // throw.
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool started = PQresultStatus(r) == expected;
    PQclear(r);
    if (!started)
        throw serverError(c, "COPY");
    return c;
}

} // namespace

bool canCopyIn(const QSqlDatabase& database) {
    return pgConnection(database) != nullptr;
}

CopyIn::CopyIn(const QSqlDatabase& database, const QString& quotedTable, const QStringList& quotedColumns,
               Format format)
    : m_format(format), m_columns(quotedColumns.size()) {
    m_connection = startCopy(database,
                             QStringLiteral("COPY ") + quotedTable + QStringLiteral(" (") +
                                 quotedColumns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN") +
                                 (format == Format::Binary ? QStringLiteral(" (FORMAT binary)") : QString()),
                             PGRES_COPY_IN);
    m_open = true;
    m_buffer.reserve(kChunk + 4096);
    if (format == Format::Binary) {
        // The signature, no flags, no header extension.
        m_buffer.append("PGCOPY\n\377\r\n\0", 11);
        appendBinary(0, 4);
        appendBinary(0, 4);
    }
}

// For example appendBinary(258, 2) writes the bytes 0x01 0x02.
void CopyIn::appendBinary(quint64 value, int bytes) {
    // Network byte order.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        m_buffer += char((value >> shift) & 0xff);
}

CopyIn::~CopyIn() {
    if (!m_open)
        return;
    // Abandoned (an exception on the way): the server ends the copy with an
    // error and the transaction around it is rolled back by its owner.
    auto* c = static_cast<PGconn*>(m_connection);
    // Ending with an error message makes the server fail the COPY; the results are then drained.
    PQputCopyEnd(c, "abandoned");
    while (PGresult* r = PQgetResult(c))
        PQclear(r);
}

void CopyIn::add(const QVariantList& row) {
    for (const QVariant& value : row) {
        if (value.isNull()) {
            addNull();
            continue;
        }
        // A bool goes through addInteger(), which in the binary format writes 8 bytes. Every type
        // not named here goes out as its UTF-8 text.
        switch (value.typeId()) {
        case QMetaType::QByteArray:
            addBytes(value.toByteArray());
            break;
        case QMetaType::Bool:
            addInteger(value.toBool() ? 1 : 0);
            break;
        default:
            addText(value.toString().toUtf8());
            break;
        }
    }
    endRow();
}

// Must run before each value. In the binary format the 16-bit field count is written before the
// row's first value; in the text format a tab goes before every value but the first.
void CopyIn::separate() {
    if (m_format == Format::Binary) {
        // A row starts with the number of its values.
        if (!m_rowStarted)
            appendBinary(quint64(m_columns), 2);
    } else if (m_rowStarted) {
        m_buffer += '\t';
    }
    m_rowStarted = true;
}

void CopyIn::addNull() {
    separate();
    // A length of -1 marks null in the binary format: quint64(-1) cut to four 0xff bytes.
    if (m_format == Format::Binary)
        appendBinary(quint64(-1), 4);
    else
        m_buffer += "\\N";
}

void CopyIn::addText(QByteArrayView utf8) {
    separate();
    if (m_format == Format::Binary) {
        appendBinary(quint64(utf8.size()), 4);
        m_buffer.append(utf8.data(), utf8.size());
    } else {
        appendEscaped(m_buffer, utf8);
    }
}

void CopyIn::addInteger(qint64 value) {
    // The two overloads call each other only across formats: binary goes to the 8-byte form, and
    // text goes back to decimal.
    if (m_format == Format::Binary)
        return addInteger(value, 8);
    separate();
    m_buffer += QByteArray::number(value);
}

void CopyIn::addInteger(qint64 value, int bytes) {
    if (m_format != Format::Binary)
        return addInteger(value);
    const int bits = bytes * 8 - 1;
    // bytes 2 gives bits 15, a range of -32768 to 32767, so 40000 throws. Eight bytes are not
    // checked, since every qint64 fits.
    if (bytes < 8 && (value < -(qint64(1) << bits) || value >= (qint64(1) << bits)))
        throw Error(QStringLiteral("COPY: %1 does not fit in %2 bytes").arg(value).arg(bytes));
    separate();
    appendBinary(quint64(bytes), 4);
    // A 4-byte length, then the value's low `bytes` bytes in two's complement.
    appendBinary(quint64(value), bytes);
}

// In the text format this becomes the number as decimal text, as does addDate().
void CopyIn::addTimestamp(qint64 microseconds) {
    addInteger(microseconds, 8);
}

void CopyIn::addDate(qint32 days) {
    addInteger(days, 4);
}

void CopyIn::addBytes(QByteArrayView bytes) {
    separate();
    if (m_format == Format::Binary) {
        appendBinary(quint64(bytes.size()), 4);
        m_buffer.append(bytes.data(), bytes.size());
        return;
    }
    // bytea in its hex form, its backslash escaped.
    m_buffer += "\\\\x";
    m_buffer += QByteArray::fromRawData(bytes.data(), bytes.size()).toHex();
}

void CopyIn::endRow() {
    if (m_format == Format::Text)
        m_buffer += '\n';
    m_rowStarted = false;
    if (m_buffer.size() >= kChunk)
        send();
}

void CopyIn::send() {
    auto* c = static_cast<PGconn*>(m_connection);
    // An empty buffer is not sent; PQputCopyData returns 1 once the data is queued.
    if (!m_buffer.isEmpty() && PQputCopyData(c, m_buffer.constData(), int(m_buffer.size())) != 1)
        throw serverError(c, "COPY");
    m_buffer.clear();
}

void CopyIn::finish() {
    auto* c = static_cast<PGconn*>(m_connection);
    // The trailer is a 16-bit field count of -1.
    if (m_format == Format::Binary)
        appendBinary(quint64(-1), 2); // the trailer
    send();
    // Cleared before PQputCopyEnd, so a throw below does not make the destructor end the copy a
    // second time.
    m_open = false;
    if (PQputCopyEnd(c, nullptr) != 1)
        throw serverError(c, "COPY");
    QString message;
    if (!finishedResults(c, &message))
        throw Error(QStringLiteral("COPY: ") + message);
}

CopyOut::CopyOut(const QSqlDatabase& database, const QString& query) {
    m_connection =
        startCopy(database, QStringLiteral("COPY (") + query + QStringLiteral(") TO STDOUT"), PGRES_COPY_OUT);
    m_open = true;
}

CopyOut::~CopyOut() {
    if (!m_open)
        return;
    // Left before the end (an exception on the way): the rest is read and
    // dropped, so that the connection can take the next statement.
    auto* c = static_cast<PGconn*>(m_connection);
    char* buffer = nullptr;
    // In blocking mode PQgetCopyData returns a row's length, -1 at the end of the copy, or -2 on
    // failure; the rows are freed unread.
    while (PQgetCopyData(c, &buffer, 0) > 0)
        PQfreemem(buffer);
    while (PGresult* r = PQgetResult(c))
        PQclear(r);
}

bool CopyOut::next() {
    if (!m_open)
        return false;
    auto* c = static_cast<PGconn*>(m_connection);
    char* buffer = nullptr;
    const int length = PQgetCopyData(c, &buffer, 0);
    if (length < 0) {
        m_open = false;
        QString message;
        // Success needs the end marker -1 and only command-ok results. A -2 with no result message
        // falls back to the connection's error.
        const bool ok = finishedResults(c, &message) && length == -1;
        if (!ok)
            throw Error(QStringLiteral("COPY: ") +
                        (message.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)) : message));
        return false;
    }
    // One row: values separated by tabs, ended by a newline.
    m_row.clear();
    m_ends.clear();
    // fill() keeps the bit array's size; it grows below only when a row has more values than any
    // before.
    m_nulls.fill(false);
    const char* end = buffer + length;
    // The row's closing newline is not part of its last value.
    if (end > buffer && end[-1] == '\n')
        --end;
    const char* from = buffer;
    for (;;) {
        const char* to = from;
        while (to < end && *to != '\t')
            ++to;
        // Only a whole value of exactly \N is null, while an escaped "\\N" has three bytes. An
        // empty line yields one empty value.
        const bool null = to - from == 2 && from[0] == '\\' && from[1] == 'N';
        if (!null)
            appendUnescaped(m_row, from, to);
        if (m_nulls.size() <= m_ends.size())
            m_nulls.resize(m_ends.size() + 1);
        m_nulls.setBit(m_ends.size(), null);
        // Row "a\t\N\tbc\n" gives m_row "abc", m_ends {1, 1, 3} and nulls {0, 1, 0}.
        m_ends << m_row.size();
        if (to == end)
            break;
        from = to + 1;
    }
    PQfreemem(buffer);
    return true;
}

QByteArrayView CopyOut::text(qsizetype column) const {
    // A value runs from the previous value's end to its own; column must be below size().
    const qsizetype from = column == 0 ? 0 : m_ends[column - 1];
    return QByteArrayView(m_row.constData() + from, m_ends[column] - from);
}

} // namespace db
