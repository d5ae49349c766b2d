/*
 * Times the trial balance, the general ledger and the multi-column ledger of an open set, each as
 * the median of several runs, printing wall, processor and server times beside a row count. The
 * first trial balance after an opening is timed apart, once on each of five fresh connections, and
 * the median of those five one-run timings is printed. Every timed body writes its row count into
 * the shared `rows`, which `timed` prints after the runs, so each body must set it.
 */
#include "bench/bookstiming.h"

#include "bench/benchset.h"
#include "bench/ledgerset.h"
#include "ledger/engine/balancebooks.h"
#include "ledger/engine/ledgerengine.h"
#include "platform/db/query.h"

#include <cstdio>

using namespace ledger;

void timeBooks(db::Connection& c, const QStringList& all, const QString& summary, int year,
               const std::array<qint32, 6>& levels) {
    int rows = 0;
    const ServerClock clock(c);
    // The count printed is the one the last run left in `rows`.
    auto timed = [&](const char* what, int runs, const std::function<void()>& run) {
        const Timing t = medianTimes(runs, run, &clock);
        std::printf("  %s: %s (%d rows)\n", what, timingText(t).constData(), rows);
    };
    // The first trial balance after a set is opened: a new connection that
    // has read the settings as the login does, then the build with its row
    // set; the opening itself is not timed.
    {
        std::vector<Timing> firsts;
        for (int run = 0; run < 5; ++run) {
            db::Connection fresh(c.connectionString());
            fresh.open();
            fresh.scalar(QStringLiteral("select count(*) from ztxx"));
            const ServerClock freshClock(fresh);
            db::Query shown(&fresh);
            // One run per connection, so each of the five figures is a first build on a connection
            // that has built nothing yet.
            firsts.push_back(medianTimes(
                1,
                [&] {
                    shown.open(trialBalanceRows(buildTrialBalance(fresh, levels, year, 6, 6)));
                    rows = shown.recordCount();
                },
                &freshClock));
        }
        const Timing first = medianOf(firsts);
        std::printf("  first trial balance after opening the set, month 6, with its row set: %s of 5 "
                    "openings (%d rows)\n",
                    timingText(first).constData(), rows);
    }
    // The build alone, without opening a row set, so that the next figure shows what the row set
    // adds.
    timed("trial balance, month 6, every level", 11,
          [&] { rows = int(buildTrialBalance(c, levels, year, 6, 6).size()); });
    // One query for all the following figures, reopened on each run's rows.
    db::Query shown(&c);
    timed("trial balance with its row set, month 6", 11, [&] {
        const std::vector<TrialBalanceRow> r = buildTrialBalance(c, levels, year, 6, 6);
        shown.open(trialBalanceRows(r));
        rows = shown.recordCount();
    });

    GeneralLedgerConditions gl;
    gl.year = year;
    gl.firstMonth = 1;
    gl.lastMonth = 12;
    gl.level = 6;
    timed("general ledger, whole chart, months 1-12", 11,
          [&] { rows = int(buildGeneralLedger(c, levels, gl).rows.size()); });
    timed("general ledger with its row set, whole chart, months 1-12", 5, [&] {
        const GeneralLedger book = buildGeneralLedger(c, levels, gl);
        shown.open(generalLedgerRows(book));
        rows = shown.recordCount();
    });

    // Every sub-account on the debit side and the first once more on the credit side.
    std::vector<AnalysisColumn> columns;
    for (const QString& a : all)
        if (a != summary && a.startsWith(summary))
            columns.push_back({a, QStringLiteral("借")});
    // The credit column repeats the first debit column's code, so `summary` needs at least one
    // sub-account in `all`; with the 19 sub-accounts of 1001 in the ledger set that makes the 20
    // columns the label names.
    columns.push_back({columns.front().columnbm, QStringLiteral("贷")});
    PeriodOptions months;
    months.year = year;
    months.firstMonth = 1;
    months.lastMonth = 12;
    // The engine is made once, outside the timed body, so its construction is not part of the
    // figure.
    LedgerEngine engine(c, levels);
    timed("multi-column ledger, 20 columns, months 1-12, with its row set", 7, [&] {
        BookRowSet set;
        engine.build_multicolumn_ledger(set, columns, summary, months);
        shown.open(shownBookRows(set, int(columns.size())));
        rows = shown.recordCount();
    });
}
