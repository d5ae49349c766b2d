// Times a batch write of 10,000 cached voucher lines through applyUpdates()
// (one transaction, statements prepared once) and reading them back.
// Run: build/benchbin/db_bench [rows]

#include "bench/benchset.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace db;

// Fills the cache of a batch-optimistic query with `rows` voucher lines, writes them with one
// applyUpdates, reads them back summing debits and credits, and prints the time of each phase; the
// exit code is 0 only when the read-back count equals `rows`.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    // A temporary folder that cannot be made, or a row count of zero or less (including text that
    // does not read as a number), ends with exit code 2.
    if (!dir.isValid() || rows <= 0) {
        std::fprintf(stderr, "usage: db_bench [rows]\n");
        return 2;
    }
    try {
        Connection conn;
        openBenchSet(conn, dir.path());
        // Declares the two amount columns as money, the columns set from Money values below and
        // read back with asMoney.
        conn.kinds().setMoney({"jfje", "dfje"});
        conn.exec(QStringLiteral(
            "create table account (id integer primary key autoincrement, kjnf integer not null, "
            "kjyf integer not null, pzbh integer not null, pzfl integer not null, "
            "rq datetime, itembm varchar(20), pzzy varchar(100), "
            "jfje integer not null default 0, dfje integer not null default 0, "
            "unique (kjnf, kjyf, pzbh, pzfl))"));

        Query q(&conn);
        q.setLockType(LockType::BatchOptimistic);
        // A condition no row meets opens an empty result whose columns the appends fill, without
        // reading any stored line.
        q.setSql(QStringLiteral("select * from account where 1=2"));
        q.open();
        QElapsedTimer timer;
        timer.start();
        const QDateTime day(QDate(2024, 3, 15), QTime());
        for (int i = 0; i < rows; ++i) {
            q.append();
            q.setValue(QStringLiteral("kjnf"), 2024);
            q.setValue(QStringLiteral("kjyf"), 3);
            q.setValue(QStringLiteral("pzbh"), i / 4 + 1);
            q.setValue(QStringLiteral("pzfl"), i % 4 + 1);
            q.setValue(QStringLiteral("rq"), day);
            // Account codes cycle through 100200 to 100249; i = 57 gives 100207.
            q.setValue(QStringLiteral("itembm"),
                       QStringLiteral("1002%1").arg(i % 50, 2, 10, QLatin1Char('0')));
            q.setValue(QStringLiteral("pzzy"), QStringLiteral("收到货款"));
            // Even rows carry a debit, odd rows a credit, of 12345 + i cents.
            q.setValue(i % 2 ? QStringLiteral("dfje") : QStringLiteral("jfje"),
                       QVariant::fromValue(Money::fromCents(12345 + i)));
        }
        q.post();
        // restart() returns the time so far and starts again, so each figure covers only its own
        // phase.
        const qint64 fillMs = timer.restart();
        q.applyUpdates();
        const qint64 writeMs = timer.restart();

        Query r(&conn);
        r.setSql(
            QStringLiteral("select * from account where kjnf = :kjnf and kjyf = :kjyf order by pzbh, pzfl"));
        r.setParam(QStringLiteral("kjnf"), 2024);
        r.setParam(QStringLiteral("kjyf"), 3);
        r.open();
        Money debit, credit;
        for (r.first(); !r.eof(); r.next()) {
            debit += r.asMoney(QStringLiteral("jfje"));
            credit += r.asMoney(QStringLiteral("dfje"));
        }
        // The read figure covers opening the query and walking every row.
        const qint64 readMs = timer.elapsed();

        QTextStream out(stdout);
        out << "rows: " << r.recordCount() << "\n"
            << "fill cache:          " << fillMs << " ms\n"
            << "applyUpdates (1 tx): " << writeMs << " ms\n"
            << "read back and sum:   " << readMs << " ms\n"
            << "debit " << debit.toString() << ", credit " << credit.toString() << "\n";
        return r.recordCount() == rows ? 0 : 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "db_bench: %s\n", qPrintable(e.message()));
        return 1;
    }
}
