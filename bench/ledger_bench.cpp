// Times the ledger engine on a large set: 2,000 accounts (100 level-1
// accounts of 19 sub-accounts each), voucher lines over 12 months (ten lines
// a voucher), balance rows for every account. Prints the median of several
// runs of each book, on the embedded engine and then on the server of
// KESTREL_BENCH_PG when it is set (see benchset.h).
//
// Then posting a month of 10,000 reviewed lines into the set.
//
//   ledger_bench [lines] [plan|whole|books|post]     (default 1000000 lines)
//
// "whole" times only the detail ledger of the whole chart, "books" only the
// books of the balance rows, "post" only the posting, for a profile of one.

#include "bench/benchset.h"
#include "bench/benchstate.h"
#include "bench/bookstiming.h"
#include "bench/ledgerset.h"
#include "core/syspublic.h"
#include "ledger/engine/ledgerengine.h"
#include "ledger/rules/posting.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledger;

namespace {

// A balance column as read, empty staying empty.
QVariant money(const db::Reader& r, int column) {
    const std::optional<Money> m = r.moneyOrEmpty(column);
    return m ? QVariant::fromValue(*m) : QVariant();
}

// Posting as it happens in a full set: each run adds a month of its own
// (months 1 to 5 in turn) `lines` reviewed lines, five to a voucher, over
// the detail accounts, makes it the current period and posts it; then takes
// the lines out again and puts the month's balance columns back as they
// were, so that a kept set stays the set the other figures read.
void timePosting(db::Connection& c, const QStringList& all, int lines) {
    QStringList details;
    for (const QString& a : all)
        if (a.size() > 4)
            details << a;
    constexpr int kFirstVoucher = 20000;
    const ServerClock clock(c);
    std::vector<Timing> runs;
    bool ok = true;
    int posted = 0;
    for (int month = 1; month <= 5; ++month) {
        const QString m = QString::number(month);
        const QString columns = QStringLiteral("jf%1, df%1, wbjf%1, wbdf%1").arg(m);
        QList<QVariantList> before;
        {
            db::Reader r(c, QStringLiteral("select itembm, %1 from accountcount where kjnf = ?").arg(columns),
                         {kYear});
            while (r.next())
                before.push_back({money(r, 1), money(r, 2), money(r, 3), money(r, 4), r.text(0)});
        }
        {
            db::Transaction tr(c);
            c.exec(QStringLiteral("delete from ztxx"));
            c.exec(QStringLiteral("insert into ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, "
                                  "kmcd5, kmcd6) values (?, 1, ?, ?, 4, 2, 0, 0, 0, 0)"),
                   {kYear, kYear, month});
            BulkInsert add(c,
                           QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, "
                                          "jfje, dfje, zd, fhbz, fh, jzbz)"),
                           13);
            for (int n = 0; n < lines; ++n)
                add.add({kYear, month, kFirstVoucher + n / 5, 1 + n % 5,
                         QDate(kYear, month, 28).toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                         details[(n * 7) % details.size()], QStringLiteral("登帐"), n % 5 < 2 ? 150 : 0,
                         n % 5 < 2 ? 0 : 100, QStringLiteral("李四"), 1, QStringLiteral("王五"), 0});
            add.flush();
            tr.commit();
        }
        SysPublic state = benchLoginState(kLevels, kYear, month);
        runs.push_back(medianTimes(
            1,
            [&] {
                const ledger::PostingOutcome o = ledger::post_period(c, state);
                ok = ok && o.result == ledger::PostingOutcome::Done;
                posted = o.lines;
            },
            &clock));
        db::Transaction tr(c);
        c.exec(QStringLiteral("delete from account where kjnf = ? and kjyf = ? and pzbh >= ?"),
               {kYear, month, kFirstVoucher});
        db::PreparedStatement restore(
            c, QStringLiteral("update accountcount set jf%1 = ?, df%1 = ?, wbjf%1 = ?, "
                              "wbdf%1 = ? where kjnf = %2 and itembm = ?")
                   .arg(m)
                   .arg(kYear));
        for (const QVariantList& row : before)
            restore.run(row);
        c.exec(QStringLiteral("delete from ztxx"));
        tr.commit();
    }
    // A server keeps the old versions of the rows rewritten twice a run, and
    // the balance rows then fill ten times their pages: the books that read
    // them would be timed on a table no program leaves behind.
    if (c.parsed().provider().compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) {
        c.exec(QStringLiteral("vacuum full accountcount"));
        c.exec(QStringLiteral("vacuum analyze account"));
    }
    const Timing t = medianOf(runs);
    std::printf("  post a month of %d reviewed lines into the set: %s of %zu months (%d lines posted)%s; "
                "load average %.1f\n",
                lines, timingText(t).constData(), runs.size(), posted, ok ? "" : " FAILED", loadAverage());
}

enum class Only { Everything, Whole, Books, Post };

void runOn(const BenchEngine& server, int lineCount, bool plan, Only only) {
    db::Connection c;
    const QStringList all = openBenchLedger(c, server, lineCount);
    std::printf("  load average %.1f\n", loadAverage());

    if (plan && server.name == QLatin1String("sqlite")) {
        // The engine's statements as the engine plans them, for index work.
        const QStringList statements{
            QStringLiteral(
                "select kjyf from account where kjnf = 2026 and kjyf >= 1 and kjyf <= 12 and jzbz >= 0 and "
                "itembm >= '100101' and itembm < '100102' order by itembm, rq, pzbh, pzfl, kjyf"),
            QStringLiteral(
                "select a.kjyf from (select distinct kjnf, kjyf, pzbh from account where kjnf = 2026 and "
                "jzbz >= 0 and itembm >= '100101' and itembm < '100102') k join account a on a.kjnf = "
                "k.kjnf and a.kjyf = k.kjyf and a.pzbh = k.pzbh where a.kjyf >= 1 and a.kjyf <= 12 order by "
                "a.kjyf, a.pzbh, a.pzfl")};
        for (const QString& s : statements) {
            QSqlQuery q(c.database());
            q.exec(QStringLiteral("explain query plan ") + s);
            while (q.next())
                std::printf("  %s\n", qPrintable(q.value(3).toString()));
            std::printf("\n");
        }
    }

    if (only == Only::Post) {
        timePosting(c, all, 10000);
        return;
    }
    if (only == Only::Books) {
        timeBooks(c, all, QStringLiteral("1001"), kYear, kLevels);
        return;
    }
    LedgerEngine engine(c, kLevels);
    const ServerClock clock(c);
    DetailOptions year;
    year.year = kYear;
    year.firstMonth = 1;
    year.lastMonth = 12;
    int rows = 0;
    auto book = [&](const QStringList& codes, const DetailOptions& o) {
        BookRowSet set;
        engine.build_detail_ledger(set, codes, o);
        rows = set.size();
    };
    auto timed = [&](const char* what, int runs, const std::function<void()>& run) {
        const Timing t = medianTimes(runs, run, &clock);
        std::printf("  %s: %s (%d rows)\n", what, timingText(t).constData(), rows);
    };
    auto wholeChart = [&] {
        int steps = 0;
        resetPeakRss();
        const Timing whole = medianTimes(
            1,
            [&] {
                BookRowSet set;
                engine.build_detail_ledger(set, all, year, [&](int, int) { ++steps; });
                rows = set.size();
            },
            &clock);
        std::printf(
            "  whole chart (%lld accounts, every level), months 1-12: %s (%d rows, %d progress calls), "
            "peak RSS %ld MB; load average %.1f\n",
            qlonglong(all.size()), timingText(whole, "one run").constData(), rows, steps, peakRssMb(),
            loadAverage());
    };
    if (only == Only::Whole) {
        wholeChart();
        return;
    }
    timed("detail ledger, one detail account, months 1-12", 7,
          [&] { book({QStringLiteral("100101")}, year); });
    timed("detail ledger, one account with 120 lines whatever the set, months 1-12", 7,
          [&] { book({all.last()}, year); });
    timed("detail ledger, one level-1 account (19 sub-accounts merged), months 1-12", 5,
          [&] { book({QStringLiteral("1001")}, year); });
    DetailOptions march = year;
    march.firstMonth = march.lastMonth = 3;
    timed("detail ledger, one detail account, month 3", 7, [&] { book({QStringLiteral("100101")}, march); });
    DetailOptions expanded = year;
    expanded.expandContra = true;
    timed("detail ledger with contra expansion, one detail account, months 1-12", 5,
          [&] { book({QStringLiteral("100101")}, expanded); });
    timed("detail ledger, range 1001..1009 (180 accounts), months 1-12", 3, [&] {
        QStringList codes;
        for (const QString& a : all)
            if (a.startsWith(QStringLiteral("100")))
                codes << a;
        book(codes, year);
    });
    Money sum;
    rows = int(all.size());
    timed("opening balances before July of all accounts, one read", 7, [&] {
        const QHash<QString, BalanceRow> rowsOfYear =
            readBalanceRows(c, kYear, QStringLiteral(""), QString());
        for (const QString& a : all)
            sum += account_opening_balance_cached(rowsOfYear, 7, a, Direction::Debit).balance;
    });
    rows = 1;
    timed("opening balance of one account", 7, [&] {
        sum += account_opening_balance(c, kYear, 7, QStringLiteral("100101"), Direction::Debit).balance;
    });

    timeBooks(c, all, QStringLiteral("1001"), kYear, kLevels);
    wholeChart();
    timePosting(c, all, 10000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const bool plan = argc > 2 && QByteArray(argv[2]) == "plan";
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const Only only = mode == "whole"   ? Only::Whole
                      : mode == "books" ? Only::Books
                      : mode == "post"  ? Only::Post
                                        : Only::Everything;
    QTemporaryDir dir;
    return runOnEngines(dir.path(), [&](const BenchEngine& engine) { runOn(engine, lineCount, plan, only); });
}
