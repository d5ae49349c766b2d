/*
 * Turns the ":name" placeholders of a prepared statement into values in placeholder order, and
 * finds the one table a plain select reads. namedValues() looks each name up in `params`;
 * bindNamed() adds those values to a query by position, so their order must follow `text.names`.
 */
#include "platform/db/select.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace db {

QVariantList namedValues(const Engine& engine, const PreparedText& text,
                         const QHash<QString, QVariant>& params) {
    if (text.positional > 0)
        throw Error(QStringLiteral("a data set takes \":name\" parameters, not \"?\""));
    QVariantList out;
    for (const QString& n : text.names) {
        // The name is lowered before the lookup, so ":Year" finds the key "year"; a key with
        // capitals is never found.
        const auto it = params.constFind(n.toLower());
        if (it == params.constEnd())
            throw Error(QStringLiteral("parameter :%1 has no value").arg(n));
        // Each value goes to its stored form first, then to the form the engine takes.
        out << engine.toEngine(toStored(it.value()));
    }
    return out;
}

void bindNamed(QSqlQuery& query, const Engine& engine, const PreparedText& text,
               const QHash<QString, QVariant>& params) {
    for (const QVariant& v : namedValues(engine, text, params))
        query.addBindValue(v);
}

QString baseTableOf(const QString& sql) {
    // Captures the name after "from", quoted or not, allowing one alias that is not a clause word,
    // then needs a clause word, ";" or the end: "select * from account a where kjnf = 1" gives
    // "account", while "from a, b" or "from a join b" gives no match.
    static const QRegularExpression rx(
        QStringLiteral("^\\s*select\\b.*?\\bfrom\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?"
                       "(?:\\s+(?:as\\s+)?(?!where\\b|order\\b|group\\b|having\\b|limit\\b)[A-Za-z_]\\w*)?"
                       "\\s*(?:where\\b|order\\b|group\\b|having\\b|limit\\b|;|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = rx.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace db
