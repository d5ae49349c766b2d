#include "postgres_copy.h"

#include "postgres_handle.h"

#include <QSqlDriver>

namespace db {

namespace {

Error serverError(PGconn* connection, const char* what) {
    return Error(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                              QString::fromUtf8(PQerrorMessage(connection)).trimmed()));
}

// Text of one value in COPY's text format: backslash, tab, newline and
// carriage return escaped, null as \N.
void appendValue(QByteArray& out, const QVariant& value) {
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        // bytea in its hex form; the escaping below doubles its backslash.
        text = "\\x" + value.toByteArray().toHex();
        break;
    case QMetaType::Bool:
        text = value.toBool() ? "1" : "0";
        break;
    default:
        text = value.toString().toUtf8();
        break;
    }
    for (const char c : std::as_const(text)) {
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

constexpr qsizetype kChunk = 256 * 1024;

} // namespace

PGconn* pgConnection(const QSqlDatabase& database) {
    if (database.driverName() != QLatin1String("QPSQL") || !database.isOpen())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // The driver hands its PGconn over under the name of the struct behind it.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool canCopyIn(const QSqlDatabase& database) {
    return pgConnection(database) != nullptr;
}

CopyIn::CopyIn(const QSqlDatabase& database, const QString& quotedTable, const QStringList& quotedColumns) {
    PGconn* c = pgConnection(database);
    if (!c)
        throw Error(QStringLiteral("COPY needs an open PostgreSQL connection"));
    m_connection = c;
    const QByteArray sql = (QStringLiteral("COPY ") + quotedTable + QStringLiteral(" (") +
                            quotedColumns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"))
                               .toUtf8();
    PGresult* r = PQexec(c, sql.constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!started)
        throw serverError(c, "COPY");
    m_open = true;
    m_buffer.reserve(kChunk + 4096);
}

CopyIn::~CopyIn() {
    if (!m_open)
        return;
    // Abandoned (an exception on the way): the server ends the copy with an
    // error and the transaction around it is rolled back by its owner.
    auto* c = static_cast<PGconn*>(m_connection);
    PQputCopyEnd(c, "abandoned");
    while (PGresult* r = PQgetResult(c))
        PQclear(r);
}

void CopyIn::add(const QVariantList& row) {
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            m_buffer += '\t';
        appendValue(m_buffer, row[i]);
    }
    m_buffer += '\n';
    if (m_buffer.size() >= kChunk)
        send();
}

void CopyIn::send() {
    auto* c = static_cast<PGconn*>(m_connection);
    if (!m_buffer.isEmpty() && PQputCopyData(c, m_buffer.constData(), int(m_buffer.size())) != 1)
        throw serverError(c, "COPY");
    m_buffer.clear();
}

void CopyIn::finish() {
    auto* c = static_cast<PGconn*>(m_connection);
    send();
    m_open = false;
    if (PQputCopyEnd(c, nullptr) != 1)
        throw serverError(c, "COPY");
    bool ok = true;
    QString message;
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    if (!ok)
        throw Error(QStringLiteral("COPY: ") + message);
}

} // namespace db
