#pragma once
// Backup and restore of the open account set in the portable set container
// (see core/schema/setfile.h): the same file restores on either engine.
// A backup is written beside its target and moved into place only when
// complete; a restore checks the whole file first and replaces the set's
// tables in one transaction, so a refused or failed restore changes nothing.

#include "connection.h"

#include <QDate>
#include <QString>

namespace setbackup {

inline constexpr char kFilter[] = "帐套备份文件(*.bak)|*.bak|所有文件|*.*";

// set code, year, month and day joined by "-", no leading zeros: "test-2012-11-9.bak".
QString defaultFileName(const QString& setCode, const QDate& day);
// The folder "bak" beside the program.
QString defaultFolder(const QString& exeDir);

// Writes the set open on `set` to `path` (an existing file is replaced only
// once the new one is complete).
bool backup(db::Connection& set, const QString& path, const QString& setCode, QString* error);

// True when `path` is a set container of a format this program reads and
// every page of it reads back.
bool checkFile(const QString& path, QString* error);

// Replaces the tables of the set open on `set` by those of `path`; on any
// failure the set is left as it was and stays open.
bool restore(db::Connection& set, const QString& path, QString* error);

} // namespace setbackup
