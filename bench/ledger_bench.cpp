// Times the ledger engine on a large set: 2,000 accounts (100 level-1
// accounts of 19 sub-accounts each), voucher lines over 12 months (ten lines
// a voucher), balance rows for every account. Prints the median of several
// runs of each book.
//
//   ledger_bench [lines]      (default 1000000)

#include "benchset.h"
#include "bookstiming.h"
#include "connection.h"
#include "dialect.h"
#include "engine.h"
#include "ledgerengine.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ledger;

namespace {

constexpr int kYear = 2026;
const std::array<qint32, 6> kLevels{4, 2, 0, 0, 0, 0};

void prepared(db::Connection& c, const QString& sql, const std::function<void(QSqlQuery&)>& fill) {
    QSqlQuery q(c.database());
    db::Connection::check(q.prepare(sql), q, sql);
    fill(q);
}

void exec(QSqlQuery& q) {
    db::Connection::check(q.exec(), q, QStringLiteral("insert"));
}

QStringList makeSet(db::Connection& c, int lineCount) {
    QStringList detail, all;
    for (int top = 0; top < 100; ++top) {
        const QString t = QString::number(1001 + top);
        all << t;
        for (int sub = 1; sub <= 19; ++sub) {
            const QString d = t + QStringLiteral("%1").arg(sub, 2, 10, QLatin1Char('0'));
            all << d;
            detail << d;
        }
    }
    // One account keeps the same 120 lines whatever the size of the set, to
    // show that a book costs what it shows.
    const QString fixed = detail.takeLast();
    db::Transaction tr(c);
    for (const QString& sql : schema::createTablesSql(schema::setTables(), schema::SqliteDialect()))
        c.exec(sql);
    prepared(c,
             QStringLiteral(
                 "insert into iteminfo (parent, itembm, itemmc, zl, jhd, kmjc) values (-1, ?, ?, 1, ?, ?)"),
             [&](QSqlQuery& q) {
                 for (const QString& a : all) {
                     q.bindValue(0, a);
                     q.bindValue(1, QStringLiteral("科目") + a);
                     q.bindValue(2, a.startsWith(QStringLiteral("10")) ? 1 : 0);
                     q.bindValue(3, a.size() == 4 ? 1 : 2);
                     exec(q);
                 }
             });
    prepared(c, QStringLiteral("insert into accountcount (itembm, kjnf, ncye) values (?, ?, ?)"),
             [&](QSqlQuery& q) {
                 for (const QString& a : all) {
                     q.bindValue(0, a);
                     q.bindValue(1, kYear);
                     q.bindValue(2, qlonglong(100000));
                     exec(q);
                 }
             });
    QRandomGenerator rnd(7);
    const int perMonth = lineCount / 12;
    const QString sql = QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, "
                                       "dfje, wbjf, wbdf, jzbz, fhbz, dfkm) "
                                       "values (?,?,?,?,?,?,?,?,?,0,0,1,1,?)");
    prepared(c, sql, [&](QSqlQuery& q) {
        int written = 0;
        for (int month = 1; month <= 12; ++month) {
            const int lines = month == 12 ? lineCount - written : perMonth;
            for (int i = 0; i < lines; ++i) {
                const int pzbh = 1 + i / 10;
                const int pzfl = 1 + i % 10;
                const QDate rq(kYear, month, 1 + (pzbh * 28) / (lines / 10 + 1));
                const qlonglong cents = 100 + qlonglong(rnd.bounded(1000000));
                const bool debit = pzfl <= 5;
                q.bindValue(0, kYear);
                q.bindValue(1, month);
                q.bindValue(2, pzbh);
                q.bindValue(3, pzfl);
                q.bindValue(4, rq.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
                q.bindValue(5, detail[int(rnd.bounded(qsizetype(detail.size())))]);
                q.bindValue(6, QStringLiteral("摘要 %1").arg(pzbh));
                q.bindValue(7, debit ? cents : 0);
                q.bindValue(8, debit ? 0 : cents);
                q.bindValue(9, detail[0]);
                exec(q);
            }
            written += lines;
        }
    });
    prepared(c, sql, [&](QSqlQuery& q) {
        for (int month = 1; month <= 12; ++month)
            for (int i = 0; i < 10; ++i) {
                q.bindValue(0, kYear);
                q.bindValue(1, month);
                q.bindValue(2, 9990 + i);
                q.bindValue(3, 1);
                q.bindValue(4, QDate(kYear, month, 1 + i).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
                q.bindValue(5, fixed);
                q.bindValue(6, QStringLiteral("固定"));
                q.bindValue(7, qlonglong(100));
                q.bindValue(8, 0);
                q.bindValue(9, detail[0]);
                exec(q);
            }
    });
    tr.commit();
    c.exec(QStringLiteral("analyze"));
    return all;
}

double medianMs(int runs, const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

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
    openBenchSet(c, dir.path());

    QElapsedTimer t;
    t.start();
    const QStringList all = makeSet(c, lineCount);
    std::printf("set: %d lines, %lld accounts, built in %.1f s; %d cores\n", lineCount, qlonglong(all.size()),
                double(t.elapsed()) / 1000.0, QThread::idealThreadCount());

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
