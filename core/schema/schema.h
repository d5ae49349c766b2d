#pragma once
// The tables of an account set and of the `master` register, each column given
// once, as data. DDL for an engine is produced from these definitions through a
// Dialect (dialect.h); the db layer reads the value kinds (money, rate) from here
// to convert stored integers into Money and Rate.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>

namespace schema {

// How a column is stored. Money and Rate are exact: int64 cents and int64
// millionths; no column of ours ever holds binary floating point.
enum class Kind {
    Text,     // up to `width` characters
    Small,    // 16-bit integer
    Int,      // 32-bit integer
    BigInt,   // 64-bit integer
    Money,    // decimal with 2 places, stored as int64 cents
    Rate,     // decimal with 6 places (exchange rates, percentages, quantities), int64 millionths
    Date,     // calendar day
    DateTime, // date and time to the second
    Blob,     // binary large object
    Identity, // integer row identity assigned by the engine on insert; also the primary key
};

// Widths that several tables must agree on.
inline constexpr int kCodeWidth = 20; // account codes: `itembm` and every column a code is copied into
inline constexpr int kOperatorNameWidth = 10; // `czyxx.name`; copied into `zd`, `fh`, `jz` and `sjlog.czy`
inline constexpr int kPasswordWidth = 255;    // `czyxx.mm`: room for the salted hash string form
inline constexpr int kSetCodeWidth = 20;      // a set's code, also its database name
inline constexpr int kSetNameWidth = 50;
// The lengths, lowest and highest, that the six levels of a set's account
// codes (`ztxx.kmcd1` to `kmcd6`) may have: the first two levels are fixed,
// each further one holds one to three digits.
inline constexpr std::array<std::pair<int, int>, 6> kCodeLevelLengths{
    {{4, 4}, {3, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}}};

struct ColumnDef {
    QString name;
    Kind kind = Kind::Text;
    int width = 0; // characters, Text only
    bool nullable = true;
    QVariant defaultValue;   // invalid = no default; an integer or a string literal otherwise
    bool primaryKey = false; // part of the table's primary key (Identity columns always are)
    // The values the program can work with, where they are narrower than the
    // kind's (flags 0..1, months 1..12); a restore refuses others.
    std::optional<std::pair<qint64, qint64>> range;

    ColumnDef notNull() const {
        ColumnDef c = *this;
        c.nullable = false;
        return c;
    }
    ColumnDef key() const {
        ColumnDef c = *this;
        c.nullable = false;
        c.primaryKey = true;
        return c;
    }
    ColumnDef byDefault(const QVariant& value) const {
        ColumnDef c = *this;
        c.defaultValue = value;
        return c;
    }
    ColumnDef within(qint64 low, qint64 high) const {
        ColumnDef c = *this;
        c.range = std::pair{low, high};
        return c;
    }
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    // Percent of each page a server engine leaves free when it writes new
    // rows, so that a row rewritten later (a flag set) stays on its page and
    // its indexes are not touched; 0 fills the pages.
    int rewriteRoom = 0;

    const ColumnDef* column(QStringView name) const;
    QStringList columnNames() const;
};

// The tables of every account set, in the order they are created.
const QList<TableDef>& setTables();
// The tables of the register database (`master`).
const QList<TableDef>& masterTables();
// A table of either list by name (case-insensitive), or nullptr.
const TableDef* findTable(QStringView name);

// The one-row marker table of a prepared-set / backup container file.
inline constexpr char kBackupMarkerTable[] = "kestrel_backup";
inline constexpr char kBackupFormat[] = "kestrel-set-backup";
inline constexpr int kBackupFormatVersion = 1;
const TableDef& backupMarkerTable();

// The stored kind of table.column (case-insensitive), or nothing when the
// table or column is not in the schema.
std::optional<Kind> columnKind(QStringView table, QStringView column);

// How the db layer has to convert a stored value.
enum class ValueKind { Plain, Money, Rate };

// The kind of table.column. For a table that is not in the schema (a computed
// result column, a book's row set), falls back to the bare column name.
ValueKind valueKind(QStringView table, QStringView column);
// The kind of a bare column name: Money or Rate only when every table that has
// a column of that name stores it so; Plain otherwise (unknown or ambiguous).
ValueKind valueKind(QStringView column);
// Column names that are Money or Rate in one table and something else in
// another; for these only the table.column lookup is reliable.
QStringList ambiguousColumnNames();

// Splits an SQL script into its statements at semicolons that stand outside
// string literals, quoted identifiers and comments; drops comments and empty
// statements. Used for the readable seed sources of the prepared sets.
QStringList splitSqlScript(QStringView script);

} // namespace schema
