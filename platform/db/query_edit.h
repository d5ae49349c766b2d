#pragma once
// The edit overlay of a data set: beside its rows as read, an edit record
// only for the rows edited, added or deleted. Made with the first such row,
// so a list that only reads holds none.

#include "platform/db/query.h"

#include <deque>
#include <vector>

namespace db {

struct Query::Overlay {
    std::vector<quint32> editOf; // per row read: 1 + its place in `edits`, 0 none; empty until an edit
    std::deque<Edit> edits;      // of rows read
    std::deque<Edit> added;      // rows added, by handle - loaded count
};

} // namespace db
