#pragma once
// Saves that span several cached sets. Each set writes its pending rows in a
// batch of its own; when one of them (or a statement after them) fails, the
// transaction rolls back — and the sets that had already written are put
// back as well, so that the database, the cached sets and every view over
// them still agree.

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QString>

#include <functional>

namespace ledger {

// Writes the pending changes of `sets` in order, then runs `more` (further
// statements of the same save), all in one transaction on `connection`. On
// any failure the transaction is rolled back, every set gets back exactly
// what it held before the call (its pending changes and its cursor) and the
// error is passed on.
void apply_together(db::Connection& connection, const QList<db::Query*>& sets,
                    const std::function<void()>& more = {});

// As apply_together, for a save that must first make sure it still may be
// made: the transaction starts with the set's write lock (the one the
// voucher save takes), then `check` tells why the save may not go on (an
// empty text to go on). What it sees holds until the commit, since every
// other writer waits for the lock. A refusal is returned with nothing
// written and the sets as they were; an empty text means written.
QString apply_checked(db::Connection& connection, const QList<db::Query*>& sets,
                      const std::function<QString()>& check, const std::function<void()>& more = {});

} // namespace ledger
