#pragma once
// The texts that begin with a prefix: a code and every code under it. One
// rule for SQL and C++ alike. In SQL it is the range [prefix, successor) of
// the column, which an index on the column serves (a comparison of the
// column's first characters, or a LIKE, would read every row); texts compare
// by their bytes on both engines, so the range holds exactly the texts that
// begin with the prefix. Values are always bound.

#include <QString>
#include <QVariant>

namespace db {

class Query;

// The first text after every text that begins with `prefix`; empty when no
// text follows them (and for an empty prefix).
QString prefixSuccessor(const QString& prefix);

class PrefixRange {
public:
    explicit PrefixRange(const QString& prefix);

    const QString& prefix() const { return m_prefix; }
    // The first text past the range; empty when it has no upper bound.
    const QString& end() const { return m_end; }

    // `text` begins with the prefix (is the code or a code under it).
    bool contains(const QString& text) const { return text.startsWith(m_prefix); }
    // `text` lies strictly under the prefix: it begins with it and is longer.
    bool containsBelow(const QString& text) const { return text.size() > m_prefix.size() && contains(text); }

    // "column >= ? and column < ?" (only the first when there is no end),
    // the bounds appended to `values` in that order.
    QString condition(const QString& column, QVariantList& values) const;
    // The same with named parameters for a data set, ":name" and
    // ":name_end"; bind() gives them their values.
    QString condition(const QString& column, const QString& name) const;
    void bind(Query& query, const QString& name) const;

private:
    QString m_prefix;
    QString m_end;
};

// "column >= ? and column < ?" for the texts in [from, end), the bounds
// appended to `values`; only the first when `end` is empty (no upper bound).
QString rangeCondition(const QString& column, const QString& from, const QString& end, QVariantList& values);

// `text` lies strictly under `head`: the C++ test of a code's sub-code.
inline bool isBelow(const QString& text, const QString& head) {
    return text.size() > head.size() && text.startsWith(head);
}

} // namespace db
