/*
 * Maps the set's settings table ztxx to SetSettings, and from there into the login state, so the
 * periods, code level lengths and voucher options of a reopened or restored set take effect.
 */
#include "core/setsettings.h"

#include "core/syspublic.h"
#include "platform/db/query.h"

std::optional<SetSettings> read_set_settings(db::Connection& connection) {
    db::Query q(&connection);
    q.setSql(QStringLiteral("select * from ztxx"));
    q.open();
    // An empty table gives nothing; reread_after_restore then leaves the login state's settings as
    // they were.
    if (q.isEmpty())
        return std::nullopt;
    SetSettings s;
    s.open_year = q.asInt(QStringLiteral("qykjnf"));
    s.open_month = q.asInt(QStringLiteral("qykjyf"));
    s.cur_year = q.asInt(QStringLiteral("kjnf"));
    s.cur_month = q.asInt(QStringLiteral("kjyf"));
    for (int i = 0; i < 6; ++i)
        s.code_len[i] = q.asInt(QStringLiteral("kmcd%1").arg(i + 1));
    s.same_reviewer = option_flag(q.value(QStringLiteral("bz1")));
    s.edit_others = option_flag(q.value(QStringLiteral("bz2")));
    return s;
}

void apply_set_settings(const SetSettings& settings, SysPublic& state) {
    state.open_year = quint16(settings.open_year);
    state.open_month = quint16(settings.open_month);
    state.setCurrentPeriod(settings.cur_year, settings.cur_month);
    for (int i = 0; i < 6; ++i)
        state.code_len[i] = settings.code_len[i];
    state.opt_same_reviewer = settings.same_reviewer;
    state.opt_edit_others = settings.edit_others;
}

int option_flag(const QVariant& stored) {
    // Null and 0 give 0; any other number, such as 2 or -1, gives 1.
    return !stored.isNull() && stored.toInt() != 0 ? 1 : 0;
}
