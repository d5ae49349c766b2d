/*
 * Runs and reverses the monthly depreciation of the current period, each inside `locked`, which
 * opens a transaction, takes the write lock, checks that the period has not moved and asks the
 * opening rule again before the work starts. The run first reads every eligible card, with its
 * usage state's flag and the period's workload, into memory. It then writes one `gdzc_zjjl` record
 * per card holding both the booking and the card's values before the run, and advances only the
 * cards that book an amount. The reversal reads those records back, restores each card from the
 * stored prior values and deletes the period's records. A `Refused` thrown from the work, or a
 * `db::Error`, returns before the commit, so none of the work is committed.
 */
#include "assets/depreciationrun.h"

#include "assets/cards.h"
#include "assets/codetables.h"
#include "assets/depreciation.h"
#include "assets/depreciationvoucher.h"
#include "ledger/rules/generatedvouchers.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

#include <vector>

namespace assets {

namespace {

int currentPeriod(const SysPublic& state) {
    return period_index(state.cur_year, state.cur_month);
}

// `condition` is spliced into the SQL text and the period is bound as its single parameter. The
// result is true when at least one record matches.
bool recordsWhere(db::Connection& connection, const char* condition, int period) {
    return connection
               .scalar(
                   QStringLiteral("select count(*) from gdzc_zjjl where %1").arg(QLatin1String(condition)),
                   {period})
               .toLongLong() > 0;
}

// What stops a run part way: its text is shown and nothing is written.
struct Refused {
    QString text;
};

// A card's amount that the run would read or write past the range of an
// amount, named as the card labels it.
void refusePastRange(const QString& gzbh, Money amount, const char* field) {
    // The field name is the card's own label, so the message tells the operator which value of
    // which card is out of range.
    if (!amount.inAmountRange())
        throw Refused{QStringLiteral("固定资产%1的").arg(gzbh) +
                      amountPastRangeText(QString::fromUtf8(field))};
}

// Runs `work` in one locked transaction after `refusal` and the period
// check have let it; a database error becomes `failed`, a refusal of the
// work its own text.
RunOutcome locked(db::Connection& connection, const SysPublic& state,
                  const std::function<QString(db::Connection&, const SysPublic&)>& refusal,
                  const std::function<int()>& work, const QString& done, const QString& failed) {
    try {
        db::Transaction tx(connection);
        // The lock comes before the period check and the refusal, so both see what another desktop
        // committed while this one waited. The early returns that follow leave the transaction
        // uncommitted, and nothing has been written by then.
        ledger::lock_for_write(connection);
        if (ledger::period_moved(connection, state))
            return {false, ledger::kPeriodMoved, 0};
        const QString refused = refusal(connection, state);
        if (!refused.isEmpty())
            return {false, refused, 0};
        // The work's count becomes the outcome's `cards` only if the commit succeeds. An error
        // thrown by the commit itself is caught as `failed`.
        const int cards = work();
        tx.commit();
        return {true, done, cards};
    } catch (const Refused& r) {
        return {false, r.text, 0};
    } catch (const db::Error&) {
        return {false, failed, 0};
    }
}

} // namespace

QString run_refusal(db::Connection& connection, const SysPublic& state) {
    // The checks run in a fixed order: the right, then this period already run, then a later
    // period run.
    if (!state.hasRight(right_flag::depreciation))
        return kNoRightText;
    const int p = currentPeriod(state);
    if (recordsWhere(connection, "yue = ?", p))
        return run_text::alreadyRun;
    if (recordsWhere(connection, "yue > ?", p))
        return run_text::laterRun;
    return QString();
}

QString reversal_refusal(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::depreciation))
        return kNoRightText;
    const int p = currentPeriod(state);
    // Periods are reversed newest first, because each record's `y_` values hold the card as that
    // month's run found it, that is, after every earlier run.
    if (recordsWhere(connection, "yue > ?", p))
        return run_text::reverseLaterFirst;
    if (!recordsWhere(connection, "yue = ?", p))
        return run_text::notRun;
    // The ledger would keep a depreciation the register no longer holds.
    if (ledger::generated_voucher_exists(connection, ledger::kDepreciationTag, state.cur_year,
                                         state.cur_month))
        return run_text::voucherFirst;
    return QString();
}

RunOutcome run_depreciation(db::Connection& connection, const SysPublic& state) {
    // The period is taken once from `state`, and the same value is used in both the query and the
    // records.
    const int p = currentPeriod(state);
    return locked(
        connection, state, run_refusal,
        [&] {
            struct Row {
                AssetCard card;
                RunCard run;
            };
            // Every card in service (or disposed in this period or later)
            // that was entered by this period, with its state's flag and the
            // period's workload; read whole before anything is written: a
            // statement run while a forward-only read is open on the same
            // connection may cut that read short.
            std::vector<Row> rows;
            {
                // `s.zjbz` and `g.gzl` follow the card's columns, so they sit at `flag` and `flag
                // + 1`. This relies on `card_select_list` yielding exactly `card_column_count()`
                // columns.
                const int flag = card_column_count();
                // `zxyf = 0` means not disposed. A card disposed in this period or later is still
                // depreciated this month, and a card entered after the period is left out. The
                // workload join is a left join, so a card without a workload row is still read,
                // with a null `gzl`.
                db::Reader r(
                    connection,
                    QStringLiteral("select %1, s.zjbz, g.gzl from gdzc_kp k "
                                   "left join gdzc_syzk s on s.zkbm = k.zkbm "
                                   "left join gdzc_gzl g on g.yue = ? and g.gzbh = k.gzbh "
                                   "where (k.zxyf = 0 or k.zxyf >= ?) and k.rzyf <= ? order by k.gzbh")
                        .arg(card_select_list(QStringLiteral("k"))),
                    {p, p, p});
                while (r.next()) {
                    Row row{read_card_row(r), {}};
                    row.run.basis = row.card.basis();
                    row.run.method = row.card.zjff;
                    // With a null workload, `run.workload` stays empty, which makes a
                    // units-of-production card book 0 and 0.
                    if (!r.isNull(flag + 1))
                        row.run.workload = r.integer64(flag + 1);
                    // A card entered this period is still read and recorded, but `monthly_booking`
                    // books it 0 and 0.
                    row.run.enteredThisPeriod = row.card.rzyf == p;
                    row.run.stateDepreciates = r.text(flag) != kind::notDepreciated;
                    rows.push_back(std::move(row));
                }
            }
            db::PreparedStatement record(
                connection,
                QStringLiteral(
                    "insert into gdzc_zjjl (yue, gzbh, lbbm, bmbm, dykm, yzjl, yzje, ljzj, ytyf, y_ljzj, "
                    "y_ytyf, y_yzjl, y_yzje) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            db::PreparedStatement advance(
                connection,
                QStringLiteral("update gdzc_kp set ljzj = ?, ytyf = ?, yzjl = ?, yzje = ? where gzbh = ?"));
            for (const Row& row : rows) {
                const AssetCard& c = row.card;
                // If any card is out of range, the throw aborts the whole loop, so the records and
                // advances of earlier cards are not committed either.
                refusePastRange(c.gzbh, c.gzyz, "原值");
                refusePastRange(c.gzbh, c.ljzj, "累计折旧");
                refusePastRange(c.gzbh, c.yzje, "月折旧额");
                const MonthlyBooking m = monthly_booking(row.run);
                refusePastRange(c.gzbh, m.booked.amount, "月折旧额");
                refusePastRange(c.gzbh, m.ljzj, "累计折旧");
                // Every card read gets a record, even one that books 0. The reversal therefore
                // finds every card of the run, and the `y_` columns keep the card's ljzj, ytyf,
                // yzjl and yzje from before the run.
                record.run({p, c.gzbh, c.lbbm, c.bmbm, c.dykm, QVariant::fromValue(m.booked.rate),
                            QVariant::fromValue(m.booked.amount), QVariant::fromValue(m.ljzj), m.ytyf,
                            QVariant::fromValue(c.ljzj), c.ytyf, QVariant::fromValue(c.yzjl),
                            QVariant::fromValue(c.yzje)});
                // A zero booking leaves the card untouched. If it were updated, its yzjl and yzje
                // would become 0 and 0 instead of keeping the last rate and amount.
                if (!m.booked.amount.isZero())
                    advance.run({QVariant::fromValue(m.ljzj), m.ytyf, QVariant::fromValue(m.booked.rate),
                                 QVariant::fromValue(m.booked.amount), c.gzbh});
            }
            // The count includes the cards that booked nothing.
            return int(rows.size());
        },
        run_text::done, run_text::failed);
}

RunOutcome reverse_depreciation(db::Connection& connection, const SysPublic& state) {
    const int p = currentPeriod(state);
    return locked(
        connection, state, reversal_refusal,
        [&] {
            // Read whole first, as the run does.
            struct Before {
                QString gzbh;
                Money ljzj;
                int ytyf = 0;
                Rate yzjl;
                Money yzje;
            };
            std::vector<Before> rows;
            {
                db::Reader r(connection,
                             QStringLiteral("select gzbh, y_ljzj, y_ytyf, y_yzjl, y_yzje from gdzc_zjjl "
                                            "where yue = ? order by gzbh"),
                             {p});
                while (r.next())
                    rows.push_back(
                        {r.text(0), r.money(1), r.integer(2), r.rate(3).value_or(Rate()), r.money(4)});
            }
            db::PreparedStatement restore(
                connection,
                QStringLiteral("update gdzc_kp set ljzj = ?, ytyf = ?, yzjl = ?, yzje = ? where gzbh = ?"));
            // Each card's fields are put back exactly as the record held them, which undoes both
            // the advance and, for zero bookings, a no-op.
            for (const Before& b : rows)
                restore.run({QVariant::fromValue(b.ljzj), b.ytyf, QVariant::fromValue(b.yzjl),
                             QVariant::fromValue(b.yzje), b.gzbh});
            // The records are deleted only after every card has been restored, within the same
            // transaction.
            connection.exec(QStringLiteral("delete from gdzc_zjjl where yue = ?"), {p});
            return int(rows.size());
        },
        run_text::reversed, run_text::reverseFailed);
}

} // namespace assets
