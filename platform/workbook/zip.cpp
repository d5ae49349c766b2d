/*
 * Writes and reads ZIP archives in memory, using zlib for raw deflate and CRC-32. ZipWriter::add
 * writes each entry's local header and body at once and records its details, and finish then
 * builds the central directory and end record from those records and resets the writer. readZip
 * finds the end record, walks the central directory, and uses each local header only to locate the
 * data, which it copies or inflates and then checks against the stored CRC. Only stored and
 * deflated entries, 32-bit sizes and offsets, and 16-bit entry counts are handled.
 */
#include "zip.h"

#include <zlib.h>

namespace workbook {

namespace {

// Every ZIP field is little-endian, and put32 writes the low half first.
void put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
quint32 get16(const QByteArray& b, qsizetype at) {
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}
quint32 get32(const QByteArray& b, qsizetype at) {
    return get16(b, at) | get16(b, at + 2) << 16;
}

std::optional<QByteArray> deflateRaw(const QByteArray& data) {
    z_stream zs{};
    // A window of -15 gives a raw deflate stream with no zlib header or checksum, which is the
    // form ZIP method 8 stores.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray out;
    // deflateBound gives the worst-case size, so a single Z_FINISH call should end the stream; any
    // other result counts as failure.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype produced = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

std::optional<QByteArray> inflateRaw(const char* data, qsizetype size, qsizetype expected) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK)
        return std::nullopt;
    QByteArray out;
    // The buffer holds exactly the declared size. A stream that would produce more runs out of
    // room and never reaches Z_STREAM_END, and one that ends early fails the size check.
    out.resize(expected);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    const qsizetype produced = qsizetype(zs.total_out);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != expected)
        return std::nullopt;
    return out;
}

} // namespace

void ZipWriter::add(const QString& name, const QByteArray& data) {
    Entry e;
    e.name = name.toUtf8();
    e.size = quint32(data.size());
    e.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    e.offset = quint32(m_out.size());
    QByteArray body = data;
    e.method = 0;
    // The entry is stored (method 0) when deflating fails or does not make the data smaller.
    if (auto packed = deflateRaw(data); packed && packed->size() < data.size()) {
        body = *packed;
        e.method = 8;
    }
    e.compressedSize = quint32(body.size());
    put32(m_out, 0x04034b50);
    put16(m_out, 20);
    put16(m_out, 0x0800); // names in UTF-8
    put16(m_out, e.method);
    put16(m_out, 0);
    // A DOS date is day | month << 5 | (year - 1980) << 9, so 0x21 is day 1, month 1 of 1980; the
    // time before it is 0.
    put16(m_out, 0x21); // 1980-01-01
    put32(m_out, e.crc);
    put32(m_out, e.compressedSize);
    put32(m_out, e.size);
    put16(m_out, quint32(e.name.size()));
    put16(m_out, 0);
    m_out.append(e.name);
    m_out.append(body);
    m_entries.append(e);
}

QByteArray ZipWriter::finish() {
    // The central directory starts where the last entry's data ended.
    const quint32 dirOffset = quint32(m_out.size());
    for (const Entry& e : m_entries) {
        put32(m_out, 0x02014b50);
        // Version made by and version needed are both 20. After the name length come the extra and
        // comment lengths, disk number and internal attributes, all 0, then the 32-bit external
        // attributes.
        put16(m_out, 20);
        put16(m_out, 20);
        put16(m_out, 0x0800);
        put16(m_out, e.method);
        put16(m_out, 0);
        put16(m_out, 0x21);
        put32(m_out, e.crc);
        put32(m_out, e.compressedSize);
        put32(m_out, e.size);
        put16(m_out, quint32(e.name.size()));
        put16(m_out, 0);
        put16(m_out, 0);
        put16(m_out, 0);
        put16(m_out, 0);
        put32(m_out, 0);
        put32(m_out, e.offset);
        m_out.append(e.name);
    }
    const quint32 dirSize = quint32(m_out.size()) - dirOffset;
    put32(m_out, 0x06054b50);
    put16(m_out, 0);
    put16(m_out, 0);
    put16(m_out, quint32(m_entries.size()));
    put16(m_out, quint32(m_entries.size()));
    put32(m_out, dirSize);
    put32(m_out, dirOffset);
    put16(m_out, 0);
    // The bytes are handed out and the state is cleared, so the same writer can start a new
    // archive.
    QByteArray out = m_out;
    m_out.clear();
    m_entries.clear();
    return out;
}

std::optional<QMap<QString, QByteArray>> readZip(const QByteArray& a, QString* error, qint64 maxTotal) {
    auto fail = [error](const char* why) -> std::optional<QMap<QString, QByteArray>> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    // The end record sits in the last 64 KiB + 22 bytes.
    qsizetype end = -1;
    // Searches backward from the last position where a 22-byte end record can start, going at most
    // 65535 bytes further, which is the longest comment the record allows.
    for (qsizetype i = a.size() - 22; i >= 0 && i >= a.size() - 22 - 65535; --i)
        if (get32(a, i) == 0x06054b50) {
            end = i;
            break;
        }
    if (end < 0)
        return fail("not a zip archive");
    const quint32 count = get16(a, end + 10);
    const quint32 dirSize = get32(a, end + 12);
    const quint32 dirOffset = get32(a, end + 16);
    // The directory must lie wholly before the end record.
    if (qint64(dirOffset) + dirSize > end)
        return fail("damaged zip directory");
    QMap<QString, QByteArray> out;
    qint64 total = 0;
    qsizetype at = dirOffset;
    for (quint32 n = 0; n < count; ++n) {
        if (at + 46 > end || get32(a, at) != 0x02014b50)
            return fail("damaged zip directory");
        const quint32 flags = get16(a, at + 8);
        const quint32 method = get16(a, at + 10);
        const quint32 crc = get32(a, at + 16);
        const quint32 csize = get32(a, at + 20);
        const quint32 size = get32(a, at + 24);
        const quint32 nameLen = get16(a, at + 28);
        const quint32 extraLen = get16(a, at + 30);
        const quint32 commentLen = get16(a, at + 32);
        // The central header has fixed offsets: flags at 8, method 10, CRC 16, sizes 20 and 24,
        // name, extra and comment lengths at 28 to 32, local header offset 42, and the name from
        // 46.
        const quint32 local = get32(a, at + 42);
        if (at + 46 + qint64(nameLen) + extraLen + commentLen > end)
            return fail("damaged zip directory");
        const QString name = QString::fromUtf8(a.mid(at + 46, nameLen));
        at += 46 + nameLen + extraLen + commentLen;
        if (flags & 1)
            return fail("encrypted zip entries are not supported");
        // Declared uncompressed sizes are summed and capped before anything is inflated, so
        // maxTotal bounds the memory the output takes.
        total += size;
        if (total > maxTotal)
            return fail("zip archive too large");
        if (qint64(local) + 30 > dirOffset || get32(a, local) != 0x04034b50)
            return fail("damaged zip entry");
        // The local header's own name and extra lengths place the data, since they can differ from
        // the directory's: a header at 0 with a 19-byte name and no extra puts the data at 49.
        const qint64 dataAt = qint64(local) + 30 + get16(a, local + 26) + get16(a, local + 28);
        if (dataAt + csize > dirOffset)
            return fail("damaged zip entry");
        QByteArray data;
        if (method == 0) {
            if (csize != size)
                return fail("damaged zip entry");
            data = a.mid(dataAt, csize);
        } else if (method == 8) {
            auto inflated = inflateRaw(a.constData() + dataAt, csize, size);
            if (!inflated)
                return fail("damaged zip entry");
            data = *inflated;
        } else {
            return fail("unsupported zip compression");
        }
        if (quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))) != crc)
            return fail("zip entry checksum mismatch");
        // A name that appears twice keeps the data of the later entry.
        out.insert(name, data);
    }
    return out;
}

} // namespace workbook
