#pragma once
// The rows of a list read as it is shown that are still to come: the read
// under way on the reader connection, its place in the connection's open
// reads (so a restore can have it finish first) and the turn of the event
// loop that takes in the next batches. Made by open() only for a list that
// reads so, gone once its last row is in, the read fails or the set closes;
// every other data set holds none.

#include "platform/db/query.h"

#include <memory>

class QTimer;

namespace db {

class Query::Feed {
public:
    Feed(Query& query, std::unique_ptr<RowSetFeed> rows);
    ~Feed();
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    // Registers the read and lets the event loop take in the rest.
    void start();
    // Appends the next batch to the query's row set; false when no row is
    // left to read. Throws db::Error when the read fails.
    bool readMore();

private:
    Query& m_query;
    std::unique_ptr<RowSetFeed> m_rows;
    std::shared_ptr<OpenReads> m_openReads; // where the read is registered, once started
    int m_openRead = 0;
    QTimer* m_timer = nullptr; // a child of the query: it may be ending inside the timer's own turn
};

} // namespace db
