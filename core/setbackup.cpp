#include "core/setbackup.h"

#include "platform/db/engine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#ifndef KESTREL_VERSION
#define KESTREL_VERSION "0"
#endif

namespace setbackup {

namespace {

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

constexpr char kPartSuffix[] = ".part";

// The part file of an earlier backup to the same name that was killed or
// failed, with its journal (a journal left beside a new file of that name
// would be rolled back into it).
void removeLeftovers(const QString& temp) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(temp + QLatin1String(suffix));
}

#ifdef Q_OS_LINUX
// A byte of a part file that its writer keeps locked while it writes, out of
// the way of the bytes the container's own engine locks: a part file whose
// byte nobody holds was left by a backup that is gone.
constexpr off_t kWriterByte = 0x3fff0000;

bool lockWriterByte(int fd) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kWriterByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The part file `temp`, made and marked as being written while the object
// lives (the mark goes with the program, however it ends).
class PartWriter {
public:
    explicit PartWriter(const QString& temp)
        : m_fd(::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (m_fd >= 0)
            lockWriterByte(m_fd);
    }
    ~PartWriter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

private:
    int m_fd;
};

// A part file of ours: empty (killed before its first page) or a container.
bool isContainerPart(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    return head.isEmpty() || head == QByteArray("SQLite format 3", 16);
}

// Every part file in `folder` that a killed backup left, whatever its name:
// one whose writer still runs (another desktop's backup to the same folder)
// stays.
void removeKilledParts(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*") + QLatin1String(kPartSuffix)}, QDir::Files)) {
        const QString file = dir.filePath(name);
        if (!isContainerPart(file))
            continue;
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (lockWriterByte(fd))
            removeLeftovers(file);
        ::close(fd);
    }
}
#else
class PartWriter {
public:
    explicit PartWriter(const QString&) {}
};
void removeKilledParts(const QString&) {}
#endif

void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

QString defaultFileName(const QString& setCode, const QDate& day) {
    return QStringLiteral("%1-%2-%3-%4.bak").arg(setCode).arg(day.year()).arg(day.month()).arg(day.day());
}

QString defaultFolder(const QString& exeDir) {
    return QDir(exeDir).filePath(QStringLiteral("bak"));
}

bool allowed(const SysPublic& state) {
    return state.hasRight(right_flag::backup);
}

bool backup(db::Connection& set, const QString& path, const QString& setCode, QString* error,
            const SysPublic& state, const schema::TableCopied& copied) {
    if (!allowed(state)) {
        fail(error, kNoRightText);
        return false;
    }
    if (!set.isOpen()) {
        fail(error, QStringLiteral("no set is open"));
        return false;
    }
    // The new file is written under a name of its own; the old backup under
    // the chosen name survives a backup that fails or is killed halfway,
    // and what a killed one left beside it goes with the next backup there.
    const QString temp = path + QLatin1String(kPartSuffix);
    removeLeftovers(temp);
    removeKilledParts(QFileInfo(path).absolutePath());
    bool written = false;
    try {
        const PartWriter writing(temp);
        // Lines, balances and chart as of one moment: a posting committed
        // between two tables must not reach one of them only.
        db::ReadSnapshot snapshot(set);
        written = schema::writeBackupFile(set.database(), temp, setCode, QStringLiteral(KESTREL_VERSION),
                                          QDateTime::currentDateTimeUtc(), error, copied);
    } catch (const db::Error& e) {
        fail(error, e.message());
    }
    if (!written) {
        removeLeftovers(temp);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), ec);
    if (ec) {
        removeLeftovers(temp);
        fail(error, QString::fromStdString(ec.message()));
        return false;
    }
    // The rename itself lasts only once the folder is on disk.
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool checkFile(const QString& path, QString* error) {
    if (const auto fault = schema::backupFileFault(path)) {
        fail(error, *fault);
        return false;
    }
    return true;
}

bool restore(db::Connection& set, const QString& path, QString* error, const SysPublic& state,
             const schema::TableCopied& copied) {
    if (!allowed(state)) {
        fail(error, kNoRightText);
        return false;
    }
    if (!set.isOpen()) {
        fail(error, QStringLiteral("no set is open"));
        return false;
    }
    // The set is replaced under nobody: while another desktop has it open
    // (which would go on showing, and writing to, what the restore removes),
    // the restore is refused; our own lists still reading let go of it
    // first, and nobody opens it until the restore is over.
    std::unique_ptr<db::SoleUse> sole;
    const auto replaceable = [&]() -> std::optional<QString> {
        try {
            set.finishOpenReads();
            sole = set.engine().takeSoleUse(set);
        } catch (const db::Error& e) {
            return e.message();
        }
        if (!sole)
            return kSetInUseText;
        return std::nullopt;
    };
    try {
        if (!schema::restoreBackupFile(path, set.database(), error, copied, replaceable))
            return false;
        // Every row of the set is new: the planner's statistics are made
        // from them, not left from the rows replaced. The restore stands
        // committed whether or not they can be.
        try {
            set.engine().refreshStatistics(set);
        } catch (const db::Error&) {
        }
        return true;
    } catch (const std::invalid_argument& e) {
        fail(error, QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace setbackup
