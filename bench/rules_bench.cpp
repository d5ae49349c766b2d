// Times the voucher rules on the embedded engine: saving a 1,000-line voucher
// and opening it again, and posting a month of 10,000 reviewed lines over 500
// detail accounts of four levels.
// Run: build/benchbin/rules_bench [month lines]   (default 10000; the voucher
// has a tenth of them)

#include "benchset.h"
#include "connection.h"
#include "dialect.h"
#include "engine.h"
#include "posting.h"
#include "schema.h"
#include "syspublic.h"
#include "voucher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledger;

namespace {

// 10 level-1 accounts, 5 children each, 5 grandchildren each, 2 detail
// accounts under each of those: 500 detail accounts at level 4.
QStringList makeChart(db::Connection& c) {
    QStringList details;
    auto add = [&c](const QString& code, int level) {
        c.exec(QStringLiteral("insert into iteminfo (itembm, itemmc, zl, jhd, kmjc) values (?, ?, 1, 1, ?)"),
               {code, QStringLiteral("科目") + code, level});
    };
    for (int a = 1; a <= 10; ++a) {
        const QString l1 = QString::number(1000 + a);
        add(l1, 1);
        for (int b = 1; b <= 5; ++b) {
            const QString l2 = l1 + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
            add(l2, 2);
            for (int d = 1; d <= 5; ++d) {
                const QString l3 = l2 + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
                add(l3, 3);
                for (int e = 1; e <= 2; ++e) {
                    const QString l4 = l3 + QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0'));
                    add(l4, 4);
                    details << l4;
                }
            }
        }
    }
    return details;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int monthLines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // An even number of lines, half debit and half credit.
    const int voucherLines = monthLines / 20 * 2;
    QTemporaryDir dir;
    if (!dir.isValid() || voucherLines <= 0) {
        std::fprintf(stderr, "usage: rules_bench [month lines, at least 20]\n");
        return 2;
    }
    try {
        db::Connection c;
        openBenchSet(c, dir.path());

        SysPublic state;
        state.code_len = {4, 2, 2, 2, 0, 0};
        state.setCurrentPeriod(2024, 3);
        state.operator_name = QStringLiteral("张三");
        state.right_entry = QStringLiteral("1");
        state.rights = right_flag::all;

        c.beginTransaction();
        for (const QString& s : schema::createTablesSql(schema::setTables(), schema::SqliteDialect()))
            c.exec(s);
        c.exec(QStringLiteral(
            "insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
            "values (2024, 1, 2024, 3, 4, 2, 2, 2, 0, 0)"));
        const QStringList details = makeChart(c);
        c.exec(QStringLiteral("insert into accountcount (itembm, kjnf) select itembm, 2024 from iteminfo"));
        c.commit();

        // A voucher of as many debit lines as credit lines.
        Voucher v(c, state);
        v.header.date = QDate(2024, 3, 10);
        v.startNew();
        v.lines.clear();
        const int half = voucherLines / 2;
        for (int i = 0; i < voucherLines; ++i) {
            VoucherLine l;
            l.itembm = details[i % 500];
            l.pzzy = QStringLiteral("摘要");
            (i < half ? l.jfje : l.dfje) = Money::fromCents(100 + i % half);
            v.lines.push_back(l);
        }
        QElapsedTimer t;
        t.start();
        const VoucherOutcome saved = v.save_pz([](const QString&) { return true; });
        const qint64 saveMs = t.elapsed();
        if (!saved.ok) {
            std::fprintf(stderr, "save refused: %s\n", qPrintable(saved.message));
            return 1;
        }
        Voucher reopened(c, state);
        t.restart();
        reopened.load(v.loadedKey());
        const qint64 loadMs = t.elapsed();
        std::printf("save a %d-line voucher:  %lld ms\nopen it again:             %lld ms (%zu lines)\n",
                    voucherLines, saveMs, loadMs, reopened.lines.size());
        if (int(reopened.lines.size()) != voucherLines)
            return 1;

        // The rest of the month in two-line vouchers, numbered after the one
        // above, every line reviewed.
        const int rest = (monthLines - voucherLines) / 2 * 2;
        c.beginTransaction();
        for (int n = 0; n < rest; ++n)
            c.exec(QStringLiteral(
                       "insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, zd, fhbz, fh) "
                       "values (2024, 3, ?, ?, ?, ?, ?, '李四', 1, '王五')"),
                   {2 + n / 2, 1 + n % 2, details[n % 500], n % 2 ? 0 : 123, n % 2 ? 123 : 0});
        c.exec(QStringLiteral("update account set fhbz = 1, fh = '王五'"));
        c.commit();
        t.restart();
        const PostingOutcome posted = post_period(c, state);
        std::printf("post %d lines over 500 accounts: %lld ms (%d lines posted)\n", voucherLines + rest,
                    t.elapsed(), posted.lines);
        return posted.result == PostingOutcome::Done && posted.lines == voucherLines + rest ? 0 : 1;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
