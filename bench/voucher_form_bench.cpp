// Times the voucher form with a 1,000-line voucher on the embedded engine:
// saving it from the form, opening it again in the form, and refreshing the
// footer sums after one amount changed (and after 平衡, which sums all lines).
// Run: build/benchbin/voucher_form_bench [lines]   (default 1000)

#include "bench/benchset.h"
#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/syspublic.h"
#include "ledger/voucher/voucherlinemodel.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledger;

// Exits with 0 only when the save wrote exactly one account row per voucher line; a row mismatch
// or any thrown std::exception gives 1, and bad arguments give 2.
int main(int argc, char** argv) {
    // This has to happen before QApplication is built so the form can be shown with no display; a
    // platform the caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An even number of lines, debit and credit by turns.
    const int lineCount = (argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000) / 2 * 2;
    QTemporaryDir dir;
    // The line count is rounded down to even, so an argument of 1, or text that toInt turns into
    // 0, reaches 0 and is refused; "7" becomes 6.
    if (!dir.isValid() || lineCount <= 0) {
        std::fprintf(stderr, "usage: voucher_form_bench [lines, at least 2]\n");
        return 2;
    }
    try {
        db::Connection c;
        openBenchSet(c, dir.path());

        SysPublic& s = sys();
        // These level lengths match the kmcd values in the ztxx row below: level-1 codes have 4
        // digits and details add 2, as in 1001 and 100101.
        s.code_len = {4, 2, 0, 0, 0, 0};
        s.setCurrentPeriod(2024, 3);
        s.operator_name = QStringLiteral("张三");
        s.right_entry = QStringLiteral("1");
        s.rights = right_flag::all;
        c.beginTransaction();
        for (const QString& sql : schema::createTablesSql(schema::setTables(), schema::SqliteDialect()))
            c.exec(sql);
        c.exec(QStringLiteral(
            "insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
            "values (2024, 1, 2024, 3, 4, 2, 0, 0, 0, 0)"));
        // Ten level-1 accounts (1001..1010) of 50 details each give 500 detail codes; voucher
        // lines take them in turn, so 1,000 lines use each one twice.
        QStringList details;
        for (int a = 1; a <= 10; ++a) {
            const QString top = QString::number(1000 + a);
            c.exec(
                QStringLiteral("insert into iteminfo (itembm, itemmc, zl, jhd, kmjc) values (?, ?, 1, 1, 1)"),
                {top, QStringLiteral("科目") + top});
            for (int b = 1; b <= 50; ++b) {
                const QString code = top + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
                c.exec(QStringLiteral(
                           "insert into iteminfo (itembm, itemmc, zl, jhd, kmjc) values (?, ?, 1, 1, 2)"),
                       {code, QStringLiteral("明细") + code});
                details << code;
            }
        }
        c.commit();

        s.open_mode = Tzw_kjpz::voucher_mode_new;
        Tzw_kjpz form(&c);
        form.show();
        form.clearLines();
        for (int i = 0; i < lineCount; ++i) {
            VoucherLine l;
            l.itembm = details[i % details.size()];
            l.pzzy = QStringLiteral("摘要");
            (i % 2 ? l.dfje : l.jfje) = Money::fromCents(1000 + i / 2);
            form.appendLine(l);
        }
        form.linesDone();

        QElapsedTimer t;
        t.start();
        form.button(QStringLiteral("保存(&S)"))->click();
        const qint64 saved = t.elapsed();
        const qint64 rows = c.scalar(QStringLiteral("select count(*) from account")).toLongLong();

        t.restart();
        form.ini_modified_pz(2024, 3, 1);
        const qint64 opened = t.elapsed();

        form.voucher().lines[0].jfje = Money::fromCents(1);
        form.lineModel()->lineChanged(0);
        t.restart();
        form.sumfoor();
        const QString debit = form.grid()->footerText(form.gridColumn(VoucherLineModel::Jfje));
        const qint64 footer = t.elapsed();

        form.grid()->setCurrentCell(0, form.gridColumn(VoucherLineModel::Jfje));
        t.restart();
        form.button(QStringLiteral("平衡"))->click();
        // The footer text is read before the timer stops, so the 平衡 time includes its footer
        // refresh.
        const QString after = form.grid()->footerText(form.gridColumn(VoucherLineModel::Jfje));
        const qint64 balance = t.elapsed();

        std::printf("save of a %d-line voucher from the form: %lld ms (%lld rows)\n", lineCount, saved, rows);
        std::printf("open of it in the form:                     %lld ms (%d lines)\n", opened,
                    form.lineModel()->rowCount());
        std::printf("footer refresh after one amount changed:    %lld ms (debit %s)\n", footer,
                    qPrintable(debit));
        std::printf("平衡 with its footer refresh:                %lld ms (debit %s)\n", balance,
                    qPrintable(after));
        return rows == lineCount ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
