// Times the profit-and-loss transfer of a month on a chart of many
// profit-and-loss accounts (4,000 by default: 200 level-1 accounts of 19
// detail accounts each), every one with a balance row and a movement in the
// month. Prints the median of several runs with the processor time beside
// it, on the embedded engine and then on the server of KESTREL_BENCH_PG when
// it is set (see benchset.h).
//
//   transfer_bench [profit-and-loss accounts]   (default 4000)

#include "bench/benchset.h"
#include "bench/benchstate.h"
#include "bench/ledgerset.h"
#include "core/syspublic.h"
#include "ledger/closing/transfer.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledger;

namespace {

constexpr int kTransferYear = 2024;
constexpr int kTransferMonth = 3;

SysPublic benchState() {
    return benchLoginState(kLevels, kTransferYear, kTransferMonth);
}

// The bank, the profit account and `accounts` profit-and-loss accounts
// (every twentieth a level-1 account over the nineteen after it), each with
// a balance row of the year that moved in the month.
void makeTransferSet(db::Connection& c, int accounts) {
    db::Transaction tx(c);
    c.exec(QStringLiteral(
        "insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
        "values (2024, 1, 2024, 3, 4, 2, 0, 0, 0, 0)"));
    QRandomGenerator rnd(5);
    {
        BulkInsert chart(c, QStringLiteral("insert into iteminfo (parent, itembm, itemmc, zl, jhd, kmjc)"),
                         6);
        BulkInsert balances(c,
                            QStringLiteral("insert into accountcount (itembm, kjnf, ncye, ljjf, ljdf, jf1, "
                                           "df1, jf2, df2, jf3, df3)"),
                            11);
        auto add = [&](const QString& code, const QString& name, int zl, int jhd, int level) {
            chart.add({-1, code, name, zl, jhd, level});
            auto cents = [&] { return qlonglong(rnd.bounded(1000000)); };
            balances.add(
                {code, kTransferYear, 0, 0, 0, cents(), cents(), cents(), cents(), cents(), cents()});
        };
        add(QStringLiteral("1002"), QStringLiteral("银行存款"), 1, 1, 1);
        add(QStringLiteral("3131"), QStringLiteral("本年利润"), 3, 0, 1);
        QString top;
        for (int i = 0; i < accounts; ++i) {
            // Revenues (credit side) and expenses (debit side) by turns.
            const int jhd = (i / 20) % 2;
            if (i % 20 == 0) {
                top = QString::number(5001 + i / 20);
                add(top, QStringLiteral("损益") + top, 5, jhd, 1);
            } else {
                const QString code = top + QStringLiteral("%1").arg(i % 20, 2, 10, QLatin1Char('0'));
                add(code, QStringLiteral("损益") + code, 5, jhd, 2);
            }
        }
    }
    // The statistics as the set's last posting left them.
    c.engine().refreshStatistics(c);
    tx.commit();
}

void runOn(const BenchEngine& engine, int accounts) {
    db::Connection c;
    openLedgerSet(c, engine, -1, QStringLiteral("BENCHTRANSFER"));
    makeTransferSet(c, accounts);
    const SysPublic state = benchState();
    std::size_t lines = 0;
    QString message;
    const ServerClock clock(c);
    const Timing t = medianTimes(
        7,
        [&] {
            const TransferOutcome o = prepare_profit_transfer(c, state);
            lines = o.lines.size();
            message = o.message;
        },
        &clock);
    std::printf(
        "%s, %d cores, load average %.1f: profit-and-loss transfer of %d accounts: %s (%zu lines)%s\n",
        qPrintable(engine.name), benchCores(), loadAverage(), accounts, timingText(t).constData(), lines,
        message.isEmpty() ? "" : " REFUSED");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int accounts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 4000;
    QTemporaryDir dir;
    if (!dir.isValid() || accounts < 1) {
        std::fprintf(stderr, "usage: transfer_bench [profit-and-loss accounts]\n");
        return 2;
    }
    return runOnEngines(dir.path(), [&](const BenchEngine& engine) { runOn(engine, accounts); });
}
