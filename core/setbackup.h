#pragma once
// Backup and restore of the open account set in the portable set container
// (see core/schema/setfile.h): the same file restores on either engine.
// A backup reads every table in one snapshot, is written beside its target
// and moved into place only when complete; a restore checks the whole file
// first and replaces the set's tables in one transaction, so a refused or
// failed restore changes nothing. Both need the right bz14 of the login
// state.

#include "core/schema/setfile.h"
#include "core/syspublic.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QString>

namespace setbackup {

inline constexpr char kFilter[] = "帐套备份文件(*.bak)|*.bak|所有文件|*.*";

// set code, year, month and day joined by "-", no leading zeros: "test-2012-11-9.bak".
QString defaultFileName(const QString& setCode, const QDate& day);
// The folder "bak" beside the program.
QString defaultFolder(const QString& exeDir);

// Whether the logged-in operator may back up and restore the set.
bool allowed(const SysPublic& state = sys());

// Writes the set open on `set` to `path`: every table as of one moment,
// however long the copy takes and whatever other desktops save meanwhile
// (they do not wait for it). An existing file is replaced only once the new
// one is complete and on disk; what a killed earlier backup to that name
// left beside it goes. `copied` hears of each table once it is read.
// Without the right `error` is "您没有使用授权！  ".
bool backup(db::Connection& set, const QString& path, const QString& setCode, QString* error,
            const SysPublic& state = sys(), const schema::TableCopied& copied = {});

// True when `path` is a set container this program may restore; otherwise
// `error` names the first fault, in the operator's words.
bool checkFile(const QString& path, QString* error);

// Why a restore is refused while another desktop has the set open.
inline const QString kSetInUseText =
    QStringLiteral("另一台电脑正打开着这个帐套，请在那里退出这个帐套后再恢复");

// Replaces the tables of the set open on `set` by those of `path`, all or
// nothing; on any failure (the program killed halfway included) the set is
// left as it was and stays open, and `error` says why (the first fault of
// the file, "您没有使用授权！  ", kSetInUseText, or a failed write). Lists
// still reading on `set`'s reader connection take in their rows first.
// `copied` hears of each table once its rows are in.
bool restore(db::Connection& set, const QString& path, QString* error, const SysPublic& state = sys(),
             const schema::TableCopied& copied = {});

} // namespace setbackup
