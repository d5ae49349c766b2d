#include "ledger/rules/posting.h"

#include "ledger/rules/accountcode.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/statement.h"
#include "platform/money/money.h"
#include "platform/money/moneysum.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace ledger {

namespace {

// The lines posting posts: reviewed and not yet posted, of the period bound
// to :kjnf and :kjyf.
const QString kPostingCondition = QStringLiteral("fhbz = 1 and jzbz = 0 and kjnf = :kjnf and kjyf = :kjyf");

struct MonthSums {
    MoneySum debit, credit, foreignDebit, foreignCredit;
};

// A line as posting marks it, with what it adds to its account.
struct PostedLine {
    int pzbh = 0, pzfl = 0;
    QString itembm;
    Money jfje, dfje;
    MoneySum foreign;
    bool creditLine = false;
};

// The first of the month's sums that a balance row cannot keep, named as the
// books show it; the sums are exact however many lines they cover.
std::optional<QString> sumPastRange(const QHash<QString, MonthSums>& sums, const QStringList& order) {
    for (const QString& code : order) {
        const MonthSums& m = sums[code];
        for (const auto& [sum, field] :
             {std::pair{m.debit, "本月借方发生额"}, std::pair{m.credit, "本月贷方发生额"},
              std::pair{m.foreignDebit, "本月外币借方发生额"},
              std::pair{m.foreignCredit, "本月外币贷方发生额"}})
            if (!sum.inAmountRange())
                return QStringLiteral("科目%1的").arg(code) + amountPastRangeText(QString::fromUtf8(field));
    }
    return std::nullopt;
}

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

// The month's sums added to the balance rows of the year, many rows to a
// statement (db::BatchInsert): a row the year lacks is created with the
// month's sums (its other columns at their defaults), a row it has gets
// them added. A month takes a few statements whatever the number of its
// lines.
void addBalanceIncrements(db::Connection& connection, const MonthColumns& col, int year,
                          const QHash<QString, MonthSums>& sums, const QStringList& codes) {
    db::BatchInsert rows(connection,
                         QStringLiteral("insert into accountcount (itembm, kjnf, %1, %2, %3, %4)")
                             .arg(col.jf, col.df, col.wbjf, col.wbdf),
                         6,
                         QStringLiteral("on conflict (kjnf, itembm) do update set "
                                        "%1 = coalesce(accountcount.%1, 0) + excluded.%1, "
                                        "%2 = coalesce(accountcount.%2, 0) + excluded.%2, "
                                        "%3 = coalesce(accountcount.%3, 0) + excluded.%3, "
                                        "%4 = coalesce(accountcount.%4, 0) + excluded.%4")
                             .arg(col.jf, col.df, col.wbjf, col.wbdf));
    for (const QString& code : codes) {
        const MonthSums& m = sums[code];
        // Each within the range: sumPastRange() was asked first.
        rows.add({code, year, QVariant::fromValue(*m.debit.toMoney()),
                  QVariant::fromValue(*m.credit.toMoney()), QVariant::fromValue(*m.foreignDebit.toMoney()),
                  QVariant::fromValue(*m.foreignCredit.toMoney())});
    }
    rows.finish();
}

// The columns a line is read by; a server, which hands the lines back in
// any order, gives their place in the voucher too.
const QString kLineColumns = QStringLiteral("itembm, jfje, dfje, wbjf, wbdf");

// A line read as kLineColumns from column `first` on (its place in the
// voucher left at 0).
PostedLine postedLine(const db::Reader& r, int first) {
    const Money jfje = r.money(first + 1);
    const Money dfje = r.money(first + 2);
    // The entry keeps a line's foreign amount in `wbjf` whichever side the
    // line is on; the books read it by the line's side.
    const MoneySum foreign = MoneySum(r.money(first + 3)) += r.money(first + 4);
    return {0, 0, r.text(first), jfje, dfje, foreign, jfje.isZero() && !dfje.isZero()};
}

// The statement that marks the period's reviewed lines posted.
QString markSql() {
    return QStringLiteral("update account set jzbz = 1, jz = :jz where ") + kPostingCondition;
}

QVariantList markValues(const SysPublic& state) {
    return {state.operator_name, state.cur_year, state.cur_month};
}

// Hands each reviewed line of the period to `take` in voucher and line
// order, as the posting window lists them (the first account past the range
// is the one named); the number of lines. A server marks them posted in the
// same statement and finds them once: the month's lines are found through
// an index that holds no flags, and a read and then an update found them
// twice. The embedded engine only reads them here, and markRead() marks
// them: a statement costs it a call, and one that hands back the rows it
// wrote keeps every row aside first (twice the time of both). The lock
// keeps anyone from reviewing, un-reviewing or posting meanwhile; a refusal
// rolls the marks back with everything else.
int readPosting(db::Connection& connection, const SysPublic& state,
                const std::function<void(const PostedLine&)>& take) {
    if (!connection.engine().runsInProcess()) {
        std::vector<PostedLine> lines;
        {
            db::Reader r(connection, markSql() + QStringLiteral(" returning pzbh, pzfl, ") + kLineColumns,
                         markValues(state), db::Reader::Rows::Returned);
            while (r.next()) {
                lines.push_back(postedLine(r, 2));
                lines.back().pzbh = r.integer(0);
                lines.back().pzfl = r.integer(1);
            }
        }
        std::sort(lines.begin(), lines.end(), [](const PostedLine& a, const PostedLine& b) {
            return std::tie(a.pzbh, a.pzfl) < std::tie(b.pzbh, b.pzfl);
        });
        for (const PostedLine& line : lines)
            take(line);
        return int(lines.size());
    }
    int read = 0;
    db::Reader r(connection, posting_lines_sql(kLineColumns), {state.cur_year, state.cur_month});
    for (; r.next(); ++read)
        take(postedLine(r, 0));
    return read;
}

// On the embedded engine, marks posted exactly the `read` lines that
// readPosting() read.
void markRead(db::Connection& connection, const SysPublic& state, int read) {
    if (!connection.engine().runsInProcess())
        return;
    const int marked = connection.exec(markSql(), markValues(state));
    if (marked != read)
        throw db::Error(QStringLiteral("posted %1 lines, read %2").arg(marked).arg(read));
}

qint64 balanceRows(db::Connection& c, int year) {
    return c.scalar(QStringLiteral("select count(*) from accountcount where kjnf = ?"), {year}).toLongLong();
}

} // namespace

QString posting_lines_sql(const QString& columns) {
    return QStringLiteral("select ") + columns + QStringLiteral(" from account where ") + kPostingCondition +
           QStringLiteral(" order by kjnf, kjyf, pzbh, pzfl");
}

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

        // Per account and ancestor first, so the writes grow with the
        // balance rows touched rather than with lines times levels.
        QHash<QString, MonthSums> sums;
        QStringList order;
        posted = readPosting(connection, state, [&](const PostedLine& line) {
            for (QString code = line.itembm; !code.isEmpty(); code = levels.parent(code)) {
                auto it = sums.find(code);
                if (it == sums.end()) {
                    it = sums.insert(code, MonthSums());
                    order << code;
                }
                it->debit += line.jfje;
                it->credit += line.dfje;
                (line.creditLine ? it->foreignCredit : it->foreignDebit) += line.foreign;
            }
        });
        if (posted == 0)
            return outcome(PostingOutcome::NothingToDo, QString(), QString(), false);
        if (balanceRows(connection, state.cur_year) == 0)
            return outcome(PostingOutcome::LedgerNotOpen, ledgerNotOpen, errorCaption, false);

        if (const auto refused = sumPastRange(sums, order))
            return outcome(PostingOutcome::Failed, *refused, errorCaption, false);
        addBalanceIncrements(connection, col, state.cur_year, sums, order);
        // What the month had before (an earlier posting of it) and what is
        // added now, as the row keeps it.
        const QString past =
            connection
                .scalar(
                    QStringLiteral(
                        "select min(itembm) from accountcount where kjnf = ? and (abs(coalesce(%1, 0)) > ? "
                        "or "
                        "abs(coalesce(%2, 0)) > ? or abs(coalesce(%3, 0)) > ? or abs(coalesce(%4, 0)) > ?)")
                        .arg(col.jf, col.df, col.wbjf, col.wbdf),
                    {state.cur_year, kAmountLimitCents, kAmountLimitCents, kAmountLimitCents,
                     kAmountLimitCents})
                .toString();
        if (!past.isEmpty())
            return outcome(PostingOutcome::Failed,
                           QStringLiteral("科目%1的").arg(past) +
                               amountPastRangeText(QStringLiteral("本月发生额")),
                           errorCaption, false);
        markRead(connection, state, posted);
        keep_statistics(connection, posted);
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
