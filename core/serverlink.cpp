/*
 * Decides where the connection settings live and builds the base connection string from them.
 * Every reader goes through setting(), which takes a key from the given INI file and falls back to
 * the installation's file beside the program, so a per-user file need hold only what the user
 * changed. writeIni writes only the dialog's four keys to the given file. Writability is tested by
 * really opening or creating a file, and both the INI location and the data folder fall back to
 * the user's own application folder when the program's folder cannot be written.
 */
#include "core/serverlink.h"

#include "platform/secret/secret.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

#include <stdexcept>

namespace serverlink {

namespace {

// The full QSettings key in the servers section: key("mm") gives "servers/mm".
QString key(const char* name) {
    return QLatin1String(kSection) + QLatin1Char('/') + QLatin1String(name);
}

bool isEmbedded(const QString& provider) {
    return provider.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0;
}

// The folder is created first, so a missing folder that can be made counts as writable; the probe
// file is removed again when it goes out of scope.
bool writableFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    // Asking the file system is the only sure test (permissions, read-only mounts).
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe-XXXXXX")));
    return probe.open();
}

bool writableFile(const QString& path) {
    // An existing file must open for reading and writing, which does not truncate it; a missing
    // one is judged by whether its folder can take a new file.
    if (QFileInfo::exists(path))
        return QFile(path).open(QIODevice::ReadWrite);
    return writableFolder(QFileInfo(path).absolutePath());
}

// The user's own folder of the program, where the data folder goes when the
// program's folder is not writable.
QString userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// A key of the file at `path`, or else of the file an installation put
// beside the program (its server, provider and register stand there).
QVariant setting(const QString& path, const QString& name, const QVariant& fallback = {}) {
    QSettings own(path, QSettings::IniFormat);
    if (own.contains(name))
        return own.value(name);
    const QString installed = installedIniPath();
    // When the given file is the installed one there is nowhere further to look, so the fallback
    // is returned at once.
    if (QFileInfo(installed).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return fallback;
    return QSettings(installed, QSettings::IniFormat).value(name, fallback);
}

} // namespace

QString installedIniPath() {
    // Unlike iniPathFor, whether the program's folder is writable is not checked here.
    const QString forced = qEnvironmentVariable("KESTREL_INI_FILE");
    if (!forced.isEmpty())
        return forced;
    return QCoreApplication::applicationFilePath() + QStringLiteral(".ini");
}

QString iniPathFor(const QString& programFile, const QString& userFolder) {
    const QString beside = programFile + QStringLiteral(".ini");
    // Example: program /opt/k/kestrel in a read-only folder gives kestrel.ini inside `userFolder`.
    if (writableFile(beside))
        return beside;
    return QDir(userFolder).filePath(QFileInfo(programFile).fileName() + QStringLiteral(".ini"));
}

QString iniPath() {
    const QString forced = qEnvironmentVariable("KESTREL_INI_FILE");
    if (!forced.isEmpty())
        return forced;
    return iniPathFor(QCoreApplication::applicationFilePath(), userFolder());
}

Entries readIni(const QString& path, const secret::Protector& protector, bool* passwordWasPlain) {
    Entries e;
    // Each key falls back first to the installed file, then to the same defaults that Entries
    // starts with.
    e.server = setting(path, key("name"), QString::fromLatin1(kLocal)).toString();
    e.user = setting(path, key("user"), QStringLiteral("sa")).toString();
    try {
        e.password = protector.reveal(setting(path, key("mm")).toString(), passwordWasPlain);
    } catch (const std::runtime_error&) {
        // Without this user's key the password cannot be recovered; it is asked again.
        e.password.clear();
    }
    const QString fs = setting(path, key("fs"), QStringLiteral("1")).toString().trimmed();
    // A missing "fs" reads as "1"; after trimming, "1" or "true" in any case means Windows
    // authentication, and anything else, such as "0" or "yes", does not.
    e.windowsAuth = fs == QLatin1String("1") || fs.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return e;
}

QString readProvider(const QString& path) {
    return setting(path, key("Provider"), QString::fromLatin1(kDefaultProvider)).toString();
}

QString readRegister(const QString& path) {
    return setting(path, key("Register")).toString().trimmed();
}

bool writeIni(const QString& path, const Entries& entries, const secret::Protector& protector) {
    // Protected first: when that fails nothing is written.
    const QString mm = protector.protect(entries.password);
    // A file in a folder not yet made (the user's own) is written all the same.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(key("name"), entries.server);
    ini.setValue(key("user"), entries.user);
    ini.setValue(key("mm"), mm);
    ini.setValue(key("fs"), entries.windowsAuth ? QStringLiteral("1") : QStringLiteral("0"));
    // sync() forces the write now, so that status() tells whether it reached the file.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString computerName() {
    return QSysInfo::machineHostName();
}

bool isThisComputer(const QString& server) {
    const QString s = server.trimmed();
    if (s.isEmpty())
        return false;
    // The names compare without regard to case, except "#local#" and ".", which must match
    // exactly.
    if (s == QLatin1String(kLocal) || s == QLatin1String(".") ||
        s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        s.compare(computerName(), Qt::CaseInsensitive) == 0)
        return true;
    return s == QLatin1String("127.0.0.1") || s == QLatin1String("::1");
}

QString dataFolder(const QString& exeDir) {
    QString folder = qEnvironmentVariable("KESTREL_DATA_DIR");
    if (folder.isEmpty()) {
        folder = QDir(exeDir).filePath(QStringLiteral("data"));
        if (!writableFolder(folder))
            folder = QDir(userFolder()).filePath(QStringLiteral("data"));
    }
    // The folder is created even when it comes from KESTREL_DATA_DIR; the returned path is
    // absolute and cleaned whether or not mkpath succeeded.
    QDir().mkpath(folder);
    return QDir::cleanPath(QDir(folder).absolutePath());
}

std::optional<QString> baseConnectionString(const QString& provider, const Entries& e,
                                            const QString& dataFolder, const QString& registerName) {
    QString s = QStringLiteral("Provider=") + provider;
    if (e.windowsAuth) {
        // With integrated security, the login name in the entries is not used: the string always
        // names sa and carries no password.
        s += QStringLiteral(";Persist Security Info=False;User ID=sa;Integrated Security=SSPI");
    } else {
        if (e.user.contains(QLatin1Char(';')) || e.password.contains(QLatin1Char(';')))
            return std::nullopt;
        s += QStringLiteral(";Persist Security Info=True;User ID=") + e.user + QStringLiteral(";Password=") +
             e.password;
    }
    if (isEmbedded(provider)) {
        // The embedded engine's "server" is this computer; its databases are
        // files in the data folder.
        if (!isThisComputer(e.server) || dataFolder.contains(QLatin1Char(';')))
            return std::nullopt;
        s += QStringLiteral(";Data Source=") + dataFolder;
    } else {
        // On a server engine the data folder plays no part.
        if (e.server.contains(QLatin1Char(';')) || registerName.contains(QLatin1Char(';')))
            return std::nullopt;
        s += QStringLiteral(";Data Source=") + e.server;
        if (!registerName.isEmpty())
            s += QStringLiteral(";Register=") + registerName;
    }
    // Example: provider sqlite, integrated security, server "#local#" and data folder /srv/data
    // give "Provider=sqlite;Persist Security Info=False;User ID=sa;Integrated Security=SSPI;Data
    // Source=/srv/data;Initial Catalog=", to which a database name is appended.
    return s + QStringLiteral(";Initial Catalog=");
}

} // namespace serverlink
