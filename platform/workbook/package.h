#pragma once
// The zip container of a spreadsheet file, through libzip. A package is read
// whole and checked before anything uses it: every entry name is a plain
// relative path (no "..", no leading "/", no "\" or drive), no entry is
// encrypted, and the sizes stay within limits both as declared and as
// actually inflated, so a damaged or hostile file (truncated, a zip bomb, a
// name that climbs out of the folder) is refused instead of read.
//
// Writing keeps what was not changed: entries that were neither replaced nor
// removed are copied as they were stored, in their order; new entries follow.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace workbook {

// What a package may hold. The memory a workbook takes is bounded by them:
// the file, its entries inflated, and the tree of the one XML part worked
// on at a time (about ten times its size).
struct ZipLimits {
    qint64 maxArchive = 64 * 1024 * 1024; // the file itself
    qint64 maxTotal = 128 * 1024 * 1024;  // all entries inflated
    qint64 maxXmlPart = 16 * 1024 * 1024; // one XML part (a sheet) inflated
    int maxEntries = 10000;
};

// The XML part that an archive was refused for, being larger inflated than
// a part may be.
struct OversizedPart {
    QString name;
    qint64 size = 0;  // inflated, as declared
    qint64 limit = 0; // what a part may be
};

class Package {
public:
    Package() = default; // empty, for a new file

    static std::optional<Package> fromBytes(const QByteArray& archive, QString* error,
                                            const ZipLimits& limits = {}, OversizedPart* oversized = nullptr);
    // One entry of an archive, inflated only when it declares at most
    // `maxSize` bytes: a look at the small parts of an archive refused whole.
    static std::optional<QByteArray> readOne(const QByteArray& archive, const QString& name, qint64 maxSize);

    const QStringList& names() const { return m_order; }
    bool contains(const QString& name) const { return m_data.contains(name); }
    QByteArray read(const QString& name) const { return m_data.value(name); }
    // Replaces an entry or adds one at the end.
    void write(const QString& name, const QByteArray& data);
    void remove(const QString& name);

    // The archive: the original bytes when nothing changed.
    std::optional<QByteArray> toBytes(QString* error) const;
    // The archive as it was read.
    const QByteArray& original() const { return m_original; }

private:
    QByteArray m_original;
    QStringList m_originalNames; // by index in the original archive
    QStringList m_order;
    QHash<QString, QByteArray> m_data;
    QSet<QString> m_changed;
};

// True for a name a package may hold: relative, "/"-separated, without
// empty, "." or ".." segments, backslashes, colons or control characters.
bool isPlainEntryName(const QString& name);

} // namespace workbook
