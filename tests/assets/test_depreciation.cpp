// The depreciation routine: the four methods on the published figures and
// on textbook examples of our own, the cases that give nothing, and the
// rounding of the rate and the amount, half away from zero.

#include "depreciation.h"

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

WorkloadLookup workloadOf(qint64 units) {
    return [units](const QString&) { return std::optional<qint64>(units); };
}

} // namespace

class TestDepreciation : public QObject {
    Q_OBJECT
private slots:
    void methods_data();
    void methods();
    void nothingToDepreciate();
    void sumOfYearsKeepsItsRateWithinAYear();
    void onlyDecliningBalanceReadsTheAccumulatedDepreciation();
    void residualValue();
};

void TestDepreciation::methods_data() {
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

void TestDepreciation::methods() {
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

void TestDepreciation::residualValue() {
    QCOMPARE(residual_value(*Money::parse("100000"), *Rate::parse("5")).toString(),
             QStringLiteral("5000.00"));
    // 0.0125 % of 100.00 is 1.25 cents, 0.005 % half a cent, 0.0049 % less.
    QCOMPARE(residual_value(*Money::parse("100"), *Rate::parse("0.0125")).toString(), QStringLiteral("0.01"));
    QCOMPARE(residual_value(*Money::parse("100"), *Rate::parse("0.005")).toString(), QStringLiteral("0.01"));
    QCOMPARE(residual_value(*Money::parse("100"), *Rate::parse("0.0049")).toString(), QStringLiteral("0.00"));
}

QTEST_GUILESS_MAIN(TestDepreciation)
#include "test_depreciation.moc"
