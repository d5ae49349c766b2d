/*
 * Loads a zip archive into memory only after every entry passes its checks: the name, encryption,
 * declared sizes against ZipLimits, and then inflation that must match the declared size. Entries
 * live in a name-to-bytes hash beside their order, and the original bytes and entry names are kept
 * alongside them. write and remove change only the in-memory copy and record the name. toBytes
 * then reopens the original archive with libzip, replaces changed entries by their original index,
 * deletes removed ones, appends new ones, and reads the rewritten archive back as bytes.
 */
#include "platform/workbook/package.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace workbook {

namespace {

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString zipErrorText(zip_error_t* e) {
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

// zip_discard frees the archive without writing anything. toBytes releases the pointer after a
// successful zip_close, so this deleter never runs on an archive that is already freed.
struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// Reads one entry, never more than it declares (a lying header cannot make
// it inflate further); libzip checks the CRC and the size at the end.
std::optional<QByteArray> readEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t declared,
                                    QString* error) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        fail(error, QStringLiteral("压缩包的条目无法读取：") + zipErrorText(zip_get_error(archive)));
        return std::nullopt;
    }
    // The buffer is sized from the declared size alone, so the caller's size checks also bound
    // this allocation.
    QByteArray data(qsizetype(declared), Qt::Uninitialized);
    zip_uint64_t done = 0;
    while (done < declared) {
        const zip_int64_t n = zip_fread(file.get(), data.data() + done, declared - done);
        if (n < 0) {
            fail(error, QStringLiteral("压缩包已损坏：") + zipErrorText(zip_file_get_error(file.get())));
            return std::nullopt;
        }
        // An early end leaves `done` short of `declared`, and the check below refuses it.
        if (n == 0)
            break;
        done += zip_uint64_t(n);
    }
    // One more byte is requested after the declared count. A stream that still yields data
    // inflates past its header and is refused, and reaching the end is what lets libzip run its
    // final checks.
    char extra = 0;
    const zip_int64_t more = zip_fread(file.get(), &extra, 1);
    if (done != declared || more != 0) {
        fail(error, more < 0 ? QStringLiteral("压缩包已损坏：") + zipErrorText(zip_file_get_error(file.get()))
                             : QStringLiteral("压缩包的条目大小与记录不符"));
        return std::nullopt;
    }
    return data;
}

} // namespace

bool isPlainEntryName(const QString& name) {
    if (name.isEmpty() || name.size() > 1024)
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == u'\\' || c == u':' || c.unicode() == 0x7f)
            return false;
    // "xl/" splits into ["xl", ""] and passes as a folder. "/xl", "a//b" and a trailing slash with
    // no folder before it all fail on an empty segment.
    const QStringList segments = name.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& s = segments[i];
        const bool lastOfFolder = i == segments.size() - 1 && i > 0; // "xl/" names a folder
        if ((s.isEmpty() && !lastOfFolder) || s == QLatin1String(".") || s == QLatin1String(".."))
            return false;
    }
    return true;
}

namespace {

// The archive over bytes the caller keeps, read only.
ArchivePtr openArchive(const QByteArray& archive, QString* error) {
    zip_error_t e;
    zip_error_init(&e);
    // With freep 0, libzip reads the QByteArray's bytes in place and never frees them, so the
    // caller's array must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &e);
    if (!source) {
        fail(error, zipErrorText(&e));
        zip_error_fini(&e);
        return nullptr;
    }
    // ZIP_CHECKCONS asks libzip for its stricter consistency checks, so an inconsistent archive
    // fails here instead of later.
    ArchivePtr zip(zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &e));
    if (!zip) {
        // On failure, zip_open_from_source does not take over the source, so it is freed here. On
        // success, the archive owns it.
        zip_source_free(source);
        fail(error, QStringLiteral("不是有效的压缩包：") + zipErrorText(&e));
    }
    zip_error_fini(&e);
    return zip;
}

} // namespace

// Produces no error text and applies none of fromBytes's name, count or total checks. Only this
// one entry's presence, declared size and lack of encryption are tested.
std::optional<QByteArray> Package::readOne(const QByteArray& archive, const QString& name, qint64 maxSize) {
    ArchivePtr zip = openArchive(archive, nullptr);
    if (!zip)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(zip.get(), name.toUtf8().constData(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(zip.get(), zip_uint64_t(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(maxSize) ||
        ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE))
        return std::nullopt;
    return readEntry(zip.get(), zip_uint64_t(index), st.size, nullptr);
}

std::optional<Package> Package::fromBytes(const QByteArray& archive, QString* error, const ZipLimits& limits,
                                          OversizedPart* oversized) {
    // Each limit is tested before the next one costs anything: the file size, then the entry
    // count, then every entry's header. Only after all of these pass is anything inflated.
    if (archive.size() > limits.maxArchive) {
        fail(error, QStringLiteral("文件超过了能处理的 %1 MB").arg(limits.maxArchive >> 20));
        return std::nullopt;
    }
    ArchivePtr zip = openArchive(archive, error);
    if (!zip)
        return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || count > limits.maxEntries) {
        fail(error, QStringLiteral("压缩包的条目太多"));
        return std::nullopt;
    }
    Package package;
    qint64 total = 0;
    QList<zip_stat_t> stats;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            fail(error, QStringLiteral("压缩包的目录已损坏"));
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(st.name);
        // The empty placeholder inserted below lets this lookup catch a second entry with the same
        // exact name.
        if (!isPlainEntryName(name) || package.m_data.contains(name)) {
            fail(error, QStringLiteral("压缩包含有不允许的条目名：") + name);
            return std::nullopt;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            fail(error, QStringLiteral("压缩包的条目已加密：") + name);
            return std::nullopt;
        }
        // Refused by the sizes it declares, before anything is inflated (an
        // entry never inflates past what it declares).
        const bool xml = name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"));
        // The message rounds the size up. A 17,000,000-byte part gives (17,000,000 + 1,048,575) >>
        // 20 = 17 MB, against 16 for the default limit.
        if (xml && st.size > zip_uint64_t(limits.maxXmlPart)) {
            if (oversized)
                *oversized = {name, qint64(st.size), limits.maxXmlPart};
            fail(error, QStringLiteral("部件 %1 解压后有 %2 MB，超过了能处理的 %3 MB")
                            .arg(name)
                            .arg((st.size + (1 << 20) - 1) >> 20)
                            .arg(limits.maxXmlPart >> 20));
            return std::nullopt;
        }
        // Non-XML entries, such as images, are bounded only here. Testing the single size first
        // keeps a huge unsigned size from turning negative when cast to qint64 and slipping past
        // the running sum.
        if (st.size > zip_uint64_t(limits.maxTotal) || (total += qint64(st.size)) > limits.maxTotal) {
            fail(error, QStringLiteral("压缩包解压后超过了能处理的 %1 MB").arg(limits.maxTotal >> 20));
            return std::nullopt;
        }
        package.m_data.insert(name, QByteArray());
        package.m_order << name;
        // m_order and stats grow in libzip's index order, so the second loop pairs stats[i] and
        // m_order[i] with entry i.
        stats << st;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        // Each entry is inflated to exactly its declared size, and a single failure refuses the
        // whole archive.
        auto data = readEntry(zip.get(), zip_uint64_t(i), stats[i].size, error);
        if (!data)
            return std::nullopt;
        package.m_data[package.m_order[i]] = *data;
    }
    package.m_original = archive;
    package.m_originalNames = package.m_order;
    return package;
}

void Package::write(const QString& name, const QByteArray& data) {
    // A new name goes to the end of the order, and an existing one keeps its place. Either way it
    // is marked changed, so toBytes rewrites it.
    if (!m_data.contains(name))
        m_order << name;
    m_data.insert(name, data);
    m_changed.insert(name);
}

void Package::remove(const QString& name) {
    // A name from the original archive that is no longer in m_data is deleted from the archive by
    // toBytes.
    m_data.remove(name);
    m_order.removeAll(name);
    m_changed.remove(name);
}

std::optional<QByteArray> Package::toBytes(QString* error) const {
    zip_error_t e;
    zip_error_init(&e);
    // The archive is written over a copy that libzip owns: when it keeps
    // the unchanged start of the old archive it may free that buffer.
    void* copy = nullptr;
    // With no original bytes (a new package), the source starts empty and the archive is created
    // from nothing.
    if (!m_original.isEmpty()) {
        copy = std::malloc(size_t(m_original.size()));
        if (!copy) {
            fail(error, QStringLiteral("内存不足"));
            return std::nullopt;
        }
        std::memcpy(copy, m_original.constData(), size_t(m_original.size()));
    }
    // freep 1 hands the malloc'd copy to libzip, which frees it. m_original itself stays
    // untouched, so this method can run again.
    SourcePtr source(zip_source_buffer_create(copy, zip_uint64_t(m_original.size()), 1, &e));
    if (!source) {
        std::free(copy);
        fail(error, zipErrorText(&e));
        zip_error_fini(&e);
        return std::nullopt;
    }
    // The archive hands the source back on close; it then holds the result.
    zip_source_keep(source.get());
    ArchivePtr zip(
        zip_open_from_source(source.get(), m_original.isEmpty() ? ZIP_CREATE | ZIP_TRUNCATE : 0, &e));
    if (!zip) {
        fail(error, zipErrorText(&e));
        zip_error_fini(&e);
        return std::nullopt;
    }
    zip_error_fini(&e);
    // Stores one entry from m_data without copying it (freep 0), either in place of original index
    // `index` or, when `index` is -1, as a new entry. A source that libzip did not take is freed
    // here, and every written entry is set to deflate.
    const auto put = [&](const QString& name, zip_int64_t index) -> bool {
        const QByteArray& data = m_data[name];
        zip_source_t* s = zip_source_buffer(zip.get(), data.constData(), zip_uint64_t(data.size()), 0);
        if (!s)
            return false;
        if (index >= 0) {
            if (zip_file_replace(zip.get(), zip_uint64_t(index), s, 0) != 0) {
                zip_source_free(s);
                return false;
            }
        } else {
            index = zip_file_add(zip.get(), name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(s);
                return false;
            }
        }
        return zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
    };
    // Original entries that are neither removed nor changed are left alone, so libzip copies them
    // as they were stored.
    for (qsizetype i = 0; i < m_originalNames.size(); ++i) {
        const QString& name = m_originalNames[i];
        bool ok = true;
        if (!m_data.contains(name))
            ok = zip_delete(zip.get(), zip_uint64_t(i)) == 0;
        else if (m_changed.contains(name))
            ok = put(name, zip_int64_t(i));
        if (!ok) {
            fail(error, zipErrorText(zip_get_error(zip.get())));
            return std::nullopt;
        }
    }
    // New entries are appended in the order they were first written.
    for (const QString& name : m_order)
        if (!m_originalNames.contains(name) && !put(name, -1)) {
            fail(error, zipErrorText(zip_get_error(zip.get())));
            return std::nullopt;
        }
    // Changes are written into the source only at this point.
    if (zip_close(zip.get()) != 0) {
        fail(error, zipErrorText(zip_get_error(zip.get())));
        return std::nullopt;
    }
    (void)zip.release(); // closed
    // The source, still held through zip_source_keep, now contains the finished archive. It is
    // read back whole: seek to the end to get the size, return to the start, then read everything
    // in one call.
    if (zip_source_open(source.get()) != 0) {
        fail(error, zipErrorText(zip_source_error(source.get())));
        return std::nullopt;
    }
    QByteArray out;
    if (zip_source_seek(source.get(), 0, SEEK_END) == 0) {
        const zip_int64_t size = zip_source_tell(source.get());
        if (size >= 0 && zip_source_seek(source.get(), 0, SEEK_SET) == 0) {
            out.resize(qsizetype(size));
            if (zip_source_read(source.get(), out.data(), zip_uint64_t(size)) != size)
                out.clear();
        }
    }
    zip_source_close(source.get());
    // Any failed step leaves `out` empty, and an empty result is reported as a failure.
    if (out.isEmpty()) {
        fail(error, QStringLiteral("压缩包无法写出"));
        return std::nullopt;
    }
    return out;
}

} // namespace workbook
