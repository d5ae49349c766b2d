/*
 * Decides whether a list name may be acted on. The name is first judged by its text alone. Then
 * each existing component under the canonical folder is walked in turn, and any symbolic link
 * whose target lies outside that folder is refused.
 */
#include "updater/update_names.h"

#include "updater/update_config.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace updater {

namespace {

bool inside(const QString& canonicalFolder, const QString& path) {
    // The added slash keeps a sibling such as /opt/app2 from counting as inside /opt/app, and the
    // folder itself from counting as inside.
    return path.startsWith(canonicalFolder + u'/');
}

} // namespace

QString name_refusal(const QString& folder, const QString& name, const QString& selfName) {
    if (name.isEmpty())
        return QStringLiteral("文件名为空");
    if (name.contains(u'\\'))
        return QStringLiteral("文件名含反斜杠");
    if (name.startsWith(u'/'))
        return QStringLiteral("文件名是绝对路径");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return QStringLiteral("文件名含盘符");
    const QStringList parts = name.split(u'/');
    for (const QString& part : parts) {
        // An empty part catches "a//b" and a trailing "a/".
        if (part.isEmpty() || part == u"." || part == u"..")
            return QStringLiteral("文件名不是程序文件夹内的简单相对路径");
    }
    if (name == kListFile || name == selfName)
        return QStringLiteral("不能更新升级程序自身的文件");

    // A link on the way may lead out of the folder even though the name does not.
    const QString canonicalFolder = QDir(folder).canonicalPath();
    if (canonicalFolder.isEmpty())
        return QStringLiteral("程序文件夹不存在");
    QString path = canonicalFolder;
    for (const QString& part : parts) {
        path += u'/' + part;
        const QFileInfo info(path);
        if (!info.isSymLink()) {
            // The first missing component ends the walk, since nothing below it exists yet.
            if (!info.exists())
                break;
            continue;
        }
        QString target = info.canonicalFilePath();
        if (target.isEmpty()) // a dangling link: where it would lead
            target = QDir::cleanPath(info.symLinkTarget());
        if (!inside(canonicalFolder, target))
            return QStringLiteral("文件名经链接指向程序文件夹之外");
    }
    return QString();
}

} // namespace updater
