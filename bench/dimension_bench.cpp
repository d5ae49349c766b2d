// Times the department and project books on the ledger benchmarks' set
// (1,000,000 lines by default) with 50 departments on two levels, 50
// projects and 200 accounts flagged for both; the lines of the flagged
// accounts (about a tenth of all) carry a department and a project. Prints
// the median of several runs: the engine's build of every pair, and the
// result window's build with its first view and a change of the selector.
// On the embedded engine, then on the server of KESTREL_BENCH_PG when it is
// set (see benchset.h).
//
//   dimension_bench [lines]      (default 1000000)

#include "bench/ledgerset.h"
#include "core/syspublic.h"
#include "ledger/books/dimensionwindows.h"
#include "ledger/engine/dimensionbooks.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void runOn(const BenchEngine& server, int lineCount) {
    db::Connection c;
    openBenchLedger(c, server, lineCount);
    std::printf("  load average %.1f\n", loadAverage());
    addDimensions(c);
    const ServerClock clock(c);
    {
        db::Reader r(c, QStringLiteral("select count(*) from account where bmbm > ''"));
        r.next();
        std::printf("lines with a department and a project: %d\n", r.integer(0));
    }
    SysPublic& s = sys();
    s.open_year = kYear;
    s.open_month = 1;
    s.setCurrentPeriod(kYear, 12);

    ledger::PeriodOptions year;
    year.year = kYear;
    year.firstMonth = 1;
    year.lastMonth = 12;
    year.minPosted = 1;
    for (const auto& [name, kind] : {std::pair{"department", ledger::DimensionKind::Department},
                                     {"project", ledger::DimensionKind::Project}}) {
        int rows = 0;
        Timing t = medianTimes(
            5,
            [&] {
                const ledger::DimensionLists lists = ledger::readDimensionLists(c, kind);
                rows = int(ledger::buildDimensionLedger(c, kind, lists, year).size());
            },
            &clock);
        std::printf("%s ledger of the year, every pair: %s (%d rows)\n", name, timingText(t).constData(),
                    rows);
        t = medianTimes(
            3,
            [&] {
                const ledger::DimensionLists lists = ledger::readDimensionLists(c, kind);
                ledger::BookRowSet set;
                ledger::buildDimensionDetail(c, kind, lists, year, set);
                rows = set.size();
            },
            &clock);
        std::printf("%s detail book of the year, every pair: %s (%d rows, %.2f us a row)\n", name,
                    timingText(t).constData(), rows, rows ? t.cpuMs * 1000.0 / rows : 0.0);
    }

    // The windows as the operator meets them: the build with its first view,
    // then the selector moved to another member.
    books::DimensionConditions conditions{kYear, 1, 12, false};
    for (const QString& book : {QStringLiteral("bmzz"), QStringLiteral("bmkmzz"), QStringLiteral("xmmx"),
                                QStringLiteral("bmkmmx")}) {
        DimensionBookWindow* w = makeDimensionWindow(book, &c);
        Timing t = medianTimes(
            3, [&] { w->build(conditions); }, &clock);
        const int first = w->ADOQuery1->recordCount();
        std::printf("%s: build and first view: %s (%d rows built, %d shown)\n", qPrintable(book),
                    timingText(t).constData(), w->builtRows(), first);
        int shown = 0;
        t = medianTimes(5, [&] {
            w->ComboBox1->setCurrentIndex(w->ComboBox1->currentIndex() == 1 ? 2 : 1);
            shown = w->ADOQuery1->recordCount();
        });
        std::printf("%s: another selector item: %s (%d rows shown, %.2f us a row)\n", qPrintable(book),
                    timingText(t).constData(), shown, shown ? t.cpuMs * 1000.0 / shown : 0.0);
        delete w;
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    return runOnEngines(dir.path(), [&](const BenchEngine& engine) { runOn(engine, lineCount); });
}
