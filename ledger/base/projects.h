#pragma once
// The projects (`xmbm`): a flat list named by a code no two rows share,
// which voucher lines and project opening balances name.

#include "ledger/base/uniquekey.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>

namespace ledger {

// The key test of the project list with its refusal texts.
const UniqueKey& project_key();

// Why the project may not be deleted (nor its code changed): a voucher line
// or a project opening balance names it; empty when nothing does.
QString project_use_refusal(db::Connection& connection, const QString& code);

// Writes the pending rows of the cached list, the current one saved under
// `newCode` (`oldCode` as loaded, empty for a new project). Inside the
// locked transaction it makes sure once more that the code is free and
// that a changed code is still used nowhere. Returns the refusal with
// nothing written, or an empty text; on a database error nothing is
// written, the list is as before and db::Error is thrown.
QString save_project(db::Connection& connection, db::Query& list, const QString& oldCode,
                     const QString& newCode);

// Writes the pending delete of the project `code` once the delete check,
// made again inside the locked transaction, lets it; the refusal otherwise.
QString delete_project(db::Connection& connection, db::Query& list, const QString& code);

} // namespace ledger
