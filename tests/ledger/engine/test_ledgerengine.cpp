// The ledger engine on a real SQLite set built from the schema.

#include "core/syspublic.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/engine/ledgerengine.h"
#include "platform/db/query.h"
#include "tests/ledger/engine/setdata.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace ledger;

// Registers std::vector<int> with Qt's meta-type system. progressSteps_data needs this to use it
// as a QTest column type; without it the addColumn and QFETCH calls for "bar" would not compile.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Every fixture and every DetailOptions built by months() uses this one year, so balance rows,
// lines and books always meet in the same kjnf.
constexpr int kYear = 2026;
// Code segment lengths per level: a 4-digit level-1 code, then 2 and 2 digits. So 1001 is the
// parent of 100101, and 100101 the parent of 10010201. init() copies this into sys() and each
// LedgerEngine is given it too, so both see the same chart shape.
const std::array<qint32, 6> kLevels{4, 2, 2, 0, 0, 0};

// Builds a date in kYear; e.g. day(2, 28) is the last day of February 2026, the date February's
// month-total rows carry.
QDate day(int month, int d) {
    return QDate(kYear, month, d);
}

// Wraps yuan() so expected amounts compare directly with BookRow's optional money fields, where an
// empty optional means an empty cell.
std::optional<Money> amount(const char* text) {
    return yuan(text);
}

// "kind month pzzy" of every row, to compare the shape of a book at a glance.
QStringList shape(const BookRowSet& rows) {
    QStringList out;
    // Fixture lines mostly have an empty pzzy, so a line row shows as its date followed by a
    // space, e.g. "03-03 ".
    for (const BookRow& r : rows.rows())
        out << QStringLiteral("%1 %2").arg(r.rq.toString(QStringLiteral("MM-dd")), r.pzzy);
    return out;
}

// Options for a detail book over months first..last of kYear. minPosted 0 keeps unposted lines; 1
// keeps only posted ones, as postedOnlyLeavesOutUnpostedLines shows with a jzbz 0 line.
DetailOptions months(int first, int last, int minPosted = 0) {
    DetailOptions o;
    o.year = kYear;
    o.firstMonth = first;
    o.lastMonth = last;
    o.minPosted = minPosted;
    return o;
}

} // namespace

// Each private slot is one QtTest case; each function ending in _data feeds the case of the same
// name row by row through QFETCH.
class TestLedgerEngine : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before every test function, so each starts from a freshly reset sys()
    // with these code levels. startPeriodChecks writes to sys() and relies on this reset so its
    // values do not reach the other cases.
    void init() {
        resetSys();
        sys().code_len = kLevels;
    }

    // The worked example: a debit account with an opening balance and
    // posted January figures, a debit on 5 February and a credit on 2 March.
    void detailLedgerGivesTheSevenRowsOfTheExample() {
        SetData s;
        s.account("1001", "现金", 1);
        // Opening balance 1000 plus January's posted debit 200 and credit 50 gives a February
        // opening of 1000 + 200 - 50 = 1150.
        s.balance("1001", kYear, "1000", {{1, "200", "50"}});
        s.line(kYear,
               {.kjyf = 2, .pzbh = 1, .rq = day(2, 5), .itembm = "1001", .jfje = "300", .pzzy = "收款"});
        s.line(kYear,
               {.kjyf = 3, .pzbh = 4, .rq = day(3, 2), .itembm = "1001", .dfje = "100", .pzzy = "付款"});

        BookRowSet rows;
        // Building months 2 to 3 yields the opening row, then for each month its lines followed by
        // its month-total and year-total rows: 1 + (1 + 2) + (1 + 2) = 7 rows.
        QVERIFY(LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, "1001", months(2, 3)));
        QCOMPARE(rows.size(), 7);
        const auto& r = rows.rows();
        QCOMPARE(r[0].pzzy, QStringLiteral("期初余额"));
        // The opening row is dated the first day of the book's first month and carries no amount,
        // voucher number or month, only the balance and its direction text.
        QCOMPARE(r[0].rq, day(2, 1));
        QCOMPARE(r[0].ye, amount("1150"));
        QCOMPARE(r[0].jhdmc, QStringLiteral("借"));
        QVERIFY(!r[0].jfje && !r[0].pzbh && !r[0].kjyf);

        QCOMPARE(r[1].kind, RowKind::Line);
        QCOMPARE(r[1].rq, day(2, 5));
        QCOMPARE(r[1].jfje, amount("300"));
        QVERIFY(!r[1].dfje);
        // Running balance of a debit account: 1150 + 300 = 1450.
        QCOMPARE(r[1].ye, amount("1450"));
        QCOMPARE(r[1].pzbh, 1);
        QCOMPARE(r[1].kjyf, 2);

        QCOMPARE(r[2].pzzy, QStringLiteral("本月合计"));
        // The month-total row is dated the month's last day and fills an absent side with zero
        // rather than leaving it empty.
        QCOMPARE(r[2].rq, day(2, 28));
        QCOMPARE(r[2].jfje, amount("300"));
        QCOMPARE(r[2].dfje, amount("0"));
        QCOMPARE(r[2].ye, amount("1450"));

        QCOMPARE(r[3].pzzy, kYearTotalText);
        QCOMPARE(r[3].rq, day(2, 28));
        // Year totals run from January: January's posted debit 200 plus February's 300 gives 500,
        // and credit is January's 50.
        QCOMPARE(r[3].jfje, amount("500"));
        QCOMPARE(r[3].dfje, amount("50"));
        // Year-total rows leave the balance, the foreign balance and the direction text empty.
        QVERIFY(!r[3].ye && !r[3].wbye && r[3].jhdmc.isNull());

        QCOMPARE(r[4].dfje, amount("100"));
        QVERIFY(!r[4].jfje);
        // 1450 - 100 = 1350 after the March credit.
        QCOMPARE(r[4].ye, amount("1350"));

        QCOMPARE(r[5].pzzy, QStringLiteral("本月合计"));
        QCOMPARE(r[5].rq, day(3, 31));
        QCOMPARE(r[5].jfje, amount("0"));
        QCOMPARE(r[5].dfje, amount("100"));
        QCOMPARE(r[5].ye, amount("1350"));

        QCOMPARE(r[6].pzzy, kYearTotalText);
        QCOMPARE(r[6].jfje, amount("500"));
        // March's year total adds the 100 credit to January's 50, giving 150, while the debit
        // stays at 500.
        QCOMPARE(r[6].dfje, amount("150"));
        for (const BookRow& row : r) {
            QCOMPARE(row.itembm, QStringLiteral("1001"));
            QCOMPARE(row.kmmc, QStringLiteral("现金"));
            // On every row kind the long name is the code, two spaces, then the name.
            QCOMPARE(row.kmmc_long, QStringLiteral("1001  现金"));
            QCOMPARE(row.kjnf, kYear);
        }
    }

    void directionOfTheBalance_data() {
        QTest::addColumn<int>("jhd");
        QTest::addColumn<QStringList>("movements"); // "+0.10" debit, "-0.30" credit
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("text");
        // jhd 1 is a debit account: its balance is debit minus credit. The direction text stays
        // the account's own side even when the balance goes negative, as the "in credit" row
        // shows.
        QTest::newRow("debit account in debit") << 1 << QStringList{"+5"} << "5.00" << QStringLiteral("借");
        QTest::newRow("debit account in credit") << 1 << QStringList{"-5"} << "-5.00" << QStringLiteral("借");
        // For a credit account (jhd 0) the balance is credit minus debit: one credit of 5 gives
        // 5.00, and debits of 7 against a credit of 2 give 2 - 7 = -5.00.
        QTest::newRow("credit account in credit") << 0 << QStringList{"-5"} << "5.00" << QStringLiteral("贷");
        QTest::newRow("credit account in debit")
            << 0 << QStringList{"+7", "-2"} << "-5.00" << QStringLiteral("贷");
        // Cents that net to exactly zero give 0.00 and the balanced text instead of either side,
        // for both kinds of account.
        QTest::newRow("cents back to exactly zero")
            << 1 << QStringList{"+0.10", "+0.20", "-0.30"} << "0.00" << QStringLiteral("平");
        QTest::newRow("credit account to zero")
            << 0 << QStringList{"-0.10", "-0.20", "+0.30"} << "0.00" << QStringLiteral("平");
        // Any jhd other than 1 is taken as a credit account, so a credit of 1 gives 1.00 on the
        // credit side.
        QTest::newRow("other jhd is a credit account")
            << 2 << QStringList{"-1"} << "1.00" << QStringLiteral("贷");
    }
    void directionOfTheBalance() {
        QFETCH(int, jhd);
        QFETCH(QStringList, movements);
        QFETCH(QString, balance);
        QFETCH(QString, text);
        SetData s;
        s.account("1122", "应收", jhd);
        int n = 0;
        for (const QString& mv : movements) {
            // The first character of a movement gives its side and the rest its amount. Each
            // movement becomes its own January line with voucher number n and day n.
            const QByteArray a = mv.mid(1).toLatin1();
            ++n;
            SetData::LineSpec l{.kjyf = 1, .pzbh = n, .rq = day(1, n), .itembm = "1122"};
            (mv.startsWith(u'+') ? l.jfje : l.dfje) = a.constData();
            s.line(kYear, l);
        }
        BookRowSet rows;
        QVERIFY(LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, "1122", months(1, 1)));
        const BookRow& last = rows.at(rows.size() - 3); // the last line row
        QCOMPARE(last.kind, RowKind::Line);
        QCOMPARE(last.ye->toString(), balance);
        QCOMPARE(last.jhdmc, text);
        QCOMPARE(rows.at(0).jhdmc, QStringLiteral("平")); // no opening balance
    }

    void openingBalanceRoutines_data() {
        QTest::addColumn<int>("jhd");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("foreign");
        // ncye 100, ljjf 10, ljdf 4, jf1 20, df1 5, jf2 7, df2 1; wbncye 50, wbjf1 3, wbdf1 8
        QTest::newRow("debit, January") << 1 << 1 << "106.00"
                                        << "10.00"
                                        << "4.00"
                                        << "50.00";
        // March's opening adds the month columns before it: debit 10 + 20 + 7 = 37 and credit 4 +
        // 5 + 1 = 10. So a debit account opens at 100 + 37 - 10 = 127, and its foreign balance at
        // 50 + 3 - 8 = 45. January uses only ljjf and ljdf: 100 + 10 - 4 = 106.
        QTest::newRow("debit, March") << 1 << 3 << "127.00"
                                      << "37.00"
                                      << "10.00"
                                      << "45.00";
        // A credit account turns the sides round: 100 - 37 + 10 = 73, and the foreign balance 50 -
        // 3 + 8 = 55.
        QTest::newRow("credit, March") << 0 << 3 << "73.00"
                                       << "37.00"
                                       << "10.00"
                                       << "55.00";
        // Month 13 takes in all twelve month columns; with only January and February filled it
        // equals the March result.
        QTest::newRow("debit, after December") << 1 << 13 << "127.00"
                                               << "37.00"
                                               << "10.00"
                                               << "45.00";
    }
    void openingBalanceRoutines() {
        QFETCH(int, jhd);
        QFETCH(int, month);
        QFETCH(QString, balance);
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        QFETCH(QString, foreign);
        SetData s;
        // The balance row for 1001 gets ncye 100 and the month columns jf1/df1 of 20/5 and jf2/df2
        // of 7/1; the remaining columns are set one by one below.
        s.balance("1001", kYear, "100", {{1, "20", "5"}, {2, "7", "1"}});
        s.setBalanceColumn("1001", kYear, "ljjf", "10");
        s.setBalanceColumn("1001", kYear, "ljdf", "4");
        s.setBalanceColumn("1001", kYear, "wbncye", "50");
        s.setBalanceColumn("1001", kYear, "wbjf1", "3");
        s.setBalanceColumn("1001", kYear, "wbdf1", "8");
        // directionOfJhd turns the data's jhd into the side that decides the balance's sign.
        const OpeningBalance o = account_opening_balance(s.conn(), kYear, month, "1001", directionOfJhd(jhd));
        QVERIFY(o.found);
        QCOMPARE(o.balance.toString(), balance);
        QCOMPARE(o.debit.toString(), debit);
        QCOMPARE(o.credit.toString(), credit);
        QCOMPARE(o.foreignBalance.toString(), foreign);
        // The cumulative-totals routine must agree with the opening routine's debit and credit for
        // the same month.
        const PeriodTotals t = account_cumulative_totals(s.conn(), kYear, month, "1001");
        QVERIFY(t.found);
        QCOMPARE(t.debit, o.debit);
        QCOMPARE(t.credit, o.credit);
        // A year with no balance row for the account reports found as false.
        QVERIFY(!account_cumulative_totals(s.conn(), kYear + 1, month, "1001").found);
    }

    void lineWithBothAmountsZeroIsACreditOfZero() {
        SetData s;
        s.account("1001", "现金", 1);
        // A line with only a foreign debit and neither local amount.
        s.line(kYear, {.kjyf = 1, .pzbh = 1, .rq = day(1, 2), .itembm = "1001", .wbjf = "2"});
        BookRowSet rows;
        QVERIFY(LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, "1001", months(1, 1)));
        // Such a line is shown as a credit of zero, and the local debit stays empty. Its foreign
        // amount moves to the credit side, so the debit account's foreign balance is 0 - 2 = -2.
        // The local balance stays zero and so shows the balanced text.
        QCOMPARE(rows.at(1).dfje, amount("0"));
        QVERIFY(!rows.at(1).jfje);
        QCOMPARE(rows.at(1).wbdf, amount("2"));
        QCOMPARE(rows.at(1).wbye, amount("-2"));
        QCOMPARE(rows.at(1).jhdmc, QStringLiteral("平"));
    }

    void monthsWithoutLinesGetNoRows() {
        SetData s;
        s.account("1002", "银行", 1);
        // Opening of 10 with no January movement; lines fall only in March and May.
        s.balance("1002", kYear, "10");
        s.line(kYear, {.kjyf = 3, .pzbh = 1, .rq = day(3, 3), .itembm = "1002", .jfje = "1"});
        s.line(kYear, {.kjyf = 3, .pzbh = 2, .rq = day(3, 9), .itembm = "1002", .dfje = "2"});
        s.line(kYear, {.kjyf = 5, .pzbh = 1, .rq = day(5, 5), .itembm = "1002", .jfje = "4"});
        BookRowSet rows;
        QVERIFY(LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, "1002", months(1, 12)));
        // January, the book's first month, keeps its total pair even without lines. February,
        // April and June to December get no rows at all.
        const QStringList expected{"01-01 期初余额", "01-31 本月合计", "01-31 本年累计", "03-03 ",
                                   "03-09 ",         "03-31 本月合计", "03-31 本年累计", "05-05 ",
                                   "05-31 本月合计", "05-31 本年累计"};
        QCOMPARE(shape(rows), expected);
        QCOMPARE(rows.at(1).jfje, amount("0")); // January's pair holds zero amounts
        QCOMPARE(rows.at(1).ye, amount("10"));
        // May's month-total balance: 10 + 1 - 2 + 4 = 13.
        QCOMPARE(rows.at(8).ye, amount("13"));
        // May's year total: debits 1 + 4 = 5 and credit 2.
        QCOMPARE(rows.at(9).jfje, amount("5"));
        QCOMPARE(rows.at(9).dfje, amount("2"));
    }

    void noLines_data() {
        QTest::addColumn<bool>("showAlways");
        QTest::addColumn<QString>("ncye");
        QTest::addColumn<bool>("appended");
        // With showAlways the book is built even for a zero balance and no lines. Without it, the
        // book here is built only when the opening balance is non-zero.
        QTest::newRow("show always, zero") << true << "0" << true;
        QTest::newRow("not always, zero") << false << "0" << false;
        QTest::newRow("not always, balance") << false << "8" << true;
    }
    void noLines() {
        QFETCH(bool, showAlways);
        QFETCH(QString, ncye);
        QFETCH(bool, appended);
        SetData s;
        s.account("1001", "现金", 1);
        const QByteArray n = ncye.toLatin1();
        // January's debit 3 and credit 3 cancel, so the February opening equals ncye. February's
        // 9/9 exist only in the balance row, not as lines.
        s.balance("1001", kYear, n.constData(), {{1, "3", "3"}, {2, "9", "9"}});
        DetailOptions o = months(2, 4);
        o.showAlways = showAlways;
        BookRowSet rows;
        // The return value says whether rows were appended for the account.
        QCOMPARE(LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, "1001", o), appended);
        if (!appended) {
            QVERIFY(rows.isEmpty());
            return;
        }
        // Opening, then the pair of the first month with the year's totals before it.
        QCOMPARE(shape(rows), (QStringList{"02-01 期初余额", "02-28 本月合计", "02-28 本年累计"}));
        QCOMPARE(rows.at(0).ye, std::optional<Money>(yuan(n.constData())));
        QCOMPARE(rows.at(1).jfje, amount("0"));
        // The year-total row counts January's 3/3 before the book plus February's lines, of which
        // there are none. So February's 9/9 balance columns do not show up in it.
        QCOMPARE(rows.at(2).jfje, amount("3"));
        QCOMPARE(rows.at(2).dfje, amount("3"));
    }

    void summaryAccountListsItsSubAccountsLines() {
        SetData s;
        s.account("1001", "现金", 1);
        s.account("100101", "人民币", 1);
        s.account("100102", "美元", 1);
        s.account("1002", "银行", 1);
        // Lines on the two sub-accounts of 1001 are added out of voucher-number order, and a 1002
        // line shares voucher 3.
        s.line(kYear, {.kjyf = 1, .pzbh = 2, .rq = day(1, 9), .itembm = "100101", .jfje = "5"});
        s.line(kYear, {.kjyf = 1, .pzbh = 1, .rq = day(1, 4), .itembm = "100102", .jfje = "7"});
        s.line(kYear, {.kjyf = 1, .pzbh = 3, .rq = day(1, 20), .itembm = "100102", .dfje = "2"});
        s.line(kYear, {.kjyf = 1, .pzbh = 3, .pzfl = 2, .rq = day(1, 20), .itembm = "1002", .jfje = "2"});
        BookRowSet rows;
        // The list form returns the codes for which a book was built, in the order they were asked
        // for.
        const QStringList built =
            LedgerEngine(s.conn(), kLevels)
                .build_detail_ledger(rows, {"1001", "100101", "100102", "1002"}, months(1, 1));
        QCOMPARE(built, (QStringList{"1001", "100101", "100102", "1002"}));
        const auto& mine = rows.rowsOf("1001");
        // The summary account's book takes its sub-accounts' lines: opening, three lines, month
        // total and year total.
        QCOMPARE(int(mine.size()), 6);
        // Lines are ordered by voucher number, not by account or by insertion, so 100102's voucher
        // 1 comes before 100101's voucher 2.
        QCOMPARE(rows.at(mine[1]).pzbh, 1);
        QCOMPARE(rows.at(mine[2]).pzbh, 2);
        QCOMPARE(rows.at(mine[3]).pzbh, 3);
        // A sub-account's line in the parent's book shows the parent's code, and the running
        // balance is 7 + 5 - 2 = 10.
        QCOMPARE(rows.at(mine[3]).itembm, QStringLiteral("1001"));
        QCOMPARE(rows.at(mine[3]).ye, amount("10"));
        QCOMPARE(int(rows.rowsOf("100101").size()), 4);
        // 1002's book holds only its own line from voucher 3, giving four rows.
        QCOMPARE(int(rows.rowsOf("1002").size()), 4);
        // A sub-account's long name joins its ancestors' names and its own with a slash after the
        // code.
        QCOMPARE(rows.at(rows.rowsOf("100102")[0]).kmmc_long, QStringLiteral("100102  现金/美元"));
    }

    // Nothing of the chart or the balances is kept between builds.
    void aNewAccountAndPostingShowAtTheNextBuild() {
        SetData s;
        s.account("1001", "现金", 1);
        LedgerEngine e(s.conn(), kLevels);
        BookRowSet before;
        // This first build runs before 100101 exists.
        QVERIFY(e.build_detail_ledger(before, "1001", months(2, 2)));
        s.account("100101", "零钱", 0);
        // Credit account (jhd 0): ncye 4 plus January's credit 1 gives a February opening of 5 on
        // the credit side.
        s.balance("100101", kYear, "4", {{1, "0", "1"}});
        BookRowSet after;
        QVERIFY(e.build_detail_ledger(after, "100101", months(2, 2)));
        // The engine was made before the account existed yet still finds its name and its parent's
        // name, so the chart is read at each build.
        QCOMPARE(after.at(0).kmmc, QStringLiteral("零钱"));
        QCOMPARE(after.at(0).kmmc_long, QStringLiteral("100101  现金/零钱"));
        QCOMPARE(after.at(0).ye, amount("5"));
        QCOMPARE(after.at(0).jhdmc, QStringLiteral("贷"));
    }

    // A book's statements read one state of the set: in a read snapshot of
    // their own, or in the caller's transaction when one is running.
    void aBookReadsOneStateOfTheSet() {
        SetData s;
        s.account("1001", "现金", 1);
        s.account("1002", "银行存款", 1);
        s.conn().commit(); // the set as another desktop sees it
        LedgerEngine e(s.conn(), kLevels);
        QList<bool> inOneRead;
        // The progress callback runs once per account; recording inTransaction there shows each
        // account's statements ran inside a read transaction.
        const auto note = [&](int, int) { inOneRead << s.conn().inTransaction(); };
        BookRowSet rows;
        e.build_detail_ledger(rows, QStringList{"1001", "1002"}, months(1, 12), note);
        QCOMPARE(inOneRead, (QList<bool>{true, true}));
        // After the build the engine's own read has ended, leaving the connection as it was.
        QVERIFY(!s.conn().inTransaction());

        // With the caller's transaction open, the build must see the uncommitted balance of 7 and
        // must leave the transaction running.
        db::Transaction write(s.conn());
        s.balance("1002", kYear, "7");
        BookRowSet inside;
        QVERIFY(e.build_detail_ledger(inside, "1002", months(1, 12)));
        QCOMPARE(inside.at(0).ye, amount("7"));
        QVERIFY(s.conn().inTransaction());
        // Rolls back so the uncommitted balance does not stay in the set.
        write.rollback();
    }

    void postedOnlyLeavesOutUnpostedLines() {
        SetData s;
        s.account("1001", "现金", 1);
        // The balance row holds a January posted debit of 100 and a zero opening.
        s.balance("1001", kYear, "0", {{1, "100", "0"}});
        // An unposted January line never enters the February opening balance.
        s.line(kYear, {.kjyf = 1, .pzbh = 9, .rq = day(1, 9), .itembm = "1001", .jfje = "55", .jzbz = 0});
        s.line(kYear, {.kjyf = 2, .pzbh = 1, .rq = day(2, 2), .itembm = "1001", .jfje = "10", .jzbz = 1});
        s.line(kYear, {.kjyf = 2, .pzbh = 2, .rq = day(2, 3), .itembm = "1001", .jfje = "20", .jzbz = 0});
        LedgerEngine e(s.conn(), kLevels);
        BookRowSet posted, all;
        QVERIFY(e.build_detail_ledger(posted, "1001", months(2, 2, 1)));
        QVERIFY(e.build_detail_ledger(all, "1001", months(2, 2, 0)));
        // With minPosted 1 the unposted February line is left out: 4 rows against 5.
        QCOMPARE(posted.size(), 4);
        QCOMPARE(all.size(), 5);
        QCOMPARE(posted.at(0).ye, amount("100"));
        QCOMPARE(all.at(0).ye, amount("100"));
        // Year totals: the balance row's 100 plus the lines kept. That gives 100 + 10 = 110 for
        // posted only, and 100 + 10 + 20 = 130 with all lines.
        QCOMPARE(posted.last().jfje, amount("110"));
        QCOMPARE(all.last().jfje, amount("130"));
    }

    void missingBalanceRowCountsAsZero() {
        SetData s;
        s.account("2202", "应付", 0);
        s.line(kYear, {.kjyf = 4, .pzbh = 1, .rq = day(4, 1), .itembm = "2202", .dfje = "30"});
        // With no balance row the opening routine reports found as false.
        QVERIFY(!account_opening_balance(s.conn(), kYear, 4, "2202", Direction::Credit).found);
        BookRowSet rows;
        QVERIFY(LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, "2202", months(4, 4)));
        // The book still builds, taking the opening as zero. A credit of 30 on a credit account
        // gives 30 on the credit side.
        QCOMPARE(rows.at(0).ye, amount("0"));
        QCOMPARE(rows.at(1).ye, amount("30"));
        QCOMPARE(rows.at(1).jhdmc, QStringLiteral("贷"));
        QCOMPARE(rows.last().dfje, amount("30"));
        // The month total fills the absent debit side with 0.
        QCOMPARE(rows.last().jfje, amount("0"));
    }

    void foreignCreditLowersTheForeignBalance() {
        SetData s;
        s.account("1002", "银行", 1);
        // Foreign opening: wbncye 100 less January's foreign credit 30 gives 70.
        s.balance("1002", kYear, "700");
        s.setBalanceColumn("1002", kYear, "wbncye", "100");
        s.setBalanceColumn("1002", kYear, "wbdf1", "30"); // a posted foreign credit in January
        // A local credit that carries its foreign amount in wbjf.
        s.line(kYear, {.kjyf = 2, .pzbh = 1, .rq = day(2, 1), .itembm = "1002", .dfje = "70", .wbjf = "10"});
        BookRowSet rows;
        QVERIFY(LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, "1002", months(2, 2)));
        QCOMPARE(rows.at(0).wbye, amount("70"));
        // The foreign amount follows the local side. It is shown as a foreign credit of 10 with
        // the foreign debit empty, and the foreign balance becomes 70 - 10 = 60.
        QCOMPARE(rows.at(1).wbdf, amount("10"));
        QVERIFY(!rows.at(1).wbjf);
        QCOMPARE(rows.at(1).wbye, amount("60"));
        QCOMPARE(rows.at(2).wbdf, amount("10"));
        // Year-total foreign credit: January's 30 + 10 = 40.
        QCOMPARE(rows.at(3).wbdf, amount("40"));
    }

    void contraExpansionSplitsALineThatStandsAlone() {
        SetData s;
        s.account("1001", "现金", 1);
        s.balance("1001", kYear, "5");
        // Voucher 1: the only line of 1001 on it is a debit of 100 with foreign 14, set against
        // credits of 60 and 40 on two other accounts.
        s.line(kYear, {.kjyf = 1,
                       .pzbh = 1,
                       .pzfl = 1,
                       .rq = day(1, 2),
                       .itembm = "1001",
                       .jfje = "100",
                       .wbjf = "14",
                       .pzzy = "收回",
                       .dfkm = "1122"});
        s.line(kYear, {.kjyf = 1,
                       .pzbh = 1,
                       .pzfl = 2,
                       .rq = day(1, 2),
                       .itembm = "1122",
                       .dfje = "60",
                       .pzzy = "甲还款"});
        s.line(kYear, {.kjyf = 1,
                       .pzbh = 1,
                       .pzfl = 3,
                       .rq = day(1, 2),
                       .itembm = "1221",
                       .dfje = "40",
                       .pzzy = "乙还款"});
        // Not alone: a second debit on the voucher.
        s.line(kYear, {.kjyf = 1,
                       .pzbh = 2,
                       .pzfl = 1,
                       .rq = day(1, 3),
                       .itembm = "1001",
                       .dfje = "9",
                       .dfkm = "6602"});
        s.line(kYear, {.kjyf = 1, .pzbh = 2, .pzfl = 2, .rq = day(1, 3), .itembm = "6602", .jfje = "4"});
        s.line(kYear, {.kjyf = 1, .pzbh = 2, .pzfl = 3, .rq = day(1, 3), .itembm = "6601", .jfje = "5"});
        s.line(kYear, {.kjyf = 1, .pzbh = 2, .pzfl = 4, .rq = day(1, 3), .itembm = "1001", .jfje = "0"});
        LedgerEngine e(s.conn(), kLevels);
        BookRowSet plain, expanded;
        QVERIFY(e.build_detail_ledger(plain, "1001", months(1, 1)));
        DetailOptions o = months(1, 1);
        o.expandContra = true;
        QVERIFY(e.build_detail_ledger(expanded, "1001", o));

        // Expansion replaces voucher 1's single line with one row per opposite line (two rows for
        // one), so the book grows by one.
        QCOMPARE(expanded.size(), plain.size() + 1);
        const BookRow& first = expanded.at(1);
        const BookRow& second = expanded.at(2);
        // Each expanded row takes its amount, contra code and summary from the opposite line; the
        // foreign amount 14 goes only on the first row.
        QCOMPARE(first.jfje, amount("60"));
        QCOMPARE(first.dfkm, QStringLiteral("1122"));
        QCOMPARE(first.pzzy, QStringLiteral("甲还款"));
        QCOMPARE(first.wbjf, amount("14"));
        QCOMPARE(second.jfje, amount("40"));
        QCOMPARE(second.dfkm, QStringLiteral("1221"));
        QVERIFY(!second.wbjf);
        // The balance after the last expanded row equals the plain book's balance after the whole
        // line: 5 + 100 = 105.
        QCOMPARE(second.ye, plain.at(1).ye);
        QCOMPARE(second.wbye, plain.at(1).wbye);
        // The voucher with another line of the book's account stays as stored.
        QCOMPARE(expanded.at(3).dfje, amount("9"));
        QCOMPARE(expanded.at(3).dfkm, QStringLiteral("6602"));
        // Totals take the lines' own amounts.
        QCOMPARE(expanded.at(expanded.size() - 2).jfje, plain.at(plain.size() - 2).jfje);
        QCOMPARE(expanded.at(expanded.size() - 2).ye, plain.at(plain.size() - 2).ye);
        // Month-total balance: 5 + 100 - 9 + 0 = 96.
        QCOMPARE(expanded.at(expanded.size() - 2).ye, amount("96"));
    }

    // Each line is expanded against the other lines of its own voucher,
    // found by month and number: a voucher of the same number in another
    // month, or in a month outside the book, never mixes in, and a month of
    // many vouchers is read whole.
    void contraExpansionFindsEachVoucherByMonthAndNumber() {
        SetData s;
        s.account("1001", "库存现金", 1);
        s.account("6001", "主营业务收入", 0);
        s.account("6602", "管理费用", 1);
        // February holds 600 vouchers, each numbered from 1 like the single vouchers of January
        // and March. So voucher 1 exists in all three months, each time with a different contra
        // account and summary.
        const int many = 600;
        const QStringList texts{"一月", "二月", "三月"};
        const QStringList contras{"6602", "6001", "6602"};
        {
            // The 2 lines of each of the 602 vouchers are written in one transaction and committed
            // before the engine reads them.
            db::Transaction tx(s.conn());
            for (int month = 1; month <= 3; ++month)
                for (int n = 1; n <= (month == 2 ? many : 1); ++n) {
                    s.line(kYear, {.kjyf = month,
                                   .pzbh = n,
                                   .pzfl = 1,
                                   .rq = day(month, 1),
                                   .itembm = "1001",
                                   .jfje = "2",
                                   .pzzy = "收款"});
                    s.line(kYear, {.kjyf = month,
                                   .pzbh = n,
                                   .pzfl = 2,
                                   .rq = day(month, 1),
                                   .itembm = contras[month - 1],
                                   .dfje = "2",
                                   .pzzy = texts[month - 1]});
                }
            tx.commit();
        }
        LedgerEngine e(s.conn(), kLevels);
        DetailOptions o = months(2, 3);
        o.expandContra = true;
        BookRowSet plain, expanded;
        QVERIFY(e.build_detail_ledger(plain, "1001", months(2, 3)));
        QVERIFY(e.build_detail_ledger(expanded, "1001", o));
        QMap<QString, int> shown; // "month summary contra": rows
        for (const BookRow& r : expanded.rows())
            if (r.kind == RowKind::Line)
                ++shown[QStringLiteral("%1 %2 %3").arg(*r.kjyf).arg(r.pzzy, r.dfkm)];
        // Only February and March are in the book, and each line takes its own month's contra: 600
        // rows for February and one for March, with January's text never appearing.
        QCOMPARE(shown, (QMap<QString, int>{{QStringLiteral("2 二月 6001"), many},
                                            {QStringLiteral("3 三月 6602"), 1}}));
        // Each voucher has one opposite line, so expansion swaps each line for exactly one row;
        // the size and the final balance stay the same.
        QCOMPARE(expanded.size(), plain.size());
        QCOMPARE(expanded.at(expanded.size() - 2).ye, plain.at(plain.size() - 2).ye);
    }

    // The other line of a transfer between two sub-accounts is on the other
    // side: the book of the parent keeps both lines as stored, because the
    // other line belongs to the parent too; the book of one sub-account
    // expands its line into the other.
    void contraExpansionKeepsLinesOfTheBooksOwnSubAccounts() {
        SetData s;
        s.account("1002", "银行存款", 1);
        s.account("100201", "工行", 1);
        s.account("100202", "建行", 1);
        s.line(kYear, {.kjyf = 1,
                       .pzbh = 1,
                       .pzfl = 1,
                       .rq = day(1, 5),
                       .itembm = "100201",
                       .jfje = "50",
                       .pzzy = "转入工行",
                       .dfkm = "100202"});
        s.line(kYear, {.kjyf = 1,
                       .pzbh = 1,
                       .pzfl = 2,
                       .rq = day(1, 5),
                       .itembm = "100202",
                       .dfje = "50",
                       .pzzy = "转出建行",
                       .dfkm = "100201"});
        LedgerEngine e(s.conn(), kLevels);
        DetailOptions o = months(1, 1);
        o.expandContra = true;
        // Renders each line row as summary|contra|debit|credit, with an empty cell for an absent
        // side.
        const auto lineRows = [](const BookRowSet& rows) {
            QStringList out;
            for (const BookRow& r : rows.rows())
                if (r.kind == RowKind::Line)
                    out << QStringList{r.pzzy, r.dfkm, r.jfje ? r.jfje->toString() : QString(),
                                       r.dfje ? r.dfje->toString() : QString()}
                               .join(QLatin1Char('|'));
            return out;
        };
        BookRowSet parent;
        QVERIFY(e.build_detail_ledger(parent, "1002", o));
        // In the parent's book both lines belong to 1002, so neither is expanded.
        QCOMPARE(lineRows(parent), (QStringList{QStringLiteral("转入工行|100202|50.00|"),
                                                QStringLiteral("转出建行|100201||50.00")}));
        BookRowSet child;
        QVERIFY(e.build_detail_ledger(child, "100201", o));
        // In 100201's book the debit is expanded into the opposite line. It takes that line's
        // summary and its account 100202 as contra, and the 50 stays on the debit side.
        QCOMPARE(lineRows(child), QStringList{QStringLiteral("转出建行|100202|50.00|")});
    }

    void accountRange_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("1001..1002") << "1001"
                                    << "1002" << QStringList{"1001", "100101", "1002"};
        QTest::newRow("start only") << "100201"
                                    << "" << QStringList{"100201", "2001"};
        QTest::newRow("end only") << ""
                                  << "100101" << QStringList{"1001", "100101"};
    }
    void accountRange() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, codes);
        SetData s;
        for (const char* c : {"1001", "100101", "1002", "100201", "2001"})
            s.account(c, "x", 1);
        QStringList got;
        for (const Account& a : accountsInRange(s.conn(), start, end))
            got << a.code;
        QCOMPARE(got, codes);
        // Each of these ranges, with at least one bound, passes the check.
        QVERIFY(checkAccountRange(start, end).isEmpty());
    }

    void accountRangeRefusals() {
        // Both bounds empty is refused; the expected text ends in spaces that must match exactly.
        QCOMPARE(checkAccountRange("", ""), QStringLiteral("请选择科目范围    "));
        // A start above the end is refused, while equal bounds are accepted.
        QCOMPARE(checkAccountRange("1002", "1001"), QStringLiteral("选择科目范围应按从小到大的次序"));
        QVERIFY(checkAccountRange("1001", "1001").isEmpty());
    }

    void startPeriodChecks_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("message");
        // With opening period 2026/3 and current period 2026/7, a start before March 2026 or after
        // July 2026 gets a message; both ends themselves are accepted.
        QTest::newRow("before opening year") << 2025 << 12 << kStartBeforeOpening;
        QTest::newRow("before opening month") << 2026 << 2 << kStartBeforeOpening;
        QTest::newRow("opening month") << 2026 << 3 << QString();
        QTest::newRow("current month") << 2026 << 7 << QString();
        QTest::newRow("after current month") << 2026 << 8 << kStartAfterCurrent;
        QTest::newRow("after current year") << 2027 << 1 << kStartAfterCurrent;
    }
    void startPeriodChecks() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, message);
        // These writes to sys() are undone by init() before the next test.
        sys().open_year = 2026;
        sys().open_month = 3;
        sys().setCurrentPeriod(2026, 7);
        QCOMPARE(checkStartPeriod(year, month), message);
    }

    void labels() {
        QCOMPARE(yearLabel(2026), QStringLiteral("2026年"));
        QCOMPARE(periodLabel(2, 11), QStringLiteral("2月--11月"));
    }

    void progressSteps_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<std::vector<int>>("bar"); // after each account
        // Expected bar after each account. The row names give k as total/10 rounded half to even,
        // and the bar steps by 10 after every k+1 accounts. So 3 accounts (k 0) give 10, 20, 30,
        // and 15 accounts (k 2) reach 10 at the third and 20 at the sixth.
        QTest::newRow("3 accounts: k 0") << 3 << std::vector<int>{10, 20, 30};
        QTest::newRow("15 accounts: k 2 (1.5 to even)") << 15 << std::vector<int>{0, 0, 10, 10, 10, 20};
        QTest::newRow("25 accounts: k 2 (2.5 to even)") << 25 << std::vector<int>{0, 0, 10};
        QTest::newRow("35 accounts: k 4") << 35 << std::vector<int>{0, 0, 0, 0, 10};
    }
    void progressSteps() {
        QFETCH(int, total);
        QFETCH(std::vector<int>, bar);
        for (std::size_t i = 0; i < bar.size(); ++i)
            QCOMPARE(progressAfter(int(i) + 1, total), bar[i]);
        // However many accounts there are, the last one leaves the bar at 100 or below.
        QVERIFY(progressAfter(total, total) <= 100);
    }

    // Posting adds every line into its account and every ancestor; after a
    // year of random posted lines the last year-total row of every book
    // equals its balance row's month columns.
    void yearTotalsAgreeWithPostedBalances() {
        SetData s;
        const QStringList chart{"1001", "100101", "100102", "10010201", "1002", "2001"};
        for (const QString& c : chart)
            s.account(c, c, c.startsWith(u'2') ? 0 : 1);
        const QStringList detail{"100101", "10010201", "1002", "2001"};
        QHash<QString, std::array<Money, 12>> jf, df;
        // A fixed seed makes the 200 lines the same on every run.
        QRandomGenerator rnd(12);
        for (int i = 0; i < 200; ++i) {
            const int month = 1 + int(rnd.bounded(12));
            const QString code = detail[int(rnd.bounded(qsizetype(detail.size())))];
            const Money a = Money::fromCents(rnd.bounded(1, 100000));
            const bool debit = rnd.bounded(2) == 0;
            const QByteArray text = a.toString().toLatin1();
            SetData::LineSpec l{
                .kjyf = month, .pzbh = i + 1, .rq = day(month, 1 + int(rnd.bounded(28))), .itembm = code};
            (debit ? l.jfje : l.dfje) = text.constData();
            s.line(kYear, l);
            // Adds the amount to the line's account and to each ancestor. With levels 4, 2, 2, a
            // line on 10010201 adds to 10010201, 100102 and 1001. The loop stops when parentCode
            // returns an empty string.
            for (QString c = code; !c.isEmpty(); c = parentCode(c, kLevels))
                (debit ? jf : df)[c][std::size_t(month - 1)] += a;
        }
        for (const QString& c : chart) {
            // Each account's balance row gets the month sums computed above, as posting would
            // store them, and a zero opening.
            s.balance(c, kYear, "0");
            for (int m = 1; m <= 12; ++m) {
                const QByteArray d = jf[c][std::size_t(m - 1)].toString().toLatin1();
                const QByteArray k = df[c][std::size_t(m - 1)].toString().toLatin1();
                s.setBalanceColumn(c, kYear, QStringLiteral("jf%1").arg(m), d.constData());
                s.setBalanceColumn(c, kYear, QStringLiteral("df%1").arg(m), k.constData());
            }
        }
        BookRowSet rows;
        int calls = 0;
        const QStringList built =
            LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, chart, months(1, 12, 1), [&](int, int) {
                ++calls;
            });
        // The callback runs once per account in the chart.
        QCOMPARE(calls, int(chart.size()));
        QCOMPARE(built.size(), chart.size());
        for (const QString& c : chart) {
            // Each account's last row is its December year total, which must equal the sum of its
            // twelve month columns.
            const BookRow& last = rows.at(rows.rowsOf(c).back());
            QCOMPARE(last.kind, RowKind::YearTotal);
            Money d, k;
            for (int m = 0; m < 12; ++m) {
                d += jf[c][std::size_t(m)];
                k += df[c][std::size_t(m)];
            }
            QCOMPARE(last.jfje, std::optional<Money>(d));
            QCOMPARE(last.dfje, std::optional<Money>(k));
        }
    }

    // A build of many accounts reads most of the year's lines in one go, in
    // the order they lie, and puts them by account; each account's book is
    // the one it gets built alone, which reads it through the code index.
    void aBuildOfManyAccountsGivesEachAccountItsOwnBook() {
        SetData s;
        QStringList chart;
        for (int top = 1; top <= 10; ++top) {
            const QString level1 = QString::number(1000 + top);
            chart << level1;
            // Level-1 accounts 1001 to 1010 each get 24 two-digit sub-accounts, 250 codes in all.
            // Tops 3, 6 and 9 and their subs are credit accounts, and every fifth sub gets an
            // opening of 12.34.
            s.account(level1, level1, top % 3 == 0 ? 0 : 1);
            for (int sub = 1; sub <= 24; ++sub) {
                const QString code = level1 + QStringLiteral("%1").arg(sub, 2, 10, QLatin1Char('0'));
                chart << code;
                s.account(code, code, top % 3 == 0 ? 0 : 1);
                if (sub % 5 == 0)
                    s.balance(code, kYear, "12.34");
            }
        }
        // Vouchers of two lines on accounts far apart in the chart, numbered
        // in the order they are written, a few sharing a date.
        QRandomGenerator rnd(7);
        // Voucher numbers count up separately in each month, indexed by month; index 0 is unused.
        int number[13] = {};
        for (int i = 0; i < 600; ++i) {
            const int month = 1 + int(rnd.bounded(12));
            const int pzbh = ++number[month];
            const QDate rq = day(month, 1 + int(rnd.bounded(3)));
            const QString a = chart[int(rnd.bounded(qsizetype(chart.size())))];
            const QString b = chart[int(rnd.bounded(qsizetype(chart.size())))];
            const QByteArray amount = QByteArray::number(1 + rnd.bounded(5000)) + ".25";
            SetData::LineSpec debit{.kjyf = month, .pzbh = pzbh, .rq = rq, .itembm = a};
            debit.jfje = amount.constData();
            // Every fourth voucher's debit line is unposted while its credit line is always
            // posted, so minPosted 1 books differ from minPosted 0 books.
            debit.jzbz = i % 4 == 0 ? 0 : 1;
            debit.pzzy = QStringLiteral("借 %1").arg(i);
            debit.dfkm = b;
            s.line(kYear, debit);
            // The credit line copies the debit's month, number, date and fields. It then swaps
            // account and contra, and moves the amount to the credit side with a zero debit.
            SetData::LineSpec credit = debit;
            credit.pzfl = 2;
            credit.itembm = b;
            credit.jfje = "0";
            credit.dfje = amount.constData();
            credit.jzbz = 1;
            credit.pzzy = QStringLiteral("贷 %1").arg(i);
            credit.dfkm = a;
            s.line(kYear, credit);
        }
        // Some lines carry a foreign amount and rate, and a time of day that
        // puts them after the other lines of their day.
        s.conn().exec(QStringLiteral("update account set wbjf = 1234, hl = 6500000 where pzbh % 7 = 0"));
        for (int month = 1; month <= 12; ++month)
            s.conn().exec(QStringLiteral("update account set rq = ? where kjyf = ? and pzbh % 5 = 1"),
                          {QDateTime(day(month, 1), QTime(15, 30)), month});
        // Turns each of an account's rows into one text line over all book columns, so two books
        // can be compared cell by cell.
        auto texts = [](const BookRowSet& rows, const RowIndices& of) {
            QStringList out;
            for (int i : of) {
                const BookRow r = rows.at(i);
                QStringList cells;
                for (const QString& c : bookColumns()) {
                    // Amounts and rates as their texts (a variant of them
                    // has none of its own).
                    const QVariant v = cellValue(r, c);
                    if (v.metaType() == QMetaType::fromType<Money>())
                        cells << v.value<Money>().toString();
                    else if (v.metaType() == QMetaType::fromType<Rate>())
                        cells << v.value<Rate>().toString();
                    else
                        cells << v.toString();
                }
                out << cells.join(u'|');
            }
            return out;
        };
        LedgerEngine engine(s.conn(), kLevels);
        // The whole chart, and all but its last level-1 account (a range
        // that holds most of the lines but not all).
        QStringList most = chart;
        // Drops 1010 and its 24 sub-accounts, leaving 225 codes.
        most.removeIf([](const QString& c) { return c.startsWith(QStringLiteral("1010")); });
        for (const QStringList& codes : {chart, most})
            for (const DetailOptions& o : {months(1, 12, 0), months(3, 5, 1)}) {
                BookRowSet all;
                const QStringList built = engine.build_detail_ledger(all, codes, o);
                // More than 200 accounts get a book in every pass.
                QVERIFY(built.size() > 200);
                for (const QString& code : codes) {
                    BookRowSet one;
                    // An account must get a book in the many-account build exactly when it gets
                    // one alone, and the two books must agree cell for cell. This is checked for
                    // both the whole-year all-lines options and the March-to-May posted-only
                    // options.
                    QCOMPARE(built.contains(code), engine.build_detail_ledger(one, code, o));
                    QCOMPARE(texts(all, all.rowsOf(code)), texts(one, one.rowsOf(code)));
                }
            }
    }

    void departmentBook() {
        SetData s;
        s.account("6602", "管理费用", 1);
        // Department openings: 50 for 0101 and 999 for 02.
        s.deptOpening(kYear, "6602", "0101", "50");
        s.deptOpening(kYear, "6602", "02", "999");
        s.line(kYear,
               {.kjyf = 2, .pzbh = 1, .rq = day(2, 1), .itembm = "6602", .jfje = "10", .bmbm = "0101"});
        s.line(kYear, {.kjyf = 4, .pzbh = 1, .rq = day(4, 1), .itembm = "6602", .jfje = "7", .bmbm = "0102"});
        s.line(kYear, {.kjyf = 4, .pzbh = 2, .rq = day(4, 2), .itembm = "6602", .jfje = "100", .bmbm = "02"});
        s.line(kYear, {.kjyf = 5, .pzbh = 1, .rq = day(5, 2), .itembm = "6602", .dfje = "3", .bmbm = "0101"});
        LedgerEngine e(s.conn(), kLevels);
        PeriodOptions o{kYear, 4, 5, 1};
        BookRowSet rows;
        // Department 01 takes in 0101 and 0102 but not 02, so lines and openings are matched by
        // code prefix.
        QVERIFY(e.build_dept_detail_ledger(rows, "6602", Direction::Debit, "01", o));
        QCOMPARE(shape(rows),
                 (QStringList{"04-01 期初余额", "04-01 ", "04-30 本月合计", "05-02 ", "05-31 本月合计"}));
        QCOMPARE(rows.at(0).ye, amount("60")); // 50 opening + February's 10
        // 60 plus April's 7 on 0102 gives 67; the 100 on department 02 is left out.
        QCOMPARE(rows.at(1).ye, amount("67"));
        // May's credit of 3: 67 - 3 = 64.
        QCOMPARE(rows.at(4).ye, amount("64"));
        QCOMPARE(rows.at(4).dfje, amount("3"));
        for (const BookRow& r : rows.rows())
            QCOMPARE(r.bmbm, QStringLiteral("01"));
        QCOMPARE(dept_opening_balance(s.conn(), "6602", "01", kYear), yuan("50"));
        // Account "66" matches 6602 by prefix: department 01 over the year has debits of 10 + 7 =
        // 17 and a credit of 3.
        const PeriodTotals t = dept_period_totals(s.conn(), "66", "01", kYear, 1, 12, 0);
        QVERIFY(t.found);
        QCOMPARE(t.debit, yuan("17"));
        QCOMPARE(t.credit, yuan("3"));
        QVERIFY(!dept_period_totals(s.conn(), "6602", "03", kYear, 1, 12, 0).found);
        BookRowSet none;
        // With no lines and no opening for department 03, the build returns false and appends
        // nothing.
        QVERIFY(!e.build_dept_detail_ledger(none, "6602", Direction::Debit, "03", o));
        QVERIFY(none.isEmpty());
    }

    void projectBookMatchesTheProjectExactly() {
        SetData s;
        s.account("5001", "生产成本", 1);
        s.projectOpening(kYear, "5001", "P1", "20");
        // Project codes are matched exactly: P10's line stays out of P1's book although its code
        // starts with P1.
        s.line(kYear, {.kjyf = 1, .pzbh = 1, .rq = day(1, 5), .itembm = "5001", .jfje = "5", .xmbm = "P1"});
        s.line(kYear, {.kjyf = 1, .pzbh = 2, .rq = day(1, 6), .itembm = "5001", .jfje = "8", .xmbm = "P10"});
        BookRowSet rows;
        QVERIFY(LedgerEngine(s.conn(), kLevels)
                    .build_project_detail_ledger(rows, "5001", Direction::Debit, "P1", {kYear, 1, 1, 0}));
        // Opening, one line and a month total make 3 rows, and the balance is 20 + 5 = 25.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(2).ye, amount("25"));
        QCOMPARE(rows.at(2).xmbm, QStringLiteral("P1"));
        QCOMPARE(project_opening_balance(s.conn(), "5001", "P1", kYear), yuan("20"));
        QCOMPARE(project_period_totals(s.conn(), "5001", "P10", kYear, 1, 1, 0).debit, yuan("8"));
    }

    void multiColumnBook() {
        SetData s;
        s.account("6602", "管理费用", 1);
        s.account("660201", "工资", 1);
        s.account("660202", "差旅", 1);
        s.balance("6602", kYear, "0");
        s.balance("660201", kYear, "0", {{1, "11", "0"}});
        s.line(kYear, {.kjyf = 2,
                       .pzbh = 3,
                       .pzfl = 1,
                       .rq = day(2, 3),
                       .itembm = "660201",
                       .jfje = "10",
                       .pzzy = "二月工资"});
        s.line(kYear, {.kjyf = 2, .pzbh = 3, .pzfl = 2, .rq = day(2, 3), .itembm = "660202", .jfje = "4"});
        s.line(kYear, {.kjyf = 2, .pzbh = 3, .pzfl = 3, .rq = day(2, 3), .itembm = "660202", .dfje = "1"});
        s.line(kYear, {.kjyf = 2, .pzbh = 5, .pzfl = 1, .rq = day(2, 9), .itembm = "660202", .jfje = "6"});
        // Column 660201 is analysed on the debit side and 660202 on the credit side.
        std::vector<AnalysisColumn> cols{{"660201", kDebitText}, {"660202", kCreditText}};
        BookRowSet rows;
        QVERIFY(
            LedgerEngine(s.conn(), kLevels).build_multicolumn_ledger(rows, cols, "6602", {kYear, 2, 2, 0}));
        QCOMPARE(shape(rows), (QStringList{"02-01 期初余额", "02-03 二月工资", "02-09 ", "02-28 本月合计",
                                           "02-28 本年累计"}));
        QVERIFY(!rows.at(0).ye); // a zero opening balance stays empty
        const BookRow& v = rows.at(1);
        // The book holds one row per voucher. Voucher 3's three lines merge into a debit of 10 + 4
        // = 14 and a credit of 1. Its balance is 0 + 14 - 1 = 13, and the row keeps the first
        // line's summary.
        QCOMPARE(v.jfje, amount("14"));
        QCOMPARE(v.dfje, amount("1"));
        QCOMPARE(v.ye, amount("13"));
        // Analysis columns take only their own side: d[0] gets 660201's debit of 10 and d[1] gets
        // 660202's credit of 1. The debit of 4 on 660202 goes into neither.
        QCOMPARE(v.d[0], amount("10"));
        QCOMPARE(v.d[1], amount("1"));
        // A debit on a credit-analysed column adds only to the amounts and the balance.
        QVERIFY(!rows.at(2).d[0] && !rows.at(2).d[1]);
        // 13 + 6 = 19.
        QCOMPARE(rows.at(2).ye, amount("19"));
        QCOMPARE(rows.at(3).d[0], amount("10"));
        QCOMPARE(rows.at(4).d[0], amount("21")); // January's 11 before the month
        // The year-total debit of 14 + 6 = 20 comes from the lines alone, as 6602's own balance
        // row has no January figures.
        QCOMPARE(rows.at(4).jfje, amount("20"));
    }

    // The row set shown and printed: typed cells, empty ones null, one
    // account at a time without a filter text, nothing written.
    void rowSetInMemory() {
        SetData s;
        s.account("1001", "现金", 1);
        s.account("1002", "银行", 1);
        s.balance("1001", kYear, "3");
        // Only 1002 has a line; 1001 has just an opening of 3.
        s.line(kYear, {.kjyf = 1, .pzbh = 1, .rq = day(1, 2), .itembm = "1002", .jfje = "1.5"});
        BookRowSet rows;
        LedgerEngine(s.conn(), kLevels).build_detail_ledger(rows, {"1001", "1002"}, months(1, 1));
        db::Query q(&s.conn());
        q.open(shownBookRows(rows, 2, "1002"));
        // Filtered to 1002, the set shows its opening row, its line, its month total and its year
        // total.
        QCOMPARE(q.recordCount(), 4);
        q.first();
        QCOMPARE(q.asString("pzzy"), QStringLiteral("期初余额"));
        QVERIFY(q.isNull("jfje"));
        QVERIFY(q.isNull("pzbh"));
        QVERIFY(q.isNull("d1"));
        // A zero balance is a typed zero, not null, while absent amounts, voucher numbers and
        // analysis cells are null.
        QCOMPARE(q.asMoney("ye"), Money());
        QVERIFY(!q.isNull("ye"));
        q.next();
        QCOMPARE(q.value("jfje").value<Money>(), yuan("1.5"));
        QCOMPARE(q.asString("jhdmc"), QStringLiteral("借"));
        q.close();
        q.open(shownBookRows(rows));
        // Without an account filter, every built row is shown.
        QCOMPARE(q.recordCount(), rows.size());
        q.close();
        // The analysis columns of a multi-column book.
        BookRowSet multi;
        LedgerEngine(s.conn(), kLevels)
            .build_multicolumn_ledger(multi, {{"1002", kDebitText}}, "1002", {kYear, 1, 1, 0});
        q.open(shownBookRows(multi, 1));
        q.first();
        QVERIFY(q.isNull("d1"));
        q.next();
        QCOMPARE(q.asMoney("d1"), yuan("1.5"));
        // Analysis cells carry the Money type, not a plain number.
        QCOMPARE(q.value("d1").typeId(), qMetaTypeId<Money>());
        q.close();
        // The account table holds only the one line the test wrote, so opening the row sets wrote
        // nothing there.
        QCOMPARE(s.count("select count(*) from account"), 1);
    }
};

QTEST_GUILESS_MAIN(TestLedgerEngine)
#include "test_ledgerengine.moc"
