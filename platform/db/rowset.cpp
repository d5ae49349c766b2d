#include "platform/db/rowset.h"

#include "platform/db/connection.h"
#include "platform/db/datetext.h"
#include "platform/db/engine.h"
#include "platform/db/postgres_rows.h"
#include "platform/db/rowsink.h"
#include "platform/db/select.h"
#include "platform/db/value_compare.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace db {

namespace {

constexpr qint64 kMsPerDay = 86400000;

bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The value types kept as whole numbers, and how each comes back.
bool keptAsInteger(int type) {
    switch (type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
    case QMetaType::QDate:
        return true;
    default:
        return type == qMetaTypeId<Money>() || type == qMetaTypeId<Rate>();
    }
}

qint64 integerOf(const QVariant& v) {
    const int type = v.typeId();
    if (type == qMetaTypeId<Money>())
        return v.value<Money>().cents();
    if (type == qMetaTypeId<Rate>())
        return v.value<Rate>().micros();
    if (type == QMetaType::QDate)
        return v.toDate().toJulianDay();
    return v.toLongLong();
}

QVariant integerValue(int type, qint64 x) {
    switch (type) {
    case QMetaType::Int:
        return QVariant(int(x));
    case QMetaType::LongLong:
        return QVariant(qlonglong(x));
    case QMetaType::ULongLong:
        return QVariant(qulonglong(x));
    case QMetaType::Short:
        return QVariant::fromValue(short(x));
    case QMetaType::Bool:
        return QVariant(x != 0);
    case QMetaType::QDate:
        return QVariant(QDate::fromJulianDay(x));
    default:
        if (type == qMetaTypeId<Money>())
            return QVariant::fromValue(Money::fromCents(x));
        return QVariant::fromValue(Rate::fromMicros(x));
    }
}

// Values in chunks that double in size: a column grows without copying
// what it holds (a vector that grows holds its values three times over for
// a moment), and a column of a few rows takes a few bytes.
template <typename T> class Chunks {
public:
    void push_back(T v) {
        if (m_next == m_end)
            grow();
        *m_next++ = v;
    }
    T operator[](std::size_t i) const { return const_cast<Chunks&>(*this)[i]; }
    T& operator[](std::size_t i) {
        // Chunk k holds the values from kFirst * (2^k - 1) on.
        const int k = int(std::bit_width((i >> kShift) + 1)) - 1;
        return m_chunks[std::size_t(k)][i - ((kFirst << k) - kFirst)];
    }
    std::size_t size() const {
        return m_inUse == 0
                   ? 0
                   : (kFirst << (m_inUse - 1)) - kFirst + std::size_t(m_next - m_chunks[m_inUse - 1].get());
    }
    bool empty() const { return size() == 0; }
    // No values, the chunks kept for the next ones: memory already in use
    // is filled again without the system handing out new pages.
    void reset() {
        m_inUse = 0;
        m_next = m_end = nullptr;
    }
    // Gives back the chunks no value is in.
    void trim() { m_chunks.resize(m_inUse); }

private:
    void grow() {
        const std::size_t size = kFirst << m_inUse;
        if (m_inUse == m_chunks.size())
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(size));
        m_next = m_chunks[m_inUse++].get();
        m_end = m_next + size;
    }

    static constexpr int kShift = 4;
    static constexpr std::size_t kFirst = std::size_t(1) << kShift;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_inUse = 0;
    T* m_next = nullptr;
    T* m_end = nullptr;
};

// Sorts `entries` by the `bits` low bits of key(entry), stably, a digit of
// 11 bits a pass.
template <typename Entry, typename Key> void radixSort(std::vector<Entry>& entries, int bits, Key key) {
    constexpr int kDigit = 11;
    constexpr quint64 kMask = (quint64(1) << kDigit) - 1;
    std::vector<Entry> other(entries.size());
    std::vector<std::size_t> counts(std::size_t(1) << kDigit);
    for (int low = 0; low < bits; low += kDigit) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const Entry& e : entries)
            ++counts[(key(e) >> low) & kMask];
        std::size_t at = 0;
        for (std::size_t& c : counts)
            at += std::exchange(c, at);
        for (const Entry& e : entries)
            other[counts[(key(e) >> low) & kMask]++] = e;
        entries.swap(other);
    }
}

} // namespace

// One column's values. Its form is chosen by the first value that is not
// null and kept while the values agree with it; a value of another type
// turns the column into plain variants (an engine that types each value,
// not each column, may mix them).
struct RowSet::Column {
    enum class Store : quint8 { Nulls, Integer, Real, Text, Stamp, Variant };
    Store store = Store::Nulls;
    int type = QMetaType::UnknownType;      // of the values given back
    Qt::TimeSpec stampZone = Qt::LocalTime; // of a Stamp column
    QVariant nullValue;                     // given back for a null
    bool nullSeen = false;
    // An Integer column's values take 1, 2, 4 or 8 bytes, as few as every
    // value so far fits in (months, flags and line numbers one, years and
    // voucher numbers two): a million lines are that much less new memory.
    int width = 1;
    Chunks<qint8> bytes;
    Chunks<qint16> shorts;
    Chunks<qint32> narrow;
    Chunks<qint64> longs; // Integer of 8 bytes; Stamp
    Chunks<double> reals;
    Chunks<quint32> texts;
    quint32 lastText = 0; // the id of the text appended last
    std::vector<QVariant> variants;
    std::vector<quint64> nulls; // one bit a row, empty while no value is null
    int size = 0;

    // Empty and of no form again, keeping the memory of its values.
    void reset() {
        store = Store::Nulls;
        type = QMetaType::UnknownType;
        stampZone = Qt::LocalTime;
        nullValue = QVariant();
        nullSeen = false;
        width = 1;
        bytes.reset();
        shorts.reset();
        narrow.reset();
        longs.reset();
        reals.reset();
        texts.reset();
        lastText = 0;
        variants.clear();
        nulls.clear();
        size = 0;
    }
    void trim() {
        bytes.trim();
        shorts.trim();
        narrow.trim();
        longs.trim();
        reals.trim();
        texts.trim();
        if (variants.empty())
            variants.shrink_to_fit();
    }

    bool nullAt(int row) const {
        const std::size_t word = std::size_t(row) >> 6;
        return word < nulls.size() && (nulls[word] >> (row & 63)) & 1;
    }
    void markNull(int row) {
        const std::size_t word = std::size_t(row) >> 6;
        if (nulls.size() <= word)
            nulls.resize(word + 1, 0);
        nulls[word] |= quint64(1) << (row & 63);
    }
    qint64 integerAt(int row) const {
        const std::size_t i = std::size_t(row);
        switch (width) {
        case 1:
            return bytes[i];
        case 2:
            return shorts[i];
        case 4:
            return narrow[i];
        default:
            return longs[i];
        }
    }

    QVariant at(int row, const TextPool& pool) const {
        if (store == Store::Variant)
            return variants[std::size_t(row)];
        if (nullAt(row))
            return nullValue;
        switch (store) {
        case Store::Integer:
            return integerValue(type, integerAt(row));
        case Store::Real:
            return QVariant(reals[std::size_t(row)]);
        case Store::Text:
            return QVariant(pool.text(texts[std::size_t(row)]));
        case Store::Stamp:
            return QVariant(stampAt(row));
        case Store::Nulls:
        case Store::Variant:
            break;
        }
        return nullValue;
    }
    QDateTime stampAt(int row) const {
        const qint64 s = longs[std::size_t(row)];
        return QDateTime(QDate::fromJulianDay(s / kMsPerDay),
                         QTime::fromMSecsSinceStartOfDay(int(s % kMsPerDay)), stampZone);
    }

    // Appends a value of any kind: in the column's form when it takes it,
    // else as a variant from now on.
    void append(const QVariant& v, TextPool& pool) {
        if (store == Store::Variant) {
            variants.push_back(v);
            ++size;
            return;
        }
        if (isNullValue(v)) {
            appendNull(v, pool);
            return;
        }
        const int t = v.typeId();
        if (keptAsInteger(t)) {
            appendInteger(integerOf(v), t, pool);
        } else if (t == QMetaType::Double) {
            appendReal(v.toDouble(), pool);
        } else if (t == QMetaType::QString) {
            const QString text = v.toString();
            appendText(text, text.isNull(), pool);
        } else if (t == QMetaType::QDateTime && stampable(v.toDateTime())) {
            const QDateTime dt = v.toDateTime();
            appendStamp(dt.date(), dt.time(), dt.timeSpec(), pool);
        } else {
            becomeVariants(pool);
            append(v, pool);
        }
    }
    static bool stampable(const QDateTime& dt) {
        return dt.isValid() && (dt.timeSpec() == Qt::LocalTime || dt.timeSpec() == Qt::UTC) &&
               dt.date().toJulianDay() >= 0;
    }
    // Whether the next value, of type `t` in form `form`, goes in the
    // column's form; the first one that is not null sets it, and the nulls
    // before it get their places.
    bool takes(Store form, int t, const TextPool& pool) {
        if (store == form && type == t)
            return true;
        if (store != Store::Nulls) {
            if (store != Store::Variant)
                becomeVariants(pool);
            return false;
        }
        store = form;
        type = t;
        const int before = size;
        size = 0;
        for (int i = 0; i < before; ++i, ++size)
            placeholder();
        return true;
    }
    void appendInteger(qint64 x, int t, TextPool& pool) {
        if (!takes(Store::Integer, t, pool)) {
            append(integerValue(t, x), pool);
            return;
        }
        pushInteger(x);
        ++size;
    }
    void appendReal(double x, TextPool& pool) {
        if (!takes(Store::Real, QMetaType::Double, pool)) {
            append(QVariant(x), pool);
            return;
        }
        reals.push_back(x);
        ++size;
    }
    void appendText(QStringView text, bool isNull, TextPool& pool) {
        if (!takes(Store::Text, QMetaType::QString, pool)) {
            append(QVariant(isNull ? QString() : text.toString()), pool);
            return;
        }
        // A text like the one before (the date, the summary of a voucher's
        // lines) is not looked up again.
        if (isNull || text.isEmpty() || lastText < 2 || pool.view(lastText) != text)
            lastText = pool.add(text, isNull);
        texts.push_back(lastText);
        ++size;
    }
    void appendStamp(QDate date, QTime time, Qt::TimeSpec zone, TextPool& pool) {
        const bool otherZone = store == Store::Stamp && stampZone != zone;
        if (otherZone || date.toJulianDay() < 0 || !takes(Store::Stamp, QMetaType::QDateTime, pool)) {
            if (store != Store::Variant)
                becomeVariants(pool);
            append(QVariant(QDateTime(date, time, zone)), pool);
            return;
        }
        stampZone = zone;
        longs.push_back(date.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay());
        ++size;
    }
    void appendNull(const QVariant& v, TextPool& pool) {
        if (store == Store::Variant) {
            variants.push_back(v);
            ++size;
            return;
        }
        if (!nullSeen) {
            nullSeen = true;
            nullValue = v;
        } else if (v.typeId() != nullValue.typeId()) {
            becomeVariants(pool);
            variants.push_back(v);
            ++size;
            return;
        }
        markNull(size);
        placeholder();
        ++size;
    }
    // A null of the driver's type `t`, without making its variant again.
    void appendNull(int t, TextPool& pool) {
        if (store != Store::Variant && nullSeen && nullValue.typeId() == t) {
            markNull(size);
            placeholder();
            ++size;
            return;
        }
        appendNull(QVariant(QMetaType(t)), pool);
    }

    void placeholder() {
        switch (store) {
        case Store::Integer:
            pushInteger(0);
            break;
        case Store::Real:
            reals.push_back(0);
            break;
        case Store::Text:
            texts.push_back(0);
            break;
        case Store::Stamp:
            longs.push_back(0);
            break;
        case Store::Nulls:
        case Store::Variant:
            break;
        }
    }
    template <typename T> static bool fits(qint64 x) {
        return x >= std::numeric_limits<T>::min() && x <= std::numeric_limits<T>::max();
    }
    void pushInteger(qint64 x) {
        const int needed = fits<qint8>(x) ? 1 : fits<qint16>(x) ? 2 : fits<qint32>(x) ? 4 : 8;
        if (needed > width)
            widen(needed);
        switch (width) {
        case 1:
            bytes.push_back(qint8(x));
            break;
        case 2:
            shorts.push_back(qint16(x));
            break;
        case 4:
            narrow.push_back(qint32(x));
            break;
        default:
            longs.push_back(x);
        }
    }
    // The values so far, each in `to` bytes.
    void widen(int to) {
        Column wider;
        wider.width = to;
        const std::size_t count = width == 1 ? bytes.size() : width == 2 ? shorts.size() : narrow.size();
        for (std::size_t i = 0; i < count; ++i)
            wider.pushInteger(integerAt(int(i)));
        bytes = std::move(wider.bytes);
        shorts = std::move(wider.shorts);
        narrow = std::move(wider.narrow);
        longs = std::move(wider.longs);
        width = to;
    }
    void becomeVariants(const TextPool& pool) {
        std::vector<QVariant> out;
        out.reserve(std::size_t(size) + 1);
        for (int r = 0; r < size; ++r)
            out.push_back(store == Store::Nulls ? nullValue : at(r, pool));
        variants.swap(out);
        store = Store::Variant;
        bytes = {};
        shorts = {};
        narrow = {};
        longs = {};
        reals = {};
        texts = {};
        nulls = {};
    }
};

RowSet::RowSet() = default;
RowSet::~RowSet() = default;
RowSet::RowSet(RowSet&&) noexcept = default;
RowSet& RowSet::operator=(RowSet&&) noexcept = default;

void RowSet::setFieldKind(const QString& column, Kind kind) {
    m_declaredKinds.insert(column.toLower(), kind);
}

void RowSet::setFieldKinds(const QHash<QString, Kind>& kinds) {
    m_declaredKinds = kinds;
}

void RowSet::clear() {
    dropRows();
    m_spare.clear();
}

void RowSet::dropRows() {
    for (auto& c : m_columns) {
        c->reset();
        m_spare.push_back(std::move(c));
    }
    m_fields.clear();
    m_fieldIndex.clear();
    m_columns.clear();
    m_texts.clear();
    m_rows = 0;
}

void RowSet::setFields(std::vector<FieldInfo> fields) {
    clear();
    takeFields(std::move(fields));
}

void RowSet::takeFields(std::vector<FieldInfo> fields) {
    dropRows();
    m_fields = std::move(fields);
    for (int i = int(m_fields.size()) - 1; i >= 0; --i)
        m_fieldIndex.insert(m_fields[std::size_t(i)].name.toLower(), i);
    // Column by column the memory of the last read, which a list read again
    // (after a voucher was changed) fills again.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_columns.push_back(i < m_spare.size() ? std::move(m_spare[i]) : std::make_unique<Column>());
    m_spare.clear();
}

void RowSet::appendRow(const QVariantList& values) {
    if (values.size() != qsizetype(m_columns.size()))
        throw Error(
            QStringLiteral("a row of %1 values for %2 fields").arg(values.size()).arg(m_columns.size()));
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i]->append(values[qsizetype(i)], m_texts);
    ++m_rows;
}

void RowSet::appendStored(int field, const QVariant& stored) {
    Column& c = *m_columns[std::size_t(field)];
    const Kind kind = m_fields[std::size_t(field)].kind;
    if (kind != Kind::Plain && !isNullValue(stored) && isIntegralType(stored.typeId())) {
        // Cents and millionths as the engine gives them, without making an
        // amount to take them apart again.
        const int type = kind == Kind::Money ? qMetaTypeId<Money>() : qMetaTypeId<Rate>();
        if (c.store == Column::Store::Integer && c.type == type) {
            c.pushInteger(stored.toLongLong());
            ++c.size;
            return;
        }
    }
    c.append(fromStored(stored, kind), m_texts);
}

// What an engine reads of many rows goes into the columns as it comes, each
// cell in its column's form.
class RowSetReader : public RowSink {
public:
    RowSetReader(RowSet& set, Connection& connection, const QString& table)
        : m_set(set), m_connection(connection), m_table(table) {}

    void columns(const QStringList& names, const QList<QMetaType::Type>& types) override {
        std::vector<FieldInfo> fields;
        for (int i = 0; i < names.size(); ++i)
            fields.push_back({names[i], types.value(i, QMetaType::QString),
                              m_set.kindFor(names[i], m_connection, m_table)});
        m_set.takeFields(std::move(fields));
        m_kinds.clear();
        for (const FieldInfo& f : m_set.m_fields)
            m_kinds.push_back(f.kind);
        m_lastText.assign(m_kinds.size(), std::string());
        m_seen.assign(m_kinds.size(), {});
    }
    void integer(int column, qint64 value, QMetaType::Type type) override {
        // Cents and millionths as they are stored.
        const Kind kind = m_kinds[std::size_t(column)];
        const int t = kind == Kind::Money  ? qMetaTypeId<Money>()
                      : kind == Kind::Rate ? qMetaTypeId<Rate>()
                                           : int(type);
        at(column).appendInteger(value, t, m_set.m_texts);
    }
    void real(int column, double value) override {
        if (m_kinds[std::size_t(column)] == Kind::Plain)
            at(column).appendReal(value, m_set.m_texts);
        else
            other(column, QVariant(value));
    }
    void text(int column, QStringView value) override {
        if (m_kinds[std::size_t(column)] == Kind::Plain)
            at(column).appendText(value, false, m_set.m_texts);
        else
            other(column, QVariant(value.toString()));
    }
    void textUtf8(int column, const char* value, qsizetype size) override {
        // The same bytes as the column's last text (the date of the lines
        // before, the summary of a voucher's lines) are that text again.
        std::string& last = m_lastText[std::size_t(column)];
        RowSet::Column& c = at(column);
        if (m_kinds[std::size_t(column)] == Kind::Plain && c.store == RowSet::Column::Store::Text &&
            c.lastText >= 2 && c.size > 0 &&
            std::string_view(last) == std::string_view(value, std::size_t(size))) {
            c.texts.push_back(c.lastText);
            ++c.size;
            return;
        }
        // A text seen lately in the column (the account code of a line) is
        // found by its bytes, without making it UTF-16 to look it up.
        const std::string_view bytes(value, std::size_t(size));
        Seen* seen = nullptr;
        if (m_kinds[std::size_t(column)] == Kind::Plain && c.store == RowSet::Column::Store::Text &&
            c.size >= kSeenFrom) {
            std::vector<Seen>& table = m_seen[std::size_t(column)];
            if (table.empty())
                table.resize(kSeenSlots);
            seen = &table[std::hash<std::string_view>()(bytes) & (kSeenSlots - 1)];
            if (seen->id >= 2 && std::string_view(seen->bytes) == bytes) {
                c.texts.push_back(seen->id);
                c.lastText = seen->id;
                ++c.size;
                last.assign(bytes);
                return;
            }
        }
        RowSink::textUtf8(column, value, size);
        if (c.store == RowSet::Column::Store::Text) {
            last.assign(bytes);
            if (seen) {
                seen->bytes.assign(bytes);
                seen->id = c.lastText;
            }
        } else {
            last.clear();
        }
    }
    void dateTime(int column, QDate date, QTime time, Qt::TimeSpec zone) override {
        if (m_kinds[std::size_t(column)] == Kind::Plain)
            at(column).appendStamp(date, time, zone, m_set.m_texts);
        else
            other(column, QVariant(QDateTime(date, time, zone)));
    }
    void value(int column, const QVariant& value) override { other(column, value); }
    void null(int column, QMetaType::Type type) override {
        // A null amount is an invalid variant, as fromStored() makes it.
        at(column).appendNull(
            m_kinds[std::size_t(column)] == Kind::Plain ? int(type) : QMetaType::UnknownType, m_set.m_texts);
    }
    void endRow() override { ++m_set.m_rows; }

private:
    RowSet::Column& at(int column) { return *m_set.m_columns[std::size_t(column)]; }
    void other(int column, const QVariant& stored) {
        at(column).append(fromStored(stored, m_kinds[std::size_t(column)]), m_set.m_texts);
    }

    RowSet& m_set;
    Connection& m_connection;
    QString m_table;
    std::vector<Kind> m_kinds;
    std::vector<std::string> m_lastText; // per column, the bytes of its last text
    // Per text column, once it holds more than a few rows: texts by the hash
    // of their bytes, one a slot, a later one taking the slot.
    struct Seen {
        std::string bytes;
        quint32 id = 0;
    };
    static constexpr int kSeenFrom = 256;
    static constexpr std::size_t kSeenSlots = 4096;
    std::vector<std::vector<Seen>> m_seen;
};

Kind RowSet::kindFor(const QString& column, const Connection& connection, const QString& table) const {
    const auto declared = m_declaredKinds.constFind(column.toLower());
    return declared != m_declaredKinds.constEnd() ? declared.value() : connection.kindOf(column, table);
}

namespace {

// A statement's ":name" placeholders as "?" with their values in order
// (names case-insensitive), and the one table it reads.
struct BoundRead {
    PreparedText text;
    QVariantList values;
    QString table;
};

BoundRead bound(const Connection& connection, const QString& sql, const QHash<QString, QVariant>& params) {
    if (!connection.isOpen())
        throw Error(QStringLiteral("the data set has no open connection"));
    QHash<QString, QVariant> lower;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        lower.insert(it.key().toLower(), it.value());
    BoundRead b;
    b.text = prepareNamed(sql);
    b.values = namedValues(connection.engine(), b.text, lower);
    b.table = baseTableOf(sql);
    return b;
}

} // namespace

void RowSet::read(Connection& connection, const QString& sql, const QHash<QString, QVariant>& params) {
    dropRows();
    const BoundRead b = bound(connection, sql, params);
    try {
        // The engine's own reader where it has one: no variant a value.
        RowSetReader reader(*this, connection, b.table);
        if (connection.engine().readRows(connection, b.text.sql, b.values, reader)) {
            trim();
            return;
        }
        QSqlQuery q(connection.database());
        q.setForwardOnly(true);
        Connection::check(q.prepare(b.text.sql), q, sql);
        for (const QVariant& v : b.values)
            q.addBindValue(v);
        Connection::check(q.exec(), q, sql);
        if (!q.isSelect())
            throw Error(QStringLiteral("the statement returns no rows; run it with exec(): %1").arg(sql));
        // A server's exact decimal, never through a double.
        std::vector<bool> numeric;
        const auto setUp = [&](const QSqlRecord& record) {
            QStringList names;
            QList<QMetaType::Type> types;
            for (int i = 0; i < record.count(); ++i) {
                names << record.fieldName(i);
                types << QMetaType::Type(record.field(i).metaType().id());
            }
            reader.columns(names, types);
            numeric = PostgresRows::textNumerics(q);
        };
        // The record of a prepared select knows its columns even without rows.
        bool haveFields = false;
        while (q.next()) {
            if (!haveFields) {
                setUp(q.record());
                haveFields = true;
            }
            for (int i = 0; i < int(m_columns.size()); ++i)
                appendStored(i, PostgresRows::driverValue(q.value(i), numeric[std::size_t(i)]));
            ++m_rows;
        }
        Connection::check(q.lastError().type() == QSqlError::NoError, q, sql);
        if (!haveFields)
            setUp(q.record());
        q.finish();
        trim();
    } catch (...) {
        clear();
        throw;
    }
}

std::unique_ptr<RowSetFeed> RowSet::readFirst(Connection& connection, const QString& sql,
                                              const QHash<QString, QVariant>& params, int rows) {
    dropRows();
    const BoundRead b = bound(connection, sql, params);
    std::unique_ptr<RowFeed> feed = connection.engine().feedRows(connection, b.text.sql, b.values);
    if (!feed) {
        read(connection, sql, params);
        return nullptr;
    }
    auto reader = std::make_unique<RowSetReader>(*this, connection, b.table);
    try {
        if (!feed->feed(*reader, rows)) {
            trim();
            return nullptr;
        }
    } catch (...) {
        clear();
        throw;
    }
    return std::unique_ptr<RowSetFeed>(new RowSetFeed(*this, std::move(feed), std::move(reader)));
}

RowSetFeed::RowSetFeed(RowSet& set, std::unique_ptr<RowFeed> feed, std::unique_ptr<RowSetReader> reader)
    : m_set(set), m_feed(std::move(feed)), m_reader(std::move(reader)) {}

RowSetFeed::~RowSetFeed() = default;

bool RowSetFeed::readMore(int rows) {
    if (!m_feed)
        return false;
    bool more = false;
    try {
        more = m_feed->feed(*m_reader, rows);
    } catch (...) {
        // A batch that did not come ends the read between two rows: the
        // rows in stay as they are.
        m_feed.reset();
        m_set.trim();
        throw;
    }
    if (!more) {
        m_feed.reset(); // the snapshot ends with the last row
        m_set.trim();
    }
    return more;
}

void RowSet::trim() {
    m_spare.clear();
    for (auto& c : m_columns)
        c->trim();
}

int RowSet::fieldIndex(const QString& name) const {
    return m_fieldIndex.value(name.toLower(), -1);
}

QStringList RowSet::fieldNames() const {
    QStringList out;
    for (const FieldInfo& f : m_fields)
        out << f.name;
    return out;
}

QVariant RowSet::value(int row, int field) const {
    if (row < 0 || row >= m_rows || field < 0 || field >= int(m_columns.size()))
        return QVariant();
    return m_columns[std::size_t(field)]->at(row, m_texts);
}

bool RowSet::isNull(int row, int field) const {
    if (row < 0 || row >= m_rows || field < 0 || field >= int(m_columns.size()))
        return true;
    const Column& c = *m_columns[std::size_t(field)];
    if (c.store == Column::Store::Variant)
        return isNullValue(c.variants[std::size_t(row)]);
    return c.store == Column::Store::Nulls || c.nullAt(row);
}

QString RowSet::text(int row, int field) const {
    if (isNull(row, field))
        return QString();
    const Column& c = *m_columns[std::size_t(field)];
    if (c.store == Column::Store::Text)
        return m_texts.text(c.texts[std::size_t(row)]);
    return plainText(value(row, field));
}

qint64 RowSet::integer(int row, int field) const {
    if (isNull(row, field))
        return 0;
    const Column& c = *m_columns[std::size_t(field)];
    if (c.type == qMetaTypeId<Money>() || c.type == qMetaTypeId<Rate>())
        throw Error(QStringLiteral("field \"%1\" holds an amount, not a whole number").arg(fieldName(field)));
    if (c.store == Column::Store::Integer && c.type != QMetaType::QDate)
        return c.integerAt(row);
    return value(row, field).toLongLong();
}

bool RowSet::holdsWholeNumbers(int field) const {
    if (field < 0 || field >= int(m_columns.size()))
        return false;
    const Column& c = *m_columns[std::size_t(field)];
    return c.store == Column::Store::Integer && isIntegralType(c.type);
}

std::optional<qint64> RowSet::wholeNumberWanted(int field, const QVariant& wanted) const {
    if (!holdsWholeNumbers(field) || isNullValue(wanted) || !isIntegralType(wanted.typeId()))
        return std::nullopt;
    return wanted.toLongLong();
}

Money RowSet::money(int row, int field) const {
    if (isNull(row, field))
        return Money();
    const Column& c = *m_columns[std::size_t(field)];
    if (c.store == Column::Store::Integer && c.type == qMetaTypeId<Money>())
        return Money::fromCents(c.integerAt(row));
    return fromStored(value(row, field), Kind::Money).value<Money>();
}

Rate RowSet::rate(int row, int field) const {
    if (isNull(row, field))
        return Rate();
    const Column& c = *m_columns[std::size_t(field)];
    if (c.store == Column::Store::Integer && c.type == qMetaTypeId<Rate>())
        return Rate::fromMicros(c.integerAt(row));
    return fromStored(value(row, field), Kind::Rate).value<Rate>();
}

QDateTime RowSet::dateTime(int row, int field) const {
    if (isNull(row, field))
        return QDateTime();
    const Column& c = *m_columns[std::size_t(field)];
    if (c.store == Column::Store::Stamp)
        return c.stampAt(row);
    if (c.store == Column::Store::Text) {
        QDate d;
        QTime t;
        if (readDateText(m_texts.view(c.texts[std::size_t(row)]), d, t))
            return QDateTime(d, t, Qt::UTC);
    }
    return Engine::parseDateTime(value(row, field));
}

QDate RowSet::date(int row, int field) const {
    if (isNull(row, field))
        return QDate();
    const Column& c = *m_columns[std::size_t(field)];
    if (c.store == Column::Store::Integer && c.type == QMetaType::QDate)
        return QDate::fromJulianDay(c.integerAt(row));
    if (c.store == Column::Store::Stamp)
        return QDate::fromJulianDay(c.longs[std::size_t(row)] / kMsPerDay);
    return dateTime(row, field).date();
}

int RowSet::compare(int rowA, int rowB, int field) const {
    const Column& c = *m_columns[std::size_t(field)];
    if (c.store == Column::Store::Variant || c.store == Column::Store::Nulls)
        return compareValues(value(rowA, field), value(rowB, field));
    const bool nullA = c.nullAt(rowA), nullB = c.nullAt(rowB);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    const auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    switch (c.store) {
    case Column::Store::Integer:
        return order(c.integerAt(rowA), c.integerAt(rowB));
    case Column::Store::Stamp:
        return order(c.longs[std::size_t(rowA)], c.longs[std::size_t(rowB)]);
    case Column::Store::Text: {
        const int r =
            m_texts.view(c.texts[std::size_t(rowA)]).compare(m_texts.view(c.texts[std::size_t(rowB)]));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case Column::Store::Real:
    case Column::Store::Nulls:
    case Column::Store::Variant:
        break;
    }
    return compareValues(value(rowA, field), value(rowB, field));
}

bool RowSet::sortRows(std::vector<int>& rows, const QList<std::pair<int, bool>>& keys) const {
    // Each key becomes a small unsigned code in the order the key gives,
    // null first (0); the codes of all keys are packed into one integer.
    // Rows already in order by it are left as they are, a few ordered runs
    // are merged, and anything else takes a stable radix sort of the codes.
    struct Key {
        const Column* column = nullptr;
        bool descending = false;
        qint64 low = 0;              // Integer, Stamp: the least value
        std::vector<quint32> rankOf; // Text: rank by pool id
        quint64 top = 0;             // the largest code
        int shift = 0;
    };
    std::vector<Key> packed;
    int bits = 0;
    for (const auto& [field, descending] : keys) {
        if (field < 0 || field >= fieldCount())
            return false;
        Key k;
        k.column = m_columns[std::size_t(field)].get();
        k.descending = descending;
        const Column& c = *k.column;
        switch (c.store) {
        case Column::Store::Integer:
        case Column::Store::Stamp: {
            qint64 low = std::numeric_limits<qint64>::max(), high = std::numeric_limits<qint64>::min();
            for (int r : rows)
                if (!c.nullAt(r)) {
                    const qint64 v =
                        c.store == Column::Store::Stamp ? c.longs[std::size_t(r)] : c.integerAt(r);
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            k.low = low;
            if (low > high)
                k.top = 0;
            else if (quint64(high) - quint64(low) >= (quint64(1) << 62))
                return false;
            else
                k.top = quint64(high) - quint64(low) + 1;
            break;
        }
        case Column::Store::Text: {
            std::vector<quint32> ids;
            std::vector<char> seen;
            for (int r : rows) {
                const quint32 id = c.texts[std::size_t(r)];
                if (id >= seen.size())
                    seen.resize(std::size_t(id) + 1, 0);
                if (!seen[id]) {
                    seen[id] = 1;
                    ids.push_back(id);
                }
            }
            std::sort(ids.begin(), ids.end(),
                      [this](quint32 a, quint32 b) { return m_texts.view(a).compare(m_texts.view(b)) < 0; });
            k.rankOf.assign(seen.size(), 0);
            quint32 rank = 0;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                // Equal texts share a rank: the empty text and a null one,
                // or one text under two ids (a pool that forgot it).
                if (i == 0 || m_texts.view(ids[i - 1]) != m_texts.view(ids[i]))
                    ++rank;
                k.rankOf[ids[i]] = rank;
            }
            k.top = rank;
            break;
        }
        case Column::Store::Nulls:
            k.top = 0;
            break;
        case Column::Store::Real:
        case Column::Store::Variant:
            return false;
        }
        const int width = int(std::bit_width(k.top)); // codes 0 .. top
        bits += width;
        if (bits > 64)
            return false;
        packed.push_back(std::move(k));
    }
    int shift = bits;
    for (Key& k : packed) {
        shift -= int(std::bit_width(k.top));
        k.shift = shift;
    }
    const auto codeOf = [&packed](int r) {
        quint64 code = 0;
        for (const Key& k : packed) {
            const Column& c = *k.column;
            quint64 v = 0;
            if (!c.nullAt(r)) {
                if (c.store == Column::Store::Text)
                    v = k.rankOf[c.texts[std::size_t(r)]];
                else if (c.store != Column::Store::Nulls)
                    v = quint64((c.store == Column::Store::Stamp ? c.longs[std::size_t(r)] : c.integerAt(r)) -
                                k.low) +
                        1;
            }
            if (k.descending)
                v = k.top - v;
            code |= v << k.shift;
        }
        return code;
    };
    // Rows often come in order already, or in a few runs that are (a table
    // read in the order its lines were saved, with some saved again since):
    // that is seen in one pass, and the runs are merged without the codes of
    // a million rows kept to sort them.
    constexpr std::size_t kMostRuns = 32;
    std::vector<std::size_t> runs{0}; // where each run starts
    quint64 last = 0;
    for (std::size_t i = 0; i < rows.size() && runs.size() <= kMostRuns; ++i) {
        const quint64 code = codeOf(rows[i]);
        if (i > 0 && code < last)
            runs.push_back(i);
        last = code;
    }
    if (runs.size() == 1)
        return true;
    if (runs.size() <= kMostRuns) {
        runs.push_back(rows.size());
        const std::size_t count = runs.size() - 1;
        std::vector<std::size_t> next(runs.begin(), runs.end() - 1); // each run's next row
        std::vector<quint64> head(count);
        for (std::size_t k = 0; k < count; ++k)
            head[k] = codeOf(rows[next[k]]);
        std::vector<int> merged;
        merged.reserve(rows.size());
        for (std::size_t n = 0; n < rows.size(); ++n) {
            // The least head; of equal ones the earliest run's, which keeps
            // equal rows in their given order.
            std::size_t best = count;
            for (std::size_t k = 0; k < count; ++k)
                if (next[k] < runs[k + 1] && (best == count || head[k] < head[best]))
                    best = k;
            merged.push_back(rows[next[best]]);
            if (++next[best] < runs[best + 1])
                head[best] = codeOf(rows[next[best]]);
        }
        rows.swap(merged);
        return true;
    }
    // Rows usually come nearly in order (a date index follows the vouchers),
    // where a quicksort may fall back to a heap; a radix sort of the codes,
    // stable and in a few passes whatever the order, never does. Codes of
    // up to 32 bits travel with their row in one word, half the memory.
    if (bits <= 32) {
        std::vector<quint64> order;
        order.reserve(rows.size());
        for (int r : rows)
            order.push_back(codeOf(r) << 32 | quint32(r));
        radixSort(order, bits, [](quint64 e) { return e >> 32; });
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(quint32(order[i]));
        return true;
    }
    std::vector<std::pair<quint64, int>> order;
    order.reserve(rows.size());
    for (int r : rows)
        order.emplace_back(codeOf(r), r);
    radixSort(order, bits, [](const std::pair<quint64, int>& e) { return e.first; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = order[i].second;
    return true;
}

int RowSet::find(const QList<int>& fields, const QVariantList& values, LocateOptions options,
                 int from) const {
    if (fields.size() != values.size())
        throw Error(QStringLiteral("find on %1 fields with %2 values").arg(fields.size()).arg(values.size()));
    for (int f : fields)
        if (f < 0 || f >= fieldCount())
            throw Error(QStringLiteral("the row set has no field number %1").arg(f));
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A whole number wanted in a column of whole numbers is compared as
    // one, without a value made of each row (a voucher's place in a year).
    std::vector<std::optional<qint64>> whole;
    for (int i = 0; i < fields.size(); ++i)
        whole.push_back(wholeNumberWanted(fields[i], values[i]));
    for (int row = std::max(from, 0); row < m_rows; ++row) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant& wanted = values[i];
            if (const auto& n = whole[std::size_t(i)]) {
                match = holdsInteger(row, fields[i], *n);
            } else if (options.partialKey && wanted.typeId() == QMetaType::QString) {
                match = !isNull(row, fields[i]) && text(row, fields[i]).startsWith(wanted.toString(), cs);
            } else {
                match = valuesEqual(value(row, fields[i]), wanted, cs);
            }
        }
        if (match)
            return row;
    }
    return -1;
}

} // namespace db
