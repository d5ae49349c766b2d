// Times the ledger engine on a large set: 2,000 accounts (100 level-1
// accounts of 19 sub-accounts each), voucher lines over 12 months (ten lines
// a voucher), balance rows for every account. Prints the median of several
// runs of each book, on the embedded engine and then on the server of
// KESTREL_BENCH_PG when it is set (see benchset.h).
//
//   ledger_bench [lines] [plan|whole]     (default 1000000 lines)
//
// "whole" times only the detail ledger of the whole chart, for a profile of it.

#include "bench/benchset.h"
#include "bench/bookstiming.h"
#include "bench/ledgerset.h"
#include "ledger/engine/ledgerengine.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledger;

namespace {

void runOn(const BenchEngine& server, int lineCount, bool plan, bool wholeOnly) {
    db::Connection c;
    const QStringList all = openBenchLedger(c, server, lineCount);
    std::printf("  load average %.1f\n", loadAverage());

    if (plan && server.name == QLatin1String("sqlite")) {
        // The engine's statements as the engine plans them, for index work.
        const QStringList statements{
            QStringLiteral(
                "select kjyf from account where kjnf = 2026 and kjyf >= 1 and kjyf <= 12 and jzbz >= 0 and "
                "itembm >= '100101' and itembm < '100102' order by itembm, rq, pzbh, pzfl, kjyf"),
            QStringLiteral(
                "select a.kjyf from (select distinct kjnf, kjyf, pzbh from account where kjnf = 2026 and "
                "jzbz >= 0 and itembm >= '100101' and itembm < '100102') k join account a on a.kjnf = "
                "k.kjnf and a.kjyf = k.kjyf and a.pzbh = k.pzbh where a.kjyf >= 1 and a.kjyf <= 12 order by "
                "a.kjyf, a.pzbh, a.pzfl")};
        for (const QString& s : statements) {
            QSqlQuery q(c.database());
            q.exec(QStringLiteral("explain query plan ") + s);
            while (q.next())
                std::printf("  %s\n", qPrintable(q.value(3).toString()));
            std::printf("\n");
        }
    }

    LedgerEngine engine(c, kLevels);
    const ServerClock clock(c);
    DetailOptions year;
    year.year = kYear;
    year.firstMonth = 1;
    year.lastMonth = 12;
    int rows = 0;
    auto book = [&](const QStringList& codes, const DetailOptions& o) {
        BookRowSet set;
        engine.build_detail_ledger(set, codes, o);
        rows = set.size();
    };
    auto timed = [&](const char* what, int runs, const std::function<void()>& run) {
        const Timing t = medianTimes(runs, run, &clock);
        std::printf("  %s: %s (%d rows)\n", what, timingText(t).constData(), rows);
    };
    auto wholeChart = [&] {
        int steps = 0;
        resetPeakRss();
        const Timing whole = medianTimes(
            1,
            [&] {
                BookRowSet set;
                engine.build_detail_ledger(set, all, year, [&](int, int) { ++steps; });
                rows = set.size();
            },
            &clock);
        std::printf(
            "  whole chart (%lld accounts, every level), months 1-12: %s (%d rows, %d progress calls), "
            "peak RSS %ld MB; load average %.1f\n",
            qlonglong(all.size()), timingText(whole, "one run").constData(), rows, steps, peakRssMb(),
            loadAverage());
    };
    if (wholeOnly) {
        wholeChart();
        return;
    }
    timed("detail ledger, one detail account, months 1-12", 7,
          [&] { book({QStringLiteral("100101")}, year); });
    timed("detail ledger, one account with 120 lines whatever the set, months 1-12", 7,
          [&] { book({all.last()}, year); });
    timed("detail ledger, one level-1 account (19 sub-accounts merged), months 1-12", 5,
          [&] { book({QStringLiteral("1001")}, year); });
    DetailOptions march = year;
    march.firstMonth = march.lastMonth = 3;
    timed("detail ledger, one detail account, month 3", 7, [&] { book({QStringLiteral("100101")}, march); });
    DetailOptions expanded = year;
    expanded.expandContra = true;
    timed("detail ledger with contra expansion, one detail account, months 1-12", 5,
          [&] { book({QStringLiteral("100101")}, expanded); });
    timed("detail ledger, range 1001..1009 (180 accounts), months 1-12", 3, [&] {
        QStringList codes;
        for (const QString& a : all)
            if (a.startsWith(QStringLiteral("100")))
                codes << a;
        book(codes, year);
    });
    Money sum;
    rows = int(all.size());
    timed("opening balances before July of all accounts, one read", 7, [&] {
        const QHash<QString, BalanceRow> rowsOfYear =
            readBalanceRows(c, kYear, QStringLiteral(""), QString());
        for (const QString& a : all)
            sum += account_opening_balance_cached(rowsOfYear, 7, a, Direction::Debit).balance;
    });
    rows = 1;
    timed("opening balance of one account", 7, [&] {
        sum += account_opening_balance(c, kYear, 7, QStringLiteral("100101"), Direction::Debit).balance;
    });

    timeBooks(c, all, QStringLiteral("1001"), kYear, kLevels);
    wholeChart();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const bool plan = argc > 2 && QByteArray(argv[2]) == "plan";
    const bool wholeOnly = argc > 2 && QByteArray(argv[2]) == "whole";
    QTemporaryDir dir;
    return runOnEngines(dir.path(),
                        [&](const BenchEngine& engine) { runOn(engine, lineCount, plan, wholeOnly); });
}
