// The rule half of the public routines: no window needed.
#include "core/syspublic.h"

#include "core/dm1pas.h"
#include "platform/db/connection.h"
#include "platform/db/prefixrange.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>

namespace {
SysPublic g_sys;
// The usage log keeps at most this many rows until some are deleted.
constexpr int kUsageLogLimit = 20000;
} // namespace

SysPublic& sys() {
    return g_sys;
}
void resetSys() {
    g_sys = SysPublic();
}

void SysPublic::setCurrentPeriod(int year, int month) {
    cur_year = quint16(year);
    cur_month = quint16(month);
    cur_period = qint16(year * 12 + month);
}

bool SysPublic::hasRight(int flag) const {
    return flag >= 1 && flag <= 30 && ((rights >> (flag - 1)) & 1u) != 0;
}

QDate period_first_day(int year, int month) {
    return QDate(year, month, 1);
}

QDate period_last_day(int year, int month) {
    // The first day of the next month minus one; December stays in its year.
    return month == 12 ? QDate(year, 12, 31) : QDate(year, month + 1, 1).addDays(-1);
}

QString department_list_sql() {
    return QStringLiteral("select bmbm, bmmc from bmbm order by bmbm");
}

bool is_detail_department(const QString& code) {
    SysPublic& s = sys();
    s.lookup_result = 3;
    if (code.isEmpty())
        return false;
    db::Query* q = dm1->ADOQuerymxkm;
    q->close();
    q->setSql(QStringLiteral("select bmmc from bmbm where bmbm=:bmbm"));
    q->setParam(QStringLiteral("bmbm"), code);
    q->open();
    if (q->isEmpty()) {
        q->close();
        return false;
    }
    s.lookup_name = q->asString(QStringLiteral("bmmc"));
    q->close();
    // A sub-department's code starts with its parent's and is longer.
    const db::PrefixRange under(code);
    q->setSql(QStringLiteral("select count(*) as n from bmbm where ") +
              under.condition(QStringLiteral("bmbm"), QStringLiteral("bmbm")) +
              QStringLiteral(" and bmbm>:bmbm2"));
    under.bind(*q, QStringLiteral("bmbm"));
    q->setParam(QStringLiteral("bmbm2"), code);
    q->open();
    const bool hasChildren = q->asInt(QStringLiteral("n")) > 0;
    q->close();
    s.lookup_result = hasChildren ? 2 : 1;
    return !hasChildren;
}

bool append_usage_log(db::Connection& connection, const QString& operatorName, const QString& text,
                      const QDateTime& at) {
    // The id is taken inside the one insert. Two desktops logging at once can
    // still both see the same highest id on a server; the second then fails on
    // the key and takes the next id, within a bound. A full log makes the
    // insert add nothing, silently.
    constexpr int kAttempts = 20;
    const db::Engine& engine = connection.engine();
    const QString sql = QStringLiteral("insert into sjlog (id, czy, title, rq) "
                                       "select coalesce(max(id), 0) + 1, :czy, :title, %1 from sjlog "
                                       "having coalesce(max(id), 0) < :limit")
                            .arg(engine.textToDate(QStringLiteral(":rq")));
    const QVariantList values{operatorName, text, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              kUsageLogLimit};
    for (int attempt = 1;; ++attempt) {
        try {
            // Inside a caller's transaction the guard is a savepoint, so a
            // failed insert does not spoil the rest.
            db::Transaction step(connection);
            const int added = connection.exec(sql, values);
            step.commit();
            return added > 0;
        } catch (const db::Error& e) {
            if (attempt == kAttempts || !engine.isUniqueViolation(e))
                throw;
            // A moment's wait of varying length, so two desktops that met do
            // not meet again at once.
            QThread::msleep(1 + QRandomGenerator::global()->bounded(2 * attempt));
        }
    }
}

void write_usage_log(const QString& text) {
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute()));
    append_usage_log(dm1->ADOConnection1, sys().operator_name, text, now);
}
