#pragma once
// Which columns hold money and which hold exchange rates. Both are stored as
// whole numbers (cents, millionths); the data layer turns them into Money and
// Rate as they come out of the engine and back into whole numbers as they go
// in, so nothing above it ever sees binary floating point for an amount.

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {

enum class Kind {
    Plain, // whatever the engine gives
    Money, // int64 cents  <-> Money
    Rate,  // int64 millionths <-> Rate
};

// A table of column names (case-insensitive) and their kinds. A name may be
// qualified by its table ("account.hl") where one column name means different
// things in different tables; a lookup tries table.column, then the bare
// name, then the resolver (e.g. the schema's own table). One instance is
// process-wide (global()); a connection has its own, consulted first, and a
// query's declared kinds come before both.
class ColumnKinds {
public:
    using Resolver = std::function<std::optional<Kind>(const QString& table, const QString& column)>;

    void set(const QString& column, Kind kind);
    void set(const QString& table, const QString& column, Kind kind);
    void setMoney(std::initializer_list<const char*> columns);
    void setRate(std::initializer_list<const char*> columns);
    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }

    // The kind, or nothing when neither the lists nor the resolver know it.
    std::optional<Kind> find(const QString& column, const QString& table = {}) const;
    // Kind::Plain when unknown.
    Kind kind(const QString& column, const QString& table = {}) const {
        return find(column, table).value_or(Kind::Plain);
    }
    bool contains(const QString& column, const QString& table = {}) const {
        return find(column, table).has_value();
    }
    void clear() {
        m_kinds.clear();
        m_resolver = nullptr;
    }

    static ColumnKinds& global();

private:
    QHash<QString, Kind> m_kinds;
    Resolver m_resolver;
};

// Turns a value read from the engine into the kind's value (Money or Rate);
// a null stays a null QVariant. Throws db::Error for text that is no number.
QVariant fromStored(const QVariant& stored, Kind kind);
// Turns a value bound as a parameter or written to a column into what the
// engine stores: Money -> qlonglong cents, Rate -> qlonglong millionths;
// other values are returned unchanged.
QVariant toStored(const QVariant& value);

// Typed text read as the kind's value ("12.50" -> Money); an invalid
// QVariant when the text is no such value or the kind is Plain.
QVariant parseAsKind(const QString& text, Kind kind);

QString kindName(Kind kind);            // "plain", "money", "rate"
Kind kindFromName(const QString& name); // the inverse; unknown -> Plain

} // namespace db

namespace db {
// Plain text of a value as a list or printout shows it when it has no format
// of its own: Money "1234.50", Rate "7.250000", dates "yyyy-MM-dd", null "".
QString plainText(const QVariant& value);
} // namespace db
