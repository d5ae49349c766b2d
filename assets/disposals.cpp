/*
 * Reads, checks, saves and deletes the disposals in `gdzc_jc`, keeping the disposed card's `zxyf`
 * set to the period of the disposal's date. Every check compares that period, `period_index` of
 * the date's year and month, with the periods present in `gdzc_zjjl`. Saves and deletes open a
 * transaction, take the write lock and re-read the stored disposal first, so a disposal deleted or
 * run past since it was opened is refused. Every early return comes before the commit, so any
 * update already made in that call is not committed.
 */
#include "assets/disposals.h"

#include "assets/depreciation.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

namespace assets {

namespace {

int periodOf(const QDateTime& rq) {
    return period_index(rq.date().year(), rq.date().month());
}

// `comparison` is spliced between `yue` and the bound period, for example `yue >= ?`.
bool runAfter(db::Connection& connection, const char* comparison, int period) {
    return connection
               .scalar(QStringLiteral("select count(*) from gdzc_zjjl where yue %1 ?")
                           .arg(QLatin1String(comparison)),
                       {period})
               .toLongLong() > 0;
}

// The order matches both the insert's column list and the update's set list. The trimmed number is
// stored, and the update appends the old number for its where clause.
QVariantList values(const Disposal& d) {
    return {d.gzbh.trimmed(), d.rq, d.zjbm, QVariant::fromValue(d.qlsr), QVariant::fromValue(d.qlfy), d.bz};
}

} // namespace

Disposal new_disposal(const QDate& today) {
    Disposal d;
    d.rq = QDateTime(today, QTime(0, 0));
    return d;
}

std::optional<Disposal> read_disposal(db::Connection& connection, const QString& gzbh) {
    db::Reader r(connection,
                 QStringLiteral("select gzbh, rq, zjbm, qlsr, qlfy, bz from gdzc_jc where gzbh = ?"), {gzbh});
    if (!r.next())
        return std::nullopt;
    // Only the first row is read; the table keeps at most one row per card.
    return Disposal{r.text(0), r.dateTime(1), r.text(2), r.money(3), r.money(4), r.text(5)};
}

QString disposal_change_refusal(db::Connection& connection, const Disposal& stored) {
    // A stored disposal without a valid date is never refused. The change and delete checks differ
    // only in their text.
    return stored.rq.isValid() && runAfter(connection, ">=", periodOf(stored.rq)) ? disposal_text::runNoChange
                                                                                  : QString();
}

QString disposal_delete_refusal(db::Connection& connection, const Disposal& stored) {
    return stored.rq.isValid() && runAfter(connection, ">=", periodOf(stored.rq)) ? disposal_text::runNoDelete
                                                                                  : QString();
}

DisposalRefusal disposal_refusal(db::Connection& connection, const Disposal& d,
                                 const std::optional<Disposal>& loaded) {
    using namespace disposal_text;
    const QString number = d.gzbh.trimmed();
    if (number.isEmpty())
        return {noAsset, DisposalField::Asset};
    // For a new disposal, any existing disposal of the number refuses. For an edit, one refuses
    // only when the number was changed to another card that already has one.
    if (read_disposal(connection, number) && (!loaded || number != loaded->gzbh.trimmed()))
        return {loaded ? alreadyChanged : alreadyAdded, DisposalField::Asset};
    if (!d.rq.isValid())
        return {noDate, DisposalField::Date};
    // A card depreciated in a later period must not leave the books before it.
    if (runAfter(connection, ">", periodOf(d.rq)))
        return {runNoChange, DisposalField::Date};
    if (!d.qlsr.inAmountRange())
        return {amountPastRangeText(QStringLiteral("清理收入")), DisposalField::Income};
    if (!d.qlfy.inAmountRange())
        return {amountPastRangeText(QStringLiteral("清理费用")), DisposalField::Cost};
    return {};
}

QString save_disposal(db::Connection& connection, const Disposal& d, const std::optional<Disposal>& loaded,
                      const SysPublic& state) {
    if (!state.hasRight(right_flag::assets))
        return kNoRightText;
    db::Transaction tx(connection);
    ledger::lock_for_write(connection);
    if (loaded) {
        // The stored version is re-read by its old number under the lock. It may have been
        // deleted, or its period run, since the form opened it.
        const std::optional<Disposal> stored = read_disposal(connection, loaded->gzbh);
        if (!stored)
            return disposal_text::gone;
        if (const QString refused = disposal_change_refusal(connection, *stored); !refused.isEmpty())
            return refused;
    }
    if (const DisposalRefusal refused = disposal_refusal(connection, d, loaded); !refused.isEmpty())
        return refused.text;
    const QString number = d.gzbh.trimmed();
    // The new card is marked first. Zero rows changed means no card has that number, and nothing
    // is committed.
    if (connection.exec(QStringLiteral("update gdzc_kp set zxyf = ? where gzbh = ?"),
                        {periodOf(d.rq), number}) == 0)
        return disposal_text::noAsset; // the card was deleted meanwhile
    if (!loaded) {
        connection.exec(
            QStringLiteral("insert into gdzc_jc (gzbh, rq, zjbm, qlsr, qlfy, bz) values (?, ?, ?, ?, ?, ?)"),
            values(d));
    } else {
        const QString old = loaded->gzbh.trimmed();
        // When the disposal moves to another card, the first card goes back to service with `zxyf`
        // set to 0.
        if (old != number)
            connection.exec(QStringLiteral("update gdzc_kp set zxyf = 0 where gzbh = ?"), {old});
        connection.exec(
            QStringLiteral(
                "update gdzc_jc set gzbh = ?, rq = ?, zjbm = ?, qlsr = ?, qlfy = ?, bz = ? where gzbh = ?"),
            values(d) << old);
    }
    tx.commit();
    return QString();
}

QString delete_disposal(db::Connection& connection, const Disposal& stored, const SysPublic& state) {
    if (!state.hasRight(right_flag::assets))
        return kNoRightText;
    db::Transaction tx(connection);
    ledger::lock_for_write(connection);
    // Re-read under the lock. The delete uses the number as stored now, not as the caller passed
    // it.
    const std::optional<Disposal> now = read_disposal(connection, stored.gzbh);
    if (!now)
        return disposal_text::gone;
    if (const QString refused = disposal_delete_refusal(connection, *now); !refused.isEmpty())
        return refused;
    connection.exec(QStringLiteral("update gdzc_kp set zxyf = 0 where gzbh = ?"), {now->gzbh});
    connection.exec(QStringLiteral("delete from gdzc_jc where gzbh = ?"), {now->gzbh});
    tx.commit();
    return QString();
}

} // namespace assets
