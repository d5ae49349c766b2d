/*
 * Turns a prefix into the text range [prefix, successor) and writes it as SQL conditions, either
 * with "?" bounds appended to a value list or with ":name" and ":name_end" parameters that bind()
 * fills; an empty successor leaves out the upper bound.
 */
#include "platform/db/prefixrange.h"

#include "platform/db/query.h"

namespace db {

// Raises the last UTF-16 unit by one ("12" gives "13"); a last unit at 0xFFFF cannot grow, so it
// is dropped and the one before it is raised.
QString prefixSuccessor(const QString& prefix) {
    QString s = prefix;
    while (!s.isEmpty()) {
        const char16_t last = s.back().unicode();
        if (last != 0xFFFF) {
            s.back() = QChar(char16_t(last + 1));
            return s;
        }
        s.chop(1);
    }
    return s; // no upper bound
}

// An empty prefix is bound as an empty text, never as NULL, which would
// compare with nothing.
PrefixRange::PrefixRange(const QString& prefix)
    : m_prefix(prefix.isNull() ? QStringLiteral("") : prefix), m_end(prefixSuccessor(prefix)) {}

// Values are appended in the order their placeholders appear.
QString rangeCondition(const QString& column, const QString& from, const QString& end, QVariantList& values) {
    values << from;
    if (end.isEmpty())
        return column + QStringLiteral(" >= ?");
    values << end;
    return column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" < ?");
}

QString PrefixRange::condition(const QString& column, QVariantList& values) const {
    return rangeCondition(column, m_prefix, m_end, values);
}

QString PrefixRange::condition(const QString& column, const QString& name) const {
    const QString from = column + QStringLiteral(" >= :") + name;
    if (m_end.isEmpty())
        return from;
    return from + QStringLiteral(" and ") + column + QStringLiteral(" < :") + name + QStringLiteral("_end");
}

// Binds ":name_end" only when condition() wrote it, so the two stay in step.
void PrefixRange::bind(Query& query, const QString& name) const {
    query.setParam(name, m_prefix);
    if (!m_end.isEmpty())
        query.setParam(name + QStringLiteral("_end"), m_end);
}

} // namespace db
