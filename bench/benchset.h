#pragma once
// The databases every benchmark runs on: a fresh embedded set in a folder of
// its own, and, when KESTREL_BENCH_PG names a PostgreSQL server (a base
// string ending in "Initial Catalog=", such as the KESTREL_TEST_PG that
// scripts/test_pg.sh exports), a fresh set on that server too.
//
//   source scripts/test_pg.sh && pg_start && KESTREL_BENCH_PG=$KESTREL_TEST_PG build/benchbin/rules_bench;
//   pg_stop

#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/schema/setfile.h"
#include "platform/db/connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

struct BenchEngine {
    QString name; // "sqlite" or "postgresql"
    QString base; // ending in "Initial Catalog="
};

// The embedded engine in `folder` (in KESTREL_BENCH_DIR when it is set),
// then the server of KESTREL_BENCH_PG; KESTREL_BENCH_ENGINES=postgresql (or
// sqlite) keeps only that one, for a profile of one engine.
inline QList<BenchEngine> benchEngines(const QString& folder) {
    const QString dir = qEnvironmentVariable("KESTREL_BENCH_DIR", folder);
    QList<BenchEngine> out{{QStringLiteral("sqlite"),
                            QStringLiteral("Provider=sqlite;Data Source=%1;Initial Catalog=").arg(dir)}};
    const QString pg = qEnvironmentVariable("KESTREL_BENCH_PG");
    if (!pg.isEmpty())
        out << BenchEngine{QStringLiteral("postgresql"), pg};
    const QString only = qEnvironmentVariable("KESTREL_BENCH_ENGINES");
    if (!only.isEmpty())
        out.removeIf([&](const BenchEngine& e) { return !only.contains(e.name); });
    return out;
}

// Runs `run` on each engine of benchEngines(folder) in turn; the exit code
// of a benchmark (1, with the message, when the database refuses).
inline int runOnEngines(const QString& folder, const std::function<void(const BenchEngine&)>& run) {
    try {
        for (const BenchEngine& engine : benchEngines(folder))
            run(engine);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

// Makes the empty database "BENCH" in `folder` and opens `set` on it.
inline void openBenchSet(db::Connection& set, const QString& folder) {
    const QString base = QStringLiteral("Provider=sqlite;Data Source=%1;Initial Catalog=").arg(folder);
    {
        db::Connection master(base + QStringLiteral("master"));
        master.open();
        master.engine().createDatabase(master, QStringLiteral("BENCH"));
    }
    set.setConnectionString(base + QStringLiteral("BENCH"));
    set.open();
}

// Makes the set database `name` on the engine's server, replacing one left
// from an earlier run, and opens `set` on it with the set's tables. With
// KESTREL_BENCH_KEEP=1 a set of `lines` voucher lines left by an earlier run
// is kept instead (true), so that a large set is made once for many runs.
// The benchmarks of the large ledger set share "BENCH"; the others have
// names of their own, so as not to replace it.
inline bool openLedgerSet(db::Connection& set, const BenchEngine& engine, qint64 lines = -1,
                          const QString& name = QStringLiteral("BENCH")) {
    {
        db::Connection master(engine.base + QStringLiteral("master"));
        master.open();
        if (master.engine().databaseExists(master, name)) {
            if (lines >= 0 && qEnvironmentVariable("KESTREL_BENCH_KEEP") == QLatin1String("1")) {
                set.setConnectionString(engine.base + name);
                set.open();
                if (set.scalar(QStringLiteral("select count(*) from account")).toLongLong() == lines)
                    return true;
                set.close();
            }
            master.engine().dropDatabase(master, name);
        }
        master.engine().createDatabase(master, name);
    }
    set.setConnectionString(engine.base + name);
    set.open();
    db::Transaction tx(set);
    for (const QString& sql :
         schema::createTablesSql(schema::setTables(), schema::dialectFor(set.database())))
        set.exec(sql);
    tx.commit();
    return false;
}

// Rows written many at a time: one insert statement per `batch` rows,
// prepared once, so a large set is made as fast on a server as on the
// embedded engine.
class BulkInsert {
public:
    BulkInsert(db::Connection& c, const QString& head, int columns, int batch = 100)
        : m_c(c), m_head(head), m_columns(columns), m_batch(batch) {}
    ~BulkInsert() { flush(); }
    void add(const QVariantList& row) {
        m_values << row;
        if (++m_rows == m_batch)
            flush();
    }
    void flush() {
        if (m_rows == 0)
            return;
        if (m_rows == m_batch) {
            if (!m_full)
                m_full = prepare(m_rows);
            run(*m_full);
        } else {
            run(*prepare(m_rows));
        }
    }

private:
    std::unique_ptr<QSqlQuery> prepare(int rows) const {
        QStringList one(m_columns, QStringLiteral("?"));
        const QString tuple = u'(' + one.join(u',') + u')';
        const QString sql = m_head + QStringLiteral(" values ") + QStringList(rows, tuple).join(u',');
        auto q = std::make_unique<QSqlQuery>(m_c.database());
        db::Connection::check(q->prepare(sql), *q, m_head);
        return q;
    }
    void run(QSqlQuery& q) {
        for (int i = 0; i < m_values.size(); ++i)
            q.bindValue(i, m_values[i]);
        db::Connection::check(q.exec(), q, m_head);
        m_values.clear();
        m_rows = 0;
    }

    db::Connection& m_c;
    QString m_head;
    int m_columns;
    int m_batch;
    int m_rows = 0;
    QVariantList m_values;
    std::unique_ptr<QSqlQuery> m_full;
};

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

// The process's peak resident memory so far, in MB.
inline long peakRssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

// Lets the peak-memory figure of what follows start from the present use.
inline void resetPeakRss() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline int benchCores() {
    return QThread::idealThreadCount();
}
