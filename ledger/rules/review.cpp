/*
 * Reviews a list of voucher lines, and reverses every review of the current period, each inside
 * one transaction taken under the write lock. batch_review runs one update per id with its
 * conditions built into the update, so a count of zero means the line was left out. It then asks
 * the database why, sorting the line into the operator's own or one changed meanwhile.
 * unreview_period counts first and clears only when something is there, and turns a database error
 * into a failed outcome instead of letting it propagate.
 */
#include "ledger/rules/review.h"

#include "core/dm1pas.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/statement.h"

namespace ledger {

namespace {

// Shared by both entry points: ok false and the no-right text, with nothing read or written.
ReviewOutcome refusedWithoutRight() {
    ReviewOutcome out;
    out.ok = false;
    out.message = kNoRightText;
    return out;
}

} // namespace

ReviewOutcome batch_review(db::Connection& connection, const SysPublic& state, const QList<qint64>& lineIds) {
    ReviewOutcome out;
    if (!state.hasRight(right_flag::review))
        return refusedWithoutRight();
    // An empty list returns ok, zero counts and no message, and opens no transaction.
    if (lineIds.isEmpty())
        return out;
    const QString op = state.operator_name;
    // With opt_same_reviewer 0 the update takes a third value that leaves out lines whose zd is
    // the operator; coalesce makes a null zd compare as empty, so such a line stays reviewable.
    const bool ownForbidden = state.opt_same_reviewer == 0;
    db::Transaction tx(connection);
    lock_for_write(connection);
    // The conditions are part of each update, so a list that went stale while
    // it was open can neither review a posted line nor one reviewed meanwhile.
    db::PreparedStatement review(
        connection, ownForbidden
                        ? QStringLiteral("update account set fhbz = 1, fh = ? where id = ? and fhbz = 0 "
                                         "and jzbz = 0 and coalesce(zd, '') <> ?")
                        : QStringLiteral("update account set fhbz = 1, fh = ? where id = ? and fhbz = 0 "
                                         "and jzbz = 0"));
    for (qint64 id : lineIds) {
        // The count of rows this update touched is added to linesReviewed.
        const int n = review.run(ownForbidden ? QVariantList{op, id, op} : QVariantList{op, id});
        out.linesReviewed += n;
        if (n > 0)
            continue;
        // Left out because it is the operator's own voucher, or because it
        // changed meanwhile: each is what the operator is told.
        const bool own =
            ownForbidden &&
            connection
                    .scalar(QStringLiteral("select count(*) from account where id = ? and fhbz = 0 "
                                           "and jzbz = 0 and zd = ?"),
                            {id, op})
                    .toLongLong() > 0;
        // Example: ids of one open line, one of the operator's own lines and one posted meanwhile
        // give linesReviewed 1, ownSkipped true and linesChanged 1.
        if (own)
            out.ownSkipped = true;
        else
            ++out.linesChanged;
    }
    // Committed only after every id was tried, so the counts describe what is written.
    tx.commit();
    if (out.ownSkipped)
        out.message = review_text::sameOperator;
    // Both texts can be set at once; the caller shows `message` first.
    if (out.linesChanged > 0)
        out.listOutOfDate = kListOutOfDate;
    return out;
}

ReviewOutcome unreview_period(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::review))
        return refusedWithoutRight();
    ReviewOutcome out;
    const QVariantList period{state.cur_year, state.cur_month};
    try {
        db::Transaction tx(connection);
        lock_for_write(connection);
        // Posted lines are excluded by jzbz = 0, so a month whose reviewed lines are all posted
        // counts 0 and gets nothing-to-unreview.
        const qint64 count =
            connection
                .scalar(QStringLiteral("select count(*) from account where fhbz = 1 and jzbz = 0 and "
                                       "kjnf = ? and kjyf = ?"),
                        period)
                .toLongLong();
        if (count == 0) {
            out.ok = false;
            out.message = review_text::nothingToUnreview;
            // Returning inside the try leaves the transaction uncommitted.
            return out;
        }
        out.linesReviewed =
            connection.exec(QStringLiteral("update account set fhbz = 0, fh = '' where fhbz = 1 and "
                                           "jzbz = 0 and kjnf = ? and kjyf = ?"),
                            period);
        tx.commit();
    } catch (const db::Error&) {
        out.ok = false;
        out.linesReviewed = 0;
        out.message = review_text::unreviewFailed;
        return out;
    }
    // Set only after the commit; a thrown error took the catch branch above.
    out.message = review_text::unreviewDone;
    if (dm1)
        write_usage_log(review_text::unreviewLog);
    return out;
}

bool month_before_opening(const SysPublic& state, int year, int month) {
    // Year first, then month: with opening year Y, month 7, (Y, 6) and (Y-1, 12) are refused,
    // while (Y, 7) and (Y+1, 1) pass.
    return year < state.open_year || (year == state.open_year && month < state.open_month);
}

} // namespace ledger
