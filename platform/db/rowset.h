#pragma once
// Rows read once and never written: what a list or a book shows and prints.
// The values are kept by column, each in its own form: whole numbers,
// amounts, rates and days as integers only as wide as the column's values
// need, each text once in a text pool, times as a number; so a year of a
// large set's voucher lines takes some forty bytes a line, where a list of
// variants a row took several hundred. A value comes back as the QVariant a
// data set gives for it (Money for a money column, the engine's own type for
// the others), or through the typed readers without making one.
//
// A row set is read from a statement, or made in memory (fields first, then
// rows). It is the store of every data set's rows as they were read (see
// query.h), and stands on its own for a list that is only shown:
//
//   db::RowSet lines;
//   lines.setFieldKind(QStringLiteral("je"), db::Kind::Money);
//   lines.read(connection, QStringLiteral("select itembm, sum(jfje) as je from account "
//                                         "where kjnf = :year group by itembm"), {{"year", 2026}});
//   for (int r = 0; r < lines.rowCount(); ++r)
//       total += lines.money(r, 1);

#include "platform/db/kinds.h"
#include "platform/db/textpool.h"
#include "platform/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace db {

class Connection;
class RowFeed;
class RowSetReader;

struct FieldInfo {
    QString name;
    QMetaType::Type type = QMetaType::QString; // as the engine declared it
    Kind kind = Kind::Plain;
    bool calculated = false; // calculated or lookup field, never written
    bool inBaseTable = false;
};

// The fields of rows made in memory, by the form of their values.
inline FieldInfo textField(const QString& name) {
    return {name, QMetaType::QString};
}
inline FieldInfo integerField(const QString& name) {
    return {name, QMetaType::Int};
}
inline FieldInfo moneyField(const QString& name) {
    return {name, QMetaType::LongLong, Kind::Money};
}
inline FieldInfo rateField(const QString& name) {
    return {name, QMetaType::LongLong, Kind::Rate};
}
inline FieldInfo dateField(const QString& name) {
    return {name, QMetaType::QDate};
}
inline FieldInfo dateTimeField(const QString& name) {
    return {name, QMetaType::QDateTime};
}

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches when the field starts with it
};

class RowSet {
public:
    RowSet();
    ~RowSet();
    RowSet(RowSet&&) noexcept;
    RowSet& operator=(RowSet&&) noexcept;
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    // Kind of a result column ("sum(jfje) as je" -> Money), before the
    // connection's own; kept for every later read.
    void setFieldKind(const QString& column, Kind kind);
    void setFieldKinds(const QHash<QString, Kind>& kinds); // names in lower case

    // Reads every row of `sql` on `connection`, in place of what the set
    // held (whose memory it fills again). ":name" placeholders take their values from `params` by name
    // (case-insensitive) and are always bound; one without a value is
    // refused. Throws db::Error naming the statement; the set is then empty.
    void read(Connection& connection, const QString& sql, const QHash<QString, QVariant>& params = {});
    // Reads the fields and the first `rows` rows of `sql` as read() does, and
    // gives the rest of the read to take in later (RowSetFeed::readMore());
    // null when every row is in already: where the engine reads no rows a
    // batch at a time, or while `connection` is inside a transaction, the
    // whole read is done here. The rest comes from a snapshot of its own on
    // the connection's reader connection (see Engine::feedRows()), so
    // `connection` stays free meanwhile. The set must neither move nor be
    // read again while the feed lives.
    std::unique_ptr<class RowSetFeed> readFirst(Connection& connection, const QString& sql,
                                                const QHash<QString, QVariant>& params, int rows);

    // Rows made in memory: the fields first (which empties the set), then
    // each row's values in field order, as a data set holds them (Money for
    // a money field).
    void setFields(std::vector<FieldInfo> fields);
    void appendRow(const QVariantList& values);
    void clear(); // rows and fields

    int rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    int fieldCount() const { return int(m_fields.size()); }
    const std::vector<FieldInfo>& fields() const { return m_fields; }
    const FieldInfo& field(int index) const { return m_fields.at(std::size_t(index)); }
    QString fieldName(int index) const { return field(index).name; }
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when absent
    QStringList fieldNames() const;

    // The value of a cell as a data set holds it; a null QVariant for
    // anything out of range.
    QVariant value(int row, int field) const;
    bool isNull(int row, int field) const;
    // Typed readers: a null reads as the empty value (no text, 0, no date).
    QString text(int row, int field) const;
    qint64 integer(int row, int field) const; // refuses an amount or a rate
    // Whether every value of `field` is a whole number kept as one (not an
    // amount, a rate or a day), so integer() compares it as the value would.
    bool holdsWholeNumbers(int field) const;
    // `wanted` as a whole number to look for in `field` when the field
    // holds whole numbers and `wanted` is one (not null): holdsInteger()
    // then compares each row without making its value. Empty otherwise.
    std::optional<qint64> wholeNumberWanted(int field, const QVariant& wanted) const;
    // Whether `field` of `row` holds the whole number `n` (a null holds none).
    bool holdsInteger(int row, int field, qint64 n) const {
        return !isNull(row, field) && integer(row, field) == n;
    }
    Money money(int row, int field) const;
    Rate rate(int row, int field) const;
    // A date kept as text is read without a time-zone lookup.
    QDate date(int row, int field) const;
    QDateTime dateTime(int row, int field) const;

    // Orders two rows by one field as compareValues() orders their values
    // (nulls first), without making the values.
    int compare(int rowA, int rowB, int field) const;

    // Sorts `rows` (indices into the set) by `keys` (field, descending) as
    // compare() orders them, ties in their given order; false, and `rows`
    // as they were, when the keys do not fit the fast way (whole numbers,
    // days, times and texts whose ranks fit in 64 bits together).
    bool sortRows(std::vector<int>& rows, const QList<std::pair<int, bool>>& keys) const;

    // The first row from `from` on whose `fields` hold `values` (one per
    // field), -1 when none: whole numbers and amounts compare by value, text
    // exactly or as `options` say.
    int find(const QList<int>& fields, const QVariantList& values, LocateOptions options = {},
             int from = 0) const;

private:
    struct Column;
    friend class RowSetReader; // what an engine reads goes straight into the columns
    friend class RowSetFeed;
    void appendStored(int field, const QVariant& stored);
    void dropRows();                                // rows and fields; the columns kept as spares
    void takeFields(std::vector<FieldInfo> fields); // setFields() on the spare columns
    void trim();                                    // gives back what the rows read do not use
    Kind kindFor(const QString& column, const Connection& connection, const QString& table) const;

    std::vector<FieldInfo> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QHash<QString, Kind> m_declaredKinds;
    std::vector<std::unique_ptr<Column>> m_columns;
    std::vector<std::unique_ptr<Column>> m_spare; // emptied columns, while a read is under way
    TextPool m_texts;
    int m_rows = 0;
};

// The rows of a read that are still to come into a row set (RowSet::
// readFirst()); letting go of it ends the read.
class RowSetFeed {
public:
    ~RowSetFeed();
    RowSetFeed(const RowSetFeed&) = delete;
    RowSetFeed& operator=(const RowSetFeed&) = delete;

    // Takes in up to `rows` more rows at the end of the set; false once the
    // last row is in. Throws db::Error naming the statement (the rows taken
    // in before stay).
    bool readMore(int rows);

private:
    friend class RowSet;
    RowSetFeed(RowSet& set, std::unique_ptr<RowFeed> feed, std::unique_ptr<RowSetReader> reader);

    RowSet& m_set;
    std::unique_ptr<RowFeed> m_feed;
    std::unique_ptr<RowSetReader> m_reader;
};

} // namespace db
