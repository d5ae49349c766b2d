// The monthly depreciation run and its reversal on a real set: the worked
// sequences of the methods, every card the run passes over, the cap at the
// residual value, failures that leave nothing behind, and the order in
// which runs may be reversed.

#include "assets/depreciationrun.h"
#include "ledger/rules/ledgerdb.h"
#include "tests/assets/assets_fixture.h"
#include "tests/testengine.h"

#include <QTest>

using namespace assets;

namespace {

// Runs the current period and moves on to the next one.
RunOutcome runAndMove(AssetsSet& set) {
    // The outcome is returned whether or not the run was done, and the set moves on to the next
    // period either way.
    const RunOutcome o = run_depreciation(set.conn(), sys());
    // Periods are indexes that go up by one a month, so the next month is simply the current index
    // plus one, across a year end too.
    const int next = set.period() + 1;
    // The index is split back into year (next − 1) / 12 and month (next − 1) % 12 + 1: 24300 gives
    // December 2024 and 24301 gives January 2025, so a run of many months crosses year ends.
    set.moveTo((next - 1) / 12, (next - 1) % 12 + 1);
    return o;
}

// The stored amount is read as a whole number of cents through the count helper and turned back
// into money for a text comparison, such as "2638.90".
QString amountOf(AssetsSet& set, int period, const QString& gzbh) {
    return Money::fromCents(set.count(QStringLiteral("select yzje from gdzc_zjjl where yue = ? and gzbh = ?"),
                                      {period, gzbh}))
        .toString();
}

} // namespace

// Runs and reverses the monthly depreciation on a fixture set of cards, and checks the records
// written, the cards left behind and each refusal. The expected records read as card, amount
// booked, accumulated depreciation and months used.
class TestDepreciationRun : public QObject {
    Q_OBJECT
private slots:
    void straightLineEndsAtTheResidual();
    void decliningBalanceTakesTheRemainderInItsLastMonth();
    void sumOfYearsMovesToTheNextYearsRate();
    void unitsOfProductionAdvanceByTheWorkload();
    void cardsPassedOverGetAnEmptyRecord();
    void aCardDisposedThisMonthRunsOnceMoreAndEarlierOrLaterOnesDoNot();
    void aMonthRunsOnceAndReversesOnlyWhenNoLaterMonthIsRun();
    void aSecondRunOfTheMonthIsRefused();
    void failedRunLeavesNothing();
    void aCardPastTheRangeStopsTheRun();
    void reversalRestoresTheCardsExactly();
    void onlyTheLatestRunReverses();
    void theReversalWaitsForTheVoucherToGo();
};

// 35 months of 2638.90 come to 92361.50, and the 2638.50 of month 36 brings the total to exactly
// 95000.00, which is cost less the 5 % residual. The 37th run still succeeds but books nothing.
void TestDepreciationRun::straightLineEndsAtTheResidual() {
    AssetsSet set(2024, 2);
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "100000", "5", 36));
    const int first = set.period();
    for (int month = 1; month <= 37; ++month) {
        const RunOutcome o = runAndMove(set);
        QVERIFY(o.done);
        // The message, trailing spaces included, must match exactly; every run, even the one that
        // books nothing, reports success.
        QCOMPARE(o.message, QStringLiteral("折旧计算完毕！     "));
    }
    for (int month = 1; month <= 35; ++month)
        QCOMPARE(amountOf(set, first + month - 1, QStringLiteral("0001")), QStringLiteral("2638.90"));
    // first + 35 is the 36th month.
    QCOMPARE(set.records(first + 35), QStringList{QStringLiteral("0001:2638.50:95000.00:36")});
    // Month 37 writes a record of 0.00 and leaves the accumulated depreciation and the months used
    // where month 36 left them.
    QCOMPARE(set.records(first + 36), QStringList{QStringLiteral("0001:0.00:95000.00:36")});
    const AssetCard c = set.stored(QStringLiteral("0001"));
    QCOMPARE(c.ljzj.toString(), QStringLiteral("95000.00"));
    QCOMPARE(c.ytyf, 36);
    // The rate of the card stays the routine's; the last amount is the remainder.
    QCOMPARE(c.yzjl, *Rate::parse("2.6389"));
    QCOMPARE(c.yzje.toString(), QStringLiteral("2638.50"));
}

// Each month takes 20 % of the net value, twice the 10 % straight-line rate: 2000.00 of 10000.00,
// then 1600.00 of 8000.00, and so on. The first nine amounts sum to 8657.82, and the last month
// books 342.18 to reach the 9000.00 that cost less residual allows.
void TestDepreciationRun::decliningBalanceTakesTheRemainderInItsLastMonth() {
    AssetsSet set(2024, 2);
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "10000", "10", 10);
    c.zjff = method::doubleDeclining;
    set.card(c);
    const int first = set.period();
    for (int month = 1; month <= 10; ++month)
        QVERIFY(runAndMove(set).done);
    QStringList amounts;
    for (int month = 0; month < 10; ++month)
        amounts << amountOf(set, first + month, QStringLiteral("0001"));
    QCOMPARE(
        amounts,
        QString("2000.00 1600.00 1280.00 1024.00 819.20 655.36 524.29 419.43 335.54 342.18").split(u' '));
    QCOMPARE(set.stored(QStringLiteral("0001")).ljzj.toString(), QStringLiteral("9000.00"));
}

// The year of the sum-of-years rate follows the months used before the run. At 11 the card is
// still in year 1, and at 12 it enters year 2.
void TestDepreciationRun::sumOfYearsMovesToTheNextYearsRate() {
    // 90000.00 over three years, 10 % residual, eleven months already
    // depreciated before the card was taken over.
    AssetsSet set(2024, 2);
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "90000", "10", 36);
    c.zjff = method::sumOfYears;
    c.ytyf = 11;
    c.ljzj = *Money::parse("37125.33");
    set.card(c);
    const int first = set.period();
    QVERIFY(runAndMove(set).done);
    QVERIFY(runAndMove(set).done);
    // 37125.33 + 3375.03 = 40500.36, and the months used go from 11 to 12.
    QCOMPARE(set.records(first), QStringList{QStringLiteral("0001:3375.03:40500.36:12")});
    // Twelve months used gives the year-2 amount: 40500.36 + 2250.02 = 42750.38.
    QCOMPARE(set.records(first + 1), QStringList{QStringLiteral("0001:2250.02:42750.38:13")});
    // After the second run the card holds the rate of year 2.
    QCOMPARE(set.stored(QStringLiteral("0001")).yzjl, *Rate::parse("2.7778"));
}

// The depreciable base is 120000.00 less 4 %, 115200.00, or 11.52 a unit. At 9900 units, 0001
// already has 114048.00, so its last 100 units bring it to the base.
void TestDepreciationRun::unitsOfProductionAdvanceByTheWorkload() {
    AssetsSet set(2024, 2);
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "120000", "4", 10000);
    c.zjff = method::unitsOfProduction;
    c.ytyf = 9900;
    c.ljzj = *Money::parse("114048");
    set.card(c);
    // 0002 is a copy of 0001 that starts with nothing used and nothing accumulated.
    AssetCard idle = c;
    idle.gzbh = QStringLiteral("0002");
    idle.ytyf = 0;
    idle.ljzj = Money();
    set.card(idle);
    // 0001 uses up its last 100 units and takes the remainder; 0002 has no
    // workload row this month.
    set.workload(set.period(), QStringLiteral("0001"), 100, 9900);
    const int p = set.period();
    QVERIFY(runAndMove(set).done);
    QCOMPARE(set.records(p), QStringList({QStringLiteral("0001:1152.00:115200.00:10000"),
                                          QStringLiteral("0002:0.00:0.00:0")}));
    // The routine's amount is 1152.00 too: 100 of 10000 units of 115200.00.
    QCOMPARE(set.stored(QStringLiteral("0002")).ytyf, 0);

    // In the next month only 0002 has a workload row: 200 units at 11.52 come to 2304.00. 0001,
    // whose units are used up, books 0.00.
    set.workload(set.period(), QStringLiteral("0002"), 200, 0);
    const int q = set.period();
    QVERIFY(runAndMove(set).done);
    QCOMPARE(set.records(q), QStringList({QStringLiteral("0001:0.00:115200.00:10000"),
                                          QStringLiteral("0002:2304.00:2304.00:200")}));
}

// Every card here but 0005 is passed over, each for its own reason. All of them still get a record
// for the month.
void TestDepreciationRun::cardsPassedOverGetAnEmptyRecord() {
    AssetsSet set(2024, 3);
    // The four passed-over cards are given a stored rate and amount, so the test can show that the
    // run leaves these untouched.
    const auto withState = [](AssetCard c) {
        c.yzjl = *Rate::parse("1.5");
        c.yzje = *Money::parse("77.77");
        return c;
    };
    AssetCard newThisMonth = withState(AssetsSet::straightLine(QStringLiteral("0001"), "1000", "0", 10));
    // The card was entered within the period being run.
    newThisMonth.rq = QDate(2024, 3, 2);
    AssetCard stopped = withState(AssetsSet::straightLine(QStringLiteral("0002"), "1000", "0", 10));
    stopped.zkbm = QStringLiteral("2");
    // The residual is 10 % of 1000.00, that is 100.00, and 900.00 accumulated already reaches it.
    AssetCard atResidual = withState(AssetsSet::straightLine(QStringLiteral("0003"), "1000", "10", 10));
    atResidual.ljzj = *Money::parse("900");
    atResidual.ytyf = 5;
    // Ten months used out of a life of ten.
    AssetCard usedUp = withState(AssetsSet::straightLine(QStringLiteral("0004"), "1000", "0", 10));
    usedUp.ljzj = *Money::parse("400");
    usedUp.ytyf = 10;
    // 0005 has no stored rate or amount, so it is the only record with a nonzero rate: its
    // computed rate stays even though the amount is cut.
    AssetCard capped = AssetsSet::straightLine(QStringLiteral("0005"), "1000", "10", 10);
    capped.ljzj = *Money::parse("850");
    capped.ytyf = 5;
    for (const AssetCard& c : {newThisMonth, stopped, atResidual, usedUp, capped})
        set.card(c);

    const int p = set.period();
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(set.records(p),
             QStringList({QStringLiteral("0001:0.00:0.00:0"), QStringLiteral("0002:0.00:0.00:0"),
                          QStringLiteral("0003:0.00:900.00:5"), QStringLiteral("0004:0.00:400.00:10"),
                          // 90.00 would go below the residual 100.00.
                          QStringLiteral("0005:50.00:900.00:6")}));
    for (const char* n : {"0001", "0002", "0003", "0004"}) {
        const AssetCard c = set.stored(QString::fromLatin1(n));
        QCOMPARE(c.yzjl, *Rate::parse("1.5"));
        QCOMPARE(c.yzje.toString(), QStringLiteral("77.77"));
    }
    // Of the month's records, only the capped one may carry a rate.
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zjjl where yue = ? and yzjl <> 0"), {p}), 1);
}

// A card with zxyf equal to the current period still runs. One with an earlier zxyf, and one whose
// rq lies after this month, get no record at all.
void TestDepreciationRun::aCardDisposedThisMonthRunsOnceMoreAndEarlierOrLaterOnesDoNot() {
    AssetsSet set(2024, 3);
    AssetCard disposedNow = AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12);
    disposedNow.zxyf = set.period();
    AssetCard disposedBefore = AssetsSet::straightLine(QStringLiteral("0002"), "1200", "0", 12);
    disposedBefore.zxyf = set.period() - 1;
    AssetCard later = AssetsSet::straightLine(QStringLiteral("0003"), "1200", "0", 12);
    later.rq = QDate(2024, 4, 1);
    for (const AssetCard& c : {disposedNow, disposedBefore, later})
        set.card(c);
    const int p = set.period();
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    // 1200.00 over 12 months with no residual gives 100.00.
    QCOMPARE(set.records(p), QStringList{QStringLiteral("0001:100.00:100.00:1")});
}

// run_refusal and reversal_refusal return an empty string when the action is allowed, and
// otherwise the message to show.
void TestDepreciationRun::aMonthRunsOnceAndReversesOnlyWhenNoLaterMonthIsRun() {
    AssetsSet set(2024, 3);
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    QCOMPARE(run_refusal(set.conn(), sys()), QString());
    QCOMPARE(reversal_refusal(set.conn(), sys()), QStringLiteral("本月尚未做过折旧。 "));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(run_refusal(set.conn(), sys()), QStringLiteral("本月已经做过折旧。 "));
    QCOMPARE(reversal_refusal(set.conn(), sys()), QString());
    // Back in February, March is a later month that has been run.
    set.moveTo(2024, 2);
    QCOMPARE(run_refusal(set.conn(), sys()), QStringLiteral("本月以后的月份已经做过折旧。 "));
    QCOMPARE(reversal_refusal(set.conn(), sys()), QStringLiteral("应该先反折旧本月以后月份所做的折旧。 "));
}

// The second run must check its own refusal again when it runs, and must not book the card a
// second time.
void TestDepreciationRun::aSecondRunOfTheMonthIsRefused() {
    AssetsSet set(2024, 3);
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    // A second desktop whose window opened before the first run.
    const RunOutcome again = run_depreciation(set.conn(), sys());
    QVERIFY(!again.done);
    QCOMPARE(again.message, QStringLiteral("本月已经做过折旧。 "));
    QCOMPARE(set.stored(QStringLiteral("0001")).ljzj.toString(), QStringLiteral("100.00"));
    // A desktop whose month another one has closed meanwhile.
    set.conn().exec(QStringLiteral("update ztxx set kjyf = 4"));
    QCOMPARE(reverse_depreciation(set.conn(), sys()).message,
             QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。"));
    QCOMPARE(set.records(set.period()).size(), 1);
}

// The failure is set to strike only the insert for the third card. After the first two cards are
// written, the whole run must still roll back: no records, and no card with depreciation or months
// used.
void TestDepreciationRun::failedRunLeavesNothing() {
    AssetsSet set(2024, 3);
    for (const char* n : {"0001", "0002", "0003"})
        set.card(AssetsSet::straightLine(QString::fromLatin1(n), "1200", "0", 12));
    testengine::failWrites(set.conn(), QStringLiteral("no_third"), QStringLiteral("gdzc_zjjl"),
                           QStringLiteral("insert"), QStringLiteral("new.gzbh = '0003'"));
    const RunOutcome o = run_depreciation(set.conn(), sys());
    QVERIFY(!o.done);
    QCOMPARE(o.message, QStringLiteral("折旧计算失败！     "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zjjl")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_kp where ljzj <> 0 or ytyf <> 0")), 0);
    // With the trigger removed, the same set runs normally.
    testengine::stopFailing(set.conn(), QStringLiteral("no_third"), QStringLiteral("gdzc_zjjl"));

    QVERIFY(run_depreciation(set.conn(), sys()).done);
    // Failing every delete of records makes the reversal fail partway. The three records and the
    // booked card must then survive unchanged.
    testengine::failWrites(set.conn(), QStringLiteral("keep_records"), QStringLiteral("gdzc_zjjl"),
                           QStringLiteral("delete"));
    const RunOutcome r = reverse_depreciation(set.conn(), sys());
    QCOMPARE(r.message, QStringLiteral("反折旧计算失败！     "));
    QCOMPARE(set.records(set.period()).size(), 3);
    QCOMPARE(set.stored(QStringLiteral("0001")).ljzj.toString(), QStringLiteral("100.00"));
}

// A card stored past the range of an amount before the save refused such
// figures: the run names it and writes nothing, instead of computing from it.
void TestDepreciationRun::aCardPastTheRangeStopsTheRun() {
    // The cost of 0002 is written straight to the table, so it never passes through a save.
    AssetsSet set(2024, 3);
    for (const char* n : {"0001", "0002"})
        set.card(AssetsSet::straightLine(QString::fromLatin1(n), "1200", "0", 12));
    set.conn().exec(QStringLiteral("update gdzc_kp set gzyz = ? where gzbh = '0002'"),
                    {QVariant::fromValue(*Money::parse("92233720368547758.07"))});
    const RunOutcome o = run_depreciation(set.conn(), sys());
    QVERIFY(!o.done);
    // The message names the card, and the count checks below show that 0001 was not written
    // either.
    QCOMPARE(o.message, QStringLiteral("固定资产0002的原值超出金额的范围"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zjjl")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_kp where ljzj <> 0 or ytyf <> 0")), 0);
}

// Card a carries the state of one earlier month and card b is fresh. The reversal must bring both
// back field for field, stored rate and amount included.
void TestDepreciationRun::reversalRestoresTheCardsExactly() {
    AssetsSet set(2024, 3);
    AssetCard a = AssetsSet::straightLine(QStringLiteral("0001"), "100000", "5", 36);
    a.ljzj = *Money::parse("2638.90");
    a.ytyf = 1;
    a.yzjl = *Rate::parse("2.6389");
    a.yzje = *Money::parse("2638.90");
    AssetCard b = AssetsSet::straightLine(QStringLiteral("0002"), "10000", "10", 10);
    b.zjff = method::doubleDeclining;
    for (const AssetCard& c : {a, b})
        set.card(c);
    const int p = set.period();
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    const QStringList firstRecords = set.records(p);
    const AssetCard runA = set.stored(QStringLiteral("0001")), runB = set.stored(QStringLiteral("0002"));

    const RunOutcome r = reverse_depreciation(set.conn(), sys());
    QVERIFY(r.done);
    QCOMPARE(r.message, QStringLiteral("反折旧计算完毕！     "));
    QCOMPARE(r.cards, 2);
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zjjl")), 0);
    // The stored cards carry an rzyf of January 2024, so the expected cards are given that value
    // before the whole-card comparison.
    a.rzyf = b.rzyf = period_index(2024, 1);
    QVERIFY(set.stored(QStringLiteral("0001")) == a);
    QVERIFY(set.stored(QStringLiteral("0002")) == b);

    // After the reversal, running the month again must reproduce the first records and cards
    // exactly.
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(set.records(p), firstRecords);
    QVERIFY(set.stored(QStringLiteral("0001")) == runA);
    QVERIFY(set.stored(QStringLiteral("0002")) == runB);
}

// March is run, then April. Reversing in April undoes April only.
void TestDepreciationRun::onlyTheLatestRunReverses() {
    AssetsSet set(2024, 3);
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    QVERIFY(runAndMove(set).done);
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(set.stored(QStringLiteral("0001")).ljzj.toString(), QStringLiteral("200.00"));
    QVERIFY(reverse_depreciation(set.conn(), sys()).done);
    QCOMPARE(set.records(set.period()), QStringList());
    QCOMPARE(set.records(set.period() - 1), QStringList{QStringLiteral("0001:100.00:100.00:1")});
    const AssetCard c = set.stored(QStringLiteral("0001"));
    QCOMPARE(c.ljzj.toString(), QStringLiteral("100.00"));
    QCOMPARE(c.ytyf, 1);
    // Nothing left to reverse in April; March reverses once it is current.
    QCOMPARE(reverse_depreciation(set.conn(), sys()).message, QStringLiteral("本月尚未做过折旧。 "));
    set.moveTo(2024, 3);
    QVERIFY(reverse_depreciation(set.conn(), sys()).done);
    QCOMPARE(set.stored(QStringLiteral("0001")).ljzj, Money());
}

// Reversing a month whose depreciation voucher is saved would leave the
// ledger booking what the register no longer holds.
void TestDepreciationRun::theReversalWaitsForTheVoucherToGo() {
    // A voucher counts only when its row in account has pzly 'sys_jzzj' and the accounting month
    // of the period being reversed.
    AssetsSet set(2024, 3);
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    const QString refusal = QStringLiteral("本月折旧凭证已经生成，请先删除该凭证再反计提折旧。 ");
    const auto voucher = [&](int month) {
        set.conn().exec(
            QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, pzly) "
                           "values (2024, ?, 1, 1, '5502', 100, 0, 'sys_jzzj')"),
            {month});
    };
    // Another month's voucher is no hindrance.
    voucher(2);
    QCOMPARE(reversal_refusal(set.conn(), sys()), QString());
    voucher(3);
    QCOMPARE(reversal_refusal(set.conn(), sys()), refusal);
    // Asked again when the reversal runs: a window opened before the save.
    const RunOutcome o = reverse_depreciation(set.conn(), sys());
    QVERIFY(!o.done);
    QCOMPARE(o.message, refusal);
    QCOMPARE(set.records(set.period()).size(), 1);
    QCOMPARE(set.stored(QStringLiteral("0001")).ljzj.toString(), QStringLiteral("100.00"));

    // Once the March voucher is deleted, the reversal goes through and removes the month's record.
    set.conn().exec(QStringLiteral("delete from account where kjyf = 3"));
    QVERIFY(reverse_depreciation(set.conn(), sys()).done);
    QCOMPARE(set.records(set.period()).size(), 0);
}

QTEST_GUILESS_MAIN(TestDepreciationRun)
#include "test_depreciationrun.moc"
