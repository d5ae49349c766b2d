#pragma once
// The set the ledger benchmarks time: 2,000 accounts (100 level-1 accounts
// of 19 sub-accounts each), voucher lines over 12 months (ten lines a
// voucher), balance rows for every account; and the median of timed runs.

#include "benchset.h"
#include "connection.h"
#include "dialect.h"
#include "schema.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchset {

constexpr int kYear = 2026;
const std::array<qint32, 6> kLevels{4, 2, 0, 0, 0, 0};

inline void prepared(db::Connection& c, const QString& sql, const std::function<void(QSqlQuery&)>& fill) {
    QSqlQuery q(c.database());
    db::Connection::check(q.prepare(sql), q, sql);
    fill(q);
}

inline void exec(QSqlQuery& q) {
    db::Connection::check(q.exec(), q, QStringLiteral("insert"));
}

inline QStringList makeSet(db::Connection& c, int lineCount) {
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

inline double medianMs(int runs, const std::function<void()>& run) {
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

// The medians of the runs' wall-clock and processor (user and system) times
// in milliseconds: on a busy machine the processor time says better what a
// run costs.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};
inline Timing medianTimes(int runs, const std::function<void()>& run) {
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    std::vector<double> cpuMs;
    const double wall = medianMs(runs, [&] {
        const double before = cpu();
        run();
        cpuMs.push_back(cpu() - before);
    });
    std::sort(cpuMs.begin(), cpuMs.end());
    return {wall, cpuMs[cpuMs.size() / 2]};
}

// Makes the set of `lineCount` lines in `folder`, opens `c` on it and says
// how long that took; the codes of every account.
inline QStringList openLedgerSet(db::Connection& c, const QString& folder, int lineCount) {
    openBenchSet(c, folder);
    QElapsedTimer t;
    t.start();
    const QStringList all = makeSet(c, lineCount);
    std::printf("set: %d lines, %lld accounts, built in %.1f s; %d cores\n", lineCount, qlonglong(all.size()),
                double(t.elapsed()) / 1000.0, QThread::idealThreadCount());
    return all;
}

} // namespace benchset
