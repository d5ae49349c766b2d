// Times the voucher rules: saving a 1,000-line voucher and opening it again,
// and posting a month of reviewed lines over 500 detail accounts of four
// levels (10,000 lines, and 83,000 lines, a twelfth of a million-line year).
// Posting is timed as the median over several months, each posted once.
// Runs on the embedded engine, then on the server of KESTREL_BENCH_PG when it
// is set (see benchset.h).
//
//   rules_bench [month lines]   (default 10000; the voucher has a tenth of
//                                them, the large months 8.3 times as many)

#include "bench/benchset.h"
#include "bench/benchstate.h"
#include "core/syspublic.h"
#include "ledger/rules/posting.h"
#include "ledger/rules/voucher.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledger;

namespace {

constexpr int kYear = 2024;
constexpr int kMonth = 3;

// 10 level-1 accounts, 5 children each, 5 grandchildren each, 2 detail
// accounts under each of those: 500 detail accounts at level 4.
QStringList makeChart(db::Connection& c) {
    QStringList details;
    BulkInsert add(c, QStringLiteral("insert into iteminfo (itembm, itemmc, zl, jhd, kmjc)"), 5);
    auto one = [&add](const QString& code, int level) {
        add.add({code, QStringLiteral("科目") + code, 1, 1, level});
    };
    for (int a = 1; a <= 10; ++a) {
        const QString l1 = QString::number(1000 + a);
        one(l1, 1);
        for (int b = 1; b <= 5; ++b) {
            const QString l2 = l1 + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
            one(l2, 2);
            for (int d = 1; d <= 5; ++d) {
                const QString l3 = l2 + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
                one(l3, 3);
                for (int e = 1; e <= 2; ++e) {
                    const QString l4 = l3 + QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0'));
                    one(l4, 4);
                    details << l4;
                }
            }
        }
    }
    return details;
}

SysPublic benchState() {
    return benchLoginState({4, 2, 2, 2, 0, 0}, kYear, kMonth);
}

QStringList makeSet(db::Connection& c) {
    db::Transaction tx(c);
    c.exec(QStringLiteral(
        "insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6) "
        "values (2024, 1, 2024, 3, 4, 2, 2, 2, 0, 0)"));
    const QStringList details = makeChart(c);
    c.exec(QStringLiteral("insert into accountcount (itembm, kjnf) select itembm, 2024 from iteminfo"));
    tx.commit();
    return details;
}

// Reviewed lines of a month, `perVoucher` to a voucher, numbered from `firstVoucher`.
void addReviewedLines(db::Connection& c, const QStringList& details, int month, int lines, int perVoucher,
                      int firstVoucher) {
    db::Transaction tx(c);
    {
        BulkInsert add(c,
                       QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, zd, "
                                      "fhbz, fh, jzbz)"),
                       11);
        for (int n = 0; n < lines; ++n)
            add.add({kYear, month, firstVoucher + n / perVoucher, 1 + n % perVoucher,
                     details[n % details.size()], n % 2 ? 0 : 123, n % 2 ? 123 : 0, QStringLiteral("李四"), 1,
                     QStringLiteral("王五"), 0});
    }
    tx.commit();
}

// Posting as it happens in a set: each run posts the reviewed lines of a
// month of its own once (the months from `firstMonth` on, each the current
// period in turn). Prints the median.
void medianPost(db::Connection& c, SysPublic& state, const char* what, int firstMonth, int runs) {
    std::vector<double> ms;
    int posted = 0;
    bool ok = true;
    for (int month = firstMonth; month < firstMonth + runs; ++month) {
        c.exec(QStringLiteral("update ztxx set kjyf = ?"), {month});
        state.setCurrentPeriod(kYear, month);
        QElapsedTimer timer;
        timer.start();
        const PostingOutcome o = post_period(c, state);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        ok = ok && o.result == PostingOutcome::Done;
        posted = o.lines;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  post %s: median %.0f ms of %d months (%d lines posted)%s\n", what, ms[ms.size() / 2], runs,
                posted, ok ? "" : " FAILED");
}

void runOn(const BenchEngine& engine, int monthLines) {
    db::Connection c;
    openLedgerSet(c, engine, -1, QStringLiteral("BENCHRULES"));
    SysPublic state = benchState();
    const QStringList details = makeSet(c);
    std::printf("%s, %d cores\n", qPrintable(engine.name), benchCores());

    // A voucher of as many debit lines as credit lines.
    const int voucherLines = monthLines / 20 * 2;
    const int half = voucherLines / 2;
    Voucher v(c, state);
    v.header.date = QDate(kYear, kMonth, 10);
    v.startNew();
    v.lines.clear();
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
        return;
    }
    Voucher reopened(c, state);
    t.restart();
    reopened.load(v.loadedKey());
    std::printf("  save a %d-line voucher: %lld ms\n  open it again: %lld ms (%zu lines)\n", voucherLines,
                saveMs, t.elapsed(), reopened.lines.size());

    // Months of `monthLines` reviewed lines (the voucher above in the
    // first), then months of 8.3 times as many: at the default size a
    // twelfth of a million-line year.
    const int largeLines = int(qint64(monthLines) * 83 / 10);
    c.exec(QStringLiteral("update account set fhbz = 1, fh = '王五'"));
    addReviewedLines(c, details, kMonth, monthLines - voucherLines, 2, 2);
    for (int month = kMonth + 1; month < kMonth + 5; ++month)
        addReviewedLines(c, details, month, monthLines, 2, 1);
    for (int month = kMonth + 5; month < kMonth + 8; ++month)
        addReviewedLines(c, details, month, largeLines, 10, 1);
    // The statistics as the posting of the month before left them.
    {
        db::Transaction tx(c);
        c.engine().refreshStatistics(c);
        tx.commit();
    }
    const QString small = QStringLiteral("%1 lines over 500 accounts of 4 levels").arg(monthLines);
    const QString large = QStringLiteral("%1 lines over 500 accounts of 4 levels").arg(largeLines);
    medianPost(c, state, qPrintable(small), kMonth, 5);
    medianPost(c, state, qPrintable(large), kMonth + 5, 3);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int monthLines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    if (!dir.isValid() || monthLines < 20) {
        std::fprintf(stderr, "usage: rules_bench [month lines, at least 20]\n");
        return 2;
    }
    return runOnEngines(dir.path(), [&](const BenchEngine& engine) { runOn(engine, monthLines); });
}
