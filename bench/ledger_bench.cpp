// Times the ledger engine on a large set: 2,000 accounts (100 level-1
// accounts of 19 sub-accounts each), voucher lines over 12 months (ten lines
// a voucher), balance rows for every account. Prints the median of several
// runs of each book.
//
//   ledger_bench [lines]      (default 1000000)

#include "benchset.h"
#include "bookstiming.h"
#include "connection.h"
#include "engine.h"
#include "ledgerengine.h"
#include "ledgerset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ledger;
using namespace benchset;

namespace {

long peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    db::Connection c;
    const QStringList all = openLedgerSet(c, dir.path(), lineCount);

    if (argc > 2 && QByteArray(argv[2]) == "plan") {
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
    std::printf("detail ledger, one detail account, months 1-12: median %.1f ms (%d rows)\n", one, rows);
    const double fixedBook = medianMs(7, [&] { book({all.last()}, year); });
    std::printf(
        "detail ledger, one account with 120 lines whatever the set, months 1-12: median %.1f ms (%d rows)\n",
        fixedBook, rows);
    const double top = medianMs(5, [&] { book({QStringLiteral("1001")}, year); });
    std::printf("detail ledger, one level-1 account (19 sub-accounts merged), months 1-12: median %.1f ms "
                "(%d rows)\n",
                top, rows);
    DetailOptions march = year;
    march.firstMonth = march.lastMonth = 3;
    const double month = medianMs(7, [&] { book({QStringLiteral("100101")}, march); });
    std::printf("detail ledger, one detail account, month 3: median %.1f ms (%d rows)\n", month, rows);
    DetailOptions expanded = year;
    expanded.expandContra = true;
    const double contra = medianMs(5, [&] { book({QStringLiteral("100101")}, expanded); });
    std::printf(
        "detail ledger with contra expansion, one detail account, months 1-12: median %.1f ms (%d rows)\n",
        contra, rows);
    const double range = medianMs(3, [&] {
        QStringList codes;
        for (const QString& a : all)
            if (a.startsWith(QStringLiteral("100")))
                codes << a;
        book(codes, year);
    });
    std::printf("detail ledger, range 1001..1009 (180 accounts), months 1-12: median %.1f ms (%d rows)\n",
                range, rows);
    timeBooks(c, all, QStringLiteral("1001"), kYear, kLevels);
    int steps = 0;
    QElapsedTimer whole;
    whole.start();
    {
        BookRowSet set;
        engine.build_detail_ledger(set, all, year, [&](int, int) { ++steps; });
        rows = set.size();
    }
    std::printf("whole chart (%lld accounts, every level), months 1-12: %.1f s (%d rows, %d progress calls), "
                "peak RSS %ld MB\n",
                qlonglong(all.size()), double(whole.elapsed()) / 1000.0, rows, steps, peakRssKb() / 1024);
    return 0;
}
