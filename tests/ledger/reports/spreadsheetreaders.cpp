/*
 * Runs two outside readers of workbooks as child processes, so tests can check files with programs
 * other than the one that wrote them: python3 with the openpyxl module, and LibreOffice started
 * headless. Every start goes through run, which waits for the child and turns a failed start, a
 * crash, a nonzero exit or a ten-minute timeout into false with a message in *error. The openpyxl
 * side runs one embedded script and splits its prefixed output lines into a flat list or into a
 * map keyed by sheet. The LibreOffice side converts files into a folder, as CSV or another format,
 * and reads the results back; all its starts share one profile folder made on first use.
 */
#include "tests/ledger/reports/spreadsheetreaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// True only when the child starts within 20 s and then exits normally with code 0 within 600 s;
// only then does `out`, when given, receive its standard output. A failed start leaves *error as
// the program name plus a note; any later failure leaves the name plus whatever the child wrote to
// standard error.
bool run(const QString& program, const QStringList& args, QByteArray* out, QString* error) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(20000)) {
        *error = program + QStringLiteral(" did not start");
        return false;
    }
    // With its input closed, a child that reads standard input meets end of file at once, so it
    // cannot sit waiting out the ten minutes below.
    p.closeWriteChannel();
    // LibreOffice on a loaded machine may take minutes.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        // After a timeout the child is still running: kill stops it, and the short wait lets it
        // end before the QProcess is destroyed. For a child that has already exited, both calls
        // find nothing to do.
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    // soffice passes null here, which drops LibreOffice's output.
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// LibreOffice with a profile of its own, so parallel runs and a user's
// settings never meet; made once per test program, as the first start in
// a new profile is by far the slowest.
bool soffice(const QStringList& args, QString* error) {
    // A function-local static, made on the first call and removed when the test program exits, so
    // all LibreOffice starts of one program share it.
    static QTemporaryDir folder;
    // LibreOffice creates the profile itself inside this folder; -env:UserInstallation takes it as
    // a file URL, hence QUrl::fromLocalFile.
    const QString profile = QDir(folder.path()).filePath(QStringLiteral("lo-profile"));
    // The fixed options come first and the caller's conversion arguments after them; --headless
    // runs without windows and --norestore without offering to recover documents.
    return run(QStringLiteral("soffice"),
               QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                   args,
               nullptr, error);
}

} // namespace

// openpyxl is probed by importing it through runPython, the same python3 the readers use;
// LibreOffice only by finding soffice on PATH, without starting it. With both absent the result is
// "python3-openpyxl, LibreOffice".
QString missingReaders() {
    QStringList missing;
    QString error;
    if (!runPython(QStringLiteral("import openpyxl"), {}, &error))
        missing << QStringLiteral("python3-openpyxl");
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        missing << QStringLiteral("LibreOffice");
    return missing.join(QStringLiteral(", "));
}

// The script goes after -c, so Python sees sys.argv[0] as "-c" and `args` from index 1 on, which
// is where kOpenpyxlCells reads its path and sheet names. An empty QByteArray means the script ran
// and printed nothing; nullopt means it failed.
std::optional<QByteArray> runPython(const QString& script, const QStringList& args, QString* error) {
    QByteArray out;
    if (!run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, &out,
             error))
        return std::nullopt;
    return out;
}

namespace {

// Prints "sheets=a|b", then for each sheet asked for (all when none is)
// "sheet=NAME" and its cells as "A1=value", then what openpyxl warned of
// as "warning=TEXT". Given "--values" first, a formula cell shows the value
// the file stores for it, and none when it stores none.
const char* kOpenpyxlCells = R"(
import sys, warnings, openpyxl
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    values = sys.argv[1] == "--values"
    if values:
        del sys.argv[1]
    wb = openpyxl.load_workbook(sys.argv[1], data_only=values)
print("sheets=" + "|".join(wb.sheetnames))
for name in (sys.argv[2:] or wb.sheetnames):
    print("sheet=" + name)
    for row in wb[name].iter_rows():
        for c in row:
            v = c.value
            if v is None:
                continue
            if isinstance(v, float) and v == int(v):
                v = int(v)
            print(c.coordinate + "=" + str(v))
    ws = wb[name]
    for chart in ws._charts:
        for series in chart.series:
            print("chart " + series.val.numRef.f)
    for cf in ws.conditional_formatting:
        for rule in cf.rules:
            print("cf " + str(cf.sqref) + " " + " ".join(rule.formula))
    for dv in ws.data_validations.dataValidation:
        print("dv " + str(dv.sqref) + " " + str(dv.formula1))
for n in wb.defined_names.definedName:
    print("name " + n.name + ("@" + str(n.localSheetId) if n.localSheetId is not None else "") + " " + n.attr_text)
for w in caught:
    print("warning=" + str(w.message))
)";

} // namespace

QStringList openpyxlCells(const QString& path, const QString& sheet, QString* error) {
    // Without "--values" the workbook is loaded with its formulas, so a formula cell comes out as
    // its text with the leading = ("B5==B3+B4").
    const auto out = runPython(QString::fromUtf8(kOpenpyxlCells), {path, sheet}, error);
    if (!out)
        return {};
    // SkipEmptyParts drops the empty piece after the last newline.
    QStringList lines = QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts);
    // The cells alone.
    lines.removeIf([](const QString& l) {
        // "sheet=" does not match the "sheets=" line, whose sixth character is "s", so the
        // sheet-name line stays first, followed by the cell lines in the script's row order.
        for (const char* other : {"sheet=", "warning=", "chart ", "cf ", "dv ", "name "})
            if (l.startsWith(QLatin1String(other)))
                return true;
        return false;
    });
    return lines;
}

// Lines are routed by prefix. Each "sheet=" line makes that sheet current and creates its entry
// even when it has no cells, and every later unprefixed line (cell, chart, cf, dv) joins it. The
// "sheets=" line arrives while no sheet is current and is dropped. Name and warning lines are
// matched first, so although the script prints them after the last sheet they never join it;
// mid(5) and mid(8) cut their prefixes.
QMap<QString, QStringList> openpyxlSheets(const QString& path, QString* error, bool storedValues) {
    const auto out =
        runPython(QString::fromUtf8(kOpenpyxlCells),
                  storedValues ? QStringList{QStringLiteral("--values"), path} : QStringList{path}, error);
    QMap<QString, QStringList> sheets;
    if (!out)
        return sheets;
    QString sheet;
    for (const QString& line : QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("warning=")))
            sheets[kOpenpyxlWarnings] << line.mid(8);
        else if (line.startsWith(QLatin1String("name ")))
            sheets[kOpenpyxlNames] << line.mid(5);
        else if (line.startsWith(QLatin1String("sheet=")))
            sheets[sheet = line.mid(6)];
        else if (!sheet.isEmpty())
            sheets[sheet] << line;
    return sheets;
}

// The last filter option is the sheet number, counted from 1; the export writes one CSV into the
// temporary folder, and the first .csv found is read.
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
    // Splitting on "\n" and then removing "\r" gives the same rows for LF and CRLF line ends;
    // empty pieces are dropped.
    return QString::fromUtf8(f.readAll())
        .split(QStringLiteral("\n"), Qt::SkipEmptyParts)
        .replaceInStrings(QStringLiteral("\r"), QString());
}

// One soffice start converts every path; with -1 as the last option each sheet gets its own file,
// named stem-sheet.csv. The sheet name is recovered by cutting the stem and ".csv": for
// /t/new.xlsx and sheet 1月, the file new-1月.csv goes through mid(4) and then chopped(4), leaving
// 1月. A path that yields no file at all fails the whole call with an empty map, even when other
// paths were read.
QMap<QString, QMap<QString, QStringList>> libreOfficeSheets(const QStringList& paths, QString* error,
                                                            bool asShown) {
    QMap<QString, QMap<QString, QStringList>> out;
    QTemporaryDir dir;
    // As above, every sheet to a file of its own ("NAME-SHEET.csv").
    const QString filter =
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,%1,false,false,-1")
            .arg(asShown ? QStringLiteral("true") : QStringLiteral("false"));
    if (!soffice(QStringList{QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), dir.path()} +
                     paths,
                 error))
        return out;
    for (const QString& path : paths) {
        const QString stem = QFileInfo(path).completeBaseName() + QLatin1Char('-');
        for (const QString& csv : QDir(dir.path()).entryList({stem + QStringLiteral("*.csv")})) {
            QFile f(QDir(dir.path()).filePath(csv));
            f.open(QIODevice::ReadOnly);
            out[path][csv.mid(stem.size()).chopped(4)] =
                QString::fromUtf8(f.readAll())
                    .split(QStringLiteral("\n"), Qt::SkipEmptyParts)
                    .replaceInStrings(QStringLiteral("\r"), QString());
        }
        if (!out.contains(path)) {
            *error = QStringLiteral("LibreOffice could not read ") + path;
            return {};
        }
    }
    return out;
}

// The result is looked for as folder/stem.format, so `format` has to be a bare extension:
// /t/calc.fods converted to xlsx in /t is expected at /t/calc.xlsx. A start that reports success
// but leaves no such file is still an error.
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
