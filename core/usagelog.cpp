/*
 * Turns a UsageLogCondition into a where line and a matching parameter map, then opens or deletes
 * `sjlog` rows with them. Both functions check right bz16 first and return the refusal text
 * without touching the database.
 */
#include "core/usagelog.h"

#include <QDateTime>

const QString UsageLogCondition::kAllOperators = QStringLiteral("全体人员");
// "1=1" lets each optional part start with " and".
const QString UsageLogCondition::kEverything = QStringLiteral(" where  1=1 ");

QString UsageLogCondition::whereLine() const {
    QString line = kEverything;
    // values() repeats each of these tests. Both must change together, or a placeholder would have
    // no value, or a value would have no placeholder.
    if (!operatorName.isEmpty() && operatorName != kAllOperators)
        line += QStringLiteral(" and czy=:czy");
    if (from.isValid())
        line += QStringLiteral(" and rq>=:rq1");
    if (to.isValid())
        line += QStringLiteral(" and rq<:rq2");
    return line;
}

QVariantMap UsageLogCondition::values() const {
    QVariantMap v;
    if (!operatorName.isEmpty() && operatorName != kAllOperators)
        v.insert(QStringLiteral("czy"), operatorName);
    if (from.isValid())
        v.insert(QStringLiteral("rq1"), QDateTime(from, QTime(0, 0)));
    // Before the start of the next day: the whole end day counts.
    if (to.isValid())
        v.insert(QStringLiteral("rq2"), QDateTime(to.addDays(1), QTime(0, 0)));
    return v;
}

QString open_usage_log(db::Query& list, const UsageLogCondition& condition, const SysPublic& state) {
    if (!state.hasRight(right_flag::usageLog))
        return kNoRightText;
    // The list is closed before its statement changes. clearParams drops values of an earlier
    // condition whose part is now absent.
    list.close();
    list.setSql(QStringLiteral("select * from sjlog"));
    list.addSql(condition.whereLine());
    list.addSql(QStringLiteral("order by rq desc"));
    list.clearParams();
    const QVariantMap values = condition.values();
    for (auto it = values.begin(); it != values.end(); ++it)
        list.setParam(it.key(), it.value());
    list.open();
    return {};
}

QString delete_usage_log(db::Connection& connection, const UsageLogCondition& condition,
                         const SysPublic& state) {
    if (!state.hasRight(right_flag::usageLog))
        return kNoRightText;
    connection.exec(QStringLiteral("delete from sjlog") + condition.whereLine(), condition.values());
    return {};
}
