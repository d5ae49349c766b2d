/*
 * Reads the lists the voucher form picks from. These are account names (optionally prefixed by
 * their level-1 account's name), departments without sub-departments, projects, cash-flow accounts
 * and a currency's rate. The department and project lists start with an empty entry, which lets a
 * line's code be cleared.
 */
#include "ledger/voucher/sidelists.h"

#include "core/syspublic.h"
#include "ledger/rules/splitrows.h"
#include "platform/db/query.h"

namespace ledger {

namespace {

QList<CodeName> codeNames(db::Connection& connection, const QString& sql) {
    db::Query q(&connection);
    q.setSql(sql);
    q.open();
    QList<CodeName> out;
    out.reserve(q.recordCount() + 1);
    for (q.first(); !q.eof(); q.next())
        out.append({q.asString(q.field(0).name), q.asString(q.field(1).name)});
    return out;
}

} // namespace

QHash<QString, QString> voucherAccountNames(db::Connection& connection, int level1Length, bool decorate) {
    db::Query q(&connection);
    q.setSql(QStringLiteral("select itembm, itemmc, kmjc from iteminfo"));
    q.open();
    QHash<QString, QString> names;
    QHash<QString, QString> top;
    names.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q.asString(QStringLiteral("itembm")).trimmed();
        const QString name = q.asString(QStringLiteral("itemmc"));
        names.insert(code, name);
        if (q.asInt(QStringLiteral("kmjc")) == 1)
            top.insert(code, name);
    }
    if (!decorate || level1Length <= 0)
        return names;
    for (auto it = names.begin(); it != names.end(); ++it) {
        // Example with level1Length 4: "100201" named B under "1002" named A becomes "A/B". Codes
        // of four characters or fewer, and codes whose head is not a level-1 account, keep their
        // plain name.
        if (it.key().size() <= level1Length)
            continue;
        const auto head = top.constFind(it.key().left(level1Length));
        if (head != top.constEnd())
            it.value() = head.value() + QLatin1Char('/') + it.value();
    }
    return names;
}

QList<CodeName> voucherDepartments(db::Connection& connection) {
    const QList<CodeName> all = codeNames(connection, department_list_sql());
    // The empty row first, so that Up and Down reach every department.
    QList<CodeName> out{{QString(), QString()}};
    // Ordered by code, a department's sub-departments follow it directly.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString code = all[i].code.trimmed();
        if (code.isEmpty())
            continue;
        // Example ordered by code: 01, 0101, 0102. Here 01 is dropped for having child 0101. 0101
        // stops at 0102, which does not start with it, so 0101 is kept. An equal-length duplicate
        // is not counted as a child.
        bool hasChild = false;
        for (qsizetype j = i + 1; j < all.size() && !hasChild; ++j) {
            const QString other = all[j].code.trimmed();
            if (!other.startsWith(code))
                break;
            hasChild = other.size() > code.size();
        }
        if (!hasChild)
            out.append({code, all[i].name});
    }
    return out;
}

QList<CodeName> voucherProjects(db::Connection& connection) {
    QList<CodeName> out{{QString(), QString()}};
    out += codeNames(connection, QStringLiteral("select xmbm, xmmc from xmbm order by xmbm"));
    return out;
}

QSet<QString> cashFlowAccounts(db::Connection& connection) {
    return cash_flow_accounts(connection);
}

Rate currencyRate(db::Connection& connection, const QString& currency) {
    db::Query q(&connection);
    q.setSql(QStringLiteral("select hl from moneyhl where name=:name"));
    q.setParam(QStringLiteral("name"), currency);
    q.open();
    // A currency with no row, or a null rate, gives a default Rate.
    return q.isEmpty() || q.isNull(QStringLiteral("hl")) ? Rate() : q.asRate(QStringLiteral("hl"));
}

} // namespace ledger
