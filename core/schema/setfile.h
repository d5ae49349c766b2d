#pragma once
// The prepared-set container, which is also the program's portable backup: an
// SQLite database file holding the tables of one account set with their rows
// and the one-row marker table `kestrel_backup`. Restoring copies its tables
// into the target set's database on whatever engine the set lives; taking a
// backup copies them the other way into a new container.

#include <QAtomicInt>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace schema {

class Dialect;

struct BackupMarker {
    QString format;
    int formatVersion = 0;
    QString programVersion;
    QString setCode;
    QDateTime writtenAt; // UTC
};

// How date-time values are kept in text columns of SQLite files (SQLite's own
// date functions read it).
inline constexpr char kSqliteDateTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
inline constexpr char kSqliteDateFormat[] = "yyyy-MM-dd";

// A connection of its own to one SQLite file (a container, or a test's
// database), opened at once and removed with the object. db().isOpen() tells
// whether the open succeeded.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path, bool readOnly = false);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    QSqlDatabase db() const;

private:
    static QAtomicInt& connectionCounter();
    QString m_name;
};

// The DDL dialect of the engine behind an open database: the one place that
// maps an engine to its dialect. Throws std::invalid_argument for an engine
// without one.
const Dialect& dialectFor(const QSqlDatabase& database);

// Writes a new container at `path` (an existing file there is replaced): the
// set tables, then each seed script's statements in order, then the marker.
// Everything runs in one transaction; on failure no file is left behind and
// `error` says which statement failed.
bool writeSetFile(const QString& path, const QString& setCode, const QString& programVersion,
                  const QStringList& seedScripts, const QDateTime& writtenAt, QString* error);

// The marker of an open container, or nothing when the file is not one of
// ours (no marker table, another format, or not exactly one row).
std::optional<BackupMarker> readBackupMarker(const QSqlDatabase& db);

// Copies every set table of the schema from `source` into `target` in one
// transaction on `target`: a table `target` lacks is created in
// `targetDialect`, one it has is emptied first. Dates travel as their
// canonical text, so a set moves between engines unchanged, and identities
// continue after the highest id copied. Only the schema's columns are
// copied, as far as the source has them (the others take their defaults), so
// what the tables hold never depends on names read from the source. On
// failure `target` is left as it was.
bool copySetTables(const QSqlDatabase& source, const QSqlDatabase& target, const Dialect& targetDialect,
                   QString* error);
// The same in the dialect of the target's engine.
bool copySetTables(const QSqlDatabase& source, const QSqlDatabase& target, QString* error);

// Called with a table's name once its rows are copied.
using TableCopied = std::function<void(const QString& table)>;

// Writes the open set `set` into a new container at `path` (replacing a file
// there); on failure no file is left behind. The tables are read one after
// the other: a caller that needs them to agree reads them in one snapshot.
bool writeBackupFile(const QSqlDatabase& set, const QString& path, const QString& setCode,
                     const QString& programVersion, const QDateTime& writtenAt, QString* error,
                     const TableCopied& copied = {});

// The first reason why the container at `path` must not replace a set, in
// the operator's words, or nothing when it may: not a container of ours, a
// newer format version, a damaged file, a table a set needs missing (`ztxx`
// with its one row, `czyxx` with the administrator, the chart, the lines and
// the balances), a column that must have a value missing, or a value that
// is not of its column's kind and range (money in whole cents, months
// 1..12, flags 0 or 1, text within its width, real dates, null only where
// the column allows it, money within the range of an amount), level
// lengths of the account codes a new set could not have, a line whose
// account is not in the chart, a voucher whose lines disagree (debits and
// credits differ or exceed the range of an amount, the lines are not
// numbered 1 to their count, or a line does not hold that count and the
// debit total), or balance rows whose month sums are not those of the
// posted lines as posting adds them.
std::optional<QString> backupFileFault(const QString& path);

// Asked once the file passed its checks, before the target is touched:
// why the target must not be replaced now, or nothing when it may.
using ReplaceCheck = std::function<std::optional<QString>()>;

// Replaces the tables of `target` by those of the container at `path`, in
// one transaction. Refuses, before `target` is touched, a file
// backupFileFault() finds fault with (`error` is that fault), or a target
// `replaceable` refuses (`error` is its reason); on any failure `target` is
// left as it was. `copied` hears of each table once its rows are in.
bool restoreBackupFile(const QString& path, const QSqlDatabase& target, const Dialect& targetDialect,
                       QString* error, const TableCopied& copied = {}, const ReplaceCheck& replaceable = {});
// The same in the dialect of the target's engine.
bool restoreBackupFile(const QString& path, const QSqlDatabase& target, QString* error,
                       const TableCopied& copied = {}, const ReplaceCheck& replaceable = {});

} // namespace schema
