// Times the voucher query window "凭证查询" on the ledger benchmarks' set
// (1,000,000 lines by default) on each engine of benchEngines(): the lines
// of a whole year shown, the list current again after a voucher was changed
// (what 显示 runs when the voucher form hands back "pz_modified"), and the
// lines of one month; where the engine reads a list as it is shown, also
// the time until every line of the year is in. Prints medians of wall and processor time (with a
// server's processor time beside them), the first list of a new window on
// its own, and the process's peak memory while the window holds the
// year's lines.
//
//   voucherquery_bench [lines] [runs]      (default 1000000 and 5)
//
// With KESTREL_BENCH_KEEP=1 and KESTREL_BENCH_DIR a set made by an earlier
// run is used again; KESTREL_BENCH_PG adds a PostgreSQL server.

#include "bench/ledgerset.h"
#include "ledger/books/pzcx.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The window as the voucher form leaves it: 显示 then "pz_modified".
class Window : public Tpzcx {
public:
    using Tpzcx::rebuild;
    using Tpzcx::Tpzcx;
};

QString load() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    std::printf("%d cores, load %s\n", benchCores(), qPrintable(load()));
    for (const BenchEngine& engine : benchEngines(dir.path())) {
        db::Connection c;
        QElapsedTimer made;
        made.start();
        if (!openLedgerSet(c, engine, lineCount + 120))
            makeSet(c, lineCount);
        std::printf("%s: set of %d lines ready in %.1f s\n", qPrintable(engine.name), lineCount,
                    double(made.elapsed()) / 1000.0);

        ledger::VoucherQueryConditions year;
        year.dates = {QDate(kYear, 1, 1), QDate(kYear, 12, 31)};
        ledger::VoucherQueryConditions march;
        march.dates = {QDate(kYear, 3, 1), QDate(kYear, 3, 31)};

        const ServerClock clock(c);
        resetPeakRss();
        const long before = peakRssMb();
        auto* w = new Window(&c);
        w->resize(1200, 700);
        w->show();
        int shown = 0;
        const auto showYear = [&] {
            w->run(year);
            QApplication::processEvents();
            shown = w->model()->rowCount();
        };
        // Where the engine reads a list as it is shown, the rest of the
        // lines come from the event loop after the first are shown.
        int all = 0;
        const auto everyLine = [&] {
            w->run(year);
            while (w->ADOQuery1->moreToFetch())
                QApplication::processEvents();
            all = w->model()->rowCount();
        };
        // The first list of a new window, which has no memory of an earlier
        // read to fill again; then the same window run again.
        Timing t = medianTimes(1, showYear, &clock);
        std::printf("%s: a year's lines shown first: %s\n", qPrintable(engine.name),
                    timingText(t, "once").data());
        t = medianTimes(runs, showYear, &clock);
        std::printf("%s: a year's lines shown: %s (%d lines); peak %ld MB (%ld MB before the window)\n",
                    qPrintable(engine.name), timingText(t).data(), shown, peakRssMb(), before);
        t = medianTimes(runs, everyLine, &clock);
        std::printf("%s: every line of the year in: %s (%d lines); peak %ld MB\n", qPrintable(engine.name),
                    timingText(t).data(), all, peakRssMb());
        everyLine();
        shown = all;

        // A voucher in the middle of the year changed, and the list stands
        // on it again.
        w->ADOQuery1->setRecNo(shown / 2);
        const int stood = w->ADOQuery1->asInt(QStringLiteral("pzbh"));
        int number = 0;
        t = medianTimes(
            runs,
            [&] {
                // Through the voucher's key, as the voucher form saves it.
                c.exec(
                    QStringLiteral("update account set pzzy = pzzy where kjnf = %1 and kjyf = 6 and pzbh = 1")
                        .arg(kYear));
                w->rebuild();
                QApplication::processEvents();
                number = w->ADOQuery1->asInt(QStringLiteral("pzbh"));
            },
            &clock);
        std::printf("%s: the year's list current again after a voucher edit: %s (on voucher %d, where it "
                    "stood: %s); peak %ld MB\n",
                    qPrintable(engine.name), timingText(t).data(), number, number == stood ? "yes" : "no",
                    peakRssMb());

        t = medianTimes(
            runs,
            [&] {
                w->run(march);
                QApplication::processEvents();
                shown = w->model()->rowCount();
            },
            &clock);
        std::printf("%s: a month's lines shown: %s (%d lines)\n", qPrintable(engine.name),
                    timingText(t).data(), shown);
        delete w;
    }
    std::printf("load at the end %s\n", qPrintable(load()));
    return 0;
}
