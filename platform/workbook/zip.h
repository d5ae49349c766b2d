#pragma once
// A small zip archive writer and reader (stored and deflated entries), enough
// for the spreadsheet files the program writes and reads back. The reader
// checks every offset and size against the archive and a total limit, so a
// damaged or hostile file is refused instead of read past its end.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace workbook {

class ZipWriter {
public:
    void add(const QString& name, const QByteArray& data);
    QByteArray finish();

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;
        quint16 method = 0;
    };
    QByteArray m_out;
    QList<Entry> m_entries;
};

// Entry name -> uncompressed contents. maxTotal bounds the sum of the
// uncompressed sizes.
std::optional<QMap<QString, QByteArray>> readZip(const QByteArray& archive, QString* error,
                                                 qint64 maxTotal = 256 * 1024 * 1024);

} // namespace workbook
