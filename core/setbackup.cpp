#include "setbackup.h"

#include "engine.h"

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

// The part file of an earlier backup to the same name that was killed or
// failed, with its journal (a journal left beside a new file of that name
// would be rolled back into it).
void removeLeftovers(const QString& temp) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(temp + QLatin1String(suffix));
}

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
    // the chosen name survives a backup that fails or is killed halfway.
    const QString temp = path + QStringLiteral(".part");
    removeLeftovers(temp);
    bool written = false;
    try {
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
    try {
        if (!schema::restoreBackupFile(path, set.database(), error, copied))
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
