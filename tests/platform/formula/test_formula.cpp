// Exact formulas: values as a table, errors as a table, the edges of the
// arithmetic (overflow is an error, never a wrong number), deep nesting that
// is refused without running out of stack, and names with values.

#include "platform/formula/formula.h"

#include <QTest>

using namespace formula;

// Each _data method fills a table, and the slot of the same name without _data runs once for each
// row.
class TestFormula : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void errors_data();
    void errors();
    void exactArithmetic();
    void roundingWhenWritten_data();
    void roundingWhenWritten();
    void deepNestingIsRefusedLongChainsAreNot();
    void namesAndSigns();
    void namesComeFirstWhenAsked_data();
    void namesComeFirstWhenAsked();
    void emptyValues_data();
    void emptyValues();
};

// Expected values are written as toString gives them with no places argument: 1/3 shows ten
// decimals, while 1/3*3 is exactly 1 because the arithmetic keeps fractions.
void TestFormula::values_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("precedence") << "(1+2)*3"
                                << "9";
    QTest::newRow("blanks between tokens") << " 2 *(3) "
                                           << "6";
    QTest::newRow("sign") << "-5"
                          << "-5";
    // Two leading minus signs cancel, so the sign is unary and may repeat.
    QTest::newRow("signs stack") << "--5"
                                 << "5";
    QTest::newRow("sign after operator") << "2*-3"
                                         << "-6";
    // 10-4-3 is (10-4)-3 = 3; grouping from the right would give 9.
    QTest::newRow("left to right") << "10-4-3"
                                   << "3";
    // 8/4/2 is (8/4)/2 = 1; grouping from the right would give 4.
    QTest::newRow("division left to right") << "8/4/2"
                                            << "1";
    QTest::newRow("mul before add") << "1+2*3-4/2"
                                    << "5";
    QTest::newRow("third") << "1/3"
                           << "0.3333333333";
    QTest::newRow("third times three") << "1/3*3"
                                       << "1";
    // .5 and 5. are both accepted as numbers.
    QTest::newRow("no digits before the point") << ".5+.25"
                                                << "0.75";
    QTest::newRow("no digits after the point") << "5.*2"
                                               << "10";
    // 0.1+0.2 must give exactly 0.3, which binary floating point would not.
    QTest::newRow("decimals") << "0.1+0.2"
                              << "0.3";
    QTest::newRow("nested") << "((2))"
                            << "2";
    // A 30-digit numerator stays exact, well past the range of a 64-bit integer.
    QTest::newRow("large exact") << "123456789012345678901234567890/10"
                                 << "12345678901234567890123456789";
}

void TestFormula::values() {
    QFETCH(QString, text);
    const Result r = evaluate(text);
    QVERIFY2(r.ok(), qPrintable(text));
    QTEST(r.value->toString(), "value");
}

// Each row gives the ErrorKind as an int so that the table column can hold it.
void TestFormula::errors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    const int syntax = int(ErrorKind::Syntax);
    QTest::newRow("empty") << "" << syntax;
    QTest::newRow("blanks") << "   " << syntax;
    QTest::newRow("two numbers") << "1 2" << syntax;
    QTest::newRow("two points") << "1.2.3" << syntax;
    QTest::newRow("lone point") << "." << syntax;
    QTest::newRow("empty parentheses") << "()" << syntax;
    QTest::newRow("unclosed") << "(1+2" << syntax;
    QTest::newRow("unopened") << "1+2)" << syntax;
    QTest::newRow("trailing operator") << "5-" << syntax;
    QTest::newRow("leading star") << "*5" << syntax;
    // A grouping comma is not read as part of a number.
    QTest::newRow("comma") << "1,000" << syntax;
    QTest::newRow("letter") << "2x" << syntax;
    // A full-width digit is not accepted as a digit.
    QTest::newRow("full-width digit") << "１" << syntax;
    QTest::newRow("division by zero") << "1/0" << int(ErrorKind::DivisionByZero);
    QTest::newRow("division by a zero result") << "1/(2-2)" << int(ErrorKind::DivisionByZero);
    // Fifty nines overflow as a single literal, with no arithmetic at all.
    QTest::newRow("number too long") << QString(50, u'9') << int(ErrorKind::Overflow);
    // Each factor fits on its own, but the product of three 20-digit numbers has about 60 digits
    // and overflows.
    QTest::newRow("product too large")
        << "99999999999999999999*99999999999999999999*99999999999999999999" << int(ErrorKind::Overflow);
    // A 45-digit fraction is expected to be refused as overflow rather than rounded.
    QTest::newRow("too many decimals") << "0." + QString(45, u'1') << int(ErrorKind::Overflow);
}

void TestFormula::errors() {
    QFETCH(QString, text);
    const Result r = evaluate(text);
    QVERIFY(!r.ok());
    // A failed evaluation carries no value at all, not a zero.
    QVERIFY(!r.value);
    QTEST(int(r.error), "error");
}

void TestFormula::exactArithmetic() {
    // Denominators that grow and cancel again.
    QCOMPARE(evaluate(QStringLiteral("1/7+1/11+1/13-(1/7+1/11+1/13)")).value->toString(),
             QStringLiteral("0"));
    // Three thirds add up to exactly one.
    QVERIFY(evaluate(QStringLiteral("1/3+1/3+1/3")).value == Rational::fromInteger(1));
    const Rational third = *evaluate(QStringLiteral("1/3")).value;
    QVERIFY(third.numerator() == 1 && third.denominator() == 3);
    // fromScaled(-1050, 2) is -10.50, the same value as the parsed -10.5.
    QVERIFY(*Rational::fromScaled(-1050, 2) == *evaluate(QStringLiteral("-10.5")).value);
    // Scaling to no places rounds half away from zero, so -10.5 becomes -11, not -10.
    QCOMPARE(*evaluate(QStringLiteral("-10.5")).value->toScaled(0), qint64(-11));
    // 2/3 at two places is 66.67 hundredths, which rounds to 67.
    QCOMPARE(*evaluate(QStringLiteral("2/3")).value->toScaled(2), qint64(67));
    // Twenty nines times 100 is about 10^22, beyond the qint64 range, so toScaled gives no value
    // rather than a wrapped number.
    QVERIFY(!evaluate(QStringLiteral("99999999999999999999")).value->toScaled(2));
    // The largest magnitude a step may reach, then one step too far.
    const QString big = QStringLiteral("170141183460469231731687303715884105727");
    QVERIFY(evaluate(big).ok());
    // big+1 overflows and so does -big-1, so the negative side stops at the same magnitude as the
    // positive side.
    QCOMPARE(int(evaluate(big + QStringLiteral("+1")).error), int(ErrorKind::Overflow));
    QCOMPARE(int(evaluate(QStringLiteral("-") + big + QStringLiteral("-1")).error), int(ErrorKind::Overflow));
}

void TestFormula::roundingWhenWritten_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("written");
    // toString with a places argument rounds to at most that many decimals and then drops trailing
    // zeros.
    QTest::newRow("two thirds") << "2/3" << 10 << "0.6666666667";
    QTest::newRow("minus two thirds") << "-2/3" << 10 << "-0.6666666667";
    // 1/8 is 0.125, and the half rounds up to 0.13; -0.125 rounds away from zero to -0.13.
    QTest::newRow("half up") << "1/8" << 2 << "0.13";
    QTest::newRow("half away from zero") << "-1/8" << 2 << "-0.13";
    // Thirteen nines rounded to ten places carry all the way into the whole part.
    QTest::newRow("carry into the whole part") << "0.9999999999999" << 10 << "1";
    QTest::newRow("shortest form") << "1.50" << 10 << "1.5";
    // -0.000000000001 rounds to zero and is written without a minus sign.
    QTest::newRow("tiny rounds to zero") << "-1/1000000000000" << 10 << "0";
    // 7/2 = 3.5, which rounds to 4 when there are no places.
    QTest::newRow("no places") << "7/2" << 0 << "4";
}

void TestFormula::roundingWhenWritten() {
    QFETCH(QString, text);
    QFETCH(int, places);
    const Result r = evaluate(text);
    QVERIFY(r.ok());
    QTEST(r.value->toString(places), "written");
}

void TestFormula::deepNestingIsRefusedLongChainsAreNot() {
    // 100000 opening parentheses must be refused as TooDeep rather than by running out of stack.
    const QString deep = QString(100000, u'(') + QStringLiteral("1") + QString(100000, u')');
    const Result r = evaluate(deep);
    QCOMPARE(int(r.error), int(ErrorKind::TooDeep));
    // Unary minus counts as nesting too, so 100000 leading signs are refused the same way.
    QCOMPARE(int(evaluate(QString(100000, u'-') + QStringLiteral("1")).error), int(ErrorKind::TooDeep));
    Options shallow;
    shallow.maxDepth = 3;
    // maxDepth 3 allows exactly three parentheses, and the fourth level is refused.
    QVERIFY(evaluate(QStringLiteral("(((1)))"), shallow).ok());
    QCOMPARE(int(evaluate(QStringLiteral("((((1))))"), shallow).error), int(ErrorKind::TooDeep));

    // A long flat formula is no nesting at all.
    QString chain = QStringLiteral("0");
    for (int i = 0; i < 100000; ++i)
        chain += QStringLiteral("+1");
    // 100000 additions in one flat chain add no depth and evaluate to 100000.
    QCOMPARE(evaluate(chain).value->toString(), QStringLiteral("100000"));
}

void TestFormula::namesAndSigns() {
    Options o;
    // Names are referred to by their index in this list: 0, 1 and 2.
    o.names = {QStringLiteral("基本工资"), QStringLiteral("奖金"), QStringLiteral("奖金补贴")};
    o.allowSigns = false;
    const Expression e = Expression::parse(QStringLiteral("基本工资*0.08+奖金补贴/2"), o);
    QVERIFY(e.isValid());
    // 奖金补贴 is matched whole as name 2, not as 奖金 followed by 补贴, so namesUsed holds 0 and 2.
    QVERIFY(e.namesUsed() == (std::vector<int>{0, 2}));
    const auto values = [](int name) -> std::optional<Rational> {
        return Rational::fromScaled(name == 0 ? 500000 : 10050, 2); // 5000.00 and 100.50
    };
    // 5000.00*0.08 + 100.50/2 = 400 + 50.25 = 450.25; with every name at 10, the next check gives
    // 10*0.08 + 10/2 = 5.8.
    QCOMPARE(e.evaluate(values).value->toString(), QStringLiteral("450.25"));
    // Evaluated again with other values, parsed once.
    QCOMPARE(e.evaluate([](int) { return Rational::fromInteger(10); }).value->toString(),
             QStringLiteral("5.8"));
    // Evaluating with no value function fails with NoValue.
    QCOMPARE(int(e.evaluate({}).error), int(ErrorKind::NoValue));
    // With allowSigns false, a minus before a name is a syntax error, as are two names with no
    // operator between them and a word that is not in the list.
    QCOMPARE(int(Expression::parse(QStringLiteral("-基本工资"), o).error().error), int(ErrorKind::Syntax));
    QCOMPARE(int(Expression::parse(QStringLiteral("基本工资 奖金"), o).error().error),
             int(ErrorKind::Syntax));
    QCOMPARE(int(Expression::parse(QStringLiteral("工资"), o).error().error), int(ErrorKind::Syntax));
}

void TestFormula::namesComeFirstWhenAsked_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // "syntax" when refused
    // 2号补贴 is worth 10, so 2号补贴*2 = 20.
    QTest::newRow("a name beginning with a digit") << "2号补贴*2"
                                                   << "20";
    // Inside the parentheses +补 is read as one name worth 3, so 1+(+补) = 1+3 = 4.
    QTest::newRow("a name beginning with a sign") << "1+(+补)"
                                                  << "4";
    // 2*2号补贴 = 2*10 = 20, because the 2 after the operator starts the name rather than a number.
    QTest::newRow("the number before a name") << "2*2号补贴"
                                              << "20";
    // After 1, +补 is taken as a name where an operator is needed, so the formula is refused.
    QTest::newRow("a name where an operator belongs") << "1+补"
                                                      << "syntax";
}

void TestFormula::namesComeFirstWhenAsked() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    Options o;
    o.names = {QStringLiteral("2号补贴"), QStringLiteral("+补")};
    o.allowSigns = false;
    o.namesFirst = true;
    // Name 0 evaluates to 10 and every other name to 3.
    const Result r = evaluate(text, o, [](int name) { return Rational::fromInteger(name == 0 ? 10 : 3); });
    QCOMPARE(r.ok() ? r.value->toString() : QStringLiteral("syntax"), value);
    // Without namesFirst the digit is read as a number first.
    if (text.startsWith(u'2') && text.contains(u'号'))
        QVERIFY(!Expression::parse(text, Options{false, 200, o.names}).isValid());
}

void TestFormula::emptyValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // "empty", or the error kind as a number
    // a is 7, b has no value and z is 0; one empty operand makes the whole result empty.
    QTest::newRow("an empty operand") << "a+b"
                                      << "empty";
    // Multiplying by zero does not turn an empty operand into 0.
    QTest::newRow("empty times zero") << "b*0"
                                      << "empty";
    // An empty dividend wins over a zero divisor, so b/z is empty, not an error.
    QTest::newRow("empty by zero") << "b/z"
                                   << "empty";
    QTest::newRow("by an empty amount") << "a/b"
                                        << "empty";
    // With a value on both sides, 7/0 is a DivisionByZero error.
    QTest::newRow("by zero") << "a/z" << QString::number(int(ErrorKind::DivisionByZero));
    // A division by zero anywhere is an error, even when another part of the formula is empty.
    QTest::newRow("an empty part and a division by zero elsewhere")
        << "b+a/z" << QString::number(int(ErrorKind::DivisionByZero));
    // 7*2+0 = 14.
    QTest::newRow("values only") << "a*2+z"
                                 << "14";
}

void TestFormula::emptyValues() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    Options o;
    o.names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")};
    const Expression e = Expression::parse(text, o);
    QVERIFY(e.isValid());
    const Result r = e.evaluateOrEmpty([](int name) -> std::optional<Rational> {
        if (name == 1)
            return std::nullopt;
        return Rational::fromInteger(name == 0 ? 7 : 0);
    });
    // A result that is ok but carries no value is the empty result, and errors are written as
    // their ErrorKind number.
    const QString got =
        !r.ok() ? QString::number(int(r.error)) : (r.value ? r.value->toString() : QStringLiteral("empty"));
    QCOMPARE(got, value);
}

QTEST_GUILESS_MAIN(TestFormula)
#include "test_formula.moc"
