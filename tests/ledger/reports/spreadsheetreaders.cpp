#include "spreadsheetreaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

bool run(const QString& program, const QStringList& args, QByteArray* out, QString* error) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(20000)) {
        *error = program + QStringLiteral(" did not start");
        return false;
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// LibreOffice with a profile of its own, so parallel runs and a user's
// settings never meet; made once per test program, as the first start in
// a new profile is by far the slowest.
bool soffice(const QStringList& args, QString* error) {
    static QTemporaryDir folder;
    const QString profile = QDir(folder.path()).filePath(QStringLiteral("lo-profile"));
    return run(QStringLiteral("soffice"),
               QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                   args,
               nullptr, error);
}

} // namespace

QStringList openpyxlCells(const QString& path, const QString& sheet, QString* error) {
    static const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets=" + "|".join(wb.sheetnames))
for row in wb[sys.argv[2]].iter_rows():
    for c in row:
        v = c.value
        if v is None:
            continue
        if isinstance(v, float) and v == int(v):
            v = int(v)
        print(c.coordinate + "=" + str(v))
)";
    QByteArray out;
    if (!run(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromUtf8(script), path, sheet}, &out, error))
        return {};
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

QStringList libreOfficeRows(const QString& path, int sheet, QString* error) {
    QTemporaryDir dir;
    // Comma, double quote, UTF-8, from line 1, ..., values not as shown,
    // the sheet by number.
    const QString filter =
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,%1")
            .arg(sheet);
    if (!soffice({QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), dir.path(), path},
                 error))
        return {};
    QStringList found = QDir(dir.path()).entryList({QStringLiteral("*.csv")});
    if (found.isEmpty()) {
        *error = QStringLiteral("LibreOffice wrote no CSV file");
        return {};
    }
    QFile f(QDir(dir.path()).filePath(found.first()));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll())
        .split(QStringLiteral("\n"), Qt::SkipEmptyParts)
        .replaceInStrings(QStringLiteral("\r"), QString());
}

QString libreOfficeConvert(const QString& source, const QString& format, const QString& folder,
                           QString* error) {
    if (!soffice({QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), folder, source}, error))
        return {};
    const QString result =
        QDir(folder).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format);
    if (!QFileInfo::exists(result)) {
        *error = QStringLiteral("LibreOffice wrote nothing");
        return {};
    }
    return result;
}
