// The depreciation routine: the four methods on the published figures and
// on textbook examples of our own, the cases that give nothing, and the
// rounding of the rate and the amount, half away from zero. The run's
// booking of a card: its skips, the cap at the residual value and the last
// period, month after month as the run books them.

#include "assets/depreciation.h"

#include <QTest>

using namespace assets;

Q_DECLARE_METATYPE(assets::DepreciationBasis)

namespace {

DepreciationBasis card(const char* cost, const char* residualRate, int months, int used = 0,
                       const char* accumulated = "0") {
    return {QStringLiteral("0001"),
            *Money::parse(cost),
            *Money::parse(accumulated),
            *Rate::parse(residualRate),
            months,
            used};
}

// The amounts a card is booked month after month by the run, the card
// advanced by each booking as the run advances it.
QStringList bookedAmounts(RunCard card, int months) {
    QStringList out;
    for (int i = 0; i < months; ++i) {
        const MonthlyBooking m = monthly_booking(card);
        out << m.booked.amount.toString();
        card.basis.ljzj = m.ljzj;
        card.basis.ytyf = int(m.ytyf);
    }
    return out;
}

WorkloadLookup workloadOf(qint64 units) {
    return [units](const QString&) { return std::optional<qint64>(units); };
}

} // namespace

class TestDepreciation : public QObject {
    Q_OBJECT
private slots:
    void eachMethodGivesItsRateAndAmount_data();
    void eachMethodGivesItsRateAndAmount();
    void nothingToDepreciate();
    void sumOfYearsKeepsItsRateWithinAYear();
    void onlyDecliningBalanceReadsTheAccumulatedDepreciation();
    void theResidualValueIsRoundedHalfAwayFromZero();
    void theRunSkipsACardThatMayNotBeDepreciated();
    void theRunStopsAtTheResidualValueAndTheLastMonthTakesTheRest();
    void theRunCountsTheWorkloadOfUnitsOfProduction();
};

void TestDepreciation::eachMethodGivesItsRateAndAmount_data() {
    QTest::addColumn<DepreciationBasis>("basis");
    QTest::addColumn<QString>("method");
    QTest::addColumn<qint64>("workload"); // -1: no workload row
    QTest::addColumn<QString>("rate");    // percent
    QTest::addColumn<QString>("amount");

    // 120000.00, residual 4 %, 60 months.
    QTest::newRow("straight line") << card("120000", "4", 60) << method::straightLine << qint64(-1) << "1.6"
                                   << "1920.00";
    QTest::newRow("years' digits, none used")
        << card("120000", "4", 60) << method::sumOfYears << qint64(-1) << "2.7778"
        << "3200.03";
    QTest::newRow("years' digits, 12 used")
        << card("120000", "4", 60, 12) << method::sumOfYears << qint64(-1) << "2.2222"
        << "2559.97";
    QTest::newRow("years' digits, 59 used")
        << card("120000", "4", 60, 59) << method::sumOfYears << qint64(-1) << "0.5556"
        << "640.05";
    QTest::newRow("declining balance")
        << card("120000", "4", 60) << method::doubleDeclining << qint64(-1) << "3.3333"
        << "3999.96";
    QTest::newRow("declining balance, second month")
        << card("120000", "4", 60, 1, "3999.96") << method::doubleDeclining << qint64(-1) << "3.3333"
        << "3866.63";
    QTest::newRow("units") << card("120000", "4", 10000) << method::unitsOfProduction << qint64(200) << "0"
                           << "2304.00";
    // No residual: the cost over 7 months through the 6-place rate.
    QTest::newRow("straight line, no residual")
        << card("120000", "0", 7) << method::straightLine << qint64(-1) << "14.2857"
        << "17142.84";

    // Textbook examples of our own.
    // Equipment of 50000.00, 4 % residual, 10 years: 0.8 % a month.
    QTest::newRow("own: straight line")
        << card("50000", "4", 120) << method::straightLine << qint64(-1) << "0.8"
        << "400.00";
    // 90000.00, 10 % residual, 3 years: 3/6, 2/6 and 1/6 of 81000.00 a
    // year, a twelfth of that a month (3375, 2250, 1125 but for the
    // 6-place rate).
    QTest::newRow("own: years' digits, year 1")
        << card("90000", "10", 36, 0) << method::sumOfYears << qint64(-1) << "4.1667"
        << "3375.03";
    QTest::newRow("own: years' digits, year 2")
        << card("90000", "10", 36, 23) << method::sumOfYears << qint64(-1) << "2.7778"
        << "2250.02";
    QTest::newRow("own: years' digits, year 3")
        << card("90000", "10", 36, 24) << method::sumOfYears << qint64(-1) << "1.3889"
        << "1125.01";
    // 24000.00 over 4 years: twice the straight-line rate on the net value.
    QTest::newRow("own: declining balance")
        << card("24000", "5", 48) << method::doubleDeclining << qint64(-1) << "4.1667"
        << "1000.01";
    QTest::newRow("own: declining balance, month 2")
        << card("24000", "5", 48, 1, "1000.01") << method::doubleDeclining << qint64(-1) << "4.1667"
        << "958.34";
    // A truck of 200000.00, 5 % residual, 500000 km, 3000 km this month.
    QTest::newRow("own: units") << card("200000", "5", 500000) << method::unitsOfProduction << qint64(3000)
                                << "0"
                                << "1140.00";

    // Ties round away from zero: the rate 1/128 = 0.0078125 to 0.007813,
    // and an amount of 12.505 to 12.51.
    QTest::newRow("rate tie") << card("1000", "0", 128) << method::straightLine << qint64(-1) << "0.7813"
                              << "7.81";
    QTest::newRow("amount tie") << card("100.04", "0", 8) << method::straightLine << qint64(-1) << "12.5"
                                << "12.51";
}

void TestDepreciation::eachMethodGivesItsRateAndAmount() {
    QFETCH(DepreciationBasis, basis);
    QFETCH(QString, method);
    QFETCH(qint64, workload);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    const Depreciation d =
        calc_monthly_depreciation(basis, method, workload < 0 ? WorkloadLookup() : workloadOf(workload));
    QCOMPARE(d.rate, *Rate::parse(rate));
    QCOMPARE(d.amount.toString(), amount);
}

void TestDepreciation::nothingToDepreciate() {
    const Depreciation none;
    // No life: nothing by any method, a workload row or not.
    for (const QString& m : depreciation_methods())
        QCOMPARE(calc_monthly_depreciation(card("120000", "4", 0), m, workloadOf(200)), none);
    QCOMPARE(calc_monthly_depreciation(card("120000", "4", -3), method::straightLine), none);
    // A name that is not exactly one of the four.
    QCOMPARE(calc_monthly_depreciation(card("120000", "4", 60), method::straightLine + u' '), none);
    QCOMPARE(calc_monthly_depreciation(card("120000", "4", 60), QString()), none);
    // Units of production without a workload row for the period.
    QCOMPARE(calc_monthly_depreciation(card("120000", "4", 10000), method::unitsOfProduction), none);
    QCOMPARE(calc_monthly_depreciation(card("120000", "4", 10000), method::unitsOfProduction,
                                       [](const QString&) { return std::optional<qint64>(); }),
             none);
}

void TestDepreciation::sumOfYearsKeepsItsRateWithinAYear() {
    const Rate first = calc_monthly_depreciation(card("120000", "4", 60), method::sumOfYears).rate;
    for (int used = 1; used < 12; ++used)
        QCOMPARE(calc_monthly_depreciation(card("120000", "4", 60, used), method::sumOfYears).rate, first);
    QVERIFY(calc_monthly_depreciation(card("120000", "4", 60, 12), method::sumOfYears).rate < first);
}

void TestDepreciation::onlyDecliningBalanceReadsTheAccumulatedDepreciation() {
    for (const QString& m : {method::straightLine, method::sumOfYears})
        QCOMPARE(calc_monthly_depreciation(card("120000", "4", 60, 0, "50000"), m),
                 calc_monthly_depreciation(card("120000", "4", 60, 0, "0"), m));
    QVERIFY(calc_monthly_depreciation(card("120000", "4", 60, 0, "50000"), method::doubleDeclining).amount <
            calc_monthly_depreciation(card("120000", "4", 60, 0, "0"), method::doubleDeclining).amount);
}

void TestDepreciation::theResidualValueIsRoundedHalfAwayFromZero() {
    QCOMPARE(residual_value(*Money::parse("100000"), *Rate::parse("5")).toString(),
             QStringLiteral("5000.00"));
    // 0.0125 % of 100.00 is 1.25 cents, 0.005 % half a cent, 0.0049 % less.
    QCOMPARE(residual_value(*Money::parse("100"), *Rate::parse("0.0125")).toString(), QStringLiteral("0.01"));
    QCOMPARE(residual_value(*Money::parse("100"), *Rate::parse("0.005")).toString(), QStringLiteral("0.01"));
    QCOMPARE(residual_value(*Money::parse("100"), *Rate::parse("0.0049")).toString(), QStringLiteral("0.00"));
}

void TestDepreciation::theRunSkipsACardThatMayNotBeDepreciated() {
    const RunCard base{card("100000", "5", 36, 10, "26389.00"), method::straightLine, {}, false, true};
    const MonthlyBooking booked = monthly_booking(base);
    QCOMPARE(booked.booked, (Depreciation{*Rate::parse("2.6389"), *Money::parse("2638.90")}));
    QCOMPARE(booked.ljzj.toString(), QStringLiteral("29027.90"));
    QCOMPARE(booked.ytyf, qint64(11));

    // Each skip books 0 and 0 (the rate too) and leaves the card as it was.
    RunCard entered = base;
    entered.enteredThisPeriod = true;
    RunCard resting = base;
    resting.stateDepreciates = false;
    RunCard atResidual = base;
    atResidual.basis.ljzj = *Money::parse("95000");
    RunCard belowResidual = base;
    belowResidual.basis.ljzj = *Money::parse("95000.01");
    RunCard used = base;
    used.basis.ytyf = 36;
    for (const RunCard& c : {entered, resting, atResidual, belowResidual, used})
        QCOMPARE(monthly_booking(c), (MonthlyBooking{{}, c.basis.ljzj, c.basis.ytyf}));
}

void TestDepreciation::theRunStopsAtTheResidualValueAndTheLastMonthTakesTheRest() {
    // 100000.00, residual 5 %, 36 months: 2638.90 for 35 months, the rest
    // (2638.50) in month 36, which reaches cost less residual value, then 0.
    QStringList straight(35, QStringLiteral("2638.90"));
    straight << QStringLiteral("2638.50") << QStringLiteral("0.00") << QStringLiteral("0.00");
    QCOMPARE(bookedAmounts({card("100000", "5", 36), method::straightLine, {}, false, true}, 38), straight);

    // 10000.00, residual 10 %, 10 months, double declining balance: the last
    // month takes the remainder although its own amount would be less.
    QCOMPARE(bookedAmounts({card("10000", "10", 10), method::doubleDeclining, {}, false, true}, 11),
             (QStringList{"2000.00", "1600.00", "1280.00", "1024.00", "819.20", "655.36", "524.29", "419.43",
                          "335.54", "342.18", "0.00"}));

    // An amount that would take the net value below the residual value is cut
    // to what reaches it; the rate stays as computed.
    const MonthlyBooking cut =
        monthly_booking({card("100000", "5", 36, 20, "94000"), method::straightLine, {}, false, true});
    QCOMPARE(cut.booked, (Depreciation{*Rate::parse("2.6389"), *Money::parse("1000.00")}));
    QCOMPARE(cut.ljzj.toString(), QStringLiteral("95000.00"));
    QCOMPARE(cut.ytyf, qint64(21));
}

void TestDepreciation::theRunCountsTheWorkloadOfUnitsOfProduction() {
    // 120000.00, residual 4 %, 10000 units expected, 9800 used.
    RunCard c{card("120000", "4", 10000, 9800, "112896.00"), method::unitsOfProduction, 150, false, true};
    MonthlyBooking m = monthly_booking(c);
    QCOMPARE(m.booked.amount.toString(), QStringLiteral("1728.00"));
    QCOMPARE(m.ytyf, qint64(9950));
    // The period that uses up the expected workload takes the remainder.
    c.workload = 200;
    m = monthly_booking(c);
    QCOMPARE(m.booked.amount.toString(), QStringLiteral("2304.00"));
    QCOMPARE(m.ljzj.toString(), QStringLiteral("115200.00"));
    QCOMPARE(m.ytyf, qint64(10000));
    c.basis.ljzj = *Money::parse("112000");
    QCOMPARE(monthly_booking(c).booked.amount.toString(), QStringLiteral("3200.00"));
    // No workload row: nothing, and the units done stay.
    c.workload.reset();
    QCOMPARE(monthly_booking(c), (MonthlyBooking{{}, c.basis.ljzj, 9800}));
}

QTEST_GUILESS_MAIN(TestDepreciation)
#include "test_depreciation.moc"
