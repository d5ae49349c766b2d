#include "posting.h"

#include "accountcode.h"
#include "ledgerdb.h"
#include "money.h"
#include "query.h"
#include "statement.h"

#include <QHash>
#include <QStringList>

namespace ledger {

namespace {

struct MonthSums {
    Money debit, credit, foreignDebit, foreignCredit;
};

// The four columns of a month: jf3, df3, wbjf3, wbdf3. The month is the
// login state's own 1..12, never typed text.
struct MonthColumns {
    QString jf, df, wbjf, wbdf;
    explicit MonthColumns(int month) {
        const QString m = QString::number(month);
        jf = QStringLiteral("jf") + m;
        df = QStringLiteral("df") + m;
        wbjf = QStringLiteral("wbjf") + m;
        wbdf = QStringLiteral("wbdf") + m;
    }
};

PostingOutcome outcome(PostingOutcome::Result result, const QString& message, const QString& caption,
                       bool close) {
    PostingOutcome o;
    o.result = result;
    o.message = message;
    o.caption = caption;
    o.closeWindow = close;
    return o;
}

bool validMonth(const SysPublic& state) {
    return state.cur_month >= 1 && state.cur_month <= 12;
}

qint64 balanceRows(db::Connection& c, int year) {
    return c.scalar(QStringLiteral("select count(*) from accountcount where kjnf = ?"), {year}).toLongLong();
}

} // namespace

PostingOutcome post_period(db::Connection& connection, const SysPublic& state) {
    using namespace posting_text;
    if (!state.hasRight(right_flag::posting))
        return outcome(PostingOutcome::Failed, kNoRightText, infoCaption, true);
    if (!validMonth(state))
        return outcome(PostingOutcome::Failed, postFailed, errorCaption, true);
    const MonthColumns col(state.cur_month);
    const CodeLevels levels(state.code_len);
    int posted = 0;
    try {
        db::Transaction tx(connection);
        lock_for_write(connection);
        if (period_moved(connection, state))
            return outcome(PostingOutcome::Failed, kPeriodMoved, errorCaption, true);

        db::Query lines(&connection);
        lines.setSql(
            QStringLiteral("select itembm, jfje, dfje, wbjf, wbdf from account where fhbz = 1 and jzbz = 0 "
                           "and kjnf = :kjnf and kjyf = :kjyf order by kjnf, kjyf, pzbh, pzfl"));
        lines.setParam(QStringLiteral("kjnf"), state.cur_year);
        lines.setParam(QStringLiteral("kjyf"), state.cur_month);
        lines.open();
        if (lines.isEmpty())
            return outcome(PostingOutcome::NothingToDo, QString(), QString(), false);
        if (balanceRows(connection, state.cur_year) == 0)
            return outcome(PostingOutcome::LedgerNotOpen, ledgerNotOpen, errorCaption, false);

        // Per account and ancestor first, so the writes grow with the
        // balance rows touched rather than with lines times levels.
        QHash<QString, MonthSums> sums;
        QStringList order;
        for (lines.first(); !lines.eof(); lines.next()) {
            const Money jfje = lines.asMoney(QStringLiteral("jfje"));
            const Money dfje = lines.asMoney(QStringLiteral("dfje"));
            // The entry keeps a line's foreign amount in `wbjf` whichever side
            // the line is on; the books read it by the line's side.
            const Money foreign =
                lines.asMoney(QStringLiteral("wbjf")) + lines.asMoney(QStringLiteral("wbdf"));
            const bool creditLine = jfje.isZero() && !dfje.isZero();
            for (QString code = lines.asString(QStringLiteral("itembm")); !code.isEmpty();
                 code = levels.parent(code)) {
                auto it = sums.find(code);
                if (it == sums.end()) {
                    it = sums.insert(code, MonthSums());
                    order << code;
                }
                it->debit += jfje;
                it->credit += dfje;
                (creditLine ? it->foreignCredit : it->foreignDebit) += foreign;
            }
            ++posted;
        }
        lines.close();

        db::PreparedStatement add(
            connection,
            QStringLiteral("update accountcount set %1 = coalesce(%1, 0) + ?, %2 = coalesce(%2, 0) + ?, "
                           "%3 = coalesce(%3, 0) + ?, %4 = coalesce(%4, 0) + ? "
                           "where kjnf = ? and itembm = ?")
                .arg(col.jf, col.df, col.wbjf, col.wbdf));
        db::PreparedStatement create(connection,
                                     QStringLiteral("insert into accountcount (itembm, kjnf, %1, %2, %3, %4) "
                                                    "values (?, ?, ?, ?, ?, ?)")
                                         .arg(col.jf, col.df, col.wbjf, col.wbdf));
        for (const QString& code : order) {
            const MonthSums& s = sums[code];
            const QVariantList amounts{QVariant::fromValue(s.debit), QVariant::fromValue(s.credit),
                                       QVariant::fromValue(s.foreignDebit),
                                       QVariant::fromValue(s.foreignCredit)};
            if (add.run(amounts + QVariantList{state.cur_year, code}) == 0)
                create.run(QVariantList{code, state.cur_year} + amounts);
        }

        // Exactly the lines read above: the lock keeps anyone from reviewing,
        // un-reviewing or posting in between.
        const int flipped =
            connection.exec(QStringLiteral("update account set jzbz = 1, jz = ? where fhbz = 1 and jzbz = 0 "
                                           "and kjnf = ? and kjyf = ?"),
                            {state.operator_name, state.cur_year, state.cur_month});
        if (flipped != posted)
            throw db::Error(QStringLiteral("posted %1 lines, read %2").arg(flipped).arg(posted));
        tx.commit();
    } catch (const db::Error&) {
        return outcome(PostingOutcome::Failed, postFailed, errorCaption, true);
    }
    PostingOutcome done = outcome(PostingOutcome::Done, postDone, infoCaption, true);
    done.lines = posted;
    return done;
}

PostingOutcome unpost_period(db::Connection& connection, const SysPublic& state) {
    using namespace posting_text;
    if (!state.hasRight(right_flag::posting))
        return outcome(PostingOutcome::Failed, kNoRightText, infoCaption, true);
    if (!validMonth(state))
        return outcome(PostingOutcome::Failed, unpostFailed, errorCaption, true);
    const MonthColumns col(state.cur_month);
    int lines = 0;
    try {
        db::Transaction tx(connection);
        lock_for_write(connection);
        if (period_moved(connection, state))
            return outcome(PostingOutcome::Failed, kPeriodMoved, errorCaption, true);
        const QVariantList period{state.cur_year, state.cur_month};
        const qint64 postedLines =
            connection
                .scalar(
                    QStringLiteral("select count(*) from account where jzbz = 1 and kjnf = ? and kjyf = ?"),
                    period)
                .toLongLong();
        if (postedLines == 0)
            return outcome(PostingOutcome::NothingToDo, nothingToUnpost, infoCaption, true);
        if (balanceRows(connection, state.cur_year) == 0)
            return outcome(PostingOutcome::LedgerNotOpen, ledgerNotOpen, errorCaption, false);
        lines = connection.exec(
            QStringLiteral("update account set jzbz = 0, jz = '' where jzbz = 1 and kjnf = ? and kjyf = ?"),
            period);
        connection.exec(
            QStringLiteral("update accountcount set %1 = 0, %2 = 0, %3 = 0, %4 = 0 where kjnf = ?")
                .arg(col.jf, col.df, col.wbjf, col.wbdf),
            {state.cur_year});
        tx.commit();
    } catch (const db::Error&) {
        return outcome(PostingOutcome::Failed, unpostFailed, errorCaption, true);
    }
    PostingOutcome done = outcome(PostingOutcome::Done, unpostDone, infoCaption, true);
    done.lines = lines;
    return done;
}

} // namespace ledger
