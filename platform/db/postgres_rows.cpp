// Many rows of a select read from PostgreSQL through a cursor, a batch of
// rows at a time, over the connection the Qt driver holds: the driver's own
// way hands a million rows over one at a time, each in a result of its own
// and every value as a variant. Each value comes out as the driver would
// give it; a column of a type read here in no such way leaves the read to
// the driver.

#include "connection.h"
#include "postgres_copy.h"
#include "postgres_engine.h"
#include "rowsink.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace db {

namespace {

// Type oids of the catalogue (pg_type.h).
enum Oid : unsigned {
    Bool = 16,
    Name = 19,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Text = 25,
    Float4 = 700,
    Float8 = 701,
    Bpchar = 1042,
    Varchar = 1043,
    Date = 1082,
    Timestamp = 1114,
    Numeric = 1700,
};

// The type of the driver's record field, and of its null; unknown for a
// column read here in no such way.
QMetaType::Type fieldType(unsigned oid) {
    switch (oid) {
    case Bool:
        return QMetaType::Bool;
    case Int8:
        return QMetaType::LongLong;
    case Int2:
    case Int4:
        return QMetaType::Int;
    case Name:
    case Text:
    case Bpchar:
    case Varchar:
        return QMetaType::QString;
    case Float4:
    case Float8:
    case Numeric:
        return QMetaType::Double;
    case Date:
        return QMetaType::QDate;
    case Timestamp:
        return QMetaType::QDateTime;
    default:
        return QMetaType::UnknownType;
    }
}

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

Result run(PGconn* c, const QByteArray& sql) {
    return Result(PQexec(c, sql.constData()), &PQclear);
}

bool succeeded(const Result& r) {
    const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// "?" placeholders (outside quotes and comments) numbered "$1", "$2", ...
QByteArray numbered(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            out += c;
            for (++i; i < sql.size(); ++i) {
                out += sql[i];
                if (sql[i] == c)
                    break;
            }
            continue;
        }
        if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n')
                out += sql[i++];
            if (i < sql.size())
                out += sql[i];
            continue;
        }
        if (c == u'?')
            out += u'$' + QString::number(++n);
        else
            out += c;
    }
    return out.toUtf8();
}

int digits(const char* s, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// "YYYY-MM-DD HH:MM:SS[.ffffff]" to the milliseconds the driver keeps.
bool readTimestamp(const char* s, int length, QDate& date, QTime& time) {
    if (length < 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return false;
    int ms = 0;
    if (length > 20 && s[19] == '.') {
        // The fraction rounded to milliseconds (never to the next second),
        // as the driver reads it.
        double fraction = 0, scale = 0.1;
        for (int i = 20; i < length; ++i, scale /= 10) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            fraction += (s[i] - '0') * scale;
        }
        ms = std::min(qRound(fraction * 1000.0), 999);
    } else if (length != 19) {
        return false;
    }
    date = QDate(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2));
    time = QTime(digits(s + 11, 2), digits(s + 14, 2), digits(s + 17, 2), ms);
    return date.isValid() && time.isValid();
}

// The cursor and the transaction or savepoint around it, given back when
// the read ends in any way.
class CursorScope {
public:
    CursorScope(PGconn* c, bool ownTransaction) : m_c(c), m_own(ownTransaction) {}
    ~CursorScope() {
        if (m_open)
            run(m_c, m_own ? QByteArrayLiteral("ROLLBACK")
                           : QByteArrayLiteral(
                                 "ROLLBACK TO SAVEPOINT kestrel_rows; RELEASE SAVEPOINT kestrel_rows"));
    }
    bool begin() {
        m_open = succeeded(run(m_c, m_own ? QByteArrayLiteral("BEGIN READ ONLY")
                                          : QByteArrayLiteral("SAVEPOINT kestrel_rows")));
        // Every row is read: the plan for all of them, not for the first.
        return m_open && succeeded(run(m_c, QByteArrayLiteral("SET LOCAL cursor_tuple_fraction = 1")));
    }
    bool end() {
        const bool ok = succeeded(run(m_c, QByteArrayLiteral("CLOSE kestrel_rows"))) &&
                        succeeded(run(m_c, m_own ? QByteArrayLiteral("COMMIT")
                                                 : QByteArrayLiteral("RELEASE SAVEPOINT kestrel_rows")));
        m_open = !ok;
        return ok;
    }

private:
    PGconn* m_c;
    bool m_own;
    bool m_open = false;
};

constexpr int kBatch = 20000;

} // namespace

bool PostgresEngine::readRows(Connection& connection, const QString& sql, const QVariantList& values,
                              RowSink& sink) const {
    PGconn* c = postgresConnection(connection.database());
    if (!c || PQtransactionStatus(c) == PQTRANS_INERROR || PQtransactionStatus(c) == PQTRANS_ACTIVE)
        return false;
    CursorScope scope(c, PQtransactionStatus(c) == PQTRANS_IDLE);
    if (!scope.begin())
        return false;
    // Values as text of unknown type, which the server reads in the type
    // the statement gives them, as it reads the driver's literals.
    std::vector<QByteArray> texts;
    std::vector<const char*> params;
    texts.reserve(std::size_t(values.size()));
    for (const QVariant& v : values) {
        if (!v.isValid() || v.isNull()) {
            params.push_back(nullptr);
            continue;
        }
        if (v.typeId() == QMetaType::QByteArray)
            return false;
        texts.push_back(v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "1" : "0")
                                                      : v.toString().toUtf8());
        params.push_back(texts.back().constData());
    }
    const QByteArray declare =
        QByteArrayLiteral("DECLARE kestrel_rows NO SCROLL CURSOR FOR ") + numbered(sql);
    // A statement the server refuses here (no select, a value it cannot
    // type) is left to the driver, which says why.
    if (!succeeded(Result(PQexecParams(c, declare.constData(), int(params.size()), nullptr, params.data(),
                                       nullptr, nullptr, 0),
                          &PQclear)))
        return false;
    const QByteArray fetch = QByteArrayLiteral("FETCH ") + QByteArray::number(kBatch) + " FROM kestrel_rows";
    std::vector<QMetaType::Type> types;
    std::vector<unsigned> oids;
    bool first = true;
    for (;;) {
        const Result batch = run(c, fetch);
        if (!succeeded(batch))
            throw Error(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(PQerrorMessage(c)).trimmed()),
                        QString::fromLatin1(PQresultErrorField(batch.get(), PG_DIAG_SQLSTATE)));
        PGresult* r = batch.get();
        const int columns = PQnfields(r);
        if (first) {
            first = false;
            QStringList names;
            QList<QMetaType::Type> declared;
            for (int col = 0; col < columns; ++col) {
                oids.push_back(PQftype(r, col));
                types.push_back(fieldType(oids.back()));
                // A type not read here: the driver reads the statement.
                if (types.back() == QMetaType::UnknownType || PQfformat(r, col) != 0)
                    return false;
                names << QString::fromUtf8(PQfname(r, col));
                declared << types.back();
            }
            sink.columns(names, declared);
        }
        const int rows = PQntuples(r);
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                if (PQgetisnull(r, row, col)) {
                    sink.null(col, types[std::size_t(col)]);
                    continue;
                }
                const char* v = PQgetvalue(r, row, col);
                const int length = PQgetlength(r, row, col);
                switch (oids[std::size_t(col)]) {
                case Int2:
                case Int4:
                    sink.integer(col, std::strtoll(v, nullptr, 10), QMetaType::Int);
                    break;
                case Int8: {
                    // The driver gives a bigint that is not negative as an
                    // unsigned number.
                    const qint64 x = std::strtoll(v, nullptr, 10);
                    sink.integer(col, x, x < 0 ? QMetaType::LongLong : QMetaType::ULongLong);
                    break;
                }
                case Bool:
                    sink.integer(col, v[0] == 't' ? 1 : 0, QMetaType::Bool);
                    break;
                case Float4:
                case Float8:
                case Numeric:
                    sink.real(col, std::strtod(v, nullptr));
                    break;
                case Date: {
                    const QDate d = length == 10 && v[4] == '-' && v[7] == '-'
                                        ? QDate(digits(v, 4), digits(v + 5, 2), digits(v + 8, 2))
                                        : QDate();
                    sink.value(col, d.isValid()
                                        ? QVariant(d)
                                        : QVariant(QDate::fromString(QString::fromLatin1(v), Qt::ISODate)));
                    break;
                }
                case Timestamp: {
                    QDate d;
                    QTime t;
                    if (readTimestamp(v, length, d, t))
                        sink.dateTime(col, d, t, Qt::LocalTime);
                    else
                        sink.value(col, QVariant(QDateTime::fromString(QString::fromLatin1(v), Qt::ISODate)));
                    break;
                }
                default:
                    sink.textUtf8(col, v, length);
                }
            }
            sink.endRow();
        }
        if (rows < kBatch)
            break;
    }
    if (!scope.end())
        throw Error(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(PQerrorMessage(c)).trimmed()));
    return true;
}

} // namespace db
