#include "platform/db/query_feed.h"

#include <QElapsedTimer>
#include <QTimer>

#include <limits>

namespace db {

namespace {

// A screen or two of rows first; then batches of a few milliseconds' work
// each, as many at a time from the event loop as take about a frame, so
// that the window answers between two turns and is not drawn again for
// every batch.
constexpr int kFirstRows = 256;
constexpr int kBatchRows = 4000;
constexpr qint64 kTurnMs = 20;

} // namespace

Query::Feed::Feed(Query& query, std::unique_ptr<RowSetFeed> rows) : m_query(query), m_rows(std::move(rows)) {}

Query::Feed::~Feed() {
    if (m_timer) {
        // Perhaps inside its own turn (a handler of rowsAppended that closed
        // the set): it is let go of once that turn is over.
        m_timer->stop();
        m_timer->deleteLater();
    }
    if (m_openReads)
        m_openReads->remove(m_openRead);
}

void Query::Feed::start() {
    Query* query = &m_query;
    // Its connection may need it over (a restore of the set).
    m_openReads = query->m_connection->openReads();
    m_openRead = m_openReads->add([query] { query->fetchAll(); });
    m_timer = new QTimer(query);
    m_timer->setInterval(0);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [query] {
        QElapsedTimer turn;
        turn.start();
        do
            query->fetchMore();
        while (query->m_feed && turn.elapsed() < kTurnMs);
    });
    m_timer->start();
}

bool Query::Feed::readMore() {
    return m_rows->readMore(kBatchRows);
}

// --- the query's side ------------------------------------------------------------

bool Query::fetchesAsShown() const {
    return m_fetchAsShown && m_lock == LockType::ReadOnly && m_sortText.trimmed().isEmpty() &&
           !(m_filtered && !m_filterText.trimmed().isEmpty()) && m_connection && m_connection->isOpen() &&
           !m_connection->inTransaction() && m_connection->engine().feedsRows();
}

void Query::readFirstRows(RowSet rows) {
    m_loaded = std::move(rows);
    if (auto rest = m_loaded.readFirst(*m_connection, sql(), m_params, kFirstRows))
        m_feed = std::make_unique<Feed>(*this, std::move(rest));
}

void Query::endFeed() {
    m_feed.reset();
}

void Query::fetchMore() {
    if (!m_feed)
        return;
    const int before = loadedCount();
    QString failure;
    try {
        if (!m_feed->readMore())
            endFeed();
    } catch (const Error& e) {
        endFeed();
        failure = e.message();
    }
    // Nothing is added to a read-only set, so the rows read are the last
    // handles and come at the end of the view (no sort, no filter).
    const int first = m_cursor.count();
    const int last = first + loadedCount() - before - 1;
    if (last >= first) {
        if (!controlsDisabled())
            emit rowsAboutToBeAppended(first, last);
        for (int h = before; h < loadedCount(); ++h)
            m_cursor.append(h);
        if (!controlsDisabled())
            emit rowsAppended(first, last);
    }
    if (!failure.isEmpty())
        emit fetchFailed(failure);
}

void Query::needRows(qint64 count) {
    while (m_feed && qint64(m_cursor.count()) < count)
        fetchMore();
}

void Query::fetchAll() {
    needRows(std::numeric_limits<qint64>::max());
}

int Query::totalRecordCount() {
    fetchAll();
    return recordCount();
}

} // namespace db
