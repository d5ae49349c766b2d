#include "bookstiming.h"

#include "balancebooks.h"
#include "benchset.h"
#include "ledgerengine.h"
#include "query.h"

#include <cstdio>

using namespace ledger;

void timeBooks(db::Connection& c, const QStringList& all, const QString& summary, int year,
               const std::array<qint32, 6>& levels) {
    int rows = 0;
    const double tb = medianMs(11, [&] { rows = int(buildTrialBalance(c, levels, year, 6, 6).size()); });
    std::printf("trial balance, month 6, every level: median %.1f ms (%d rows)\n", tb, rows);
    db::Query shown(&c);
    const double tbShown = medianMs(11, [&] {
        const std::vector<TrialBalanceRow> r = buildTrialBalance(c, levels, year, 6, 6);
        fillTrialBalanceQuery(shown, r);
        rows = shown.recordCount();
    });
    std::printf("trial balance with its row set, month 6: median %.1f ms (%d rows)\n", tbShown, rows);

    GeneralLedgerConditions gl;
    gl.year = year;
    gl.firstMonth = 1;
    gl.lastMonth = 12;
    gl.level = 6;
    const double zflz = medianMs(11, [&] { rows = int(buildGeneralLedger(c, levels, gl).rows.size()); });
    std::printf("general ledger, whole chart, months 1-12: median %.1f ms (%d rows)\n", zflz, rows);
    const double zflzShown = medianMs(5, [&] {
        const GeneralLedger book = buildGeneralLedger(c, levels, gl);
        fillGeneralLedgerQuery(shown, book);
        rows = shown.recordCount();
    });
    std::printf("general ledger with its row set, whole chart, months 1-12: median %.1f ms (%d rows)\n",
                zflzShown, rows);

    // Every sub-account on the debit side and the first once more on the credit side.
    std::vector<AnalysisColumn> columns;
    for (const QString& a : all)
        if (a != summary && a.startsWith(summary))
            columns.push_back({a, QStringLiteral("借")});
    columns.push_back({columns.front().columnbm, QStringLiteral("贷")});
    PeriodOptions months;
    months.year = year;
    months.firstMonth = 1;
    months.lastMonth = 12;
    LedgerEngine engine(c, levels);
    const double dlz = medianMs(7, [&] {
        BookRowSet set;
        engine.build_multicolumn_ledger(set, columns, summary, months);
        openBookQuery(shown, int(columns.size()));
        appendToQuery(shown, set);
        rows = shown.recordCount();
    });
    std::printf("multi-column ledger, %d columns, months 1-12, with its row set: median %.1f ms (%d rows)\n",
                int(columns.size()), dlz, rows);
}
