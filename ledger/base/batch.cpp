/*
 * Saves several cached sets in one transaction and, on any exception, puts every set back from a
 * snapshot taken before the transaction began. Snapshot posts an open edit, records each set's
 * cursor and saves the whole set as XML in its own temporary directory. apply takes that snapshot
 * and opens the transaction. When there is a check, it takes the write lock and runs the check. It
 * then writes the sets in the given order, runs the extra statements and commits. A refusal
 * returns before any set writes; an exception restores every set and is rethrown.
 */
#include "ledger/base/batch.h"

#include "ledger/rules/ledgerdb.h"

#include <QTemporaryDir>

namespace ledger {

namespace {

// What a set held: its rows with their states, and where its cursor stood.
class Snapshot {
public:
    explicit Snapshot(const QList<db::Query*>& sets) : m_sets(sets) {
        if (!m_dir.isValid())
            throw db::Error(QStringLiteral("no room for a temporary copy of the data to save"));
        for (int i = 0; i < m_sets.size(); ++i) {
            db::Query* q = m_sets[i];
            // The open edit is posted before the save, so it is in the file and among the pending
            // changes that applyUpdates later writes.
            if (q->state() == db::EditState::Edit || q->state() == db::EditState::Insert)
                q->post();
            m_rows << q->recNo();
            q->saveToXml(path(i));
        }
    }

    void restore() {
        for (int i = 0; i < m_sets.size(); ++i) {
            db::Query* q = m_sets[i];
            q->loadFromXml(path(i));
            // A saved cursor of 0 or less, or a set that loads empty, leaves the cursor where
            // loading put it.
            if (m_rows[i] > 0 && !q->isEmpty())
                q->setRecNo(m_rows[i]);
        }
    }

private:
    QString path(int i) const { return m_dir.filePath(QStringLiteral("set%1.xml").arg(i)); }

    QList<db::Query*> m_sets;
    QList<int> m_rows;
    QTemporaryDir m_dir;
};

QString apply(db::Connection& connection, const QList<db::Query*>& sets,
              const std::function<QString()>& check, const std::function<void()>& more) {
    // The snapshot comes before the transaction, so a missing temporary directory throws before
    // anything is started.
    Snapshot before(sets);
    try {
        db::Transaction transaction(connection);
        if (check) {
            lock_for_write(connection);
            const QString refusal = check();
            if (!refusal.isEmpty())
                return refusal; // nothing written yet; the guard rolls back
        }
        for (db::Query* q : sets)
            q->applyUpdates();
        if (more)
            more();
        transaction.commit();
    } catch (...) {
        // The restore also covers sets that had already written when a later set, `more` or the
        // commit failed.
        before.restore();
        throw;
    }
    return QString();
}

} // namespace

void apply_together(db::Connection& connection, const QList<db::Query*>& sets,
                    const std::function<void()>& more) {
    // With no check, the write lock is not taken.
    apply(connection, sets, {}, more);
}

QString apply_checked(db::Connection& connection, const QList<db::Query*>& sets,
                      const std::function<QString()>& check, const std::function<void()>& more) {
    return apply(connection, sets, check, more);
}

} // namespace ledger
