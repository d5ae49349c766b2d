// Times the books that read voucher lines on the ledger benchmarks' set
// (1,000,000 lines by default): the voucher query over one month, the
// journal of a bank account for a year with the contra expansion, and the
// account summary over a year. Prints the median of several runs, on the
// embedded engine and then on the server of KESTREL_BENCH_PG when it is set
// (see benchset.h).
//
//   books_bench [lines]      (default 1000000)

#include "bench/benchset.h"
#include "bench/ledgerset.h"
#include "ledger/engine/bookqueries.h"
#include "ledger/engine/ledgerengine.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

void runOn(const BenchEngine& server, int lineCount) {
    db::Connection c;
    openBenchLedger(c, server, lineCount);
    std::printf("  load average %.1f\n", loadAverage());
    const ServerClock clock(c);

    // The voucher query as its window runs it: the statement, the cached
    // lines, the chart copy and the shading.
    int rows = 0;
    auto voucherQuery = [&](const ledger::VoucherQueryConditions& conditions) {
        const QHash<QString, QString> names = ledger::accountNames(c);
        db::Query q(&c);
        ledger::setVoucherQuery(q, conditions);
        q.open();
        rows = int(ledger::voucherShading(q).size()) + int(names.isEmpty());
    };
    ledger::VoucherQueryConditions march;
    march.dates = {QDate(kYear, 3, 1), QDate(kYear, 3, 31)};
    Timing t = medianTimes(
        7, [&] { voucherQuery(march); }, &clock);
    std::printf("voucher query, dates of month 3: %s (%d lines)\n", timingText(t).constData(), rows);
    ledger::VoucherQueryConditions narrow = march;
    narrow.fromCode = narrow.toCode = QStringLiteral("100101");
    narrow.summary = QStringLiteral("摘要 1");
    t = medianTimes(
        7, [&] { voucherQuery(narrow); }, &clock);
    std::printf("voucher query, month 3, one account, summary text: %s (%d lines)\n",
                timingText(t).constData(), rows);

    ledger::LedgerEngine engine(c, kLevels);
    ledger::DetailOptions year;
    year.year = kYear;
    year.firstMonth = 1;
    year.lastMonth = 12;
    year.minPosted = 0;
    year.expandContra = true;
    auto journal = [&](const QString& code) {
        ledger::BookRowSet set;
        engine.build_detail_ledger(set, code, year);
        rows = set.size();
    };
    t = medianTimes(
        7, [&] { journal(QStringLiteral("100201")); }, &clock);
    std::printf("journal with contra expansion, one detail bank account, months 1-12: %s (%d rows)\n",
                timingText(t).constData(), rows);
    t = medianTimes(
        5, [&] { journal(QStringLiteral("1002")); }, &clock);
    std::printf("journal with contra expansion, a level-1 bank account (19 sub-accounts), months 1-12: %s "
                "(%d rows)\n",
                timingText(t).constData(), rows);

    auto summary = [&](const ledger::AccountSummaryConditions& conditions) {
        db::Query q(&c);
        ledger::setAccountSummary(q, conditions, kLevels[0]);
        q.open();
        rows = q.recordCount();
    };
    ledger::AccountSummaryConditions wholeYear;
    wholeYear.dates = {QDate(kYear, 1, 1), QDate(kYear, 12, 31)};
    t = medianTimes(
        7, [&] { summary(wholeYear); }, &clock);
    std::printf("account summary, dates of the year: %s (%d level-1 rows)\n", timingText(t).constData(),
                rows);
    ledger::AccountSummaryConditions numbers = wholeYear;
    numbers.numberFrom = 1;
    numbers.numberTo = 500;
    numbers.posted = ledger::FlagChoice::Yes;
    t = medianTimes(
        7, [&] { summary(numbers); }, &clock);
    std::printf("account summary, the year, numbers 1-500, posted: %s (%d "
                "level-1 rows)\n",
                timingText(t).constData(), rows);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    return runOnEngines(dir.path(), [&](const BenchEngine& engine) { runOn(engine, lineCount); });
}
