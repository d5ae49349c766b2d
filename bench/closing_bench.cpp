// Times the year-end closing (年结) and its reverse closing on the ledger
// benchmarks' set (2,000 accounts, 100,000 lines by default) with the
// departments and projects of the department books' benchmark: 40 detail
// departments, 50 projects and 190 detail accounts flagged for both. Then
// renumbering a month of 10,000 vouchers after a gap, with no split rows,
// with a split row for every tenth voucher, and with a gap after every
// tenth. Each figure is the median of several runs, wall and processor time
// (and the server's), the machine's cores and load beside them. The set is measured as the program leaves it:
// no statistics are gathered here beyond what the program gathers itself. On the embedded engine, then on the
// server of KESTREL_BENCH_PG when it is set (see benchset.h).
//
//   closing_bench [lines [vouchers [runs]]]      (default 100000 10000 5)

#include "bench/benchstate.h"
#include "bench/ledgerset.h"
#include "core/syspublic.h"
#include "ledger/closing/closing.h"
#include "ledger/rules/renumber.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <tuple>

namespace {

SysPublic closingState(int month) {
    SysPublic s = benchLoginState(kLevels, kYear, month);
    s.open_year = kYear;
    s.open_month = 1;
    return s;
}

// Makes the set one that a year-end accepts: the period in December, every
// balance row at zero (so that accounts and their sub-accounts agree), and
// December's voucher numbers without a gap.
void prepareYearEnd(db::Connection& c) {
    db::Transaction tr(c);
    c.exec(QStringLiteral("delete from ztxx"));
    c.exec(QStringLiteral(
               "insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
               "values (?, 1, ?, 12, 4, 2, 0, 0, 0, 0)"),
           {kYear, kYear});
    c.exec(QStringLiteral("update accountcount set ncye = 0"));
    c.exec(QStringLiteral("delete from account where kjnf = ? and kjyf = 12 and pzbh >= 9990"), {kYear});
    tr.commit();
}

// The year-end closing and the reverse closing from January, in turn.
void timeYearEnd(db::Connection& c, const ServerClock& clock, int runs) {
    SysPublic state = closingState(12);
    std::vector<Timing> closings, reversals;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        closings.push_back(medianTimes(
            1,
            [&] {
                const auto no = [](const QString&) { return false; };
                ok = ok && ledger::close_month(c, state, no).result == ledger::ClosingOutcome::Closed;
            },
            &clock));
        reversals.push_back(medianTimes(
            1,
            [&] {
                ok = ok && ledger::reverse_close_month(c, state).result == ledger::ClosingOutcome::Closed;
            },
            &clock));
    }
    // One more, to count what it writes.
    const auto no = [](const QString&) { return false; };
    ok = ok && ledger::close_month(c, state, no).result == ledger::ClosingOutcome::Closed;
    const qint64 depts =
        c.scalar(QStringLiteral("select count(*) from bmqc where kjnf = ?"), {kYear + 1}).toLongLong();
    const qint64 projects =
        c.scalar(QStringLiteral("select count(*) from xmqc where kjnf = ?"), {kYear + 1}).toLongLong();
    ok = ok && ledger::reverse_close_month(c, state).result == ledger::ClosingOutcome::Closed;
    std::printf("  year-end closing: %s (%d runs; %lld department and %lld project openings)%s\n",
                timingText(medianOf(closings)).constData(), runs, depts, projects, ok ? "" : " FAILED");
    std::printf("  reverse closing from January: %s\n", timingText(medianOf(reversals)).constData());
}

// A month of `vouchers` two-line vouchers numbered from 2 (a gap after 0),
// in a set of its own; with `splitEvery` a split row for every so many
// vouchers, with `gapEvery` another gap after every so many.
void makeRenumberMonth(db::Connection& c, int vouchers, int splitEvery, int gapEvery) {
    const auto number = [&](int v) { return v + 2 + (gapEvery ? v / gapEvery : 0); };
    db::Transaction tr(c);
    for (const char* table : {"ztxx", "account", "xjll_gzdg", "iteminfo"})
        c.exec(QStringLiteral("delete from ") + QLatin1String(table));
    c.exec(QStringLiteral(
               "insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
               "values (?, 1, ?, 3, 4, 2, 0, 0, 0, 0)"),
           {kYear, kYear});
    c.exec(QStringLiteral(
        "insert into iteminfo (itembm, itemmc, zl, jhd, kmjc) values ('1001', '现金', 1, 1, 1)"));
    {
        BulkInsert lines(c,
                         QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, "
                                        "fhbz, jzbz)"),
                         9);
        for (int v = 0; v < vouchers; ++v)
            for (int l = 1; l <= 2; ++l)
                lines.add({kYear, 3, number(v), l, QStringLiteral("1001"), l == 1 ? 100 : 0, l == 1 ? 0 : 100,
                           1, 0});
    }
    if (splitEvery > 0) {
        BulkInsert split(c, QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje)"), 5);
        for (int v = 0; v < vouchers; v += splitEvery)
            split.add({kYear, 3, number(v), QStringLiteral("01"), 100});
    }
    tr.commit();
}

void timeRenumbering(db::Connection& c, const ServerClock& clock, int vouchers, int runs) {
    SysPublic state = closingState(3);
    for (const auto& [splitEvery, gapEvery, what] :
         {std::tuple{0, 0, "no split rows"}, std::tuple{10, 0, "a split row every tenth"},
          std::tuple{0, 10, "a gap after every tenth"}}) {
        std::vector<Timing> times;
        bool ok = true;
        for (int i = 0; i < runs; ++i) {
            makeRenumberMonth(c, vouchers, splitEvery, gapEvery);
            times.push_back(medianTimes(
                1, [&] { ok = ok && ledger::renumber_vouchers(c, state).isEmpty(); }, &clock));
            ok = ok && !ledger::first_gap(c, kYear, 3);
        }
        std::printf("  renumbering %d vouchers, %s: %s (%d runs)%s\n", vouchers, what,
                    timingText(medianOf(times)).constData(), runs, ok ? "" : " FAILED");
    }
}

void runOn(const BenchEngine& engine, int lineCount, int vouchers, int runs) {
    {
        db::Connection c;
        openBenchLedger(c, engine, lineCount);
        addDimensions(c);
        prepareYearEnd(c);
        std::printf("  load average %.1f\n", loadAverage());
        const ServerClock clock(c);
        timeYearEnd(c, clock, runs);
    }
    db::Connection c;
    openLedgerSet(c, engine, -1, QStringLiteral("BENCHRENUMBER"));
    const ServerClock clock(c);
    timeRenumbering(c, clock, vouchers, runs);
    std::printf("  load average %.1f\n", loadAverage());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int vouchers = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;
    QTemporaryDir dir;
    if (!dir.isValid() || lineCount < 1000 || vouchers < 2 || vouchers > 29000 || runs < 1) {
        std::fprintf(stderr, "usage: closing_bench [lines, at least 1000 [vouchers, 2 to 29000 [runs]]]\n");
        return 2;
    }
    return runOnEngines(dir.path(),
                        [&](const BenchEngine& engine) { runOn(engine, lineCount, vouchers, runs); });
}
