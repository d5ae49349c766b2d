#include "core/schema/setfile.h"

#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "platform/db/postgres_copy.h"
#include "platform/db/sqlite_statement.h"
#include "platform/money/money.h"

#include <QAtomicInt>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace schema {

namespace {

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

bool isOpen(const SqliteFile& file, QString* error) {
    if (file.db().isOpen())
        return true;
    fail(error, file.db().lastError().text());
    return false;
}

bool exec(QSqlQuery& q, const QString& sql, QString* error) {
    if (q.exec(sql))
        return true;
    fail(error, q.lastError().text() + QLatin1String("\nin: ") + sql);
    return false;
}

// Runs `work` in one transaction on `db`; rolls back when it fails.
template <typename Work> bool inTransaction(QSqlDatabase db, QString* error, Work work) {
    if (!db.transaction()) {
        fail(error, db.lastError().text());
        return false;
    }
    if (!work()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        fail(error, db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

bool writeMarker(const QSqlDatabase& db, const QString& setCode, const QString& programVersion,
                 const QDateTime& writtenAt, QString* error) {
    const SqliteDialect dialect;
    const TableDef& marker = backupMarkerTable();
    QSqlQuery q(db);
    for (const QString& sql : createTableSql(marker, dialect))
        if (!exec(q, sql, error))
            return false;
    QStringList cols;
    for (const ColumnDef& c : marker.columns)
        cols << dialect.quote(c.name);
    q.prepare(QLatin1String("INSERT INTO ") + dialect.quote(marker.name) + QLatin1String(" (") +
              cols.join(QLatin1String(", ")) + QLatin1String(") VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(QString::fromLatin1(kBackupFormat));
    q.addBindValue(kBackupFormatVersion);
    q.addBindValue(programVersion);
    q.addBindValue(setCode);
    q.addBindValue(writtenAt.toUTC().toString(QLatin1String(kSqliteDateTimeFormat)));
    if (q.exec())
        return true;
    fail(error, q.lastError().text());
    return false;
}

// A value as it travels between engines: dates and times as the canonical
// text that SQLite keeps and every server reads in a date column; an engine's
// native date never meets a time zone on the way.
QVariant portable(const QVariant& value, Kind kind) {
    if (value.isNull())
        return value;
    if (kind == Kind::DateTime && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QLatin1String(kSqliteDateTimeFormat));
    if (kind == Kind::Date && value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QLatin1String(kSqliteDateFormat));
    if (kind == Kind::Date && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QLatin1String(kSqliteDateFormat));
    return value;
}

// INSERT of one row of `table` into the columns `to`.
QString insertSql(const TableDef& table, const Dialect& dialect, const QStringList& to) {
    return QLatin1String("INSERT INTO ") + dialect.quote(table.name) + QLatin1String(" (") +
           to.join(QLatin1String(", ")) + QLatin1String(") VALUES (") +
           QStringList(to.size(), QStringLiteral("?")).join(QLatin1String(", ")) + u')';
}

// The rows `in` reads, into `table` of `target` (columns `to`): one COPY on a
// server, which would otherwise answer a statement per row over the wire,
// else one prepared INSERT run per row.
bool writeRows(QSqlQuery& in, const TableDef& table, const QSqlDatabase& target, const Dialect& targetDialect,
               const QStringList& to, const QList<Kind>& kinds, QString* error) {
    const qsizetype columns = to.size();
    QVariantList row;
    if (db::canCopyIn(target)) {
        try {
            db::CopyIn copy(target, targetDialect.quote(table.name), to);
            while (in.next()) {
                row.clear();
                for (qsizetype i = 0; i < columns; ++i)
                    row << portable(in.value(int(i)), kinds[i]);
                copy.add(row);
            }
            copy.finish();
            return true;
        } catch (const db::Error& e) {
            fail(error, e.message() + QLatin1String("\nin: ") + table.name);
            return false;
        }
    }
    QSqlQuery out(target);
    const QString insert = insertSql(table, targetDialect, to);
    if (!out.prepare(insert)) {
        fail(error, out.lastError().text() + QLatin1String("\nin: ") + insert);
        return false;
    }
    while (in.next()) {
        for (qsizetype i = 0; i < columns; ++i)
            out.bindValue(int(i), portable(in.value(int(i)), kinds[i]));
        if (!out.exec()) {
            fail(error, out.lastError().text() + QLatin1String("\nin: ") + insert);
            return false;
        }
    }
    return true;
}

// The name under which a source file is attached to the target's connection.
constexpr char kSourceAlias[] = "kestrel_source";

// The SQLite file `file` attached to the connection `db` under kSourceAlias
// while the object lives, so that one statement moves a table's rows inside
// SQLite instead of handing each value over one by one. attached() says
// whether that worked: never on another engine, nor inside a transaction.
class AttachedFile {
public:
    AttachedFile(const QSqlDatabase& db, const QString& file) : m_db(db) {
        if (db.driverName() != QLatin1String("QSQLITE") || file.isEmpty() || !QFileInfo(file).isFile())
            return;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + QLatin1String(kSourceAlias));
        q.addBindValue(file);
        m_attached = q.exec();
    }
    ~AttachedFile() {
        if (m_attached)
            QSqlQuery(m_db).exec(QStringLiteral("DETACH DATABASE ") + QLatin1String(kSourceAlias));
    }
    AttachedFile(const AttachedFile&) = delete;
    AttachedFile& operator=(const AttachedFile&) = delete;
    bool attached() const { return m_attached; }

private:
    QSqlDatabase m_db;
    bool m_attached = false;
};

// The file of an open SQLite database, or empty for another engine (or a
// database in memory).
QString sqliteFileOf(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QSQLITE"))
        return QString();
    const QString name = db.databaseName();
    return QFileInfo(name).isFile() ? QFileInfo(name).absoluteFilePath() : QString();
}

// An SQLite connection set for copying whole tables and building their
// indexes while the object lives: the rows copied stay in memory, up to
// kBulkCacheKiB, for each index's pass over them, while an index's sort
// goes in runs of kSortRunKiB that worker threads sort side by side (one
// run the size of the cache would be sorted by one thread alone). The
// connection is as before afterwards.
class LargeCache {
public:
    explicit LargeCache(const QSqlDatabase& db) : m_db(db) {
        if (db.driverName() != QLatin1String("QSQLITE"))
            return;
        QSqlQuery q(db);
        for (const char* pragma : {"cache_size", "cache_spill", "threads", "page_size"}) {
            if (!q.exec(QLatin1String("PRAGMA ") + QLatin1String(pragma)) || !q.next())
                return;
            m_before << q.value(0).toString();
        }
        q.finish();
        const qint64 pageSize = std::max<qint64>(512, m_before.takeLast().toLongLong());
        // SQLite takes a number's lowest byte for whether to spill at all:
        // the threshold is made odd.
        const qint64 spillPages = (kBulkCacheKiB * 1024LL / pageSize) | 1;
        const int threads = std::clamp(QThread::idealThreadCount() - 1, 0, kSortThreads);
        for (const QString& sql : {QStringLiteral("PRAGMA cache_size = -%1").arg(kSortRunKiB),
                                   QStringLiteral("PRAGMA cache_spill = %1").arg(spillPages),
                                   QStringLiteral("PRAGMA threads = %1").arg(threads)})
            q.exec(sql);
    }
    ~LargeCache() {
        if (m_before.size() != 3)
            return;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA cache_size = ") + m_before[0]);
        q.exec(QStringLiteral("PRAGMA cache_spill = ") + m_before[1]);
        q.exec(QStringLiteral("PRAGMA threads = ") + m_before[2]);
    }
    LargeCache(const LargeCache&) = delete;
    LargeCache& operator=(const LargeCache&) = delete;

    static constexpr int kBulkCacheKiB = 512 * 1024;
    static constexpr int kSortRunKiB = 16 * 1024;
    static constexpr int kSortThreads = 8;

private:
    QSqlDatabase m_db;
    QStringList m_before;
};

// How copyTables() goes about it.
struct CopyPlan {
    // Whether a table the copy creates gets the schema's indexes (a backup
    // file needs none: it is only ever read whole).
    bool indexes = true;
    // The source is the file attached to the target's connection under
    // kSourceAlias (source still answers what tables and columns it has).
    bool attached = false;
    // Rows into a server go in COPY's binary format; a value that needs its
    // text read by the server ends the copy, and sets `textNeeded`.
    bool binary = false;
    bool* textNeeded = nullptr;
    TableCopied copied;
};

// The name and the making statement of each row `sql` (of one bound value,
// `table`'s name) lists, into `names` and `made`.
bool listMade(const QString& sql, const TableDef& table, const QSqlDatabase& target, QStringList* names,
              QStringList* made, QString* error) {
    QSqlQuery q(target);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(table.name);
    if (!q.exec()) {
        fail(error, q.lastError().text() + QLatin1String("\nin: ") + sql);
        return false;
    }
    while (q.next()) {
        *names << q.value(0).toString();
        *made << q.value(1).toString();
    }
    return true;
}

// Drops the key constraints and indexes of `table` in `target` that can be
// made again and gives their statements in `made` (the keys first), so that
// the rows go in without them.
bool dropIndexes(const TableDef& table, const QSqlDatabase& target, const Dialect& dialect, QStringList* made,
                 QString* error) {
    QStringList keys, names;
    if (!dialect.tableKeysSql().isEmpty() &&
        !listMade(dialect.tableKeysSql(), table, target, &keys, made, error))
        return false;
    if (!listMade(dialect.tableIndexesSql(), table, target, &names, made, error))
        return false;
    QSqlQuery out(target);
    for (const QString& key : keys)
        if (!exec(out,
                  QLatin1String("ALTER TABLE ") + dialect.quote(table.name) +
                      QLatin1String(" DROP CONSTRAINT ") + dialect.quote(key),
                  error))
            return false;
    for (const QString& name : names)
        if (!exec(out, QLatin1String("DROP INDEX ") + dialect.quote(name), error))
            return false;
    return true;
}

// Whether `text` is a day (and time of day) in the canonical form the
// program writes, "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", of a real day.
bool canonicalDate(QByteArrayView text) {
    if (text.size() != 10 && text.size() != 19)
        return false;
    auto digits = [&](qsizetype at, qsizetype count, int* value) {
        int v = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char ch = text[i];
            if (ch < '0' || ch > '9')
                return false;
            v = v * 10 + (ch - '0');
        }
        *value = v;
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!digits(0, 4, &year) || text[4] != '-' || !digits(5, 2, &month) || text[7] != '-' ||
        !digits(8, 2, &day))
        return false;
    if (year < 1000 || month < 1 || month > 12 || day < 1 || day > QDate(year, month, 1).daysInMonth())
        return false;
    if (text.size() == 10)
        return true;
    int hour = 0, minute = 0, second = 0;
    return text[10] == ' ' && digits(11, 2, &hour) && text[13] == ':' && digits(14, 2, &minute) &&
           text[16] == ':' && digits(17, 2, &second) && hour <= 23 && minute <= 59 && second <= 59;
}

// A server's rows into an SQLite file: read with one COPY in the source's
// transaction, written through SQLite's own interface, each value as the
// bytes it is kept in.
// The rows of a COPY out of a server, read and unescaped on a thread of its
// own a few batches ahead of the thread that writes them: the reading and
// the writing of a year's lines take about a third and two thirds of a
// backup's time, and go on side by side.
class RowsAhead {
public:
    // Rows of `columns` values each; the COPY `in` belongs to the reading
    // thread until the object is gone.
    RowsAhead(db::CopyOut& in, qsizetype columns, const QString& table)
        : m_in(in), m_columns(columns), m_table(table), m_batches(kBatches) {
        for (Batch& b : m_batches)
            m_free.push_back(&b);
        m_reader = std::thread([this] { read(); });
    }
    ~RowsAhead() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_reader.join();
    }
    RowsAhead(const RowsAhead&) = delete;
    RowsAhead& operator=(const RowsAhead&) = delete;

    // The next row: false after the last one; throws what the reading
    // threw. Its values are good until the next call.
    bool next() {
        if (m_batch && ++m_row < m_batch->rows)
            return true;
        std::unique_lock lock(m_mutex);
        if (m_batch)
            m_free.push_back(std::exchange(m_batch, nullptr));
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_full.empty() || m_done; });
        if (m_full.empty()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return false;
        }
        m_batch = m_full.front();
        m_full.pop_front();
        m_row = 0;
        return true;
    }
    bool isNull(qsizetype column) const { return m_batch->nulls[std::size_t(at(column))] != 0; }
    QByteArrayView text(qsizetype column) const {
        const qsizetype i = at(column);
        const qsizetype from = i == 0 ? 0 : m_batch->ends[std::size_t(i - 1)];
        return QByteArrayView(m_batch->data.constData() + from, m_batch->ends[std::size_t(i)] - from);
    }

private:
    struct Batch {
        QByteArray data; // the values, one after the other
        std::vector<qsizetype> ends;
        std::vector<char> nulls;
        qsizetype rows = 0;
    };
    static constexpr std::size_t kBatches = 4;
    static constexpr qsizetype kBatchBytes = 256 * 1024;
    static constexpr qsizetype kBatchRows = 4096;

    qsizetype at(qsizetype column) const { return m_row * m_columns + column; }

    void read() {
        try {
            for (bool more = true; more;) {
                Batch* batch = nullptr;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return !m_free.empty() || m_stop; });
                    if (m_stop)
                        break;
                    batch = m_free.front();
                    m_free.pop_front();
                }
                batch->data.clear();
                batch->ends.clear();
                batch->nulls.clear();
                batch->rows = 0;
                while (batch->data.size() < kBatchBytes && batch->rows < kBatchRows && (more = m_in.next())) {
                    if (m_in.size() != m_columns)
                        throw db::Error(QStringLiteral("COPY of %1 gave %2 values a row, not %3")
                                            .arg(m_table)
                                            .arg(m_in.size())
                                            .arg(m_columns));
                    for (qsizetype i = 0; i < m_columns; ++i) {
                        const QByteArrayView text = m_in.text(i);
                        batch->data.append(text.data(), text.size());
                        batch->ends.push_back(batch->data.size());
                        batch->nulls.push_back(m_in.isNull(i) ? 1 : 0);
                    }
                    ++batch->rows;
                }
                const std::lock_guard lock(m_mutex);
                if (batch->rows > 0)
                    m_full.push_back(batch);
                else
                    m_free.push_back(batch);
                m_changed.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
        const std::lock_guard lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    }

    db::CopyOut& m_in;
    const qsizetype m_columns;
    const QString m_table;
    std::vector<Batch> m_batches;
    std::deque<Batch*> m_free, m_full;
    Batch* m_batch = nullptr;
    qsizetype m_row = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_done = false;
    std::exception_ptr m_failure;
    std::thread m_reader;
};

void rowsFromServer(const TableDef& table, const QList<const ColumnDef*>& columns, const QSqlDatabase& source,
                    const QSqlDatabase& target, const Dialect& targetDialect, const QStringList& to) {
    const Dialect& sourceDialect = dialectFor(source);
    QStringList select;
    for (const ColumnDef* c : columns)
        select << sourceDialect.textColumnSql(*c);
    db::CopyOut copy(source, QLatin1String("SELECT ") + select.join(QLatin1String(", ")) +
                                 QLatin1String(" FROM ") + sourceDialect.quote(table.name));
    db::SqliteStatement out(target, insertSql(table, targetDialect, to));
    const qsizetype n = columns.size();
    // The columns the file keeps as integers get integers, as SQLite would
    // store them from their text.
    QList<bool> integer;
    for (const ColumnDef* c : columns)
        integer << (targetDialect.typeName(*c) == QLatin1String("INTEGER"));
    RowsAhead in(copy, n, table.name);
    while (in.next()) {
        for (qsizetype i = 0; i < n; ++i) {
            const int at = int(i);
            if (in.isNull(i)) {
                out.bindNull(at);
                continue;
            }
            const QByteArrayView text = in.text(i);
            const Kind kind = columns[i]->kind;
            if (kind == Kind::Blob) {
                out.bindBlob(at, QByteArray::fromHex(text.toByteArray()));
            } else if (integer[i]) {
                qint64 v = 0;
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
                if (ec == std::errc() && end == text.data() + text.size())
                    out.bindInteger(at, v);
                else
                    out.bindText(at, text);
            } else {
                out.bindTextUncopied(at, text); // the row's text stays until the next row is read
            }
        }
        out.step();
        out.reset();
    }
}

// Days from 2000-01-01 to the day `year`-`month`-`day` of the proleptic
// Gregorian calendar, as the server counts them.
qint64 serverDays(qint64 year, qint64 month, qint64 day) {
    // Years counted from March, so that the leap day ends a year.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 - 10957; // from 1970-01-01, then from 2000-01-01
}

// A day, or a day and time, in the canonical text the program writes, as
// the server keeps it in a column of `kind` (a date drops the time of day,
// as the server's own reading of that text does), into `out`; false for
// other text, which only the server's reading turns into what it would
// keep.
bool addServerDate(db::CopyIn& out, Kind kind, QByteArrayView text) {
    if (!canonicalDate(text))
        return false;
    const auto number = [&](qsizetype at, qsizetype count) {
        qint64 v = 0;
        for (qsizetype i = at; i < at + count; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    const qint64 days = serverDays(number(0, 4), number(5, 2), number(8, 2));
    if (kind == Kind::Date) {
        out.addDate(qint32(days));
        return true;
    }
    const qint64 seconds = text.size() == 10 ? 0 : number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2);
    out.addTimestamp((days * 86400 + seconds) * 1000000);
    return true;
}

// The width in bytes of an integer column of `kind` on the server (0 for
// one that is no integer).
int serverIntegerBytes(Kind kind) {
    switch (kind) {
    case Kind::Small:
        return 2;
    case Kind::Int:
    case Kind::Identity:
        return 4;
    case Kind::BigInt:
    case Kind::Money:
    case Kind::Rate:
        return 8;
    case Kind::Text:
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Blob:
        break;
    }
    return 0;
}

// Whether `in`'s value at `i`, of column `c`, went into `out` as the
// server keeps it; false for a value whose kept form only the server's
// reading of its text gives (a date written otherwise than the program
// writes it, a number as text, bytes in a column of text).
bool addBinaryValue(db::CopyIn& out, const ColumnDef& c, const db::SqliteStatement& in, int i) {
    using Type = db::SqliteStatement::Type;
    const Type type = in.type(i);
    if (type == Type::Null) {
        out.addNull();
        return true;
    }
    if (const int bytes = serverIntegerBytes(c.kind)) {
        if (type != Type::Integer)
            return false;
        out.addInteger(in.integer(i), bytes);
        return true;
    }
    switch (c.kind) {
    case Kind::Text:
        if (type == Type::Blob)
            return false;
        out.addText(in.text(i));
        return true;
    case Kind::Blob:
        if (type != Type::Blob)
            return false;
        out.addBytes(in.blob(i));
        return true;
    case Kind::Date:
    case Kind::DateTime:
        return type == Type::Text && addServerDate(out, c.kind, in.text(i));
    default:
        return false;
    }
}

// An SQLite file's rows into a server: read through SQLite's own interface,
// written with one COPY. In COPY's text format dates are kept as their
// canonical text, which the server reads in its date columns; in its binary
// format each value goes as the server keeps it, and a value that only the
// server's reading of its text would turn into that ends the copy, which
// then returns false (and leaves the transaction for its owner to roll
// back).
bool rowsToServer(const TableDef& table, const QList<const ColumnDef*>& columns, const QStringList& from,
                  const QSqlDatabase& source, const QSqlDatabase& target, const Dialect& targetDialect,
                  const QStringList& to, db::CopyIn::Format format) {
    db::SqliteStatement in(source, QLatin1String("SELECT ") + from.join(QLatin1String(", ")) +
                                       QLatin1String(" FROM ") + SqliteDialect().quote(table.name));
    db::CopyIn out(target, targetDialect.quote(table.name), to, format);
    const int n = int(from.size());
    const bool binary = format == db::CopyIn::Format::Binary;
    while (in.step()) {
        for (int i = 0; i < n; ++i) {
            if (binary) {
                if (!addBinaryValue(out, *columns[i], in, i))
                    return false;
                continue;
            }
            switch (in.type(i)) {
            case db::SqliteStatement::Type::Null:
                out.addNull();
                break;
            case db::SqliteStatement::Type::Integer:
                out.addInteger(in.integer(i));
                break;
            case db::SqliteStatement::Type::Blob:
                out.addBytes(in.blob(i));
                break;
            case db::SqliteStatement::Type::Real: // refused by the checks in every column of ours
            case db::SqliteStatement::Type::Text:
                out.addText(in.text(i));
                break;
            }
        }
        out.endRow();
    }
    out.finish();
    return true;
}

// Whether `record` has the columns of `table`, each once, in the schema's
// order, and no other.
bool hasSchemaColumnsOnly(const QSqlRecord& record, const TableDef& table) {
    if (record.count() != table.columns.size())
        return false;
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(table.columns[i].name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool copyRows(const TableDef& table, const QSqlDatabase& source, const QSqlDatabase& target,
              const Dialect& targetDialect, const CopyPlan& plan, QString* error) {
    if (!source.tables().contains(table.name, Qt::CaseInsensitive))
        return true; // an older file without this table: it stays empty

    const QSqlRecord present = source.record(table.name);
    const QSqlDriver* driver = source.driver();
    QStringList from, to;
    QList<const ColumnDef*> columns;
    QList<Kind> kinds;
    for (const ColumnDef& c : table.columns)
        if (present.contains(c.name)) {
            from << driver->escapeIdentifier(c.name, QSqlDriver::FieldName);
            to << targetDialect.quote(c.name);
            columns << &c;
            kinds << c.kind;
        }
    if (from.isEmpty())
        return true;

    if (plan.attached) {
        // Both ends are SQLite files and keep values alike: SQLite copies.
        // Where both tables have exactly the schema's columns in its order,
        // the statement names none, and SQLite moves each row's record
        // as it is instead of taking it apart and making it again (the
        // values were checked before, and its own constraints are those
        // of the target).
        const QString into = QLatin1String("INSERT INTO ") + targetDialect.quote(table.name);
        const QString attachedTable = QLatin1String(kSourceAlias) + u'.' + targetDialect.quote(table.name);
        QSqlQuery out(target);
        if (hasSchemaColumnsOnly(present, table) && hasSchemaColumnsOnly(target.record(table.name), table))
            return exec(out, into + QLatin1String(" SELECT * FROM ") + attachedTable, error);
        return exec(out,
                    into + QLatin1String(" (") + to.join(QLatin1String(", ")) + QLatin1String(") SELECT ") +
                        from.join(QLatin1String(", ")) + QLatin1String(" FROM ") + attachedTable,
                    error);
    }
    try {
        if (db::canCopyIn(source) && db::isSqliteHandle(target)) {
            rowsFromServer(table, columns, source, target, targetDialect, to);
            return true;
        }
        if (db::isSqliteHandle(source) && db::canCopyIn(target)) {
            if (rowsToServer(table, columns, from, source, target, targetDialect, to,
                             plan.binary ? db::CopyIn::Format::Binary : db::CopyIn::Format::Text))
                return true;
            if (plan.textNeeded)
                *plan.textNeeded = true;
            fail(error, QStringLiteral("a value of %1 needs the text form of COPY").arg(table.name));
            return false;
        }
    } catch (const db::Error& e) {
        // A set whose column is of another type than the schema's (made by
        // an earlier version) refuses the binary form where it reads the
        // text; the text form then tells what the server finds.
        if (plan.binary && plan.textNeeded)
            *plan.textNeeded = true;
        fail(error, e.message() + QLatin1String("\nin: ") + table.name);
        return false;
    }
    QSqlQuery in(source);
    in.setForwardOnly(true);
    if (!exec(in,
              QLatin1String("SELECT ") + from.join(QLatin1String(", ")) + QLatin1String(" FROM ") +
                  driver->escapeIdentifier(table.name, QSqlDriver::TableName),
              error))
        return false;
    return writeRows(in, table, target, targetDialect, to, kinds, error);
}

bool copyTable(const TableDef& table, const QSqlDatabase& source, const QSqlDatabase& target,
               const Dialect& targetDialect, bool targetHasTable, const CopyPlan& plan, QString* error) {
    // The indexes are made once the rows are in: built from the sorted rows
    // at once, an index costs a fraction of what keeping it up row by row
    // does.
    QStringList indexes;
    QSqlQuery out(target);
    if (targetHasTable) {
        if (!dropIndexes(table, target, targetDialect, &indexes, error) ||
            !exec(out, targetDialect.emptyTableSql(table), error))
            return false;
    } else {
        if (!exec(out, createTableOnlySql(table, targetDialect), error))
            return false;
        if (plan.indexes)
            indexes = createIndexesSql(table, targetDialect);
    }
    if (!copyRows(table, source, target, targetDialect, plan, error))
        return false;
    for (const QString& sql : indexes + targetDialect.afterRowsCopied(table))
        if (!exec(out, sql, error))
            return false;
    return true;
}

bool copyTables(const QSqlDatabase& source, const QSqlDatabase& target, const Dialect& targetDialect,
                const CopyPlan& plan, QString* error) {
    const QStringList existing = target.tables();
    for (const TableDef& table : setTables()) {
        if (!copyTable(table, source, target, targetDialect,
                       existing.contains(table.name, Qt::CaseInsensitive), plan, error))
            return false;
        if (plan.copied)
            plan.copied(table.name);
    }
    return true;
}

// A new container is written in one transaction of its own and moved into
// place by its caller only when complete, so it needs no journal on disk: a
// killed write leaves the part file alone, and that goes at the next write.
// The pages are on disk when the transaction commits.
void prepareContainer(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    q.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    q.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(LargeCache::kBulkCacheKiB));
}

// Writes a fresh container at `path` through `fill` (told whether the file
// `attach` is attached under kSourceAlias), then the marker; leaves no file
// behind when anything fails.
template <typename Fill>
bool writeContainer(const QString& path, const QString& setCode, const QString& programVersion,
                    const QDateTime& writtenAt, QString* error, Fill fill, const QString& attach = {}) {
    // An empty file there is taken as it is: its maker may hold it open.
    if (QFileInfo(path).size() > 0)
        QFile::remove(path);
    bool ok = false;
    {
        SqliteFile file(path);
        if (isOpen(file, error)) {
            prepareContainer(file.db());
            const AttachedFile source(file.db(), attach);
            ok = inTransaction(file.db(), error, [&] {
                return fill(file.db(), source.attached()) &&
                       writeMarker(file.db(), setCode, programVersion, writtenAt, error);
            });
        }
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace

SqliteFile::SqliteFile(const QString& path, bool readOnly)
    : m_name(QStringLiteral("kestrel-sqlitefile-%1").arg(connectionCounter().fetchAndAddRelaxed(1))) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
}

SqliteFile::~SqliteFile() {
    db().close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase SqliteFile::db() const {
    return QSqlDatabase::database(m_name, false);
}

QAtomicInt& SqliteFile::connectionCounter() {
    static QAtomicInt n;
    return n;
}

const Dialect& dialectFor(const QSqlDatabase& database) {
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    const QString driver = database.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return sqlite;
    if (driver == QLatin1String("QPSQL"))
        return postgres;
    throw std::invalid_argument("no table definitions for the database driver " + driver.toStdString());
}

bool writeSetFile(const QString& path, const QString& setCode, const QString& programVersion,
                  const QStringList& seedScripts, const QDateTime& writtenAt, QString* error) {
    return writeContainer(path, setCode, programVersion, writtenAt, error, [&](const QSqlDatabase& db, bool) {
        QStringList statements = createTablesSql(setTables(), SqliteDialect());
        for (const QString& script : seedScripts)
            statements << splitSqlScript(script);
        QSqlQuery q(db);
        for (const QString& sql : statements)
            if (!exec(q, sql, error))
                return false;
        return true;
    });
}

std::optional<BackupMarker> readBackupMarker(const QSqlDatabase& db) {
    if (!db.tables().contains(QLatin1String(kBackupMarkerTable), Qt::CaseInsensitive))
        return std::nullopt;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT format, format_version, program_version, set_code, written_at FROM %1")
                    .arg(QLatin1String(kBackupMarkerTable))) ||
        !q.next())
        return std::nullopt;
    BackupMarker m;
    m.format = q.value(0).toString();
    m.formatVersion = q.value(1).toInt();
    m.programVersion = q.value(2).toString();
    m.setCode = q.value(3).toString();
    m.writtenAt = QDateTime::fromString(q.value(4).toString(), QLatin1String(kSqliteDateTimeFormat));
    m.writtenAt.setTimeSpec(Qt::UTC);
    if (q.next() || m.format != QLatin1String(kBackupFormat))
        return std::nullopt;
    return m;
}

bool copySetTables(const QSqlDatabase& source, const QSqlDatabase& target, const Dialect& targetDialect,
                   QString* error) {
    return inTransaction(target, error, [&] { return copyTables(source, target, targetDialect, {}, error); });
}

bool copySetTables(const QSqlDatabase& source, const QSqlDatabase& target, QString* error) {
    return copySetTables(source, target, dialectFor(target), error);
}

bool writeBackupFile(const QSqlDatabase& set, const QString& path, const QString& setCode,
                     const QString& programVersion, const QDateTime& writtenAt, QString* error,
                     const TableCopied& copied) {
    // A set of the embedded engine is read by the container's own
    // connection, in its one transaction and so as of one moment.
    return writeContainer(
        path, setCode, programVersion, writtenAt, error,
        [&](const QSqlDatabase& db, bool attached) {
            // A server's columns hold each width already; the container's
            // checks of them would cost the copy of a year's lines a
            // sixth of its time (a restore checks every width again).
            if (!attached && !db::isSqliteHandle(set))
                QSqlQuery(db).exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
            CopyPlan plan;
            plan.indexes = false;
            plan.attached = attached;
            plan.copied = copied;
            return copyTables(set, db, SqliteDialect(), plan, error);
        },
        sqliteFileOf(set));
}

namespace {

// The tables without which a restored set cannot be opened or keep its books.
const QStringList& requiredTables() {
    static const QStringList names{QStringLiteral("ztxx"), QStringLiteral("czyxx"),
                                   QStringLiteral("iteminfo"), QStringLiteral("account"),
                                   QStringLiteral("accountcount")};
    return names;
}

std::pair<qint64, qint64> kindRange(Kind kind) {
    if (kind == Kind::Small)
        return {-32768, 32767};
    return {-2147483648LL, 2147483647LL};
}

// Characters of UTF-8 text as SQLite counts them (up to the first NUL).
qsizetype characters(QByteArrayView utf8) {
    qsizetype n = 0;
    for (const char ch : utf8) {
        if (ch == '\0')
            break;
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// The types of a value as SQLite's typeof() names them.
QString typeName(db::SqliteStatement::Type type) {
    switch (type) {
    case db::SqliteStatement::Type::Integer:
        return QStringLiteral("integer");
    case db::SqliteStatement::Type::Real:
        return QStringLiteral("real");
    case db::SqliteStatement::Type::Text:
        return QStringLiteral("text");
    case db::SqliteStatement::Type::Blob:
        return QStringLiteral("blob");
    case db::SqliteStatement::Type::Null:
        break;
    }
    return QStringLiteral("null");
}

// Whether the value at `column` of the row `in` stands on holds a value of
// column `c`'s kind and range, or null where the column allows it. A day
// written otherwise than the program writes it is put to SQLite's own date
// functions through `dates` (a real day, which SQLite would otherwise roll
// over into the next month, with an optional time of day).
bool soundValue(const ColumnDef& c, const db::SqliteStatement& in, int column, db::SqliteStatement& dates) {
    const db::SqliteStatement::Type type = in.type(column);
    if (type == db::SqliteStatement::Type::Null)
        return c.nullable && !c.primaryKey;
    const bool integer = type == db::SqliteStatement::Type::Integer;
    bool ok = false;
    switch (c.kind) {
    case Kind::Text:
        ok = type == db::SqliteStatement::Type::Text &&
             (c.width <= 0 || characters(in.text(column)) <= c.width);
        break;
    case Kind::Small:
    case Kind::Int: {
        const auto [low, high] = kindRange(c.kind);
        ok = integer && in.integer(column) >= low && in.integer(column) <= high;
        break;
    }
    case Kind::Money: // whole cents (a fraction of a cent is a real) within the range of an amount
        ok = integer && in.integer(column) >= -kAmountLimitCents && in.integer(column) <= kAmountLimitCents;
        break;
    case Kind::BigInt:
    case Kind::Rate:
    case Kind::Identity:
        ok = integer;
        break;
    case Kind::Date:
    case Kind::DateTime:
        if (type != db::SqliteStatement::Type::Text)
            break;
        ok = canonicalDate(in.text(column));
        if (!ok) {
            dates.bindText(0, in.text(column));
            ok = dates.step() && dates.integer(0) == 1;
            dates.reset();
        }
        break;
    case Kind::Blob:
        ok = type == db::SqliteStatement::Type::Blob || type == db::SqliteStatement::Type::Text;
        break;
    }
    if (ok && c.range)
        ok = integer && in.integer(column) >= c.range->first && in.integer(column) <= c.range->second;
    return ok;
}

// What is wrong with a value that soundValue() refused, in the operator's words (`type` as
// SQLite's typeof() names it).
QString valueFault(const ColumnDef& c, const QString& type, const QVariant& value) {
    if (type == QLatin1String("null"))
        return QStringLiteral("不能为空");
    switch (c.kind) {
    case Kind::Text:
        return type != QLatin1String("text") ? QStringLiteral("不是文本")
                                             : QStringLiteral("超过 %1 个字符").arg(c.width);
    case Kind::Money:
        if (type == QLatin1String("integer"))
            return QStringLiteral("金额 %1 超出金额的范围").arg(value.toLongLong());
        return type == QLatin1String("real") ? QStringLiteral("金额不是整分") : QStringLiteral("不是金额");
    case Kind::Rate:
        return QStringLiteral("不是六位小数的数值");
    case Kind::Date:
    case Kind::DateTime:
        return QStringLiteral("不是有效的日期");
    case Kind::Blob:
        return QStringLiteral("不是二进制数据");
    case Kind::Small:
    case Kind::Int:
    case Kind::BigInt:
    case Kind::Identity:
        break;
    }
    if (type != QLatin1String("integer"))
        return QStringLiteral("不是整数");
    const qint64 v = value.toLongLong();
    if (c.range && (v < c.range->first || v > c.range->second))
        return QStringLiteral("%1 不在 %2 到 %3 之间").arg(v).arg(c.range->first).arg(c.range->second);
    const auto [low, high] = kindRange(c.kind);
    return QStringLiteral("%1 不在 %2 到 %3 之间").arg(v).arg(low).arg(high);
}

// Rows of a table from one rowid to another, both included.
using RowRange = std::pair<qint64, qint64>;

// The first value of `table` in the container that the set cannot take,
// in the order of its rows and columns; of the rows of `range` only, where
// one is given.
std::optional<QString> tableFault(const QSqlDatabase& file, const TableDef& table,
                                  const std::optional<RowRange>& range = std::nullopt) {
    const QSqlRecord present = file.record(table.name);
    const SqliteDialect sqlite;
    QList<const ColumnDef*> columns;
    QStringList names;
    for (const ColumnDef& c : table.columns) {
        if (present.contains(c.name)) {
            columns << &c;
            names << sqlite.quote(c.name);
        } else if (!c.nullable && !c.defaultValue.isValid() && c.kind != Kind::Identity) {
            return QStringLiteral("数据表 %1 缺少列 %2").arg(table.name, c.name);
        }
    }
    if (columns.isEmpty())
        return std::nullopt;
    try {
        db::SqliteStatement in(file,
                               QStringLiteral("SELECT %1 FROM %2%3")
                                   .arg(names.join(QLatin1String(", ")), sqlite.quote(table.name),
                                        range ? QStringLiteral(" WHERE rowid BETWEEN ? AND ?") : QString()));
        // The rows before the range, counted only for a fault's row number.
        qint64 before = 0;
        if (range) {
            in.bindInteger(0, range->first);
            in.bindInteger(1, range->second);
        }
        db::SqliteStatement dates(file,
                                  QStringLiteral("SELECT coalesce(date(?1, '+0 days') = substr(?1, 1, 10) "
                                                 "AND datetime(?1) IS NOT NULL, 0)"));
        const int n = int(columns.size());
        for (qint64 row = 1; in.step(); ++row)
            for (int i = 0; i < n; ++i) {
                const ColumnDef& c = *columns[i];
                if (soundValue(c, in, i, dates))
                    continue;
                const db::SqliteStatement::Type type = in.type(i);
                const QVariant value =
                    type == db::SqliteStatement::Type::Integer ? QVariant(in.integer(i)) : QVariant();
                if (range) {
                    db::SqliteStatement count(file, QStringLiteral("SELECT count(*) FROM %1 WHERE rowid < ?")
                                                        .arg(sqlite.quote(table.name)));
                    count.bindInteger(0, range->first);
                    count.step();
                    before = count.integer(0);
                }
                return QStringLiteral("数据表 %1 第 %2 行的 %3 %4")
                    .arg(table.name)
                    .arg(before + row)
                    .arg(c.name, valueFault(c, typeName(type), value));
            }
    } catch (const db::Error&) {
        return QStringLiteral("数据表 %1 无法读取").arg(table.name);
    }
    return std::nullopt;
}

// Column `name` of `table` in the container as a restore would store it:
// the column itself (of the table called `alias` in the query), or, where
// the file lacks it, its default (or null).
QString restoredValue(const QSqlRecord& present, const TableDef& table, const char* name,
                      const QString& alias = {}) {
    const SqliteDialect sqlite;
    const ColumnDef* c = table.column(QString::fromLatin1(name));
    if (present.contains(c->name))
        return (alias.isEmpty() ? QString() : alias + u'.') + sqlite.quote(c->name);
    return c->defaultValue.isValid() ? sqlite.literal(c->defaultValue) : QStringLiteral("NULL");
}

// The level lengths of the file's `ztxx` row when they are a structure the
// program allows, else the fault.
std::optional<QString> codeStructureFault(const QSqlDatabase& file, std::array<int, 6>* lengths) {
    const TableDef& settings = *findTable(u"ztxx");
    const QSqlRecord present = file.record(settings.name);
    QStringList columns;
    for (int level = 1; level <= 6; ++level)
        columns << restoredValue(present, settings,
                                 QStringLiteral("kmcd%1").arg(level).toLatin1().constData());
    QSqlQuery q(file);
    if (!q.exec(QStringLiteral("SELECT %1 FROM ztxx").arg(columns.join(QLatin1String(", ")))) || !q.next())
        return QStringLiteral("数据表 ztxx 无法读取");
    QStringList shown;
    bool allowed = true;
    for (int i = 0; i < 6; ++i) {
        const QVariant v = q.value(i);
        const auto [lowest, highest] = kCodeLevelLengths[std::size_t(i)];
        const bool whole = !v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Double;
        const qint64 length = whole ? v.toLongLong() : -1;
        allowed = allowed && length >= lowest && length <= highest;
        (*lengths)[std::size_t(i)] = int(std::clamp<qint64>(length, 0, 99));
        shown << (v.isNull() ? QStringLiteral("空") : v.toString());
    }
    if (allowed)
        return std::nullopt;
    return QStringLiteral("数据表 ztxx 的各级科目长度 %1 不是帐套允许的结构（第一级 4 位，第二级 3 位，"
                          "第三到第六级各 1 到 3 位）")
        .arg(shown.join(u'-'));
}

// Amounts summed exactly however many lines a crafted file holds.
using WideSum = __int128;

QString wideText(WideSum cents) {
    if (cents >= -kAmountLimitCents && cents <= kAmountLimitCents)
        return Money::fromCents(qint64(cents)).toString();
    return QStringLiteral("（超出金额的范围）");
}

// "2026年1月第7号凭证".
QString voucherName(qint64 year, qint64 month, qint64 number) {
    return QStringLiteral("%1年%2月第%3号凭证").arg(year).arg(month).arg(number);
}

// A voucher: its year, month and number.
using VoucherKey = std::array<qint64, 3>;

// A voucher's lines taken together, as the checks compare them.
struct VoucherLines {
    qint64 lines = 0;
    WideSum debit = 0, credit = 0;
    bool anyDebit = false, anyCredit = false; // a sum over nulls only is none
    std::optional<qint64> totalMin, totalMax;
    qint64 counts = 0; // lines that hold a line count
    qint64 countMin = 0, countMax = 0;
    qint64 numbered = 0; // lines that hold a line number
    qint64 numberMin = 0, numberMax = 0;
};

void widen(std::optional<qint64>& low, std::optional<qint64>& high, qint64 v) {
    if (!low || v < *low)
        low = v;
    if (!high || v > *high)
        high = v;
}

// The fault of a voucher whose lines do not agree with each other as a save
// writes them: debits equal to credits, both within the range of an amount,
// the lines numbered 1 to their count, and each line holding that count and
// the debit total; or nothing.
std::optional<QString> voucherFault(const VoucherKey& key, const VoucherLines& v) {
    const QString voucher = voucherName(key[0], key[1], key[2]);
    auto inRange = [](bool any, WideSum sum) {
        return any && sum >= -kAmountLimitCents && sum <= kAmountLimitCents;
    };
    if (!inRange(v.anyDebit, v.debit))
        return voucher + QStringLiteral("的借方合计超出金额的范围");
    if (!inRange(v.anyCredit, v.credit))
        return voucher + QStringLiteral("的贷方合计超出金额的范围");
    const qint64 debit = qint64(v.debit);
    if (v.debit != v.credit)
        return voucher +
               QStringLiteral("借方合计 %1 与贷方合计 %2 不等")
                   .arg(Money::fromCents(debit).toString(), Money::fromCents(qint64(v.credit)).toString());
    const qint64 n = v.lines;
    if (v.counts != n || v.countMin != n || v.countMax != n)
        return voucher + QStringLiteral("有 %1 行，行上记的行数不是 %1").arg(n);
    if (v.numbered != n || v.numberMin != 1 || v.numberMax != n)
        return voucher + QStringLiteral("的行号不是 1 到 %1").arg(n);
    if (v.totalMin != debit || v.totalMax != debit)
        return voucher +
               QStringLiteral("行上记的合计不是借方合计 %1").arg(Money::fromCents(debit).toString());
    return std::nullopt;
}

// The month columns of a balance row that posting fills, in the order they
// are summed: jf1..jf12, df1..df12, wbjf1..wbjf12, wbdf1..wbdf12.
struct PostedSums {
    std::array<WideSum, 48> sums{};
    bool matched = false;
};
using BalanceKey = std::pair<QByteArray, qint64>; // account code, year

const char* const kPostedColumnKinds[] = {"jf", "df", "wbjf", "wbdf"};
const char* const kPostedColumnNames[] = {"借方发生额", "贷方发生额", "外币借方发生额", "外币贷方发生额"};

// The first balance row (`accountcount`) whose month sums are not those of
// `posted`, and then the first account and year with posted amounts but no
// balance row. The books take these rows for the posted lines, so a file
// whose rows say otherwise would show other figures than its vouchers.
std::optional<QString> balanceFault(const QSqlDatabase& file, std::map<BalanceKey, PostedSums>& posted) {
    const TableDef& balances = *findTable(u"accountcount");
    const QSqlRecord have = file.record(balances.name);
    QStringList columns{restoredValue(have, balances, "itembm"), restoredValue(have, balances, "kjnf")};
    for (const char* kind : kPostedColumnKinds)
        for (int month = 1; month <= 12; ++month)
            columns << restoredValue(have, balances,
                                     (QByteArray(kind) + QByteArray::number(month)).constData());
    const std::array<WideSum, 48> none{};
    try {
        db::SqliteStatement q(file, QStringLiteral("SELECT %1 FROM accountcount ORDER BY 2, 1")
                                        .arg(columns.join(QLatin1String(", "))));
        while (q.step()) {
            const QByteArray code = q.text(0).toByteArray();
            const qint64 year = q.integer(1);
            const auto it = posted.find({code, year});
            const std::array<WideSum, 48>& sums = it == posted.end() ? none : it->second.sums;
            if (it != posted.end())
                it->second.matched = true;
            for (std::size_t i = 0; i < 48; ++i) {
                const qint64 stored = q.integer(int(i) + 2);
                if (WideSum(stored) == sums[i])
                    continue;
                return QStringLiteral(
                           "数据表 accountcount 中科目 %1 %2年%3月的%4 %5 与已登帐凭证行的合计 %6 不符")
                    .arg(QString::fromUtf8(code))
                    .arg(year)
                    .arg(i % 12 + 1)
                    .arg(QString::fromUtf8(kPostedColumnNames[i / 12]), Money::fromCents(stored).toString(),
                         wideText(sums[i]));
            }
        }
    } catch (const db::Error&) {
        return QStringLiteral("数据表 accountcount 无法读取");
    }
    // By year, then code, as the rows above.
    std::vector<std::pair<qint64, QByteArray>> missing;
    for (const auto& [key, sums] : posted)
        if (!sums.matched && sums.sums != none)
            missing.emplace_back(key.second, key.first);
    if (missing.empty())
        return std::nullopt;
    std::sort(missing.begin(), missing.end());
    return QStringLiteral("科目 %1 %2年有已登帐的凭证行，数据表 accountcount 中没有它这一年的余额行")
        .arg(QString::fromUtf8(missing.front().second))
        .arg(missing.front().first);
}

// The first fault of the voucher lines as a whole, in one pass over them:
// a line whose account is not in the chart (posting would add it to no
// balance, and no book would ever show it), then the first voucher whose
// lines disagree (voucherFault()), then the balance rows against the posted
// lines (`jzbz` 1) as posting adds them: each line to its account and every
// ancestor by the level lengths `lengths`, the foreign amount on the line's
// side. The first of each kind is the first in voucher order.
std::optional<QString> linesFault(const QSqlDatabase& file, const std::array<int, 6>& lengths) {
    QSet<QByteArray> chart;
    try {
        db::SqliteStatement codes(file,
                                  QStringLiteral("SELECT itembm FROM iteminfo WHERE itembm IS NOT NULL"));
        while (codes.step())
            chart.insert(codes.text(0).toByteArray());
    } catch (const db::Error&) {
        return QStringLiteral("数据表 iteminfo 无法读取");
    }

    const TableDef& table = *findTable(u"account");
    const QSqlRecord present = file.record(table.name);
    QStringList columns;
    for (const char* name : {"kjnf", "kjyf", "pzbh", "pzfl", "itembm", "jfje", "dfje", "wbjf", "wbdf", "jzbz",
                             "total", "linecount"})
        columns << restoredValue(present, table, name);
    using Type = db::SqliteStatement::Type;
    // The first line without an account of the chart: its voucher, its line
    // number (none before any), its code.
    std::optional<std::array<qint64, 5>> strayKey;
    std::optional<QByteArray> strayCode;
    std::map<VoucherKey, VoucherLines> vouchers;
    std::map<BalanceKey, PostedSums> posted;
    try {
        db::SqliteStatement in(
            file, QStringLiteral("SELECT %1 FROM account").arg(columns.join(QLatin1String(", "))));
        auto voucher = vouchers.end();
        auto balance = posted.end();
        while (in.step()) {
            const VoucherKey key{in.integer(0), in.integer(1), in.integer(2)};
            const bool numbered = in.type(3) != Type::Null;
            const qint64 number = in.integer(3);
            const QByteArrayView code = in.text(4);
            if (in.type(4) == Type::Null ||
                !chart.contains(QByteArray::fromRawData(code.data(), code.size()))) {
                const std::array<qint64, 5> at{key[0], key[1], key[2], numbered ? 1 : 0, number};
                if (!strayKey || at < *strayKey) {
                    strayKey = at;
                    strayCode = code.toByteArray();
                }
            }

            if (voucher == vouchers.end() || voucher->first != key)
                voucher = vouchers.try_emplace(key).first;
            VoucherLines& v = voucher->second;
            ++v.lines;
            const qint64 debit = in.integer(5);
            const qint64 credit = in.integer(6);
            if (in.type(5) != Type::Null) {
                v.debit += debit;
                v.anyDebit = true;
            }
            if (in.type(6) != Type::Null) {
                v.credit += credit;
                v.anyCredit = true;
            }
            if (in.type(10) != Type::Null)
                widen(v.totalMin, v.totalMax, in.integer(10));
            if (in.type(11) != Type::Null) {
                const qint64 count = in.integer(11);
                v.countMin = v.counts == 0 ? count : std::min(v.countMin, count);
                v.countMax = v.counts == 0 ? count : std::max(v.countMax, count);
                ++v.counts;
            }
            if (numbered) {
                v.numberMin = v.numbered == 0 ? number : std::min(v.numberMin, number);
                v.numberMax = v.numbered == 0 ? number : std::max(v.numberMax, number);
                ++v.numbered;
            }

            // A month outside 1..12 is a fault of the values, told before
            // these (this pass may run beside that check).
            if (in.integer(9) != 1 || in.type(9) != Type::Integer || key[1] < 1 || key[1] > 12)
                continue;
            const qint64 year = key[0];
            if (balance == posted.end() || balance->first.second != year ||
                QByteArrayView(balance->first.first) != code) {
                // Looked up without a copy of the code; copied once when new.
                balance = posted.find({QByteArray::fromRawData(code.data(), code.size()), year});
                if (balance == posted.end())
                    balance = posted.try_emplace({code.toByteArray(), year}).first;
            }
            const qint64 foreign = in.integer(7) + in.integer(8);
            const bool creditLine = debit == 0 && credit != 0;
            std::array<WideSum, 48>& sums = balance->second.sums;
            const std::size_t m = std::size_t(key[1] - 1);
            sums[m] += debit;
            sums[12 + m] += credit;
            sums[(creditLine ? 36 : 24) + m] += foreign;
        }
    } catch (const db::Error&) {
        return QStringLiteral("数据表 account 无法读取");
    }

    if (strayKey) {
        const auto& k = *strayKey;
        const QString line = k[3] == 0 ? QStringLiteral("的一行") : QStringLiteral("第 %1 行").arg(k[4]);
        const QString voucher = voucherName(k[0], k[1], k[2]);
        if (strayCode->isEmpty())
            return voucher + line + QStringLiteral("没有科目");
        return voucher + line + QStringLiteral("的科目 %1 不在科目表中").arg(QString::fromUtf8(*strayCode));
    }
    for (const auto& [key, lines] : vouchers)
        if (auto fault = voucherFault(key, lines))
            return fault;

    // Each account's sums into its ancestors, once per account and year.
    std::array<int, 7> boundary{}; // the code length at the end of each level
    for (std::size_t i = 0; i < 6; ++i)
        boundary[i + 1] = boundary[i] + lengths[i];
    auto parentLength = [&](qsizetype length) {
        for (std::size_t level = 2; level <= 6; ++level)
            if (boundary[level] == length && lengths[level - 1] > 0)
                return qsizetype(boundary[level - 1]);
        return qsizetype(0);
    };
    std::vector<std::pair<BalanceKey, std::array<WideSum, 48>>> accounts;
    for (const auto& [key, sums] : posted)
        accounts.emplace_back(key, sums.sums);
    for (const auto& [key, sums] : accounts) {
        QByteArray code = key.first;
        for (qsizetype up = parentLength(code.size()); up > 0; up = parentLength(code.size())) {
            code.truncate(up);
            std::array<WideSum, 48>& into = posted[{code, key.second}].sums;
            for (std::size_t i = 0; i < 48; ++i)
                into[i] += sums[i];
        }
    }
    return balanceFault(file, posted);
}

// A check of the container `path` that runs on a thread of its own, over a
// connection of its own to the file, while the others go on.
class CheckApart {
public:
    CheckApart(const QString& path, std::function<std::optional<QString>(const QSqlDatabase&)> check)
        : m_result(
              std::async(std::launch::async, [path, check = std::move(check)]() -> std::optional<QString> {
                  SqliteFile file(path, true);
                  if (!file.db().isOpen())
                      return QStringLiteral("备份文件 %1 无法打开").arg(QFileInfo(path).fileName());
                  return check(file.db());
              })) {}
    // Waits for it, the first time.
    std::optional<QString> fault() {
        if (m_result.valid())
            m_fault = m_result.get();
        return m_fault;
    }

private:
    std::future<std::optional<QString>> m_result;
    std::optional<QString> m_fault;
};

// The two halves of a table's rows by rowid, or nothing for a table without
// rows or rowids.
std::optional<std::pair<RowRange, RowRange>> halves(const QSqlDatabase& file, const QString& table) {
    QSqlQuery q(file);
    if (!q.exec(QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(SqliteDialect().quote(table))) ||
        !q.next() || q.value(0).isNull())
        return std::nullopt;
    const qint64 low = q.value(0).toLongLong();
    const qint64 high = q.value(1).toLongLong();
    const qint64 middle = low + (high - low) / 2;
    return std::pair{RowRange{low, middle}, RowRange{middle + 1, high}};
}

// The faults of the container open on `file` at `path` after its marker, in
// the order they are told: a damaged file, the tables a set needs, each
// table's values, the code structure, the voucher lines as a whole. The
// long ones (reading every page, the values of half the voucher lines, the
// lines as a whole) run beside the others on connections of their own; the
// first fault in that order is told once every check has ended.
std::optional<QString> contentFault(const QSqlDatabase& file, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // A cut-off or damaged file can still show its marker; reading every
    // page tells it apart.
    CheckApart integrity(path, [name](const QSqlDatabase& db) -> std::optional<QString> {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
            q.value(0).toString() != QLatin1String("ok"))
            return QStringLiteral("备份文件 %1 已损坏").arg(name);
        return std::nullopt;
    });
    const QStringList tables = file.tables();
    const auto has = [&](const char* table) {
        return tables.contains(QLatin1String(table), Qt::CaseInsensitive);
    };
    std::array<int, 6> lengths{};
    const std::optional<QString> structure =
        has("ztxx") ? codeStructureFault(file, &lengths) : std::optional<QString>();
    std::optional<CheckApart> lines;
    if (has("account") && has("iteminfo") && has("accountcount"))
        lines.emplace(path, [lengths](const QSqlDatabase& db) { return linesFault(db, lengths); });
    const TableDef& voucherLines = *findTable(u"account");
    std::optional<std::pair<RowRange, RowRange>> split;
    if (has("account"))
        split = halves(file, voucherLines.name);
    std::optional<CheckApart> secondHalf;
    if (split)
        secondHalf.emplace(path, [&voucherLines, range = split->second](const QSqlDatabase& db) {
            return tableFault(db, voucherLines, range);
        });

    const auto first = [&]() -> std::optional<QString> {
        if (auto fault = integrity.fault())
            return fault;
        for (const QString& required : requiredTables())
            if (!tables.contains(required, Qt::CaseInsensitive))
                return QStringLiteral("备份文件中没有数据表 %1").arg(required);
        QSqlQuery q(file);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM ztxx")) || !q.next() || q.value(0).toLongLong() != 1)
            return QStringLiteral("数据表 ztxx 应恰有一行帐套设置，备份文件中有 %1 行")
                .arg(q.value(0).toLongLong());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM czyxx WHERE id = 1")) || !q.next() ||
            q.value(0).toLongLong() != 1)
            return QStringLiteral("数据表 czyxx 中没有管理员（编号 1 的操作员）");
        for (const TableDef& table : setTables()) {
            if (!tables.contains(table.name, Qt::CaseInsensitive))
                continue;
            if (&table != &voucherLines || !split) {
                if (auto fault = tableFault(file, table))
                    return fault;
                continue;
            }
            if (auto fault = tableFault(file, table, split->first))
                return fault;
            if (auto fault = secondHalf->fault())
                return fault;
        }
        if (structure)
            return structure;
        return lines ? lines->fault() : std::nullopt;
    };
    const std::optional<QString> fault = first();
    // The checks not waited for end before the file is given up.
    integrity.fault();
    if (secondHalf)
        secondHalf->fault();
    if (lines)
        lines->fault();
    return fault;
}

} // namespace

std::optional<QString> backupFileFault(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        return QStringLiteral("找不到备份文件 %1").arg(name);
    SqliteFile file(path, true);
    if (!file.db().isOpen())
        return QStringLiteral("备份文件 %1 无法打开").arg(name);
    const auto marker = readBackupMarker(file.db());
    if (!marker)
        return QStringLiteral("%1 不是帐套备份文件").arg(name);
    if (marker->formatVersion < 1 || marker->formatVersion > kBackupFormatVersion)
        return QStringLiteral("备份文件的格式版本 %1 不是本程序能读的版本").arg(marker->formatVersion);
    return contentFault(file.db(), path);
}

bool restoreBackupFile(const QString& path, const QSqlDatabase& target, const Dialect& targetDialect,
                       QString* error, const TableCopied& copied, const ReplaceCheck& replaceable) {
    if (const auto fault = backupFileFault(path)) {
        fail(error, *fault);
        return false;
    }
    if (replaceable)
        if (const auto refusal = replaceable()) {
            fail(error, *refusal);
            return false;
        }
    SqliteFile file(path, true);
    if (!isOpen(file, error))
        return false;
    // Into a set of the embedded engine SQLite moves the rows itself, with
    // room to build the indexes afterwards.
    const AttachedFile attached(target, QFileInfo(path).absoluteFilePath());
    const LargeCache cache(target);
    CopyPlan plan;
    plan.attached = attached.attached();
    plan.copied = copied;
    // Into a server the values go as it keeps them; a file holding one that
    // only the server's reading of its text turns into that (a date written
    // otherwise than the program writes it) is copied again as text.
    bool textNeeded = false;
    plan.binary = true;
    plan.textNeeded = &textNeeded;
    QString copyError;
    const auto copyAll = [&] {
        return inTransaction(target, &copyError, [&] {
            QSqlQuery q(target);
            for (const QString& sql : targetDialect.bulkCopySettings())
                if (!exec(q, sql, &copyError))
                    return false;
            return copyTables(file.db(), target, targetDialect, plan, &copyError);
        });
    };
    if (copyAll())
        return true;
    if (textNeeded) {
        plan.binary = false;
        if (copyAll())
            return true;
    }
    fail(error, QStringLiteral("写入帐套时出错，帐套保持原样（%1）").arg(copyError));
    return false;
}

} // namespace schema

namespace schema {

bool restoreBackupFile(const QString& path, const QSqlDatabase& target, QString* error,
                       const TableCopied& copied, const ReplaceCheck& replaceable) {
    return restoreBackupFile(path, target, dialectFor(target), error, copied, replaceable);
}

} // namespace schema
