#pragma once
// The filter of a data set: comparisons of fields with literals, evaluated
// over the cached rows and never handed to the engine, so no filter text can
// change what any SQL does.

#include "platform/db/query.h"

#include <vector>

namespace db {

class Query::Filter {
public:
    struct Node;
    // Throws db::Error for text it cannot read or an unknown field.
    Filter(const Query& query, const QString& text);
    ~Filter();
    bool matches(const Query& query, int handle) const;

private:
    std::vector<Node> m_comparisons;
};

} // namespace db
