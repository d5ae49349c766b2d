// Times 全部打印 of the detail ledger to PDF: the books of every account of
// the chart built into one row set, then laid out and written page by page
// through the built-in template of "mxz1". Prints the time from the request
// to the first page in the file, and the pages after it, with the peak
// memory. The set is on the embedded engine; printing reads only the rows.
//
//   print_bench [lines] [pages]     (default 1000000 lines, 200 pages)

#include "bench/ledgerset.h"
#include "ledger/books/bookprint.h"
#include "ledger/books/booktemplates.h"
#include "ledger/engine/ledgerengine.h"
#include "platform/report/render.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int pagesWanted = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    QTemporaryDir dir;
    try {
        db::Connection c;
        const bool kept = openLedgerSet(c, benchEngines(dir.path()).first(), lineCount + 120);
        QElapsedTimer t;
        t.start();
        const QStringList all = kept ? setAccounts(c) : makeSet(c, lineCount);
        std::printf("sqlite: %d lines, %lld accounts, built in %.1f s; %d cores\n", lineCount,
                    qlonglong(all.size()), double(t.elapsed()) / 1000.0, benchCores());

        ledger::LedgerEngine engine(c, kLevels);
        ledger::DetailOptions year;
        year.year = kYear;
        resetPeakRss();
        t.restart();
        ledger::BookRowSet rows;
        engine.build_detail_ledger(rows, all, year);
        std::printf("  whole chart built: %.1f s, %d rows, peak RSS %ld MB\n", double(t.elapsed()) / 1000.0,
                    rows.size(), peakRssMb());

        // 全部打印: the request, the template, the first page in the file.
        t.restart();
        books::BookRowsSource source(rows);
        QString error;
        auto report = report::PagedReport::create(books::detailLedgerTemplate(), &source,
                                                  {{QStringLiteral("帐套名称"), QStringLiteral("测试")},
                                                   {QStringLiteral("会计年度"), QStringLiteral("2026年")},
                                                   {QStringLiteral("期间"), QStringLiteral("1月--12月")}},
                                                  &error);
        if (!report) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        double firstMs = -1;
        const bool ok = report::writePdf(*report, dir.filePath(QStringLiteral("all.pdf")), &error, QString(),
                                         [&](int pages) {
                                             if (pages == 1)
                                                 firstMs = double(t.nsecsElapsed()) / 1e6;
                                             return pages < pagesWanted;
                                         });
        const double allMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("  全部打印 to PDF: first page written %.0f ms after the request; %d pages in %.1f s "
                    "(%.0f pages a second after the first), peak RSS %ld MB%s\n",
                    firstMs, pagesWanted, allMs / 1000.0, (pagesWanted - 1) * 1000.0 / (allMs - firstMs),
                    peakRssMb(), ok ? "" : " FAILED");
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
