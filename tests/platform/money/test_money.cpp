/*
 * Checks the Money and Rate value types and the MoneySum accumulator: decimal text parsed into
 * whole cents, printed back, added and multiplied exactly, and rounded half away from zero. Each
 * data-driven slot has a _data twin that adds named rows, and QtTest runs the slot once per row
 * after fetching its columns. The edges of the 64-bit cent range must throw rather than wrap,
 * while MoneySum keeps counting past 64 bits and is compared against a 128-bit integer.
 */
#include "platform/money/money.h"
#include "platform/money/moneysum.h"

#include <QtTest>

#include <limits>
#include <stdexcept>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // Accepted rows round at the third decimal, half away from zero: "0.005" is half a cent and
    // becomes 1, "-0.005" becomes -1, "0.0049" becomes 0. Refused rows carry 0 cents, which the
    // slot never reads.
    void parseAndPrint_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("plain") << "1234.56" << true << qint64(123456);
        QTest::newRow("grouped") << "1,234.5" << true << qint64(123450);
        QTest::newRow("negative") << "-0.1" << true << qint64(-10);
        QTest::newRow("leading point") << ".5" << true << qint64(50);
        QTest::newRow("plus") << "+3" << true << qint64(300);
        QTest::newRow("half rounds up") << "0.005" << true << qint64(1);
        QTest::newRow("below half") << "0.0049" << true << qint64(0);
        QTest::newRow("negative half away") << "-0.005" << true << qint64(-1);
        QTest::newRow("blank around") << "  12 " << true << qint64(1200);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("letters") << "12abc" << false << qint64(0);
        // Twenty-one digits is beyond what a qint64 can hold in cents, so parsing must refuse the
        // text rather than wrap it round.
        QTest::newRow("too large") << "999999999999999999999" << false << qint64(0);
    }
    void parseAndPrint() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, cents);
        auto m = Money::parse(text);
        QCOMPARE(m.has_value(), ok);
        if (ok) {
            QCOMPARE(m->cents(), cents);
            // Printing and then parsing again must give the same cents, so toString never loses a
            // cent of any accepted row.
            QCOMPARE(Money::parse(m->toString())->cents(), cents);
        }
    }

    void toStringShapes() {
        QCOMPARE(Money::fromCents(-123450).toString(), QString("-1234.50"));
        QCOMPARE(Money::fromCents(5).toString(), QString("0.05"));
        QCOMPARE(Money::fromCents(-5).toString(), QString("-0.05"));
        QCOMPARE(Money().toString(), QString("0.00"));
        // The most negative qint64 still prints, although limits() shows that negating that amount
        // throws.
        QCOMPARE(Money::fromCents(std::numeric_limits<qint64>::min()).toString(),
                 QString("-92233720368547758.08"));
        // Rates keep six decimal places, so 7250000 micros is 7.25.
        QCOMPARE(Rate::fromMicros(7250000).toString(), QString("7.250000"));
    }

    void tenthPlusFifthIsExact() {
        // Compared exactly: 10 + 20 cents is 30 cents, where doubles would give
        // 0.30000000000000004.
        QCOMPARE(*Money::parse("0.1") + *Money::parse("0.2"), *Money::parse("0.3"));
    }

    void sumOfManySmallAmounts() {
        // A hundred thousand lines of 0.01 and of 0.07 add up to exactly
        // 1000.00 and 7000.00, where doubles would drift.
        Money a, b;
        const Money cent = *Money::parse("0.01");
        const Money seven = *Money::parse("0.07");
        for (int i = 0; i < 100000; ++i) {
            a += cent;
            b += seven;
        }
        QCOMPARE(a, *Money::parse("1000"));
        QCOMPARE(b, *Money::parse("7000"));
        // 100000 × 7 cents is 700000 cents, the same as b, so the difference is exactly zero.
        QCOMPARE(b - a * 7, Money());
    }

    // Products round to cents: 0.01 × 0.5 is half a cent and rounds up to 0.01; 0.01 × 0.499999 is
    // just under half and gives 0.00; 12345.67 × 6.123456 is 75598.167035 and gives 75598.17.
    void rates_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("product");
        QTest::newRow("exact") << "100.00"
                               << "7.25"
                               << "725.00";
        QTest::newRow("rounds up") << "0.01"
                                   << "0.5"
                                   << "0.01";
        QTest::newRow("rounds down") << "0.01"
                                     << "0.499999"
                                     << "0.00";
        QTest::newRow("negative") << "-0.01"
                                  << "0.5"
                                  << "-0.01";
        QTest::newRow("six places") << "12345.67"
                                    << "6.123456"
                                    << "75598.17";
    }
    void rates() {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, product);
        QCOMPARE((*Money::parse(amount) * *Rate::parse(rate)).toString(), product);
    }

    void divisionAndShares() {
        // 72500 cents divided by the rate 7.25 is 10000 cents.
        QCOMPARE(Money::parse("725")->dividedBy(*Rate::parse("7.25")).toString(), QString("100.00"));
        // 100 × 1 / 3 is 33.333 and 100 × 2 / 3 is 66.666, so the shares round to 33.33 and 66.67.
        QCOMPARE(Money::parse("100")->mulDiv(1, 3).toString(), QString("33.33"));
        QCOMPARE(Money::parse("100")->mulDiv(2, 3).toString(), QString("66.67"));
        // A zero denominator throws std::domain_error instead of returning an amount.
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Money::parse("1")->mulDiv(1, 0));
    }

    void limits() {
        const Money top = Money::fromCents(std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, top + Money::fromCents(1));
        // The most negative qint64 has no positive counterpart, so negating it throws.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, -Money::fromCents(std::numeric_limits<qint64>::min()));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, top * 2);
        // Subtraction that stays in range returns the plain result without throwing.
        QCOMPARE(top - top, Money());
        QVERIFY(Money::fromCents(-1) < Money());
    }

    // Ten million lines at the top of the range each way pass 64 bits; the
    // sum says so instead of wrapping round, and comes back once it is an
    // amount again.
    void sumsPast64Bits() {
        // amountLimit() is narrower than qint64, so a sum can leave the amount range and still fit
        // a Money.
        const Money top = Money::amountLimit();
        MoneySum debit, credit, net;
        for (int i = 0; i < 10'000'000; ++i) {
            debit += top;
            credit -= top;
            net += top;
            net -= top;
        }
        // The total is compared with the exact 128-bit product, so the sum neither wraps nor
        // saturates.
        QVERIFY(debit.cents() == __int128(kAmountLimitCents) * 10'000'000);
        QVERIFY(!debit.fitsMoney() && !debit.toMoney() && !credit.fitsMoney() && !debit.inAmountRange());
        // Ten million additions and ten million subtractions of the same amount cancel to an
        // exactly zero sum.
        QVERIFY(debit + credit == MoneySum());
        QCOMPARE(net.toMoney(), std::optional<Money>(Money()));
        QVERIFY(MoneySum(top).inAmountRange() && MoneySum(-top).inAmountRange());
        QVERIFY(!(MoneySum(top) += Money::fromCents(1)).inAmountRange());
        // One cent past the amount limit is outside the amount range but still fits a Money.
        QVERIFY((MoneySum(top) += Money::fromCents(1)).fitsMoney());
        const MoneySum widest(Money::fromCents(std::numeric_limits<qint64>::max()));
        // The largest qint64 fits a Money; one cent more no longer does.
        QVERIFY(widest.fitsMoney() && !(MoneySum(widest) += Money::fromCents(1)).fitsMoney());
        QCOMPARE(amountPastRangeText(QStringLiteral("原值")), QStringLiteral("原值超出金额的范围"));
    }

    // QVariant::fromValue and value<T>() need Money and Rate to be known to Qt's meta-type system;
    // both must survive the trip unchanged.
    void variantRoundTrip() {
        QVariant v = QVariant::fromValue(*Money::parse("12.34"));
        QCOMPARE(v.value<Money>().cents(), qint64(1234));
        QVariant r = QVariant::fromValue(*Rate::parse("1.5"));
        QCOMPARE(r.value<Rate>().micros(), qint64(1500000));
    }
};

// QTEST_APPLESS_MAIN creates no application object, so nothing tested here may depend on one.
QTEST_APPLESS_MAIN(TestMoney)
#include "test_money.moc"
