#pragma once
// Independent readers of the workbooks the program writes: openpyxl (the
// Debian module, through Debian's own python3) and LibreOffice itself,
// headless, with a profile of its own.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What of the two readers is missing on this machine ("python3-openpyxl",
// "LibreOffice"), or an empty text when both are there.
QString missingReaders();

// Runs a Python script with Debian's python3 (which has openpyxl); its
// output, or nothing with the error set.
std::optional<QByteArray> runPython(const QString& script, const QStringList& args, QString* error);

// Every cell of `sheet` as "A1=value" lines, in row order; a formula cell
// shows its formula ("=B3+B4"), a number its value in the shortest form.
// The sheet names come first as "sheets=a|b".
QStringList openpyxlCells(const QString& path, const QString& sheet, QString* error);
// The same for every sheet, by name, each sheet's cells followed by the
// ranges of its charts ("chart '1月'!$B$2:$B$3"), its conditional formats
// ("cf B2:B3 FORMULA") and validations ("dv C2 FORMULA"); the defined names
// ("税率@1 '1月'!$B$2", with the sheet a local name belongs to) come under
// kOpenpyxlNames, what openpyxl warned of while reading under
// kOpenpyxlWarnings. With `storedValues` a formula cell shows the value the
// file stores for it (as a reader that computes nothing sees it), and is
// left out when the file stores none.
inline const QString kOpenpyxlNames = QStringLiteral("(names)");
inline const QString kOpenpyxlWarnings = QStringLiteral("(warnings)");
QMap<QString, QStringList> openpyxlSheets(const QString& path, QString* error, bool storedValues = false);

// The rows of sheet number `sheet` (from 1) as LibreOffice computes them,
// cells separated by ",", as the CSV export writes them (values, not as
// shown).
QStringList libreOfficeRows(const QString& path, int sheet, QString* error);
// Every sheet of every workbook, by path and then by sheet name, in one
// start of LibreOffice (it is slow to start); the values as the cells show
// them when `asShown`.
QMap<QString, QMap<QString, QStringList>> libreOfficeSheets(const QStringList& paths, QString* error,
                                                            bool asShown = false);

// Converts `source` with LibreOffice to `format` ("xlsx") in `folder`;
// the path of the result, or an empty text.
QString libreOfficeConvert(const QString& source, const QString& format, const QString& folder,
                           QString* error);
