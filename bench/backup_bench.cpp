// Times restoring a backup of 50,000 voucher lines (or as many as the first
// argument says) over an open set, and backing that set up again, on the
// embedded engine or on the PostgreSQL server of a base connection string
// given as the second argument (one ending in "Initial Catalog=", such as
// KESTREL_TEST_PG of scripts/test_pg.sh).
// Run: build/benchbin/backup_bench [lines [base connection string]]

#include "benchset.h"
#include "connection.h"
#include "dialect.h"
#include "engine.h"
#include "schema.h"
#include "setfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A container of the empty schema with one settings row, the administrator
// and `lines` lines of 2024.
bool writeSource(const QString& path, int lines, QString* error) {
    QString seed = QStringLiteral(
        "INSERT INTO ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3) VALUES (2024, 1, 2024, 3, 4, 2, "
        "2);"
        "INSERT INTO czyxx (id, name) VALUES (1, '管理员');"
        "INSERT INTO iteminfo (itembm, itemmc, zl, jhd, kmjc) VALUES ('1002', '银行存款', 1, 1, 1);"
        "INSERT INTO accountcount (itembm, kjnf) VALUES ('1002', 2024);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, zd, fhbz, fh) "
        "SELECT 2024, 3, 1 + i / 2, 1 + i % 2, '2024-03-10 00:00:00', '1002', '摘要', "
        "i % 2 * 123, (1 - i % 2) * 123, '张三', 1, '李四' FROM n;");
    return schema::writeSetFile(path, QStringLiteral("BENCH"), QStringLiteral("0"), {seed.arg(lines)},
                                QDateTime::currentDateTimeUtc(), error);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    try {
        const int lines = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50000;
        db::Connection set;
        if (argc > 2) {
            const QString base = QString::fromLocal8Bit(argv[2]);
            db::Connection master(base + QStringLiteral("master"));
            master.open();
            if (master.engine().databaseExists(master, QStringLiteral("BENCH")))
                master.engine().dropDatabase(master, QStringLiteral("BENCH"));
            master.engine().createDatabase(master, QStringLiteral("BENCH"));
            set.setConnectionString(base + QStringLiteral("BENCH"));
            set.open();
        } else {
            openBenchSet(set, dir.path());
        }
        QString error;
        const QString source = QDir(dir.path()).filePath(QStringLiteral("source.bak"));
        if (!writeSource(source, lines, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        if (!schema::restoreBackupFile(source, set.database(), &error)) {
            std::fprintf(stderr, "restore: %s\n", qPrintable(error));
            return 1;
        }
        const qint64 restoreMs = t.elapsed();
        t.restart();
        {
            db::ReadSnapshot snapshot(set);
            if (!schema::writeBackupFile(
                    set.database(), QDir(dir.path()).filePath(QStringLiteral("again.bak")),
                    QStringLiteral("BENCH"), QStringLiteral("0"), QDateTime::currentDateTimeUtc(), &error)) {
                std::fprintf(stderr, "backup: %s\n", qPrintable(error));
                return 1;
            }
        }
        std::printf("%s: restore %d lines %lld ms, back up again %lld ms (%lld lines)\n",
                    qPrintable(set.engine().provider()), lines, restoreMs, t.elapsed(),
                    set.scalar(QStringLiteral("select count(*) from account")).toLongLong());
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
