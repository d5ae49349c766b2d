// Times the recalculation of one month of salaries on the embedded engine:
// 2,000 employees in service over 20 departments, 44 items in use of which
// 40 carry a formula (20 additions, 20 deductions, each over typed items and
// the items before it), and the three totals by default.
// Run: build/benchbin/payroll_bench [employees]   (default 2000)

#include "bench/benchset.h"
#include "core/dm1pas.h"
#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/syspublic.h"
#include "payroll/salarydata.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 from toInt, which the range check below turns into the usage
    // message and exit code 2.
    const int employees = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    // The data module tells the data layer which columns hold amounts.
    Tdm1 dm;
    QTemporaryDir dir;
    // The upper bound keeps employee numbers within the five digits they are padded to further
    // down; 100000 would need six.
    if (!dir.isValid() || employees <= 0 || employees > 99999) {
        std::fprintf(stderr, "usage: payroll_bench [employees, 1..99999]\n");
        return 2;
    }
    try {
        db::Connection c;
        openBenchSet(c, dir.path());
        // All setup runs in one transaction committed before the timer starts, so building the set
        // is never part of the measured time.
        c.beginTransaction();
        for (const QString& s : schema::createTablesSql(schema::setTables(), schema::SqliteDialect()))
            c.exec(s);
        c.exec(QStringLiteral("insert into ztxx (qykjnf, qykjyf, kjnf, kjyf) values (2024, 1, 2024, 3)"));
        // Ids 1 to 3 hold the three totals with field_id equal to id; the deduction formulas refer
        // to 应发合计 by name.
        c.exec(QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz) values "
                              "(1, '应发合计', 1, 1), (2, '应扣合计', 2, 1), (3, '实发合计', 3, 1)"));
        // Four typed items, then 20 additions and 20 deductions with formulas.
        int id = 4;
        // The lambda takes id by reference and uses it as both id and field_id before incrementing
        // it. The typed items therefore get 4 to 7, the additions 8 to 27 and the deductions 28 to
        // 47. An empty formula is stored as null.
        const auto item = [&](const QString& name, const char* kind, const QString& formula) {
            c.exec(
                QStringLiteral(
                    "insert into gz_xm (id, xmmc, field_id, sybz, zjbz, exp) values (?, ?, ?, 1, ?, ?)"),
                {id, name, id, QString::fromUtf8(kind), formula.isEmpty() ? QVariant() : QVariant(formula)});
            ++id;
        };
        for (const char* typed : {"基本工资", "岗位工资", "工龄", "缺勤天数"})
            item(QString::fromUtf8(typed), "增项", QString());
        // QChar(u'甲' + i) names each item by the code point i places after 甲. Every addition after
        // the first refers to the one before it, giving a chain of 20. For i = 2 the formula is
        // the previous allowance plus 岗位工资/3, times 1.01.
        for (int i = 1; i <= 20; ++i)
            item(QStringLiteral("津贴%1").arg(QChar(u'甲' + i)), "增项",
                 i == 1 ? QStringLiteral("基本工资*0.05+工龄*10")
                        : QStringLiteral("(津贴%1+岗位工资/%2)*1.01").arg(QChar(u'甲' + i - 1)).arg(i + 1));
        for (int i = 1; i <= 20; ++i)
            item(QStringLiteral("扣款%1").arg(QChar(u'甲' + i)), "减项",
                 i == 1 ? QStringLiteral("应发合计*0.08+缺勤天数*基本工资/21.75")
                        : QStringLiteral("扣款%1*0.5+应发合计/%2").arg(QChar(u'甲' + i - 1)).arg(100 + i));
        for (int e = 1; e <= employees; ++e) {
            const QString number = QStringLiteral("%1").arg(e, 5, 10, QLatin1Char('0'));
            // Departments run 01 to 20: e = 19 gives 20, and e = 20 wraps to 01.
            const QString department = QStringLiteral("%1").arg(e % 20 + 1, 2, 10, QLatin1Char('0'));
            c.exec(QStringLiteral("insert into gz_ygzd (ygbh, name, bmbm, zz) values (?, ?, ?, 1)"),
                   {number, QStringLiteral("员工") + number, department});
            // je4 to je7 are filled in the same order as the four typed items, whose field_id
            // values are 4 to 7. The first two are given in cents and the last two as whole units.
            c.exec(QStringLiteral("insert into gz_data (nian, yue, ygbh, bmbm, je4, je5, je6, je7) "
                                  "values (2024, 3, ?, ?, ?, ?, ?, ?)"),
                   {number, department, QVariant::fromValue(Money::fromCents(300000 + e * 17)),
                    QVariant::fromValue(Money::fromCents(80000)),
                    QVariant::fromValue(Money::fromUnits(e % 30)),
                    QVariant::fromValue(Money::fromUnits(e % 3))});
        }
        c.commit();

        // The recalculation checks the operator's right itself.
        sys().rights = right_flag::all;
        QElapsedTimer t;
        t.start();
        const payroll::RecalcOutcome first = payroll::recalculate_month(c, 2024, 3);
        const qint64 firstMs = t.elapsed();
        t.restart();
        // The second run recalculates the month just computed, so it times the case where no
        // result changes.
        const payroll::RecalcOutcome again = payroll::recalculate_month(c, 2024, 3);
        const qint64 againMs = t.elapsed();
        // Both messages are printed together, so a failure of either run is reported with whatever
        // text each run returned.
        if (!first.ok() || !again.ok()) {
            std::fprintf(stderr, "%s%s\n", qPrintable(first.message), qPrintable(again.message));
            return 1;
        }
        const QString net = c.scalar(QStringLiteral("select sum(je3) from gz_data")).toString();
        std::printf("recalculate %d employees, 40 formula items: %lld ms\n", employees, firstMs);
        std::printf("the same month again (nothing changes):      %lld ms\n", againMs);
        std::printf("net pay of the month, in cents: %s\n", qPrintable(net));
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
