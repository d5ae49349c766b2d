// Times 数据备份 and 数据恢复 of the large set of the ledger benchmarks (2,000
// accounts, `lines` voucher lines over 12 months, ten lines a voucher, every
// voucher balanced as a saved one is): the backup of the open set into a new
// file, then the restore of that file over the set, each the median of
// `runs` runs, wall and processor time, on the embedded engine and then on
// the server of KESTREL_BENCH_PG when it is set (see benchset.h). With
// KESTREL_BENCH_KEEP=1 and KESTREL_BENCH_DIR the set is made once for many
// runs, and the backup file too (beside it): a run then times the restore
// only, so that a whole process's figures are mostly the restore's. With
// KESTREL_BENCH_PHASES=1 each restore tells when each table was in.
//
//   backup_bench [lines [runs]]     (default 1000000 lines, 3 runs)

#include "bench/benchset.h"
#include "bench/ledgerset.h"
#include "core/setbackup.h"
#include "core/syspublic.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The processor time of the server process behind `c` (PostgreSQL on this
// computer), in milliseconds, or -1 where it cannot be read.
double serverCpuMs(db::Connection& c) {
    if (c.engine().provider() != QLatin1String("postgresql"))
        return -1;
    const qlonglong pid = c.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Fields 14 and 15 (user and system ticks) follow the command in parentheses.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The settings row and the administrator, without which a file is no set.
// A restore takes only the code structure a new set may have (4-3 and 1 to
// 3 digits a level further down): the set's six-digit codes then stand
// on their own, as posting treats them.
void addSettings(db::Connection& c) {
    if (c.scalar(QStringLiteral("select count(*) from ztxx")).toInt() == 0)
        c.exec(QStringLiteral("insert into ztxx (qykjnf, qykjyf, kjnf, kjyf) values (?, 1, ?, 12)"),
               {kYear, kYear});
    c.exec(
        QStringLiteral("update ztxx set kmcd1 = 4, kmcd2 = 3, kmcd3 = 2, kmcd4 = 2, kmcd5 = 2, kmcd6 = 2"));
    if (c.scalar(QStringLiteral("select count(*) from czyxx where id = 1")).toInt() == 0)
        c.exec(QStringLiteral("insert into czyxx (id, name) values (1, '管理员')"));
}

// The balance rows as posting leaves them for the set's posted lines (a
// restore refuses a file whose rows say otherwise). Runs only when some row
// is off, so a kept set is checked with one read.
void postBalances(db::Connection& c) {
    QStringList sums, differ;
    for (int month = 1; month <= 12; ++month)
        for (const char* side : {"jf", "df"}) {
            const QString column = QLatin1String(side) + QString::number(month);
            const QString sum =
                QStringLiteral("coalesce((select sum(a.%1je) from account a where a.jzbz = 1 and a.itembm = "
                               "accountcount.itembm and a.kjnf = accountcount.kjnf and a.kjyf = %2), 0)")
                    .arg(QLatin1String(side))
                    .arg(month);
            sums << column + QStringLiteral(" = ") + sum;
            differ << QStringLiteral("coalesce(%1, 0) <> ").arg(column) + sum;
        }
    if (c.scalar(QStringLiteral("select count(*) from accountcount where ") +
                 differ.join(QStringLiteral(" or ")))
            .toLongLong() == 0)
        return;
    c.exec(QStringLiteral("update accountcount set ") + sums.join(QStringLiteral(", ")));
}

void runOn(const BenchEngine& engine, int lineCount, int runs, const QString& folder) {
    db::Connection c;
    const bool kept = openLedgerSet(c, engine, lineCount + 120);
    QElapsedTimer t;
    t.start();
    if (!kept)
        makeSet(c, lineCount);
    addSettings(c);
    balanceVouchers(c);
    postBalances(c);
    std::printf("%s: %d lines, %s in %.1f s; %d cores, load %s\n", qPrintable(engine.name), lineCount,
                kept ? "kept, checked" : "built", double(t.elapsed()) / 1000.0, benchCores(),
                qPrintable(loadAverage()));
    std::fflush(stdout);

    SysPublic state;
    state.rights = right_flag::all;
    const bool keep = kept && qEnvironmentVariable("KESTREL_BENCH_KEEP") == QLatin1String("1");
    const QString file = QDir(keep ? qEnvironmentVariable("KESTREL_BENCH_DIR", folder) : folder)
                             .filePath(QStringLiteral("%1-%2.bak").arg(engine.name).arg(lineCount));
    QString error;
    double serverMs = 0;
    auto timed = [&](const char* what, const std::function<bool()>& work) {
        serverMs = 0;
        resetPeakRss();
        const Timing time = medianTimes(runs, [&] {
            const double before = serverCpuMs(c);
            if (!work()) {
                std::fprintf(stderr, "%s: %s\n", what, qPrintable(error));
                std::exit(1);
            }
            serverMs += serverCpuMs(c) - before;
        });
        std::printf("  %-8s median %.1f s wall, %.1f s processor", what, time.wallMs / 1000.0,
                    time.cpuMs / 1000.0);
        if (serverMs >= 0 && engine.name != QLatin1String("sqlite"))
            std::printf(" (+ %.1f s of the server backend, mean)", serverMs / runs / 1000.0);
        std::printf(", peak %ld MB; load %s\n", peakRssMb(), qPrintable(loadAverage()));
        std::fflush(stdout);
    };
    if (!keep || !QFileInfo::exists(file))
        timed("backup", [&] { return setbackup::backup(c, file, QStringLiteral("BENCH"), &error, state); });
    std::printf("  file %.0f MB\n", double(QFileInfo(file).size()) / 1e6);
    QElapsedTimer phase;
    const auto told = [&](const QString& table) {
        if (qEnvironmentVariableIsSet("KESTREL_BENCH_PHASES"))
            std::printf("    %s at %.2f\n", qPrintable(table), double(phase.elapsed()) / 1000.0);
    };
    timed("restore", [&] {
        phase.start();
        return setbackup::restore(c, file, &error, state, told);
    });
    const qlonglong lines = c.scalar(QStringLiteral("select count(*) from account")).toLongLong();
    if (lines != lineCount + 120) {
        std::fprintf(stderr, "restored %lld lines, not %d\n", lines, lineCount + 120);
        std::exit(1);
    }
    if (!keep)
        QFile::remove(file);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const int lineCount = argc > 1 ? std::max(20, std::atoi(argv[1])) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    try {
        for (const BenchEngine& engine : benchEngines(dir.path()))
            runOn(engine, lineCount, runs, dir.path());
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
