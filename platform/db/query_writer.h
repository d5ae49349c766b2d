#pragma once
// Writes the pending rows of a data set to its table: builds the insert,
// update and delete statements once and writes rows with them, so a batch
// prepares each statement a single time.

#include "query.h"

#include <QList>
#include <QSqlQuery>

namespace db {

class Query::Writer {
public:
    // Throws db::Error when the set has no open connection or no table of
    // its own to write to.
    explicit Writer(Query& query);

    // Writes one pending row; returns the key the engine assigned to an
    // inserted row whose identity was empty (else null). An update or delete
    // that finds no row as it was read throws.
    QVariant write(const Row& row);

private:
    QString table() const;
    QString column(int field) const;
    QVariant bound(const QVariant& v) const;
    void prepare(QSqlQuery& q, bool& ready, const QString& sql);
    QString whereClause() const;
    QVariant insert(const Row& row);
    void update(const Row& row);
    void remove(const Row& row);
    void expectOne(const QSqlQuery& q) const;

    Query& m_q;
    const Engine* m_engine = nullptr;
    QList<int> m_columns;
    QList<int> m_keys;
    int m_identity = -1;
    QSqlQuery m_insert, m_insertAuto, m_update, m_delete;
    bool m_insertReady = false, m_insertAutoReady = false, m_updateReady = false, m_deleteReady = false;
};

} // namespace db
