#pragma once
// Filtering and deleting the usage log (`sjlog`) by operator and date range.
// The condition is one line of the viewer's statement; every value in it is a
// bound parameter.

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QDate>
#include <QString>

struct UsageLogCondition {
    // Empty or "全体人员": every operator.
    QString operatorName;
    // A null date adds no part; the end day is included whole.
    QDate from;
    QDate to;

    static const QString kAllOperators; // "全体人员"
    // The line the viewer opens with: every entry.
    static const QString kEverything; // " where  1=1 "

    QString whereLine() const;
    QVariantMap values() const;
};

// Both need the right bz16 of the login state and return the refusal text
// ("您没有使用授权！  "), or an empty text when done.
// The viewer's list: "select * from sjlog", the condition, "order by rq desc".
QString open_usage_log(db::Query& list, const UsageLogCondition& condition, const SysPublic& state = sys());
// Deletes every entry the condition matches.
QString delete_usage_log(db::Connection& connection, const UsageLogCondition& condition,
                         const SysPublic& state = sys());
