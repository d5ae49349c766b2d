// Times the opening figures on the embedded engine over a chart of 4,220
// accounts of four levels with their balance rows: reading the year's rows
// with their chart attributes, the trial check, and writing one edited row.
// Run: build/benchbin/openings_bench [level-1 accounts]   (default 20, each
// with 210 accounts below it)

#include "bench/benchset.h"
#include "core/dm1pas.h"
#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/syspublic.h"
#include "ledger/base/openings.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int topAccounts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    // The data module tells the data layer which columns hold amounts.
    Tdm1 dm;
    QTemporaryDir dir;
    if (!dir.isValid() || topAccounts <= 0 || topAccounts > 8999) {
        std::fprintf(stderr, "usage: openings_bench [level-1 accounts, 1..8999]\n");
        return 2;
    }
    try {
        db::Connection c;
        openBenchSet(c, dir.path());
        c.beginTransaction();
        for (const QString& s : schema::createTablesSql(schema::setTables(), schema::SqliteDialect()))
            c.exec(s);
        // Level-1 accounts with 10 children each, 5 grandchildren each, 3
        // detail accounts under each of those; every summary account holds
        // the sum of its sub-accounts, so the check walks the whole chart.
        const auto add = [&c](const QString& code, int level, qint64 cents) {
            c.exec(
                QStringLiteral("insert into iteminfo (itembm, itemmc, zl, jhd, kmjc) values (?, ?, 1, 1, ?)"),
                {code, QStringLiteral("科目") + code, level});
            c.exec(QStringLiteral("insert into accountcount (itembm, kjnf, ncye) values (?, 2024, ?)"),
                   {code, cents});
        };
        const auto seg = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        for (int a = 1; a <= topAccounts; ++a) {
            const QString l1 = QString::number(1000 + a);
            add(l1, 1, 10 * 5 * 3 * 100);
            for (int b = 1; b <= 10; ++b) {
                add(l1 + seg(b), 2, 5 * 3 * 100);
                for (int d = 1; d <= 5; ++d) {
                    add(l1 + seg(b) + seg(d), 3, 3 * 100);
                    for (int e = 1; e <= 3; ++e)
                        add(l1 + seg(b) + seg(d) + seg(e), 4, 100);
                }
            }
        }
        c.commit();

        SysPublic state;
        state.code_len = {4, 2, 2, 2, 0, 0};
        const ledger::CodeLevels levels(state.code_len);
        ledger::OpeningRows rows(c);
        QElapsedTimer t;
        t.start();
        rows.open(2024);
        const qint64 openMs = t.elapsed();
        t.restart();
        const ledger::OpeningCheck check = rows.check(levels);
        const qint64 checkMs = t.elapsed();
        rows.rows().setRecNo(rows.rows().recordCount() / 2);
        rows.rows().setValue(QStringLiteral("ljjf"), QVariant::fromValue(Money::fromCents(5)));
        rows.rows().post();
        t.restart();
        rows.write();
        const qint64 writeMs = t.elapsed();
        std::printf("read %d balance rows with their accounts: %lld ms\n", rows.rows().recordCount(), openMs);
        std::printf("trial check over them:                 %lld ms (%s)\n", checkMs, qPrintable(check.text));
        std::printf("write one edited row:                  %lld ms\n", writeMs);
        return check.kind == ledger::WalkResult::Unbalanced ? 0 : 1;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
