#pragma once
// The filter of a data set: a small expression language evaluated over the
// cached rows (never handed to the engine), so a filter typed or assembled
// from operator input cannot change what any SQL does.

#include "query.h"

#include <memory>

namespace db {

class Query::Filter {
public:
    struct Node;
    // Throws db::Error for text it cannot read or an unknown field.
    Filter(const Query& query, const QString& text);
    ~Filter();
    bool matches(const Query& query, const Query::Row& row) const;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace db
