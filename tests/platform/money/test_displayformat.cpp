/*
 * Checks the number formatting patterns. formatDecimal renders an integer scaled by a number of
 * decimal places through a pattern with up to three sections, for positive, negative and zero
 * values. spreadsheetNumberFormat rewrites the same kind of pattern in a spreadsheet file's
 * notation. The Money and Rate helpers are checked last, with the default layout and with explicit
 * patterns.
 */
#include "platform/money/displayformat.h"

#include <QtTest>

class TestDisplayFormat : public QObject {
    Q_OBJECT
private slots:
    void patterns_data() {
        QTest::addColumn<QString>("pattern");
        // The value is an integer count of units at the given number of places, so 123456789 at 2
        // places is 1234567.89.
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        const QString money = kMoneyDisplayFormat;
        QTest::newRow("money grouped") << money << qint64(123456789) << 2 << "1,234,567.89";
        QTest::newRow("money under a thousand") << money << qint64(99900) << 2 << "999.00";
        QTest::newRow("money exactly a thousand") << money << qint64(100000) << 2 << "1,000.00";
        // The money pattern writes no digit before the point below one, and nothing at all for
        // zero.
        QTest::newRow("money below one") << money << qint64(50) << 2 << ".50";
        QTest::newRow("money negative") << money << qint64(-123450) << 2 << "-1,234.50";
        QTest::newRow("money zero blank") << money << qint64(0) << 2 << "";
        QTest::newRow("money large") << money << qint64(123456789012345) << 2 << "1,234,567,890,123.45";
        // A 0 digit is always written, so zero shows as 0; under #.## a zero value is written as
        // empty text.
        QTest::newRow("0.## zero") << "0.##" << qint64(0) << 2 << "0";
        QTest::newRow("0.## drops zeros") << "0.##" << qint64(150) << 2 << "1.5";
        QTest::newRow("0.## whole") << "0.##" << qint64(200) << 2 << "2";
        QTest::newRow("0.## negative") << "0.##" << qint64(-1) << 2 << "-0.01";
        QTest::newRow("#.## zero") << "#.##" << qint64(0) << 2 << "";
        QTest::newRow("#.## fraction") << "#.##" << qint64(50) << 2 << ".5";
        // 1.2345 at two places is 1.23, while 1.2350 rounds half up to 1.24 and -1.2350 rounds
        // away from zero to -1.24.
        QTest::newRow("#.## rounds") << "#.##" << qint64(12345) << 4 << "1.23";
        QTest::newRow("#.## rounds half up") << "#.##" << qint64(12350) << 4 << "1.24";
        QTest::newRow("#.## negative rounds away") << "#.##" << qint64(-12350) << 4 << "-1.24";
        // -0.0001 rounds to zero, which #.## writes as empty, with no minus sign.
        QTest::newRow("#.## tiny negative is zero") << "#.##" << qint64(-1) << 4 << "";
        // 7.250000 drops its trailing zeros and becomes 7.25.
        QTest::newRow("#.#### rate") << "#.####" << qint64(7250000) << 6 << "7.25";
        QTest::newRow("#.###### rate") << "#.######" << qint64(6123456) << 6 << "6.123456";
        QTest::newRow("#.###### integer") << "#.######" << qint64(3) << 0 << "3";
        // Quoted text in the zero section replaces the number.
        QTest::newRow("zero section text") << "0.00;(0.00);'零'" << qint64(0) << 2 << "零";
        // A negative section is written without the minus sign; its parentheses stand in for it.
        QTest::newRow("negative section literal") << "0.00;(0.00)" << qint64(-150) << 2 << "(1.50)";
        // An empty negative section falls back to the first section with a minus in front.
        QTest::newRow("empty negative section uses first") << "0.00;;-" << qint64(-150) << 2 << "-1.50";
        QTest::newRow("suffix literal") << "0.0 元" << qint64(12) << 1 << "1.2 元";
        QTest::newRow("leading zeros") << "000" << qint64(7) << 0 << "007";
        // With no pattern, the value is written plainly with all its places.
        QTest::newRow("empty pattern plain") << "" << qint64(-5) << 2 << "-0.05";
    }
    void patterns() {
        QFETCH(QString, pattern);
        QFETCH(qint64, scaled);
        QFETCH(int, places);
        QFETCH(QString, shown);
        QCOMPARE(formatDecimal(pattern, scaled, places), shown);
    }

    // The same look in a spreadsheet file's notation.
    void spreadsheetFormats_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("format");
        QTest::newRow("money") << "##,###.00;-##,###.00;#;#"
                               << "#,###.00;\"-\"#,###.00;#";
        QTest::newRow("one section") << "0.##"
                                     << "0.##";
        QTest::newRow("grouped with zeros") << "#,##0.00"
                                            << "#,##0.00";
        // An empty negative section is filled in from the first section with a leading minus.
        QTest::newRow("zero section only") << "#,##0;;\"-\""
                                           << "#,##0;-#,##0;\"-\"";
        // An empty zero section is dropped, and the literal parentheses are quoted.
        QTest::newRow("empty zero section") << "0.00;(0.00);"
                                            << "0.00;\"(\"0.00\")\"";
        // Quoted text stays quoted, and unquoted text such as 元 gets quotes added.
        QTest::newRow("literal text") << "\"￥\"0.00元"
                                      << "\"￥\"0.00\"元\"";
        // A double quote inside single-quoted text comes out backslash-escaped inside the
        // spreadsheet quotes.
        QTest::newRow("a quote in the text") << "0'\"'"
                                             << "0\"\"\\\"\"\"";
        QTest::newRow("general") << ""
                                 << "";
    }
    void spreadsheetFormats() {
        QFETCH(QString, pattern);
        QFETCH(QString, format);
        QCOMPARE(spreadsheetNumberFormat(pattern), format);
    }

    void moneyHelpers() {
        // The one-argument formatMoney writes -0.3 as -.30, with two places and no leading zero.
        QCOMPARE(formatMoney(*Money::parse("-0.3")), QString("-.30"));
        QCOMPARE(formatMoney(QStringLiteral("0.##"), *Money::parse("10.10")), QString("10.1"));
        // 0.123456 at four places rounds to .1235, with no digit before the point under #.
        QCOMPARE(formatRate(QStringLiteral("#.####"), *Rate::parse("0.123456")), QString(".1235"));
    }
};

// QTEST_APPLESS_MAIN runs these checks without creating an application object.
QTEST_APPLESS_MAIN(TestDisplayFormat)
#include "test_displayformat.moc"
