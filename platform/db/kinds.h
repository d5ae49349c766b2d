#pragma once
// Which columns hold money and which hold exchange rates. Both are stored as
// whole numbers (cents, millionths); the data layer turns them into Money and
// Rate as they come out of the engine and back into whole numbers as they go
// in, so nothing above it ever sees binary floating point for an amount.

#include <QHash>
#include <QString>
#include <QVariant>

namespace db {

enum class Kind {
    Plain, // whatever the engine gives
    Money, // int64 cents  <-> Money
    Rate,  // int64 millionths <-> Rate
};

// A table of column names (case-insensitive) and their kinds. One instance
// is process-wide (global()); a connection and a query may add their own,
// which are consulted first.
class ColumnKinds {
public:
    void set(const QString& column, Kind kind);
    void setMoney(std::initializer_list<const char*> columns);
    void setRate(std::initializer_list<const char*> columns);
    // Kind::Plain when the name is not listed.
    Kind kind(const QString& column) const;
    bool contains(const QString& column) const;
    void clear() { m_kinds.clear(); }

    static ColumnKinds& global();

private:
    QHash<QString, Kind> m_kinds;
};

// Turns a value read from the engine into the kind's value (Money or Rate);
// a null stays a null QVariant. Throws db::Error for text that is no number.
QVariant fromStored(const QVariant& stored, Kind kind);
// Turns a value bound as a parameter or written to a column into what the
// engine stores: Money -> qlonglong cents, Rate -> qlonglong millionths;
// other values are returned unchanged.
QVariant toStored(const QVariant& value);

QString kindName(Kind kind);             // "plain", "money", "rate"
Kind kindFromName(const QString& name);  // the inverse; unknown -> Plain

} // namespace db

namespace db {
// Plain text of a value as a list or printout shows it when it has no format
// of its own: Money "1234.50", Rate "7.250000", dates "yyyy-MM-dd", null "".
QString plainText(const QVariant& value);
} // namespace db
