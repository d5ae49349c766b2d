/*
 * Carries out one update run. Deletions come first. Each update name is then checked and looked up
 * in the signed manifest, which is fetched and verified at most once per run. The download goes to
 * a temporary file in the program folder, is compared by size and SHA-256 with its entry, and is
 * renamed over the target. Every refused or failed name adds one report line instead of stopping
 * the run.
 */
#include "updater/update_run.h"

#include "updater/update_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <filesystem>

namespace updater {

namespace {

// Gives report lines like "lib/a.so（reason）" with full-width parentheses.
QString problem(const QString& name, const QString& why) {
    return name + u'（' + why + u'）';
}

} // namespace

UpdateRun::UpdateRun(const QString& folder, const QString& selfName, const UpdateSettings& settings,
                     QObject* parent)
    : QObject(parent), m_folder(QDir(folder).absolutePath()), m_selfName(selfName), m_settings(settings) {}

QUrl UpdateRun::address(const QString& name) const {
    // The name goes into the path as a path, so "#" or "?" in it cannot turn
    // into a fragment or a query of the request.
    QUrl url(m_settings.baseAddress);
    QString path = url.path(QUrl::FullyDecoded);
    // Trailing slashes are removed so the join has exactly one, e.g. base path "/base/" becomes
    // "/base" before the fixed segment and the name are added.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/updata/kestrel/") + name, QUrl::DecodedMode);
    return url;
}

RunReport UpdateRun::run(const QStringList& deleteList, const QStringList& updateList) {
    RunReport report;
    // The step before any work, matching the extra one in the window's progress maximum.
    emit stepped();

    // A name in both lists is replaced by its download; deleting it first
    // would lose the old file whenever the download fails.
    const QSet<QString> updating(updateList.begin(), updateList.end());
    for (const QString& name : deleteList) {
        if (name.isEmpty())
            continue;
        if (const QString why = name_refusal(m_folder, name, m_selfName); !why.isEmpty()) {
            report.problems << problem(name, why);
            continue;
        }
        const QString path = m_folder + u'/' + name;
        // Only regular files are removed; a name that is missing or a folder is passed over
        // without a report.
        if (!updating.contains(name) && QFileInfo(path).isFile())
            QFile::remove(path); // a failed delete is not worth stopping for
    }

    std::optional<QList<manifest::Entry>> entries;
    QString manifestProblem;
    // The manifest is fetched only when the first acceptable name is reached, and a failed fetch
    // is not repeated: every later name reports the same stored reason.
    bool manifestTried = false;
    for (const QString& name : updateList) {
        emit stepped();
        if (name.isEmpty()) // a trailing "," in the list: nothing to fetch
            continue;
        if (const QString why = name_refusal(m_folder, name, m_selfName); !why.isEmpty()) {
            report.problems << problem(name, why);
            continue;
        }
        if (!manifestTried) {
            manifestTried = true;
            entries = fetchManifest(&manifestProblem);
        }
        if (!entries) {
            report.problems << problem(name, manifestProblem);
            continue;
        }
        // Names must match exactly, case included.
        const auto entry = std::find_if(entries->cbegin(), entries->cend(),
                                        [&](const manifest::Entry& e) { return e.name == name; });
        if (entry == entries->cend()) {
            report.problems << problem(name, QStringLiteral("不在签名清单中"));
            continue;
        }
        if (const QString why = renew(name, *entry); !why.isEmpty())
            report.problems << problem(name, why);
        else
            ++report.renewed;
    }
    return report;
}

std::optional<QList<manifest::Entry>> UpdateRun::fetchManifest(QString* why) {
    if (m_settings.publicKey.isEmpty()) {
        *why = QStringLiteral("未设置升级公钥");
        return std::nullopt;
    }
    // The temporary file is only created and closed here so the downloader can write to it by
    // name; it is removed when temp goes out of scope.
    QTemporaryFile temp(m_folder + QStringLiteral("/.update-XXXXXX.part"));
    if (!temp.open()) {
        *why = QStringLiteral("无法建立临时文件");
        return std::nullopt;
    }
    temp.close();
    download::Options options = m_downloader.options();
    // The downloader keeps its options between calls, so each download sets its own byte limit:
    // the manifest's maximum here, the entry's size in renew.
    options.maxBytes = manifest::kMaxSize;
    m_downloader.setOptions(options);
    const download::Result r = m_downloader.download(address(manifest::kFileName), temp.fileName());
    if (!r.ok) {
        *why = QStringLiteral("无法下载签名清单：") + r.error;
        return std::nullopt;
    }
    QFile file(temp.fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取签名清单");
        return std::nullopt;
    }
    return manifest::verify(file.readAll(), m_settings.publicKey, why);
}

QString UpdateRun::renew(const QString& name, const manifest::Entry& entry) {
    // Written in the program folder so that the final rename stays on one file
    // system and replaces the old file in one step; removed when anything fails.
    QTemporaryFile temp(m_folder + QStringLiteral("/.update-XXXXXX.part"));
    if (!temp.open())
        return QStringLiteral("无法建立临时文件");
    temp.close();
    const QString tempPath = temp.fileName();

    download::Options options = m_downloader.options();
    options.maxBytes = entry.size;
    m_downloader.setOptions(options);
    const download::Result r = m_downloader.download(address(name), tempPath);
    if (!r.ok)
        return r.error;

    const auto got = manifest::describe_file(tempPath, name);
    // A download counts only when both its size and digest equal the entry; otherwise the
    // temporary file goes and the old file stays.
    if (!got || got->size != entry.size || got->sha256 != entry.sha256)
        return QStringLiteral("与签名清单不符");

    const QString target = m_folder + u'/' + name;
    const QFileInfo old(target);
    // A replaced file keeps its own permissions; a new file gets owner read-write and read for
    // others, plus execute for everyone when the manifest marks it x.
    QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (old.exists())
        permissions = old.permissions();
    else if (entry.executable)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (!QFile::setPermissions(tempPath, permissions))
        return QStringLiteral("无法设置文件权限");
    if (!QDir().mkpath(old.absolutePath()))
        return QStringLiteral("无法建立文件夹");

    std::error_code ec;
    // std::filesystem::rename replaces an existing target; both names use the local file-name
    // encoding.
    std::filesystem::rename(QFile::encodeName(tempPath).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (ec)
        return QStringLiteral("无法替换文件：") + QString::fromLocal8Bit(ec.message());
    // After the rename the temporary name no longer exists, so auto-removal is turned off only on
    // success.
    temp.setAutoRemove(false);
    return QString();
}

} // namespace updater
