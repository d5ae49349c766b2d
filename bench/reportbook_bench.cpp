// What one 帐转表 run takes on a large workbook: wall and processor time and
// the most memory the process held. The formula sheet has ROWS rows of a
// label and an ASC call; EXTRA further sheets of the same size hold native
// formulas over it, four to a row (each of them loses its stored results in
// the run). Each
// run is a process of its own, so that what making the workbook took is not
// counted; the median of REPEATS runs is printed last.
//   reportbook_bench ROWS [REPEATS [EXTRA]]
#include "ledger/reports/reportbook.h"
#include "platform/workbook/package.h"
#include "platform/workbook/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 processorMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

qint64 peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().chopped(3).toLongLong();
    return -1;
}

// One run of January, every amount 750; prints "wall cpu peak message".
int runOnce(const QString& path) {
    QElapsedTimer wall;
    wall.start();
    const qint64 cpu0 = processorMs();
    ledger::reports::CallContext c;
    c.setName = QStringLiteral("甲公司");
    c.year = 2024;
    c.period = QStringLiteral("1月");
    c.amounts = [](const ledger::reports::AmountRequest&) { return Money::fromCents(75000); };
    const ledger::reports::RunOutcome o = ledger::reports::run_report(path, c);
    std::printf("%lld %lld %lld %s\n", static_cast<long long>(wall.elapsed()),
                static_cast<long long>(processorMs() - cpu0), static_cast<long long>(peakKb()),
                o.message.toUtf8().constData());
    return o.saved ? 0 : 2;
}

QString makeWorkbook(const QString& folder, int rows, int extra) {
    workbook::Workbook book;
    workbook::Sheet& s = book.addSheet(ledger::reports::kFormulaSheet);
    for (int r = 0; r < rows; ++r) {
        s.setText(r, 0, QStringLiteral("货币资金"));
        s.setText(r, 1, QStringLiteral("ASC(\"ZW,1002,期末余额\")"));
    }
    for (int e = 0; e < extra; ++e) {
        workbook::Sheet& x = book.addSheet(QStringLiteral("附表%1").arg(e + 1));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c)
                x.setFormula(r, c, QStringLiteral("'1月'!B%1*%2").arg(r + 1).arg(c + 2));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("bench.xlsx"));
    return book.save(path) ? path : QString();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--run")
        return runOnce(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int extra = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
    QTemporaryDir dir;
    const QString pristine = makeWorkbook(dir.path(), rows, extra);
    if (pristine.isEmpty()) {
        std::printf("the workbook could not be made\n");
        return 1;
    }
    const QString path = QDir(dir.path()).filePath(QStringLiteral("run.xlsx"));
    qint64 inflated = 0;
    QFile file(pristine);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    if (const auto pkg = workbook::Package::fromBytes(
            bytes, nullptr, {.maxTotal = qint64(1) << 40, .maxXmlPart = qint64(1) << 40}))
        for (const QString& name : pkg->names())
            inflated += pkg->read(name).size();
    std::printf("%d rows, %d further sheets, workbook %lld kB, inflated %lld kB\n", rows, extra,
                static_cast<long long>(bytes.size() >> 10), static_cast<long long>(inflated >> 10));
    std::vector<qint64> wall, cpu, peak;
    for (int i = 0; i < repeats; ++i) {
        QFile::remove(path);
        QFile::copy(pristine, path);
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), path});
        p.waitForFinished(-1);
        const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QStringList f = line.split(u' ');
        if (f.size() < 4) {
            std::printf("run %d failed: %s\n", i + 1, qPrintable(line));
            return 1;
        }
        std::printf("run %d: wall %s ms, processor %s ms, peak %lld MB: %s\n", i + 1, qPrintable(f[0]),
                    qPrintable(f[1]), f[2].toLongLong() >> 10, qPrintable(f.mid(3).join(u' ')));
        wall.push_back(f[0].toLongLong());
        cpu.push_back(f[1].toLongLong());
        peak.push_back(f[2].toLongLong() >> 10);
    }
    const auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return static_cast<long long>(v[v.size() / 2]);
    };
    std::printf("median: wall %lld ms, processor %lld ms, peak %lld MB\n", median(wall), median(cpu),
                median(peak));
    return 0;
}
