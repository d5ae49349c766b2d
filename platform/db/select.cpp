#include "select.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace db {

QVariantList namedValues(const Engine& engine, const PreparedText& text,
                         const QHash<QString, QVariant>& params) {
    if (text.positional > 0)
        throw Error(QStringLiteral("a data set takes \":name\" parameters, not \"?\""));
    QVariantList out;
    for (const QString& n : text.names) {
        const auto it = params.constFind(n.toLower());
        if (it == params.constEnd())
            throw Error(QStringLiteral("parameter :%1 has no value").arg(n));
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
    static const QRegularExpression rx(
        QStringLiteral("^\\s*select\\b.*?\\bfrom\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?"
                       "(?:\\s+(?:as\\s+)?(?!where\\b|order\\b|group\\b|having\\b|limit\\b)[A-Za-z_]\\w*)?"
                       "\\s*(?:where\\b|order\\b|group\\b|having\\b|limit\\b|;|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = rx.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {

int digits(QStringView s, int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

bool readDateText(QStringView s, QDate& date, QTime& time) {
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    date = QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
    time = QTime(0, 0);
    if (s.size() >= 19 && (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':')
        time = QTime(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2));
    return date.isValid() && time.isValid();
}

} // namespace db
