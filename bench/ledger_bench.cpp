// Times the ledger engine on a large set: 2,000 accounts (100 level-1
// accounts of 19 sub-accounts each), voucher lines over 12 months (ten lines
// a voucher), balance rows for every account. Prints the median of several
// runs of each book, on the embedded engine and then on the server of
// KESTREL_BENCH_PG when it is set (see benchset.h).
//
//   ledger_bench [lines] [plan]     (default 1000000 lines)

#include "benchset.h"
#include "bookstiming.h"
#include "connection.h"
#include "engine.h"
#include "ledgerengine.h"
#include "ledgerset.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledger;

namespace {

void runOn(const BenchEngine& server, int lineCount, bool plan) {
    db::Connection c;
    const bool kept = openLedgerSet(c, server, lineCount + 120);

    QElapsedTimer t;
    t.start();
    const QStringList all = kept ? setAccounts(c) : makeSet(c, lineCount);
    std::printf("%s: %d lines, %lld accounts, built in %.1f s; %d cores\n", qPrintable(server.name),
                lineCount, qlonglong(all.size()), double(t.elapsed()) / 1000.0, benchCores());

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
    const double one = medianMs(7, [&] { book({QStringLiteral("100101")}, year); });
    std::printf("  detail ledger, one detail account, months 1-12: median %.1f ms (%d rows)\n", one, rows);
    const double fixedBook = medianMs(7, [&] { book({all.last()}, year); });
    std::printf("  detail ledger, one account with 120 lines whatever the set, months 1-12: median %.1f ms "
                "(%d rows)\n",
                fixedBook, rows);
    const double top = medianMs(5, [&] { book({QStringLiteral("1001")}, year); });
    std::printf("  detail ledger, one level-1 account (19 sub-accounts merged), months 1-12: median %.1f ms "
                "(%d rows)\n",
                top, rows);
    DetailOptions march = year;
    march.firstMonth = march.lastMonth = 3;
    const double month = medianMs(7, [&] { book({QStringLiteral("100101")}, march); });
    std::printf("  detail ledger, one detail account, month 3: median %.1f ms (%d rows)\n", month, rows);
    DetailOptions expanded = year;
    expanded.expandContra = true;
    const double contra = medianMs(5, [&] { book({QStringLiteral("100101")}, expanded); });
    std::printf(
        "  detail ledger with contra expansion, one detail account, months 1-12: median %.1f ms (%d rows)\n",
        contra, rows);
    const double range = medianMs(3, [&] {
        QStringList codes;
        for (const QString& a : all)
            if (a.startsWith(QStringLiteral("100")))
                codes << a;
        book(codes, year);
    });
    std::printf("  detail ledger, range 1001..1009 (180 accounts), months 1-12: median %.1f ms (%d rows)\n",
                range, rows);
    Money sum;
    const double balances = medianMs(7, [&] {
        const QHash<QString, BalanceRow> rowsOfYear =
            readBalanceRows(c, kYear, QStringLiteral(""), QString());
        for (const QString& a : all)
            sum += account_opening_balance_cached(rowsOfYear, 7, a, Direction::Debit).balance;
    });
    std::printf("  opening balances before July of all %lld accounts, one read: median %.1f ms\n",
                qlonglong(all.size()), balances);
    const double oneBalance = medianMs(7, [&] {
        sum += account_opening_balance(c, kYear, 7, QStringLiteral("100101"), Direction::Debit).balance;
    });
    std::printf("  opening balance of one account: median %.2f ms\n", oneBalance);

    timeBooks(c, all, QStringLiteral("1001"), kYear, kLevels);
    int steps = 0;
    resetPeakRss();
    QElapsedTimer whole;
    whole.start();
    {
        BookRowSet set;
        engine.build_detail_ledger(set, all, year, [&](int, int) { ++steps; });
        rows = set.size();
    }
    std::printf(
        "  whole chart (%lld accounts, every level), months 1-12: %.1f s (%d rows, %d progress calls), "
        "peak RSS %ld MB\n",
        qlonglong(all.size()), double(whole.elapsed()) / 1000.0, rows, steps, peakRssMb());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const bool plan = argc > 2 && QByteArray(argv[2]) == "plan";
    QTemporaryDir dir;
    try {
        for (const BenchEngine& engine : benchEngines(dir.path()))
            runOn(engine, lineCount, plan);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
