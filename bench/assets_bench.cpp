// Times the monthly depreciation run and its reversal on the embedded engine
// over 10,000 asset cards (the four methods, a tenth of them not
// depreciated, the units-of-production cards with a workload row each).
// Run: build/benchbin/assets_bench [runs]

#include "assets/depreciation.h"
#include "assets/depreciationrun.h"
#include "bench/benchset.h"
#include "core/dm1pas.h"
#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The data module tells the data layer which columns hold amounts.
    Tdm1 dm;
    // Runs come from the first argument, at least 1 (a non-number gives 0 from atoi and so 1); 5
    // without it.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    try {
        db::Connection c;
        openBenchSet(c, dir.path());
        c.beginTransaction();
        for (const QString& s : schema::createTablesSql(schema::setTables(), schema::SqliteDialect()))
            c.exec(s);
        // The set starts in 2024/1 and its current period is 2024/6, matching the state set below.
        c.exec(QStringLiteral("insert into ztxx (qykjnf, qykjyf, kjnf, kjyf) values (2024, 1, 2024, 6)"));
        // Cards get status '2', whose zjbz is 不计提折旧, when i is a multiple of 10, so a tenth of
        // them.
        c.exec(QStringLiteral("insert into gdzc_syzk (zkbm, zkmc, zjbz) values ('1', '在用', '计提折旧'), "
                              "('2', '停用', '不计提折旧')"));
        const QStringList methods = assets::depreciation_methods();
        db::PreparedStatement card(
            c, QStringLiteral(
                   "insert into gdzc_kp (gzbh, gzmc, lbbm, bmbm, zjbm, zkbm, gzyz, ljzj, rq, rzyf, zjff, "
                   "yjczl, yjyf, ytyf, yzjl, yzje, dykm, zxyf) values (?, ?, '1', '01', '1', ?, ?, 0, ?, ?, "
                   "?, ?, ?, 0, 0, 0, '5502', 0)"));
        db::PreparedStatement workload(
            c, QStringLiteral("insert into gdzc_gzl (yue, gzbh, gzl, qcgzl) values (?, ?, ?, 0)"));
        const int period = assets::period_index(2024, 6);
        for (int i = 1; i <= 10000; ++i) {
            // Numbers are zero-padded to five digits, so 42 becomes "00042" and they sort in
            // creation order.
            const QString number = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            // i % 4 cycles through the first four entries of depreciation_methods, giving each
            // 2,500 cards.
            const QString method = methods[i % 4];
            const bool units = method == assets::method::unitsOfProduction;
            // The value in cents is 1000000 + 137 * i, so 1000137 for card 1; yjyf is 100000 for
            // units cards and 60 for the rest.
            card.run({number, QStringLiteral("资产") + number, i % 10 == 0 ? "2" : "1",
                      QVariant::fromValue(Money::fromCents(1000000 + 137 * i)),
                      QDateTime(QDate(2024, 1, 15), QTime(0, 0)), assets::period_index(2024, 1), method,
                      QVariant::fromValue(*Rate::parse("5")), units ? 100000 : 60});
            // Each units card gets a period-6 workload of 100 + i % 50, between 100 and 149.
            if (units)
                workload.run({period, number, 100 + i % 50});
        }
        c.commit();

        SysPublic state;
        state.setCurrentPeriod(2024, 6);
        // The run and its reversal check the operator's right themselves.
        state.rights = right_flag::all;
        std::vector<qint64> run, reverse;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            // Each run is followed by its reversal, so the next iteration starts from the same
            // data.
            const assets::RunOutcome done = assets::run_depreciation(c, state);
            run.push_back(t.elapsed());
            t.restart();
            const assets::RunOutcome undone = assets::reverse_depreciation(c, state);
            reverse.push_back(t.elapsed());
            // Any refusal, or a run that counts other than 10000 cards, ends with both messages
            // and exit code 1.
            if (!done.done || !undone.done || done.cards != 10000) {
                std::fprintf(stderr, "%s / %s\n", qPrintable(done.message), qPrintable(undone.message));
                return 1;
            }
        }
        // After sorting, index size/2 is the median for an odd count; with 4 runs it is the upper
        // middle value.
        std::sort(run.begin(), run.end());
        std::sort(reverse.begin(), reverse.end());
        std::printf("monthly run over 10000 cards: median %lld ms (min %lld, max %lld)\n",
                    run[run.size() / 2], run.front(), run.back());
        std::printf("its reversal:                 median %lld ms (min %lld, max %lld)\n",
                    reverse[reverse.size() / 2], reverse.front(), reverse.back());
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
