// The books that read voucher lines directly: the voucher query's
// conditions, its shading, the account summary and the cash and bank
// accounts, on a real set built from the schema.

#include "core/syspublic.h"
#include "ledger/engine/bookqueries.h"
#include "platform/db/query.h"
#include "tests/ledger/engine/setdata.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>

using namespace ledger;

// Runs the voucher query, its row shading, the account summary and the cash and bank account list
// against a set built from the schema. The Lines fixture writes vouchers across two years whose
// keys, flags, amounts and summaries each isolate one condition. keys and totals turn an opened
// query into comparable text. Each test builds the fixture, hands a db::Query to setVoucherQuery
// or setAccountSummary, then opens and compares it. A randomised test checks the summary's sums
// against totals it makes from the lines it wrote.
Q_DECLARE_METATYPE(ledger::VoucherQueryConditions)
Q_DECLARE_METATYPE(ledger::AccountSummaryConditions)

namespace {

// Thirteen lines of seven vouchers; the one of 2025 has the month and
// number of the first voucher of 2026. The last credit of February is
// entered late on the 28th.
class Lines : public SetData {
public:
    Lines() {
        // Accounts are written before lines; 100101 and 100201 are sub-accounts of 1001 and 1002,
        // and the third value is jhd.
        for (const auto& [code, name, jhd] : {std::tuple{"1001", "现金", 1},
                                              {"100101", "人民币", 1},
                                              {"1002", "银行存款", 1},
                                              {"100201", "工行", 1},
                                              {"2001", "短期借款", 0},
                                              {"5101", "收入", 0}})
            account(code, name, jhd);
        // This 2025 voucher shares month 2 and number 1 with the first 2026 voucher, which the
        // shading test relies on; its summary holds a literal backslash.
        add(2025, 2, 1, 1, QDate(2025, 2, 3), "1002", "10", "0", "a\\b");
        add(2025, 2, 1, 2, QDate(2025, 2, 3), "2001", "0", "10", "a\\b");
        // The apostrophe checks that a quote in the summary condition matches as itself.
        add(2026, 2, 1, 1, QDate(2026, 2, 5), "100101", "50", "0", "收款O'Brien");
        add(2026, 2, 1, 2, QDate(2026, 2, 5), "2001", "0", "50", "收款O'Brien");
        // Voucher 2 has fhbz 0 and jzbz 0, the only line pair both unreviewed and unposted; its
        // summary holds a literal %.
        add(2026, 2, 2, 1, QDate(2026, 2, 10), "100201", "200", "0", "付%款", 0, 0);
        add(2026, 2, 2, 2, QDate(2026, 2, 10), "5101", "0", "200", "付货款", 0, 0);
        // Voucher 3 is reviewed but not posted and carries negative amounts, which the amount
        // bounds and summary totals exercise.
        add(2026, 2, 3, 1, QDate(2026, 2, 28), "100101", "-150", "0", "冲销", 1, 0);
        add(2026, 2, 3, 2, QDate(2026, 2, 28), "2001", "0", "-150", "冲销", 1, 0);
        // Moving the credit line to 23:59:59 on the 28th shows that a to-date covers its whole
        // day, not just midnight.
        conn().exec(
            QStringLiteral("update account set rq = ? where kjnf = 2026 and kjyf = 2 and pzbh = 3 and "
                           "pzfl = 2"),
            {QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59))});
        // The two summaries differ only in 11月 against 1月, so the pattern 1_月 matches just one
        // line.
        add(2026, 3, 1, 1, QDate(2026, 3, 1), "100101", "-50", "0", "11月房租");
        add(2026, 3, 1, 2, QDate(2026, 3, 1), "5101", "0", "-50", "1月房租");
        add(2026, 3, 6, 1, QDate(2026, 3, 15), "100101", "5", "0", "零星");
        add(2026, 3, 6, 2, QDate(2026, 3, 15), "5101", "0", "5", "零星");
        // The April voucher is posted but not reviewed.
        add(2026, 4, 1, 1, QDate(2026, 4, 2), "100201", "30", "0", "未复核已登帐", 0, 1);
        add(2026, 4, 1, 2, QDate(2026, 4, 2), "2001", "0", "30", "未复核已登帐", 0, 1);
    }

    // fhbz and jzbz default to 1, so a voucher not given them is reviewed and posted; year picks
    // the year the line is filed under.
    void add(int year, int month, int number, int place, QDate rq, const char* code, const char* debit,
             const char* credit, const char* summary, int fhbz = 1, int jzbz = 1) {
        line(year, {.kjyf = month,
                    .pzbh = number,
                    .pzfl = place,
                    .rq = rq,
                    .itembm = QString::fromUtf8(code),
                    .jfje = debit,
                    .dfje = credit,
                    .jzbz = jzbz,
                    .pzzy = QString::fromUtf8(summary),
                    .fhbz = fhbz});
    }
};

// "year/month/number/place" of every listed line, in list order.
QStringList keys(const db::Query& q) {
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList k;
        for (const char* f : {"kjnf", "kjyf", "pzbh", "pzfl"})
            k << q.valueAt(r, q.fieldIndex(QString::fromLatin1(f))).toString();
        out << k.join('/');
    }
    return out;
}

// The dates span both years and every other condition keeps its default, which the first case
// shows lets every line through.
VoucherQueryConditions everything() {
    VoucherQueryConditions c;
    c.dates = {QDate(2025, 1, 1), QDate(2026, 12, 31)};
    return c;
}

// "code debit credit" of every summary row.
QStringList totals(const db::Query& q) {
    QStringList out;
    // Amounts are read back as Money, so they print with two decimals, as in 240.00.
    for (int r = 0; r < q.recordCount(); ++r)
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.valueAt(r, q.fieldIndex("itembm")).toString(),
                        q.valueAt(r, q.fieldIndex("jfje")).value<Money>().toString(),
                        q.valueAt(r, q.fieldIndex("dfje")).value<Money>().toString());
    return out;
}

AccountSummaryConditions wholeRange() {
    AccountSummaryConditions c;
    c.dates = {QDate(2025, 1, 1), QDate(2026, 12, 31)};
    return c;
}

} // namespace

class TestBookQueries : public QObject {
    Q_OBJECT

private slots:
    void init() { resetSys(); }

    void theVoucherQueryAppliesEachCondition_data() {
        QTest::addColumn<VoucherQueryConditions>("conditions");
        QTest::addColumn<QStringList>("lines");
        // Lines come back ordered by year, month, number and place.
        const QStringList all{"2025/2/1/1", "2025/2/1/2", "2026/2/1/1", "2026/2/1/2", "2026/2/2/1",
                              "2026/2/2/2", "2026/2/3/1", "2026/2/3/2", "2026/3/1/1", "2026/3/1/2",
                              "2026/3/6/1", "2026/3/6/2", "2026/4/1/1", "2026/4/1/2"};
        VoucherQueryConditions c = everything();
        QTest::newRow("every line, by key") << c << all;

        c.dates = {QDate(2026, 2, 1), QDate(2026, 2, 28)};
        QTest::newRow("the to-date's whole day")
            << c << QStringList{"2026/2/1/1", "2026/2/1/2", "2026/2/2/1",
                                "2026/2/2/2", "2026/2/3/1", "2026/2/3/2"};
        c.dates = {QDate(2026, 3, 1), QDate(2026, 3, 1)};
        QTest::newRow("one day") << c << QStringList{"2026/3/1/1", "2026/3/1/2"};
        // An invalid from-date leaves the lower end open, so only the 2025 lines come before the
        // end of 2025.
        c.dates = {QDate(), QDate(2025, 12, 31)};
        QTest::newRow("an empty from-date is open") << c << QStringList{"2025/2/1/1", "2025/2/1/2"};

        c = everything();
        c.fromCode = "1001";
        c.toCode = "1002";
        // Codes compare as text: 100101 sorts between 1001 and 1002, while 100201 sorts after
        // 1002.
        QTest::newRow("1001..1002: 100101 in, 100201 out")
            << c << QStringList{"2025/2/1/1", "2026/2/1/1", "2026/2/3/1", "2026/3/1/1", "2026/3/6/1"};
        c = everything();
        c.fromCode = "2001";
        QTest::newRow("from 2001 on")
            << c << QStringList{"2025/2/1/2", "2026/2/1/2", "2026/2/2/2", "2026/2/3/2",
                                "2026/3/1/2", "2026/3/6/2", "2026/4/1/2"};
        c = everything();
        // No line uses 1001 itself and 100101 sorts after it, so nothing is listed.
        c.toCode = "1001";
        QTest::newRow("up to 1001: its sub-accounts out") << c << QStringList{};

        // Summaries match as a contained pattern in which % and _ are wildcards, while quotes and
        // backslashes match as themselves.
        c = everything();
        c.summary = "O'B";
        QTest::newRow("a quote just matches") << c << QStringList{"2026/2/1/1", "2026/2/1/2"};
        c.summary = "付%款";
        QTest::newRow("% is a wildcard") << c << QStringList{"2026/2/2/1", "2026/2/2/2"};
        c.summary = "1_月";
        QTest::newRow("_ is a wildcard") << c << QStringList{"2026/3/1/1"};
        c.summary = "a\\b";
        QTest::newRow("a backslash just matches") << c << QStringList{"2025/2/1/1", "2025/2/1/2"};

        c = everything();
        c.amountFrom = yuan("-100");
        // Only the two lines of the -150 voucher drop out, though each also has a zero on its
        // other side.
        QTest::newRow("amount from -100 applies")
            << c << QStringList{"2025/2/1/1", "2025/2/1/2", "2026/2/1/1", "2026/2/1/2",
                                "2026/2/2/1", "2026/2/2/2", "2026/3/1/1", "2026/3/1/2",
                                "2026/3/6/1", "2026/3/6/2", "2026/4/1/1", "2026/4/1/2"};
        c = everything();
        c.amountFrom = yuan("30");
        c.amountTo = yuan("50");
        // 50 and 30 are kept and 10, 200, -150, -50 and 5 dropped, so both bounds are inclusive.
        QTest::newRow("amount 30..50")
            << c << QStringList{"2026/2/1/1", "2026/2/1/2", "2026/4/1/1", "2026/4/1/2"};

        c = everything();
        // Only 2026/2/2 and 2026/4/1 have fhbz 0; posted Yes then drops 2026/2/2, whose jzbz is 0.
        c.reviewed = FlagChoice::No;
        QTest::newRow("not reviewed")
            << c << QStringList{"2026/2/2/1", "2026/2/2/2", "2026/4/1/1", "2026/4/1/2"};
        c.posted = FlagChoice::Yes;
        QTest::newRow("not reviewed, posted") << c << QStringList{"2026/4/1/1", "2026/4/1/2"};
        c = everything();
        c.reviewed = FlagChoice::Yes;
        c.posted = FlagChoice::No;
        QTest::newRow("reviewed, not posted") << c << QStringList{"2026/2/3/1", "2026/2/3/2"};

        c = everything();
        // A zero numberFrom or numberTo sets no bound, so 0..1 keeps the number-1 vouchers and
        // 2..0 keeps every number from 2 up.
        c.numberFrom = 0;
        c.numberTo = 1;
        QTest::newRow("number from 0 is no bound")
            << c << QStringList{"2025/2/1/1", "2025/2/1/2", "2026/2/1/1", "2026/2/1/2",
                                "2026/3/1/1", "2026/3/1/2", "2026/4/1/1", "2026/4/1/2"};
        c.numberFrom = 2;
        c.numberTo = 0;
        QTest::newRow("numbers from 2") << c << QStringList{"2026/2/2/1", "2026/2/2/2", "2026/2/3/1",
                                                            "2026/2/3/2", "2026/3/6/1", "2026/3/6/2"};
    }

    void theVoucherQueryAppliesEachCondition() {
        QFETCH(VoucherQueryConditions, conditions);
        QFETCH(QStringList, lines);
        Lines s;
        db::Query q(&s.conn());
        setVoucherQuery(q, conditions);
        q.open();
        QCOMPARE(keys(q), lines);
        // The first eleven columns must come in this order.
        QCOMPARE(q.fieldNames().mid(0, 11), QStringList({"kjnf", "kjyf", "pzbh", "pzfl", "rq", "itembm",
                                                         "pzzy", "jfje", "dfje", "fhbz", "jzbz"}));
    }

    // The shade counts from 1 and steps whenever month or number differs from the row above; the
    // year takes no part, so both number-1 vouchers of February share shade 1.
    void neighbouringVouchersAlternateAndOneNumberOfOneMonthSharesItsShade() {
        Lines s;
        db::Query q(&s.conn());
        setVoucherQuery(q, everything());
        q.open();
        // 2025/2/1 and 2026/2/1 follow each other: one voucher for the shading.
        QCOMPARE(voucherShading(q), std::vector<int>({1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
        VoucherQueryConditions one = everything();
        one.summary = "零星";
        setVoucherQuery(q, one);
        q.open();
        // A voucher listed alone gets shade 1.
        QCOMPARE(voucherShading(q), std::vector<int>({1, 1}));
        // Number 1 of February, March and April: the same number, and each
        // month's voucher takes the next shade.
        VoucherQueryConditions first = everything();
        first.numberTo = 1;
        setVoucherQuery(q, first);
        q.open();
        QCOMPARE(keys(q), (QStringList{"2025/2/1/1", "2025/2/1/2", "2026/2/1/1", "2026/2/1/2", "2026/3/1/1",
                                       "2026/3/1/2", "2026/4/1/1", "2026/4/1/2"}));
        QCOMPARE(voucherShading(q), std::vector<int>({1, 1, 1, 1, 2, 2, 3, 3}));
        q.close();
        // A closed query yields no shades.
        QVERIFY(voucherShading(q).empty());
    }

    void theSummaryTotalsByLevelOneCode_data() {
        QTest::addColumn<AccountSummaryConditions>("conditions");
        QTest::addColumn<QStringList>("rows");
        AccountSummaryConditions c = wholeRange();
        // 1001 sums 100101's 50 - 150 - 50 + 5 = -145, and 1002 sums 10 + 200 + 30 = 240 from
        // itself and 100201.
        QTest::newRow("sub-accounts roll into their level-1 row")
            << c
            << QStringList{"1001 -145.00 0.00", "1002 240.00 0.00", "2001 0.00 -60.00", "5101 0.00 155.00"};
        c.dates = {QDate(2026, 2, 1), QDate(2026, 3, 31)};
        // numberTo 5 drops number 6 of March, and the dates drop 2025 and April, so 1001 gets 50 -
        // 150 - 50 = -150.
        c.numberTo = 5;
        QTest::newRow("numbers 0..5 in every month")
            << c
            << QStringList{"1001 -150.00 0.00", "1002 200.00 0.00", "2001 0.00 -100.00", "5101 0.00 150.00"};
        c = wholeRange();
        c.reviewed = FlagChoice::No;
        c.posted = FlagChoice::Yes;
        QTest::newRow("not reviewed but posted") << c << QStringList{"1002 30.00 0.00", "2001 0.00 30.00"};
        c = wholeRange();
        // Only voucher 3 is dated the 28th, and its credit line at 23:59:59 is still counted.
        c.dates = {QDate(2026, 2, 28), QDate(2026, 2, 28)};
        QTest::newRow("the whole last day") << c << QStringList{"1001 -150.00 0.00", "2001 0.00 -150.00"};
        c.dates = {QDate(2026, 5, 1), QDate(2026, 5, 31)};
        // A range without lines yields no rows at all, not rows of zero.
        QTest::newRow("no lines") << c << QStringList{};
    }

    void theSummaryTotalsByLevelOneCode() {
        QFETCH(AccountSummaryConditions, conditions);
        QFETCH(QStringList, rows);
        Lines s;
        db::Query q(&s.conn());
        // The 4 rolls each code into the row of its first four characters, as 100101 into 1001.
        setAccountSummary(q, conditions, 4);
        q.open();
        QCOMPARE(totals(q), rows);
    }

    // The summary's figures against sums this test makes itself from the
    // lines it writes, for random vouchers and random conditions.
    void theSummaryAgreesWithTheLinesItWasGiven() {
        SetData s;
        // These roll up into 1001, 1002, 2201, 2202 and 5101, and every account gets jhd 1.
        const QStringList codes{"100101", "100102", "1002", "220101", "2202", "510101"};
        for (const QString& c : codes)
            s.account(c, c, 1);
        struct Written {
            QDate rq;
            int pzbh, fhbz, jzbz;
            QString code;
            qint64 debit, credit;
        };
        std::vector<Written> written;
        // A fixed seed gives the same lines and conditions on every run.
        QRandomGenerator rnd(20260);
        for (int month = 1; month <= 4; ++month) {
            for (int number = 1; number <= 12; ++number) {
                const QDate rq(2026, month, 1 + int(rnd.bounded(28)));
                const int fhbz = int(rnd.bounded(2)), jzbz = int(rnd.bounded(2));
                const int lines = 2 + int(rnd.bounded(3));
                for (int place = 1; place <= lines; ++place) {
                    // Cents run from -20000 to 179999, so about one line in ten is negative; odd
                    // places are debits, even places credits.
                    const qint64 cents = qint64(rnd.bounded(200000)) - 20000;
                    const bool debit = place % 2;
                    Written w{rq,
                              number,
                              fhbz,
                              jzbz,
                              codes[int(rnd.bounded(qsizetype(codes.size())))],
                              debit ? cents : 0,
                              debit ? 0 : cents};
                    written.push_back(w);
                    s.line(2026, {.kjyf = month,
                                  .pzbh = number,
                                  .pzfl = place,
                                  .rq = rq,
                                  .itembm = w.code,
                                  .jfje = qPrintable(Money::fromCents(w.debit).toString()),
                                  .dfje = qPrintable(Money::fromCents(w.credit).toString()),
                                  .jzbz = jzbz,
                                  .fhbz = fhbz});
                }
            }
        }
        for (int round = 0; round < 12; ++round) {
            AccountSummaryConditions c;
            const QDate from = QDate(2026, 1, 1).addDays(rnd.bounded(100));
            c.dates = {from, from.addDays(rnd.bounded(60))};
            c.numberFrom = int(rnd.bounded(5));
            // Half the rounds leave numberTo at 0, which sets no upper bound.
            c.numberTo = rnd.bounded(2) ? 0 : c.numberFrom + int(rnd.bounded(8));
            // Each of the values 0, 1 and 2 is cast to FlagChoice and drawn.
            c.reviewed = FlagChoice(rnd.bounded(3));
            c.posted = FlagChoice(rnd.bounded(3));
            // All lets any flag through, Yes wants exactly 1 and No anything but 1.
            auto pass = [](FlagChoice f, int v) {
                return f == FlagChoice::All || (f == FlagChoice::Yes) == (v == 1);
            };
            // A std::map keeps the expected rows in code order, which the summary's rows must
            // match; a code with no matching line gets no row.
            std::map<QString, std::pair<qint64, qint64>> expected;
            for (const Written& w : written) {
                if (w.rq < c.dates.from || w.rq > c.dates.to || !pass(c.reviewed, w.fhbz) ||
                    !pass(c.posted, w.jzbz))
                    continue;
                if ((c.numberFrom > 0 && w.pzbh < c.numberFrom) || (c.numberTo > 0 && w.pzbh > c.numberTo))
                    continue;
                // The first four characters pick the row, as setAccountSummary's 4 does.
                auto& sums = expected[w.code.left(4)];
                sums.first += w.debit;
                sums.second += w.credit;
            }
            QStringList want;
            for (const auto& [code, sums] : expected)
                want << QStringLiteral("%1 %2 %3")
                            .arg(code, Money::fromCents(sums.first).toString(),
                                 Money::fromCents(sums.second).toString());
            db::Query q(&s.conn());
            setAccountSummary(q, c, 4);
            q.open();
            QCOMPARE(totals(q), want);
        }
    }

    void cashAndBankAccountsAreThoseMarkedSo() {
        Lines s;
        // 1001, 1002 and 100201 are marked, 100101 stays out though its parent is marked, and the
        // list comes in code order.
        s.conn().exec("update iteminfo set xjyh = 1 where itembm in ('1002', '100201', '1001')");
        QStringList listed;
        for (const Account& a : cashAndBankAccounts(s.conn()))
            listed << a.code + "-" + a.name;
        QCOMPARE(listed, QStringList({"1001-现金", "1002-银行存款", "100201-工行"}));
        // accountNames maps a code to its name.
        QCOMPARE(accountNames(s.conn()).value("100201"), QString("工行"));
    }
};

QTEST_MAIN(TestBookQueries)
#include "test_bookqueries.moc"
