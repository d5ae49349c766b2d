/*
 * Reads list-file values and update settings with a small INI reader that scans the file line by
 * line and returns the first matching key inside the requested section.
 */
#include "updater/update_config.h"

#include <QDir>
#include <QFile>

namespace updater {

QStringList split_list(const QString& value) {
    if (value.isEmpty())
        return {};
    // "a,,b," gives a, an empty name, b and an empty name; the check above keeps an empty value
    // from giving one empty name.
    return value.split(u',', Qt::KeepEmptyParts);
}

std::optional<QString> read_ini_value(const QString& path, const QString& section, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    // A byte-order mark would otherwise stick to the first line and hide a section header there.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    bool inSection = false;
    for (const QString& raw : text.split(u'\n')) {
        // Trimming also drops the carriage return of CRLF lines.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Each header switches matching on or off, so keys before any header or in other
            // sections are ignored.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value; // the first occurrence wins
    }
    // A readable file without the key gives an empty string, not nullopt.
    return QString();
}

UpdateSettings read_settings(const QString& folder) {
    UpdateSettings s;
    const QString path = QDir(folder).filePath(kSettingsFile);
    const QString section = QStringLiteral("Update");
    if (const auto base = read_ini_value(path, section, QStringLiteral("BaseAddress"));
        base && !base->isEmpty())
        s.baseAddress = *base;
    if (const auto key = read_ini_value(path, section, QStringLiteral("PublicKey")); key && !key->isEmpty())
        s.publicKey = QByteArray::fromBase64(key->toLatin1());
    return s;
}

} // namespace updater
