#include "setbackup.h"

#include "dialect.h"
#include "schema.h"
#include "setfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifndef KESTREL_VERSION
#define KESTREL_VERSION "0"
#endif

namespace setbackup {

namespace {

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

QString defaultFileName(const QString& setCode, const QDate& day) {
    return QStringLiteral("%1-%2-%3-%4.bak").arg(setCode).arg(day.year()).arg(day.month()).arg(day.day());
}

QString defaultFolder(const QString& exeDir) {
    return QDir(exeDir).filePath(QStringLiteral("bak"));
}

bool backup(db::Connection& set, const QString& path, const QString& setCode, QString* error) {
    if (!set.isOpen()) {
        fail(error, QStringLiteral("no set is open"));
        return false;
    }
    // The new file is written under a name of its own; the old backup under
    // the chosen name survives a backup that fails halfway.
    const QString temp = path + QStringLiteral(".part");
    if (!schema::writeBackupFile(set.database(), temp, setCode, QStringLiteral(KESTREL_VERSION),
                                 QDateTime::currentDateTimeUtc(), error)) {
        QFile::remove(temp);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temp);
        fail(error, QString::fromStdString(ec.message()));
        return false;
    }
    return true;
}

bool checkFile(const QString& path, QString* error) {
    if (!QFile::exists(path)) {
        fail(error, QStringLiteral("no such file: ") + path);
        return false;
    }
    schema::SqliteFile file(path, true);
    if (!file.db().isOpen()) {
        fail(error, QStringLiteral("cannot open ") + path);
        return false;
    }
    const auto marker = schema::readBackupMarker(file.db());
    if (!marker) {
        fail(error, QStringLiteral("not a set backup: ") + path);
        return false;
    }
    if (marker->formatVersion < 1 || marker->formatVersion > schema::kBackupFormatVersion) {
        fail(error,
             QStringLiteral("set backup format version %1 is not supported").arg(marker->formatVersion));
        return false;
    }
    // A cut-off or damaged file can still show its marker; reading every page
    // tells it apart before the set is touched.
    QSqlQuery q(file.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
        q.value(0).toString() != QLatin1String("ok")) {
        fail(error, QStringLiteral("damaged set backup: ") + path);
        return false;
    }
    return true;
}

bool restore(db::Connection& set, const QString& path, QString* error) {
    if (!set.isOpen()) {
        fail(error, QStringLiteral("no set is open"));
        return false;
    }
    if (!checkFile(path, error))
        return false;
    try {
        return schema::restoreBackupFile(path, set.database(), error);
    } catch (const std::invalid_argument& e) {
        fail(error, QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace setbackup
