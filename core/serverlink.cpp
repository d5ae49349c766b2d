#include "serverlink.h"

#include "secret.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

#include <stdexcept>

namespace serverlink {

namespace {

QString key(const char* name) {
    return QLatin1String(kSection) + QLatin1Char('/') + QLatin1String(name);
}

bool isEmbedded(const QString& provider) {
    return provider.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0;
}

bool writableFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    // Asking the file system is the only sure test (permissions, read-only mounts).
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe-XXXXXX")));
    return probe.open();
}

} // namespace

QString iniPath() {
    const QString forced = qEnvironmentVariable("KESTREL_INI_FILE");
    if (!forced.isEmpty())
        return forced;
    return QCoreApplication::applicationFilePath() + QStringLiteral(".ini");
}

Entries readIni(const QString& path, const secret::Protector& protector, bool* passwordWasPlain) {
    QSettings ini(path, QSettings::IniFormat);
    Entries e;
    e.server = ini.value(key("name"), QString::fromLatin1(kLocal)).toString();
    e.user = ini.value(key("user"), QStringLiteral("sa")).toString();
    try {
        e.password = protector.reveal(ini.value(key("mm")).toString(), passwordWasPlain);
    } catch (const std::runtime_error&) {
        // Without this user's key the password cannot be recovered; it is asked again.
        e.password.clear();
    }
    const QString fs = ini.value(key("fs"), QStringLiteral("1")).toString().trimmed();
    e.windowsAuth = fs == QLatin1String("1") || fs.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return e;
}

QString readProvider(const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(key("Provider"), QString::fromLatin1(kDefaultProvider)).toString();
}

QString readRegister(const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(key("Register")).toString().trimmed();
}

void writeIni(const QString& path, const Entries& entries, const secret::Protector& protector) {
    // Protected first: when that fails nothing is written.
    const QString mm = protector.protect(entries.password);
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(key("name"), entries.server);
    ini.setValue(key("user"), entries.user);
    ini.setValue(key("mm"), mm);
    ini.setValue(key("fs"), entries.windowsAuth ? QStringLiteral("1") : QStringLiteral("0"));
    ini.sync();
}

QString computerName() {
    return QSysInfo::machineHostName();
}

bool isThisComputer(const QString& server) {
    const QString s = server.trimmed();
    if (s.isEmpty())
        return false;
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
            folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                         .filePath(QStringLiteral("data"));
    }
    QDir().mkpath(folder);
    return QDir::cleanPath(QDir(folder).absolutePath());
}

std::optional<QString> baseConnectionString(const QString& provider, const Entries& e,
                                            const QString& dataFolder, const QString& registerName) {
    QString s = QStringLiteral("Provider=") + provider;
    if (e.windowsAuth) {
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
        if (e.server.contains(QLatin1Char(';')) || registerName.contains(QLatin1Char(';')))
            return std::nullopt;
        s += QStringLiteral(";Data Source=") + e.server;
        if (!registerName.isEmpty())
            s += QStringLiteral(";Register=") + registerName;
    }
    return s + QStringLiteral(";Initial Catalog=");
}

} // namespace serverlink
