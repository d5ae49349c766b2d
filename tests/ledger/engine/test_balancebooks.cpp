/*
 * Checks the general ledger and trial balance builders, first on small account sets whose figures
 * can be worked by hand. It then checks them on random posted vouchers, with the expected figures
 * recomputed from the voucher lines. Each test makes a fresh ClosingSet or Balanced, writes
 * balance rows or vouchers, and reads the books through buildGeneralLedger or buildTrialBalance
 * with kLevels. shape, codes and figures flatten the results for comparison. The period checks
 * instead set the shared sys() state after resetSys, and need no account set.
 */
#include "ledger/engine/balancebooks.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/engine/linereader.h"
#include "ledger/rules/posting.h"
#include "tests/ledger/closing/closingset.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <map>

using namespace ledger;

namespace {

constexpr int kYear = 2024;
// Code length by level: level 1 codes have 4 characters, level 2 six and level 3 eight, so 1002,
// 100201 and 10020101 sit at levels 1, 2 and 3.
const std::array<qint32, 6> kLevels{4, 2, 2, 0, 0, 0};

// A balanced set: assets 1001 and 1002 (with 100201, its sub-account
// 10020101, and 100202) against the loan 2001 and the capital 4001, with
// posted figures in months 1 to 3.
class Balanced : public ClosingSet {
public:
    // 1002's ncye of 900 is the sum of 100201 (600) and 100202 (300), and 10020101 repeats 100201.
    // The debit side (1001 + 1002) and the credit side (2001 + 4001) therefore both open month 1
    // at 1000.
    Balanced() : ClosingSet(kYear, 3) {
        account("1001", "现金", 1, 1);
        account("1002", "银行存款", 1, 1);
        account("100201", "工行", 1, 1);
        account("10020101", "营业部", 1, 1);
        account("100202", "建行", 1, 1);
        account("2001", "短期借款", 2, 0);
        account("4001", "实收资本", 4, 0);
        // 1001 opens February at 100 + 50 - 20 = 130, ends February at 160 and ends March at 150,
        // as the first ledger test expects.
        balanceRow("1001", kYear,
                   {{"ncye", "100"}, {"jf1", "50"}, {"df1", "20"}, {"jf2", "30"}, {"df3", "10"}});
        balanceRow("1002", kYear, {{"ncye", "900"}, {"jf1", "200"}, {"df1", "300"}});
        balanceRow("100201", kYear, {{"ncye", "600"}, {"jf1", "200"}, {"df1", "100"}});
        balanceRow("10020101", kYear, {{"ncye", "600"}, {"jf1", "200"}, {"df1", "100"}});
        balanceRow("100202", kYear, {{"ncye", "300"}, {"df1", "200"}});
        // 2001 is a credit account, so its February opening is 500 - 70 = 430.
        balanceRow("2001", kYear, {{"ncye", "500"}, {"jf1", "70"}, {"jf3", "10"}});
        balanceRow("4001", kYear, {{"ncye", "500"}, {"df2", "30"}});
    }
};

// The rows of a general ledger as "code|month|summary|debit|credit|direction|balance".
QStringList shape(const GeneralLedger& book) {
    // Fields run hh, itembm, kmmc, yf, pzzy, debit, credit, jhdmc, ye. An absent amount prints
    // empty, so opening rows show no debit or credit and year-total rows no balance.
    auto m = [](const std::optional<Money>& v) { return v ? v->toString() : QString(); };
    QStringList out;
    for (const GeneralLedgerRow& r : book.rows)
        out << QStringList{QString::number(r.hh),
                           r.itembm,
                           r.kmmc,
                           r.yf,
                           r.pzzy,
                           m(r.jfje),
                           m(r.dfje),
                           r.jhdmc,
                           m(r.ye)}
                   .join(u'|');
    return out;
}

// level defaults to 6, the last entry of kLevels, so every account is shown.
GeneralLedgerConditions months(int first, int last, int level = 6) {
    GeneralLedgerConditions c;
    c.year = kYear;
    c.firstMonth = first;
    c.lastMonth = last;
    c.level = level;
    return c;
}

QStringList codes(const std::vector<TrialBalanceRow>& rows) {
    QStringList out;
    for (const TrialBalanceRow& r : rows)
        out << r.itembm;
    return out;
}

std::array<Money, 8> figures(const TrialBalanceRow& r) {
    return {r.qcjf, r.qcdf, r.bqjf, r.bqdf, r.qmjf, r.qmdf, r.bnjf, r.bndf};
}

} // namespace

class TestBalanceBooks : public QObject {
    Q_OBJECT
private slots:
    void generalLedgerGivesAnOpeningAndTwoRowsAMonth() {
        Balanced s;
        // Each account gets an opening row carrying its code and name, then per month a month
        // total with its balance and a year-to-date row without one.
        const GeneralLedger book = buildGeneralLedger(s.conn(), kLevels, months(2, 3, 1));
        QVERIFY(book.selected);
        QCOMPARE(shape(book).mid(0, 7), (QStringList{
                                            "0|1001|现金|2月|期初余额|||借|130.00",
                                            "0|||2月|本月合计|30.00|0.00|借|160.00",
                                            "0|||2月|本年累计|80.00|20.00||",
                                            "0|||3月|本月合计|0.00|10.00|借|150.00",
                                            "0|||3月|本年累计|80.00|30.00||",
                                            "1|1002|银行存款|2月|期初余额|||借|800.00",
                                            "1|||2月|本月合计|0.00|0.00|借|800.00",
                                        }));
        // Level 1: the four level-1 accounts, 1 + 2 x 2 rows each.
        QCOMPARE(int(book.rows.size()), 4 * 5);
        // hh numbers accounts from 0, so the fourth account's rows carry 3.
        QCOMPARE(book.rows.back().hh, 3);
        // A credit account's balance on its own side.
        QCOMPARE(shape(book).at(10), QString("2|2001|短期借款|2月|期初余额|||贷|430.00"));
    }

    void generalLedgerLevels_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("accounts");
        QTest::newRow("1") << 1 << QStringList{"1001", "1002", "2001", "4001"};
        QTest::newRow("2") << 2 << QStringList{"1001", "1002", "100201", "100202", "2001", "4001"};
        QTest::newRow("6") << 6
                           << QStringList{"1001", "1002", "100201", "10020101", "100202", "2001", "4001"};
    }

    void generalLedgerLevels() {
        QFETCH(int, level);
        QFETCH(QStringList, accounts);
        Balanced s;
        const GeneralLedger book = buildGeneralLedger(s.conn(), kLevels, months(1, 3, level));
        QStringList shown;
        // Only an account's opening row carries its code, so the non-empty codes list each account
        // once. Months 1 to 3 give every account 1 + 2 × 3 rows.
        for (const GeneralLedgerRow& r : book.rows)
            if (!r.itembm.isEmpty())
                shown << r.itembm;
        QCOMPARE(shown, accounts);
        QCOMPARE(int(book.rows.size()), int(accounts.size()) * (1 + 2 * 3));
    }

    void generalLedgerRangeAndHidden_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QStringList>("accounts");
        // Text order: the range takes the sub-accounts of its from code, not those of its to code.
        QTest::newRow("1001..1002") << "1001"
                                    << "1002" << false << QStringList{"1001", "1002"};
        // 100201 sorts before 10020101 as text. Starting at 100201 therefore keeps the
        // sub-account, while ending at 100201 in the next row drops it.
        QTest::newRow("from 100201") << "100201"
                                     << "" << false
                                     << QStringList{"100201", "10020101", "100202", "2001", "4001"};
        QTest::newRow("up to 100201") << ""
                                      << "100201" << false << QStringList{"1001", "1002", "100201"};
        // In March only 1001 and 2001 moved.
        QTest::newRow("hidden without movement") << ""
                                                 << "" << true << QStringList{"1001", "2001"};
    }

    void generalLedgerRangeAndHidden() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, hide);
        QFETCH(QStringList, accounts);
        Balanced s;
        // March alone: 1001's df3 10 and 2001's jf3 10 are the only movements.
        GeneralLedgerConditions c = months(3, 3);
        c.fromCode = from;
        c.toCode = to;
        c.hideWithoutMovement = hide;
        QStringList shown;
        for (const GeneralLedgerRow& r : buildGeneralLedger(s.conn(), kLevels, c).rows)
            if (!r.itembm.isEmpty())
                shown << r.itembm;
        QCOMPARE(shown, accounts);
    }

    void generalLedgerSelectsNothing_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Each case must give selected false and no rows: a from code above the to code, a year
        // without balance rows, and a range holding no accounts.
        QTest::newRow("reversed range") << kYear << "2001"
                                        << "1001";
        QTest::newRow("year without rows") << kYear - 1 << ""
                                           << "";
        QTest::newRow("range without rows") << kYear << "3000"
                                            << "3999";
    }

    void generalLedgerSelectsNothing() {
        QFETCH(int, year);
        QFETCH(QString, from);
        QFETCH(QString, to);
        Balanced s;
        GeneralLedgerConditions c = months(1, 1);
        c.year = year;
        c.fromCode = from;
        c.toCode = to;
        const GeneralLedger book = buildGeneralLedger(s.conn(), kLevels, c);
        QVERIFY(!book.selected);
        QVERIFY(book.rows.empty());
    }

    void periodChecks_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("generalLedger");
        QTest::addColumn<QString>("trialBalance");
        // Opening period 2024-04, current period 2025-02.
        QTest::newRow("opening year, before the opening month, end valid")
            << 2024 << 3 << 5 << kStartBeforeOpening << kMonthBeforeOpening;
        QTest::newRow("year before the opening year")
            << 2023 << 12 << 12 << kStartBeforeOpening << kMonthBeforeOpening;
        QTest::newRow("the opening month") << 2024 << 4 << 12 << QString() << QString();
        QTest::newRow("the current month") << 2025 << 2 << 2 << QString() << QString();
        // The general-ledger check tests both ends, the trial-balance one only its single month.
        // So 2025 months 1 to 3 fail the first on month 3 but pass the second on month 1.
        QTest::newRow("ends after the current month") << 2025 << 1 << 3 << kEndAfterCurrent << QString();
        QTest::newRow("after the current month") << 2025 << 3 << 3 << kEndAfterCurrent << kMonthAfterCurrent;
        QTest::newRow("a later year") << 2026 << 1 << 1 << kEndAfterCurrent << kMonthAfterCurrent;
    }

    void periodChecks() {
        QFETCH(int, year);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, generalLedger);
        QFETCH(QString, trialBalance);
        // sys() is shared state, so it is reset before the opening and current periods are set.
        resetSys();
        SysPublic& st = sys();
        st.open_year = 2024;
        st.open_month = 4;
        st.setCurrentPeriod(2025, 2);
        QCOMPARE(checkGeneralLedgerPeriod(year, first, last), generalLedger);
        QCOMPARE(checkTrialBalancePeriod(year, first), trialBalance);
    }

    // Opened in April: January to March came in as ljjf and ljdf.
    void aMidYearOpeningCountsTheAmountsBeforeIt() {
        ClosingSet s(kYear, 5);
        s.account("1122", "应收账款", 1, 1);
        s.balanceRow("1122", kYear, {{"ncye", "1000"}, {"ljjf", "300"}, {"ljdf", "100"}, {"jf4", "40"}});
        // The April opening is 1000 + 300 - 100 = 1200, and the April year-to-date debit is 300 +
        // 40 = 340, with 100 credit.
        const GeneralLedger book = buildGeneralLedger(s.conn(), kLevels, months(4, 5));
        QCOMPARE(shape(book),
                 (QStringList{"0|1122|应收账款|4月|期初余额|||借|1200.00",
                              "0|||4月|本月合计|40.00|0.00|借|1240.00", "0|||4月|本年累计|340.00|100.00||",
                              "0|||5月|本月合计|0.00|0.00|借|1240.00", "0|||5月|本年累计|340.00|100.00||"}));
        // Month 1 has no figures of its own, so the closing qmjf equals the 1200 opening.
        const std::vector<TrialBalanceRow> tb = buildTrialBalance(s.conn(), kLevels, kYear, 1, 6);
        // Month 1: the opening is ncye + ljjf - ljdf, the year ljjf + jf1 and ljdf + df1.
        QCOMPARE(tb.front().qcjf, yuan("1200"));
        QCOMPARE(tb.front().bnjf, yuan("300"));
        QCOMPARE(tb.front().bndf, yuan("100"));
        QCOMPARE(tb.front().qmjf, yuan("1200"));
    }

    void aZeroBalanceIsFlatAndANegativeOneKeepsItsSide() {
        ClosingSet s(kYear, 2);
        s.account("1001", "现金", 1, 1);
        s.account("2202", "应付账款", 2, 0);
        // 1001 is debit: 50 - 50 leaves 0.00 under 平, then February's df2 20 gives -20 still under
        // 借. 2202 is credit: 10 - 25 gives -15 under 贷.
        s.balanceRow("1001", kYear, {{"ncye", "50"}, {"df1", "50"}, {"df2", "20"}});
        s.balanceRow("2202", kYear, {{"ncye", "10"}, {"jf1", "25"}});
        const GeneralLedger book = buildGeneralLedger(s.conn(), kLevels, months(1, 2));
        QCOMPARE(shape(book),
                 (QStringList{"0|1001|现金|1月|期初余额|||借|50.00", "0|||1月|本月合计|0.00|50.00|平|0.00",
                              "0|||1月|本年累计|0.00|50.00||", "0|||2月|本月合计|0.00|20.00|借|-20.00",
                              "0|||2月|本年累计|0.00|70.00||", "1|2202|应付账款|1月|期初余额|||贷|10.00",
                              "1|||1月|本月合计|25.00|0.00|贷|-15.00", "1|||1月|本年累计|25.00|0.00||",
                              "1|||2月|本月合计|0.00|0.00|贷|-15.00", "1|||2月|本年累计|25.00|0.00||"}));
        // In the trial balance a balance stays in its direction's column, negative.
        const std::vector<TrialBalanceRow> tb = buildTrialBalance(s.conn(), kLevels, kYear, 2, 1);
        // At month 2, level 1, tb[0] is 1001 and tb[1] is 2202.
        QCOMPARE(tb[0].qmjf, yuan("-20"));
        QVERIFY(tb[0].qmdf.isZero());
        QCOMPARE(tb[1].qcdf, yuan("-15"));
        QVERIFY(tb[1].qcjf.isZero());
        QCOMPARE(tb[1].qmdf, yuan("-15"));
    }

    void aBalanceRowOutsideTheChart() {
        ClosingSet s(kYear, 1);
        s.account("1001", "现金", 1, 1);
        s.balanceRow("1001", kYear, {{"ncye", "5"}});
        s.balanceRow("1009", kYear, {}); // every figure zero: left out
        // 1010 has a balance row but no chart row. It still appears, with an empty name and an
        // opening of 0.00 under 平; its debit 7 then leaves -7 under 贷, as a credit account would.
        s.balanceRow("1010", kYear, {{"jf1", "7"}});
        const GeneralLedger book = buildGeneralLedger(s.conn(), kLevels, months(1, 1));
        QCOMPARE(shape(book),
                 (QStringList{"0|1001|现金|1月|期初余额|||借|5.00", "0|||1月|本月合计|0.00|0.00|借|5.00",
                              "0|||1月|本年累计|0.00|0.00||", "1|1010||1月|期初余额|||平|0.00",
                              "1|||1月|本月合计|7.00|0.00|贷|-7.00", "1|||1月|本年累计|7.00|0.00||"}));
        QCOMPARE(codes(buildTrialBalance(s.conn(), kLevels, kYear, 1, 6)),
                 (QStringList{"1001", "1010", "合计"}));
        // Only the zero row: nothing is selected.
        GeneralLedgerConditions c = months(1, 1);
        c.fromCode = c.toCode = "1009";
        QVERIFY(!buildGeneralLedger(s.conn(), kLevels, c).selected);
    }

    void trialBalanceOfTheBalancedSet_data() {
        QTest::addColumn<int>("month");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }

    void trialBalanceOfTheBalancedSet() {
        QFETCH(int, month);
        Balanced s;
        // Only level-1 rows feed the total row, so level 1 and level 6 must give the same totals.
        const std::vector<TrialBalanceRow> one = buildTrialBalance(s.conn(), kLevels, kYear, month, 1);
        const std::vector<TrialBalanceRow> six = buildTrialBalance(s.conn(), kLevels, kYear, month, 6);
        QCOMPARE(codes(one), (QStringList{"1001", "1002", "2001", "4001", "合计"}));
        QCOMPARE(codes(six),
                 (QStringList{"1001", "1002", "100201", "10020101", "100202", "2001", "4001", "合计"}));
        QCOMPARE(figures(one.back()), figures(six.back()));
        const TrialBalanceRow& t = six.back();
        // hh counts the seven accounts from 0, so the total row takes 7. A balanced set gives
        // equal debit and credit in each column pair.
        QCOMPARE(t.hh, 7);
        QVERIFY(t.kmmc.isEmpty());
        QCOMPARE(t.qcjf, t.qcdf);
        QCOMPARE(t.bqjf, t.bqdf);
        QCOMPARE(t.qmjf, t.qmdf);
        QCOMPARE(t.bnjf, t.bndf);
        // Both sides open month 1 at 1000. 2001's January debit of 70 lowers both to 930, and
        // 4001's February credit of 30 brings month 3 to 960.
        QCOMPARE(t.qcjf,
                 yuan("1000") + (month > 1 ? yuan("-70") : Money()) + (month > 2 ? yuan("30") : Money()));
        // A credit account's balances in the credit columns only.
        const TrialBalanceRow& loan = six[5];
        QVERIFY(loan.qcjf.isZero() && loan.qmjf.isZero());
        // six[5] is 2001, which opens at 500 and, from February, at 430.
        QCOMPARE(loan.qcdf, month == 1 ? yuan("500") : yuan("430"));
    }

    // Balance rows written past the range before it was kept (2^62 cents
    // each): a balance or a total that no amount holds is said in words, as
    // a database error the window shows, never a wrapped figure or an end
    // of the program.
    void aFigurePastWhatAnAmountHoldsIsSaid_data() {
        QTest::addColumn<QString>("second"); // the account beside 1001's 2^62
        QTest::addColumn<QString>("message");
        QTest::newRow("a total of two level-1 rows") << "1002"
                                                     << "合计超出可以显示的金额范围，无法显示";
        QTest::newRow("a month on the row") << "jf2"
                                            << "余额超出可以显示的金额范围，无法显示";
    }
    void aFigurePastWhatAnAmountHoldsIsSaid() {
        QFETCH(QString, second);
        QFETCH(QString, message);
        ClosingSet s(kYear, 3);
        s.account("1001", "现金", 1, 1);
        s.account("1002", "银行存款", 1, 1);
        // Each value is 2^62 cents, and two of them added reach 2^63 cents, which the test expects
        // no amount to hold.
        const char* huge = "46116860184273879.04";
        // With 1002, each level-1 row is fine alone, but their sum in the total row is too large.
        // With jf2, the row's own March opening, ncye + jf2, is too large.
        if (second == QLatin1String("1002")) {
            s.balanceRow("1001", kYear, {{"ncye", huge}});
            s.balanceRow("1002", kYear, {{"ncye", huge}});
        } else {
            s.balanceRow("1001", kYear, {{"ncye", huge}, {"jf2", huge}});
        }
        // The build must throw db::Error carrying the message in words; returning normally fails
        // the test.
        try {
            buildTrialBalance(s.conn(), kLevels, kYear, 3, 1);
            QFAIL("no error");
        } catch (const db::Error& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void aYearWithoutRowsGivesTheTotalsAlone() {
        Balanced s;
        // 2025 has no balance rows, so only the total row is left, with hh 0 and every figure
        // zero.
        const std::vector<TrialBalanceRow> rows = buildTrialBalance(s.conn(), kLevels, kYear + 1, 1, 6);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].itembm, QStringLiteral("合计"));
        QCOMPARE(rows[0].hh, 0);
        for (Money m : figures(rows[0]))
            QVERIFY(m.isZero());
    }

    void aPostingAndANewAccountShowAtTheNextBuild() {
        Balanced s;
        // March's debit total starts at 10, which is 2001's jf3.
        QCOMPARE(buildTrialBalance(s.conn(), kLevels, kYear, 3, 6).back().bqjf, yuan("10"));
        // The raw updates add 500 in the stored unit, cents, so 1001's March debit and the total
        // rise by 5.00 to 15.00. 4001's df3 gets the same amount on the credit side.
        s.conn().exec("update accountcount set jf3 = jf3 + 500 where itembm = '1001'");
        s.conn().exec("update accountcount set df3 = df3 + 500 where itembm = '4001'");
        // A new credit account, a renamed account and a new balance row must all show in the next
        // build.
        s.account("1003", "备用金", 1, 0);
        s.conn().exec("update iteminfo set itemmc = '库存现金' where itembm = '1001'");
        s.balanceRow("1003", kYear, {{"ncye", "1"}});
        const std::vector<TrialBalanceRow> rows = buildTrialBalance(s.conn(), kLevels, kYear, 3, 6);
        QCOMPARE(rows.back().bqjf, yuan("15"));
        QCOMPARE(rows[0].kmmc, QString("库存现金"));
        const auto added = std::find_if(rows.begin(), rows.end(),
                                        [](const TrialBalanceRow& r) { return r.itembm == "1003"; });
        QVERIFY(added != rows.end());
        QCOMPARE(added->kmmc, QString("备用金"));
        QCOMPARE(added->qcdf, yuan("1")); // a credit account
    }

    // For random posted vouchers over four months, every figure of every
    // trial balance equals the opening figures plus the posted lines of the
    // account and its sub-accounts, computed here from the lines themselves.
    void trialBalanceAgreesWithTheVoucherLines() {
        ClosingSet s(kYear, 1);
        const QStringList chart{"1001",     "100101",   "100102", "1002",   "100201",
                                "10020101", "10020102", "2001",   "200101", "4001"};
        QStringList detail;
        // detail collects the codes with no sub-account in the chart (100101, 100102, 10020101,
        // 10020102, 200101, 4001), and vouchers post to these only. Codes starting with 1 are
        // debit accounts.
        for (const QString& c : chart) {
            const bool debit = c.startsWith('1');
            s.account(c, "科目" + c, debit ? 1 : 2, debit ? 1 : 0);
            if (!std::any_of(chart.begin(), chart.end(),
                             [&](const QString& o) { return o != c && o.startsWith(c); }))
                detail << c;
        }
        // A fixed seed makes every run draw the same vouchers.
        QRandomGenerator rnd(2024);
        // bounded(most * 100) gives 0 to most*100 - 1, so adding 1 cent yields amounts from 0.01
        // up to most yuan, never zero.
        auto randomYuan = [&](int most) { return Money::fromCents(qint64(rnd.bounded(most * 100)) + 1); };
        std::map<QString, std::array<Money, 3>> opening; // ncye, ljjf, ljdf
        for (const QString& c : chart) {
            opening[c] = {randomYuan(900), randomYuan(50), randomYuan(50)};
            s.conn().exec("insert into accountcount (itembm, kjnf, ncye, ljjf, ljdf) values (?, ?, ?, ?, ?)",
                          {c, kYear, QVariant::fromValue(opening[c][0]), QVariant::fromValue(opening[c][1]),
                           QVariant::fromValue(opening[c][2])});
        }
        // Each month moves the current period, then saves six vouchers of two debits a and b
        // against one credit a + b, so every voucher balances.
        for (int month = 1; month <= 4; ++month) {
            sys().setCurrentPeriod(kYear, month);
            s.conn().exec("update ztxx set kjyf = ?", {month});
            for (int v = 0; v < 6; ++v) {
                const Money a = randomYuan(500), b = randomYuan(500);
                const auto pick = [&] { return detail[int(rnd.bounded(qsizetype(detail.size())))]; };
                QVERIFY(s.saveVoucher(QDate(kYear, month, 1 + v),
                                      {LedgerSet::line(pick(), qPrintable(a.toString()), "0"),
                                       LedgerSet::line(pick(), qPrintable(b.toString()), "0"),
                                       LedgerSet::line(pick(), "0", qPrintable((a + b).toString()))}));
            }
            // Months 1 to 3 are marked fhbz 1 and must post to Done; month 4 is saved but never
            // posted.
            if (month < 4) {
                s.conn().exec("update account set fhbz = 1 where kjnf = ? and kjyf = ?", {kYear, month});
                QCOMPARE(post_period(s.conn(), sys()).result, PostingOutcome::Done);
            }
        }
        // The posted lines of each account's subtree, by month.
        std::map<QString, std::array<std::array<Money, 2>, 13>> moved;
        // Each posted line adds to every chart code it starts with, meaning its account and all
        // its parents, by month. The arrays have 13 slots so a month indexes them directly.
        db::Reader lines(s.conn(), "select itembm, kjyf, jfje, dfje from account where kjnf = ? and jzbz = 1",
                         {kYear});
        while (lines.next())
            for (const QString& c : chart)
                if (lines.text(0).startsWith(c)) {
                    moved[c][std::size_t(lines.integer(1))][0] += lines.money(2);
                    moved[c][std::size_t(lines.integer(1))][1] += lines.money(3);
                }

        // For each month and level, the expected rows are the chart codes up to that level, in
        // chart order, followed by the total.
        const CodeLevels levels(kLevels);
        for (int month = 1; month <= 4; ++month) {
            for (int level = 1; level <= 3; ++level) {
                const std::vector<TrialBalanceRow> rows =
                    buildTrialBalance(s.conn(), kLevels, kYear, month, level);
                std::array<Money, 8> total{};
                QStringList expectedCodes;
                std::size_t at = 0;
                for (const QString& c : chart) {
                    if (levels.levelOf(int(c.size())) > level)
                        continue;
                    expectedCodes << c;
                    const bool debit = c.startsWith('1');
                    // d and k are ljjf and ljdf plus the posted debits and credits of earlier
                    // months. For example, a debit account with ncye 100, ljjf 10, ljdf 5 and a
                    // January debit of 20 opens February at 100 + 30 - 5 = 125.
                    Money d = opening[c][1], k = opening[c][2];
                    for (int m = 1; m < month; ++m) {
                        d += moved[c][std::size_t(m)][0];
                        k += moved[c][std::size_t(m)][1];
                    }
                    const Money j = moved[c][std::size_t(month)][0], cr = moved[c][std::size_t(month)][1];
                    const Money open = debit ? opening[c][0] + d - k : opening[c][0] - d + k;
                    const Money close = debit ? open + j - cr : open - j + cr;
                    // A balance sits in its direction's column with zero in the other, and the
                    // year columns include ljjf and ljdf.
                    const std::array<Money, 8> want{
                        debit ? open : Money(),  debit ? Money() : open,  j,     cr,
                        debit ? close : Money(), debit ? Money() : close, d + j, k + cr};
                    QVERIFY(at < rows.size());
                    QCOMPARE(rows[at].itembm, c);
                    QVERIFY2(figures(rows[at]) == want, qPrintable(QString("%1 month %2").arg(c).arg(month)));
                    // Only level-1 codes are summed, so sub-accounts already inside their parents
                    // are not counted twice.
                    if (c.size() == 4)
                        for (std::size_t i = 0; i < 8; ++i)
                            total[i] += want[i];
                    ++at;
                }
                QCOMPARE(codes(rows), expectedCodes << QStringLiteral("合计"));
                QVERIFY(figures(rows.back()) == total);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestBalanceBooks)
#include "test_balancebooks.moc"
