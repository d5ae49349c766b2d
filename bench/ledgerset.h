#pragma once
// The large set of the ledger and print benchmarks: 2,000 accounts (100
// level-1 accounts of 19 sub-accounts each) with balance rows, and voucher
// lines over 12 months, ten lines a voucher.

#include "bench/benchset.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

#include <sys/resource.h>

#include <cstdlib>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

inline constexpr int kYear = 2026;
inline const std::array<qint32, 6> kLevels{4, 2, 0, 0, 0, 0};

// Every account code of the set, in code order.
inline QStringList setAccounts(db::Connection& c) {
    QStringList all;
    QSqlQuery q(c.database());
    q.exec(QStringLiteral("select itembm from iteminfo order by itembm"));
    while (q.next())
        all << q.value(0).toString();
    return all;
}

// Fills the set; returns every account code in code order.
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
    {
        BulkInsert chart(c, QStringLiteral("insert into iteminfo (parent, itembm, itemmc, zl, jhd, kmjc)"),
                         6);
        BulkInsert balances(c, QStringLiteral("insert into accountcount (itembm, kjnf, ncye)"), 3);
        for (const QString& a : all) {
            chart.add({-1, a, QStringLiteral("科目") + a, 1, a.startsWith(QStringLiteral("10")) ? 1 : 0,
                       a.size() == 4 ? 1 : 2});
            balances.add({a, kYear, qlonglong(100000)});
        }
    }
    QRandomGenerator rnd(7);
    const int perMonth = lineCount / 12;
    const QString head =
        QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, "
                       "dfje, wbjf, wbdf, jzbz, fhbz, dfkm)");
    {
        BulkInsert lines(c, head, 14);
        int written = 0;
        for (int month = 1; month <= 12; ++month) {
            const int count = month == 12 ? lineCount - written : perMonth;
            for (int i = 0; i < count; ++i) {
                const int pzbh = 1 + i / 10;
                const int pzfl = 1 + i % 10;
                const QDate rq(kYear, month, 1 + (pzbh * 28) / (count / 10 + 1));
                const qlonglong cents = 100 + qlonglong(rnd.bounded(1000000));
                const bool debit = pzfl <= 5;
                lines.add({kYear, month, pzbh, pzfl, rq.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                           detail[int(rnd.bounded(qsizetype(detail.size())))],
                           QStringLiteral("摘要 %1").arg(pzbh), debit ? cents : 0, debit ? 0 : cents, 0, 0, 1,
                           1, detail[0]});
            }
            written += count;
        }
        for (int month = 1; month <= 12; ++month)
            for (int i = 0; i < 10; ++i)
                lines.add({kYear, month, 9990 + i, 1,
                           QDate(kYear, month, 1 + i).toString(QStringLiteral("yyyy-MM-dd 00:00:00")), fixed,
                           QStringLiteral("固定"), qlonglong(100), 0, 0, 0, 1, 1, detail[0]});
    }
    // The statistics the program keeps itself, as the posting of a month
    // leaves them (nothing on a server).
    c.engine().refreshStatistics(c);
    tr.commit();
    // A server's own vacuum would soon have visited a table this size: the
    // figures are those of a set in that state from the first run on.
    if (c.parsed().provider().compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0)
        c.exec(QStringLiteral("vacuum analyze"));
    return all;
}

// 50 departments on two levels (40 detail departments), 50 projects and
// 200 accounts flagged for both (the ten level-1 accounts 1001..1010 and
// their 190 sub-accounts); the lines of the flagged accounts (about a tenth
// of all) carry a department and a project, each flagged detail account has
// an opening in ten departments and ten projects.
inline void addDimensions(db::Connection& c) {
    db::Transaction tr(c);
    // A set kept from an earlier run (KESTREL_BENCH_KEEP) gets them afresh.
    for (const char* table : {"bmbm", "xmbm", "bmqc", "xmqc"})
        c.exec(QStringLiteral("delete from ") + QLatin1String(table));
    QStringList subDepartments, projects, flagged;
    for (int top = 1; top <= 10; ++top) {
        const QString t = QStringLiteral("%1").arg(top, 2, 10, QLatin1Char('0'));
        c.exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, ?, ?)"), {t, "部门" + t});
        for (int sub = 1; sub <= 4; ++sub) {
            const QString s = t + QStringLiteral("%1").arg(sub, 2, 10, QLatin1Char('0'));
            c.exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, ?, ?)"),
                   {s, "部门" + s});
            subDepartments << s;
        }
    }
    for (int p = 1; p <= 50; ++p) {
        const QString code = QStringLiteral("P%1").arg(p, 3, 10, QLatin1Char('0'));
        c.exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"), {code, "项目" + code});
        projects << code;
    }
    // The ten level-1 accounts 1001..1010 and their 190 sub-accounts.
    c.exec(
        QStringLiteral("update iteminfo set bmhs = 1, xmhs = 1 where itembm >= '1001' and itembm < '1011'"));
    const int spread = 40;
    for (int i = 0; i < spread; ++i)
        c.exec(
            QStringLiteral("update account set bmbm = ?, xmbm = ? where itembm >= '1001' and itembm < '1011' "
                           "and pzbh % 40 = ?"),
            {subDepartments[i], projects[i], i});
    db::Reader accounts(c, QStringLiteral("select itembm from iteminfo where bmhs = 1 order by itembm"));
    while (accounts.next())
        flagged << accounts.text(0);
    for (const QString& a : flagged) {
        if (a.size() == 4)
            continue;
        for (int i = 0; i < spread; i += 4) {
            c.exec(QStringLiteral("insert into bmqc (kjnf, itembm, bmbm, qcye) values (?, ?, ?, 5000)"),
                   {kYear, a, subDepartments[i]});
            c.exec(QStringLiteral("insert into xmqc (kjnf, itembm, xmbm, qcye) values (?, ?, ?, 5000)"),
                   {kYear, a, projects[i]});
        }
    }
    // As the posting of those lines would leave the statistics.
    c.engine().refreshStatistics(c);
    tr.commit();
}

// The processor time (user and system) that the server's processes for a
// connection have used so far, in milliseconds: its own and that of its
// reader connection once it has one (a list read as it is shown reads
// there). On a busy machine the client's own processor time leaves out what
// a server engine does for it. Always 0 on the embedded engine, whose work
// is the client's, and for a server whose processes this machine does not
// show (parallel workers of a query are processes of their own and are not
// counted either).
class ServerClock {
public:
    explicit ServerClock(db::Connection& c) : m_connection(c) {
        m_server = c.parsed().provider().compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
    }
    double ms() const {
        if (!m_server)
            return 0;
        // The processes of this database, asked on the connection itself
        // (its reader may be in the middle of a read).
        db::Reader pids(
            m_connection,
            QStringLiteral("select pid from pg_stat_activity where datname = current_database()"));
        double total = 0;
        while (pids.next()) {
            QFile f(QStringLiteral("/proc/%1/schedstat").arg(pids.integer(0)));
            // The first figure is the time run on a processor, in nanoseconds.
            if (f.open(QIODevice::ReadOnly))
                total += double(f.readAll().split(' ').value(0).toLongLong()) / 1e6;
        }
        return total;
    }

private:
    db::Connection& m_connection;
    bool m_server = false;
};

// Makes every voucher of the set balance, and stores its debit total and line
// count on each of its lines, as the voucher save does (a restore refuses a
// file whose vouchers do not): the last line of each voucher takes the
// difference of the others. The count of lines stays. Runs only when some
// voucher is off, so a kept set is checked with one read.
inline void balanceVouchers(db::Connection& c) {
    const QString off = QStringLiteral(
        "select count(*) from (select 1 from account group by kjnf, kjyf, pzbh having sum(jfje) <> "
        "sum(dfje) or min(total) <> max(total) or min(total) <> sum(jfje) or min(linecount) is null or "
        "min(linecount) <> count(*) or max(linecount) <> count(*)) v");
    if (c.scalar(off).toLongLong() == 0)
        return;
    db::Transaction tr(c);
    c.exec(QStringLiteral("create temporary table bench_last as select kjnf, kjyf, pzbh, count(*) as n, "
                          "max(pzfl) as last from account group by kjnf, kjyf, pzbh"));
    // Each voucher's sums without its last line.
    c.exec(QStringLiteral(
        "create temporary table bench_rest as select a.kjnf, a.kjyf, a.pzbh, v.n, v.last, "
        "sum(case when a.pzfl = v.last then 0 else a.jfje end) as d, "
        "sum(case when a.pzfl = v.last then 0 else a.dfje end) as c from account a join bench_last v on "
        "a.kjnf = v.kjnf and a.kjyf = v.kjyf and a.pzbh = v.pzbh group by a.kjnf, a.kjyf, a.pzbh, v.n, "
        "v.last"));
    c.exec(QStringLiteral(
        "update account set "
        "jfje = case when account.pzfl = r.last then (case when r.d < r.c then r.c - r.d else 0 end) "
        "else account.jfje end, "
        "dfje = case when account.pzfl = r.last then (case when r.d < r.c then 0 else r.d - r.c end) "
        "else account.dfje end, "
        "total = case when r.d < r.c then r.c else r.d end, linecount = r.n "
        "from bench_rest r where account.kjnf = r.kjnf and account.kjyf = r.kjyf and account.pzbh = r.pzbh"));
    c.exec(QStringLiteral("drop table bench_rest"));
    c.exec(QStringLiteral("drop table bench_last"));
    tr.commit();
}

// The medians of the runs' wall-clock and processor (user and system) times
// in milliseconds, the client's and, with a clock, its server's: on a busy
// machine the processor time says better what a run costs.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
    double serverMs = 0;
};
inline Timing medianTimes(int runs, const std::function<void()>& run, const ServerClock* server = nullptr) {
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    std::vector<double> cpuMs, serverMs;
    const double wall = medianMs(runs, [&] {
        const double before = cpu();
        const double serverBefore = server ? server->ms() : 0;
        run();
        cpuMs.push_back(cpu() - before);
        serverMs.push_back(server ? server->ms() - serverBefore : 0);
    });
    std::sort(cpuMs.begin(), cpuMs.end());
    std::sort(serverMs.begin(), serverMs.end());
    return {wall, cpuMs[cpuMs.size() / 2], serverMs[serverMs.size() / 2]};
}

// The medians of runs timed one by one (each a Timing of one run), field by field.
inline Timing medianOf(const std::vector<Timing>& runs) {
    const auto median = [&](double Timing::*field) {
        std::vector<double> v;
        for (const Timing& t : runs)
            v.push_back(t.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(&Timing::wallMs), median(&Timing::cpuMs), median(&Timing::serverMs)};
}

// "median 12.3 ms, processor 4.5 ms" and, with a server, its processor time.
inline QByteArray timingText(const Timing& t, const char* median = "median") {
    QByteArray out = QByteArray(median) + ' ' + QByteArray::number(t.wallMs, 'f', 1) + " ms, processor " +
                     QByteArray::number(t.cpuMs, 'f', 1) + " ms";
    if (t.serverMs > 0)
        out += ", server " + QByteArray::number(t.serverMs, 'f', 1) + " ms";
    return out;
}

// Makes the set of `lineCount` lines on `engine` (kept from an earlier run
// under KESTREL_BENCH_KEEP=1), opens `c` on it and says how long that took;
// the codes of every account.
inline QStringList openBenchLedger(db::Connection& c, const BenchEngine& engine, int lineCount) {
    const bool kept = openLedgerSet(c, engine, lineCount + 120);
    QElapsedTimer t;
    t.start();
    const QStringList all = kept ? setAccounts(c) : makeSet(c, lineCount);
    std::printf("%s: %d lines, %lld accounts, built in %.1f s; %d cores\n", qPrintable(engine.name),
                lineCount, qlonglong(all.size()), double(t.elapsed()) / 1000.0, benchCores());
    return all;
}

// The same on the embedded engine in `folder`.
inline QStringList openLedgerSet(db::Connection& c, const QString& folder, int lineCount) {
    return openBenchLedger(c, benchEngines(folder).first(), lineCount);
}

// The machine's load average over the last minute, which the figures of a
// busy machine should be read beside.
inline double loadAverage() {
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}
