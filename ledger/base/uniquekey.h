#pragma once
// The key test of the flat lists (currencies, projects): an entry is named by
// one text column that no two rows share.

#include "platform/db/connection.h"

#include <QString>

namespace ledger {

struct UniqueKey {
    QString table;         // the list's table (the program's own name, never typed)
    QString column;        // its key column
    QString emptyText;     // refusal of an empty key
    QString duplicateText; // refusal of a key another row has
};

// The refusal of `typed` (compared trimmed and exactly) for an entry that
// was `oldKey` before (empty when adding), or an empty text when it may be
// stored.
QString key_refusal(db::Connection& connection, const UniqueKey& key, const QString& typed,
                    const QString& oldKey);

} // namespace ledger
