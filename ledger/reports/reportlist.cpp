/*
 * Manages the report workbooks as files. It resolves their folder from an INI key or a default,
 * refuses codes that cannot be file names, maps a code to folder/code.xlsx, creates a workbook
 * holding only the formula sheet, and renames a workbook when its code changes, unless the
 * workbook is busy.
 */
#include "ledger/reports/reportlist.h"

#include "core/serverlink.h"
#include "ledger/reports/reportbook.h"
#include "platform/workbook/document.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace ledger::reports {

QString report_folder(const QString& iniPath, const QString& exeDir) {
    QString folder =
        QSettings(iniPath, QSettings::IniFormat).value(QStringLiteral("reports/Folder")).toString();
    if (folder.trimmed().isEmpty())
        folder = QDir(serverlink::dataFolder(exeDir)).filePath(QStringLiteral("../table"));
    // A relative folder is resolved against exeDir and then cleaned of "." and ".." parts.
    folder = QDir::cleanPath(QDir(exeDir).absoluteFilePath(folder));
    QDir().mkpath(folder);
    return folder;
}

QString code_file_refusal(const QString& code) {
    const QString c = code.trimmed();
    // "." and ".." would name folders, and a trailing dot is refused too, so for example "A."
    // fails.
    bool bad = c == QLatin1String(".") || c == QLatin1String("..") || c.endsWith(u'.');
    for (const QChar ch : c)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || QStringView(u"\\/:*?\"<>|").contains(ch))
            bad = true;
    return bad ? QStringLiteral(
                     "报表编码要用作文件名，不能含有 \\ / : * ? \" < > | 和控制字符，也不能以“.”结尾。")
               : QString();
}

QString workbook_path(const QString& folder, const QString& code) {
    return QDir(folder).filePath(code.trimmed() + QStringLiteral(".xlsx"));
}

bool create_workbook(const QString& path, QString* error) {
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(" 已经存在");
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    workbook::Workbook book;
    book.addSheet(kFormulaSheet);
    return book.save(path, error);
}

bool rename_workbook(const QString& folder, const QString& oldCode, const QString& newCode, QString* error) {
    const QString from = workbook_path(folder, oldCode);
    const QString to = workbook_path(folder, newCode);
    // Renaming to the same path, or a code that has no workbook yet, counts as done.
    if (from == to || !QFileInfo::exists(from))
        return true;
    if (QFileInfo::exists(to)) {
        if (error)
            *error = QDir::toNativeSeparators(to) + QStringLiteral(" 已经存在");
        return false;
    }
    // A workbook held open by a spreadsheet program, or locked by a running report run, is not
    // moved.
    if (const QString busy = busy_refusal(from); !busy.isEmpty()) {
        if (error)
            *error = busy;
        return false;
    }
    QFile file(from);
    if (!file.rename(to)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ledger::reports
