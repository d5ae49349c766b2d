#pragma once
// Writes the pending rows of a data set to its table. An insert sends every
// column; an update sends only the columns that changed, and only to the row
// that still holds, in those columns, what was read (the key and, in each
// changed column, the value read, compared so that empty equals empty); a
// delete only the row that still holds, in every column, what was read. A
// row that is not found as it was read has been changed or deleted by
// someone else since: the write is refused with db::Error::rowChanged(),
// and whatever else the other desktop wrote to the row stays. Statements
// are prepared once for each set of columns.

#include "platform/db/query.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>

namespace db {

// Where a set that may be written writes: held only by such a set (not
// ReadOnly, one table of its own), so a list that only reads holds none.
struct Query::WriteTarget {
    QStringList keyColumns; // primary key of the table, else empty: every column read is the key
    QString identityColumn; // the key the engine assigns, else empty
    QVariantList defaults;  // per result column: the table's constant default, for new rows
};

class Query::Writer {
public:
    // Throws db::Error when the set has no open connection or no table of
    // its own to write to.
    explicit Writer(Query& query);

    // Writes one pending row; returns the key the engine assigned to an
    // inserted row whose identity was empty (else null).
    QVariant write(const Row& row);

private:
    QString table() const;
    QString column(int field) const;
    QVariant bound(const QVariant& v) const;
    QSqlQuery& prepared(const QString& sql);
    QString keyClause() const;
    QVariant insert(const Row& row);
    void update(const Row& row);
    void remove(const Row& row);
    QList<int> besideKey(const QList<int>& columns) const;
    QString asReadClause(const QList<int>& compared) const;
    void bindAsRead(QSqlQuery& q, int& position, const Row& row, const QList<int>& compared) const;
    void expectOne(const QSqlQuery& q, const Row& row) const;

    Query& m_q;
    const WriteTarget* m_target = nullptr;
    const Engine* m_engine = nullptr;
    QList<int> m_columns;
    QList<int> m_keys;
    int m_identity = -1;
    QHash<QString, QSqlQuery> m_statements; // by text
};

// Whether a column of a pending row differs from what was read.
bool columnChanged(const QVariant& now, const QVariant& read);

} // namespace db
