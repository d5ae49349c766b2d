#pragma once
// Saves that span several cached sets. Each set writes its pending rows in a
// batch of its own; when one of them (or a statement after them) fails, the
// transaction rolls back — and the sets that had already written are put
// back as well, so that the database, the cached sets and every view over
// them still agree.

#include "connection.h"
#include "query.h"

#include <QList>

#include <functional>

namespace ledger {

// Writes the pending changes of `sets` in order, then runs `more` (further
// statements of the same save), all in one transaction on `connection`. On
// any failure the transaction is rolled back, every set gets back exactly
// what it held before the call (its pending changes and its cursor) and the
// error is passed on.
void apply_together(db::Connection& connection, const QList<db::Query*>& sets,
                    const std::function<void()>& more = {});

} // namespace ledger
