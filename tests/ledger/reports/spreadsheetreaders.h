#pragma once
// Independent readers of the workbooks the program writes: openpyxl (the
// Debian module, through Debian's own python3) and LibreOffice itself,
// headless, with a profile of its own.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every cell of `sheet` as "A1=value" lines, in row order; a formula cell
// shows its formula ("=B3+B4"), a number its value in the shortest form.
// The sheet names come first as "sheets=a|b".
QStringList openpyxlCells(const QString& path, const QString& sheet, QString* error);

// The rows of sheet number `sheet` (from 1) as LibreOffice computes them,
// cells separated by ",", as the CSV export writes them (values, not as
// shown).
QStringList libreOfficeRows(const QString& path, int sheet, QString* error);

// Converts `source` with LibreOffice to `format` ("xlsx") in `folder`;
// the path of the result, or an empty text.
QString libreOfficeConvert(const QString& source, const QString& format, const QString& folder,
                           QString* error);
