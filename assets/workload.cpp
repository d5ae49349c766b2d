/*
 * Prepares, loads and checks the current period's workload rows of gdzc_gzl for
 * units-of-production cards, taking the period from state.cur_year and cur_month.
 * sync_workload_rows and save_workload first need the depreciation right. save_workload checks
 * each row against the card's yjyf before ledger::apply_checked writes it. run_from is the shared
 * guard: any depreciation record at or after the period blocks these writes.
 */
#include "assets/workload.h"

#include "assets/depreciation.h"
#include "ledger/base/batch.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/statement.h"

#include <QHash>
#include <QSet>

namespace assets {

namespace {

int currentPeriod(const SysPublic& state) {
    return period_index(state.cur_year, state.cur_month);
}

} // namespace

// Counts gdzc_zjjl rows with yue >= period, so a run of period 7 also blocks the workload of
// period 6.
bool run_from(db::Connection& connection, int period) {
    return connection.scalar(QStringLiteral("select count(*) from gdzc_zjjl where yue >= ?"), {period})
               .toLongLong() > 0;
}

QString workload_refusal(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::depreciation))
        return kNoRightText;
    return run_from(connection, currentPeriod(state)) ? workload_text::periodRun : QString();
}

QString sync_workload_rows(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::depreciation))
        return kNoRightText;
    const int p = currentPeriod(state);
    // The run check comes after taking the write lock inside the transaction, so no run can slip
    // in between the check and the row changes.
    db::Transaction tx(connection);
    ledger::lock_for_write(connection);
    if (run_from(connection, p))
        return workload_text::periodRun;
    QHash<QString, int> candidates; // number -> workload so far
    {
        // Candidates are cards of the units-of-production method with workload left (yjyf > ytyf),
        // not disposed (zxyf 0) or disposed in or after the period, and dated before the period's
        // first day.
        db::Reader r(connection,
                     QStringLiteral("select gzbh, ytyf from gdzc_kp where zjff = ? and yjyf > ytyf "
                                    "and (zxyf = 0 or zxyf >= ?) and rq < ?"),
                     {method::unitsOfProduction, p,
                      QDateTime(period_first_day(state.cur_year, state.cur_month), QTime(0, 0))});
        while (r.next())
            candidates.insert(r.text(0), r.integer(1));
    }
    QSet<QString> present;
    {
        db::Reader r(connection, QStringLiteral("select gzbh from gdzc_gzl where yue = ?"), {p});
        while (r.next())
            present.insert(r.text(0));
    }
    db::PreparedStatement drop(connection, QStringLiteral("delete from gdzc_gzl where yue = ? and gzbh = ?"));
    for (const QString& gzbh : std::as_const(present))
        if (!candidates.contains(gzbh))
            drop.run({p, gzbh});
    db::PreparedStatement add(
        connection, QStringLiteral("insert into gdzc_gzl (yue, gzbh, gzl, qcgzl) values (?, ?, 0, ?)"));
    // A new row starts with 0 for the month and the card's ytyf as qcgzl; a card that already has
    // a row keeps it untouched.
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it)
        if (!present.contains(it.key()))
            add.run({p, it.key(), it.value()});
    tx.commit();
    return QString();
}

void open_workload_rows(db::Query& rows, const SysPublic& state) {
    rows.close();
    rows.setSql(QStringLiteral("select yue, gzbh, gzl, qcgzl from gdzc_gzl where yue = :yue order by gzbh"));
    rows.setLockType(db::LockType::BatchOptimistic);
    rows.setParam(QStringLiteral("yue"), currentPeriod(state));
    rows.open();
}

WorkloadRowRefusal workload_row_refusal(db::Connection& connection, db::Query& rows) {
    // A row still being edited is posted first, so the values typed into it take part in the
    // check.
    if (rows.state() == db::EditState::Edit || rows.state() == db::EditState::Insert)
        rows.post();
    QHash<QString, qint64> expected;
    {
        db::Reader r(connection, QStringLiteral("select gzbh, yjyf from gdzc_kp"));
        while (r.next())
            expected.insert(r.text(0), r.integer64(1));
    }
    const int gzbh = rows.fieldIndex(QStringLiteral("gzbh"));
    const int gzl = rows.fieldIndex(QStringLiteral("gzl"));
    const int qcgzl = rows.fieldIndex(QStringLiteral("qcgzl"));
    for (int i = 0; i < rows.recordCount(); ++i) {
        const qint64 total = rows.valueAt(i, qcgzl).toLongLong() + rows.valueAt(i, gzl).toLongLong();
        // A row whose card is missing from gdzc_kp compares against 0. Example: qcgzl 900 plus gzl
        // 150 gives 1050, above a yjyf of 1000, so the row is refused with its 1-based number.
        if (total > expected.value(rows.valueAt(i, gzbh).toString()))
            return {i + 1, QStringLiteral("第%1行期初加本期工作量不应大于预计工作量。").arg(i + 1)};
    }
    return {};
}

QString save_workload(db::Connection& connection, const SysPublic& state, db::Query& rows) {
    if (!state.hasRight(right_flag::depreciation))
        return kNoRightText;
    const WorkloadRowRefusal refused = workload_row_refusal(connection, rows);
    if (refused.row > 0)
        return refused.text;
    const int p = currentPeriod(state);
    // The run_from recheck is handed to apply_checked, so a run made after the window opened still
    // refuses the save.
    return ledger::apply_checked(
        connection, {&rows}, [&] { return run_from(connection, p) ? workload_text::periodRun : QString(); });
}

} // namespace assets
