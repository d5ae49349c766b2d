// The amount functions of the report cells on one small set, every function
// name for a debit and a credit account, the sub-account split, the
// profit-and-loss transfer sums and the cash-flow totals; then the formula
// check and the arithmetic of a cell as tables of cases.

#include "ledger/engine/reportfunctions.h"
#include "tests/ledger/engine/setdata.h"

#include <QTest>

using namespace ledger;

namespace {

// 1002 bank (debit) with two detail accounts, one of them in credit from
// January; 2202 payables (credit); revenue and expense with transfer lines in
// January and February; 1122 receivables carried in before an April opening.
void fill(SetData& set) {
    // The third argument sets the side: the data comment calls 1002 debit and 2202 credit, so 1
    // marks a debit account and 0 a credit one, with 100202 debit-natured even though it runs into
    // credit.
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"), 1);
    set.account(QStringLiteral("100201"), QStringLiteral("工行"), 1);
    set.account(QStringLiteral("100202"), QStringLiteral("建行"), 1);
    set.account(QStringLiteral("2202"), QStringLiteral("应付账款"), 0);
    set.account(QStringLiteral("5001"), QStringLiteral("主营业务收入"), 0);
    set.account(QStringLiteral("5101"), QStringLiteral("管理费用"), 1);
    set.account(QStringLiteral("1122"), QStringLiteral("应收账款"), 1);
    // Each balance takes a year opening and per-month debit and credit pairs; for 1002 the
    // February opening is 700 + 300 - 250 = 750 and the February closing is 750 + 50 - 400 = 400.
    set.balance(QStringLiteral("1002"), 2024, "700", {{1, "300", "250"}, {2, "50", "400"}});
    set.balance(QStringLiteral("100201"), 2024, "600", {{1, "300", "0"}, {2, "0", "400"}});
    set.balance(QStringLiteral("100202"), 2024, "100", {{1, "0", "250"}, {2, "50", "0"}});
    set.balance(QStringLiteral("2202"), 2024, "800", {{1, "100", "300"}, {2, "0", "50"}});
    set.balance(QStringLiteral("1122"), 2024, "1000", {{4, "100", "0"}});
    // The ljjf and ljdf columns carry 900 debit and 200 credit in before April, so the April
    // opening of 1122 is 1000 + 900 - 200 = 1700.
    set.setBalanceColumn(QStringLiteral("1122"), 2024, QStringLiteral("ljjf"), "900");
    set.setBalanceColumn(QStringLiteral("1122"), 2024, QStringLiteral("ljdf"), "200");
    // Only a 2023 opening of 9 is given, so the previous-year rows see that opening and no monthly
    // amounts.
    set.balance(QStringLiteral("1002"), 2023, "9");

    // Each call adds one voucher line numbered 9 on the 28th, then tags every line with that kjyf
    // and pzfl through pzly; the month and pzfl pairs differ from call to call, so each update
    // reaches only its own line.
    const auto transfer = [&](int month, int pzfl, const char* code, const char* debit, const char* credit,
                              const char* tag) {
        SetData::LineSpec l;
        l.kjyf = month;
        l.pzbh = 9;
        l.pzfl = pzfl;
        l.rq = QDate(2024, month, 28);
        l.itembm = QString::fromLatin1(code);
        l.jfje = debit;
        l.dfje = credit;
        set.line(2024, l);
        set.conn().exec(QStringLiteral("update account set pzly = ? where kjyf = ? and pzfl = ?"),
                        {QString::fromLatin1(tag), month, pzfl});
    };
    transfer(1, 1, "5001", "1000", "0", "sys_jzsy");
    transfer(2, 1, "5001", "5000", "0", "sys_jzsy");
    transfer(2, 2, "5101", "0", "3000", "sys_jzsy");
    // The 77 has an empty tag, so the year transfer of 5001 is 1000 + 5000 = 6000, not 6077.
    transfer(2, 3, "5001", "77", "0", ""); // no transfer line

    // The fields are month, voucher number, item code, inflow and outflow; the January row has
    // voucher number 0, which the cash-flow rows call the initial values.
    for (const auto& [month, number, bm, in, out] :
         {std::tuple{1, 0, "0101", "100", "0"}, std::tuple{2, 1, "0101", "50", "0"},
          std::tuple{2, 1, "0102", "0", "30"}, std::tuple{3, 2, "0201", "0", "10"}})
        set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                       "values (2024, ?, ?, ?, ?, ?)"),
                        {month, number, QString::fromLatin1(bm), QVariant::fromValue(yuan(in)),
                         QVariant::fromValue(yuan(out))});
    // This 2023 row shares the item code 0101 but is never counted, because every cash-flow case
    // asks for 2024.
    set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                   "values (2023, 2, 1, '0101', 99900, 0)"));
}

} // namespace

class TestReportFunctions : public QObject {
    Q_OBJECT
private slots:
    // The set is filled once and shared by every test function, which only read it.
    void initTestCase() { fill(m_set); }
    void functions_data();
    void functions();
    void cashFlowTotals_data();
    void cashFlowTotals();
    void formulaCheck_data();
    void formulaCheck();
    void cellArithmetic_data();
    void cellArithmetic();

private:
    SetData m_set;
};

void TestReportFunctions::functions_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("value");
    // The year defaults to 2024, so only the previous-year rows pass a year.
    const auto row = [](const char* name, const char* code, int first, int last, const QString& f,
                        const char* value, int year = 2024) {
        QTest::newRow(name) << QString::fromLatin1(code) << year << first << last << f
                            << QString::fromLatin1(value);
    };
    // A debit account.
    row("debit year opening", "1002", 2, 2, QStringLiteral("年初余额"), "700.00");
    row("debit period opening", "1002", 2, 2, QStringLiteral("期初余额"), "750.00");
    row("debit period closing", "1002", 2, 2, QStringLiteral("期末余额"), "400.00");
    row("debit opening of January", "1002", 1, 2, QStringLiteral("期初余额"), "700.00");
    row("debit period debit", "1002", 2, 2, QStringLiteral("本期借方累计"), "50.00");
    // Months 1 to 2 sum the credits 250 + 400 = 650; the year credit of February gives the same,
    // since the year total runs from January.
    row("debit period credit", "1002", 1, 2, QStringLiteral("本期贷方累计"), "650.00");
    row("debit year debit", "1002", 2, 2, QStringLiteral("本年借方累计"), "350.00");
    row("debit year credit", "1002", 2, 2, QStringLiteral("本年贷方累计"), "650.00");
    // A first month after the last selects no months and gives zero rather than an error.
    row("empty range", "1002", 5, 3, QStringLiteral("本期借方累计"), "0.00");
    row("sub year opening debit", "1002", 2, 2, QStringLiteral("下级科目年初借方余额"), "700.00");
    row("sub year opening credit", "1002", 2, 2, QStringLiteral("下级科目年初贷方余额"), "0.00");
    // The February openings are 600 + 300 = 900 for 100201 and 100 - 250 = -150 for 100202; only
    // the positive one lands on the debit side.
    row("sub period opening debit", "1002", 2, 2, QStringLiteral("下级科目期初借方余额"), "900.00");
    // 100202 is a debit account in credit: it adds to the parent's credit side.
    row("sub period opening credit", "1002", 2, 2, QStringLiteral("下级科目期初贷方余额"), "150.00");
    // At the close 100201 holds 900 - 400 = 500 and 100202 holds -150 + 50 = -100, which shows as
    // 100 on the credit side.
    row("sub period closing debit", "1002", 2, 2, QStringLiteral("下级科目期末借方余额"), "500.00");
    row("sub period closing credit", "1002", 2, 2, QStringLiteral("下级科目期末贷方余额"), "100.00");
    // A credit account.
    row("credit year opening", "2202", 2, 2, QStringLiteral("年初余额"), "800.00");
    // On a credit account credits add and debits subtract: 800 - 100 + 300 = 1000, then 1000 + 50
    // = 1050 at the close.
    row("credit period opening", "2202", 2, 2, QStringLiteral("期初余额"), "1000.00");
    row("credit period closing", "2202", 2, 2, QStringLiteral("期末余额"), "1050.00");
    row("credit period debit", "2202", 2, 2, QStringLiteral("本期借方累计"), "0.00");
    row("credit period credit", "2202", 2, 2, QStringLiteral("本期贷方累计"), "50.00");
    row("credit year debit", "2202", 1, 2, QStringLiteral("本年借方累计"), "100.00");
    row("credit year credit", "2202", 1, 2, QStringLiteral("本年贷方累计"), "350.00");
    row("credit sub closing credit", "2202", 2, 2, QStringLiteral("下级科目期末贷方余额"), "1050.00");
    row("credit sub closing debit", "2202", 2, 2, QStringLiteral("下级科目期末借方余额"), "0.00");
    // Carried in before an April opening: in every balance but the year's opening.
    row("carried year opening", "1122", 1, 4, QStringLiteral("年初余额"), "1000.00");
    row("carried period opening", "1122", 1, 4, QStringLiteral("期初余额"), "1700.00");
    row("carried period closing", "1122", 1, 4, QStringLiteral("期末余额"), "1800.00");
    // The year debit counts only the April 100; the carried 900 in ljjf is left out.
    row("carried year debit", "1122", 1, 4, QStringLiteral("本年借方累计"), "100.00");
    row("carried sub year opening", "1122", 1, 4, QStringLiteral("下级科目年初借方余额"), "1700.00");
    // The transfer lines, on the account's side.
    row("revenue transfer of the period", "5001", 2, 2, QStringLiteral("本期损益结转"), "5000.00");
    row("expense transfer of the period", "5101", 2, 2, QStringLiteral("本期损益结转"), "3000.00");
    row("revenue transfer of the year", "5001", 2, 2, QStringLiteral("本年损益结转"), "6000.00");
    row("no transfer in the months", "5001", 3, 4, QStringLiteral("本期损益结转"), "0.00");
    // With no account 5 the debit sign applies to every line under the prefix: credits of 3000
    // less debits of 6000 give -3000.
    row("transfer by prefix, no such account: debit side", "5", 1, 2, QStringLiteral("本年损益结转"),
        "-3000.00");
    // Nothing applies.
    row("previous year", "1002", 2, 2, QStringLiteral("本年借方累计"), "0.00", 2023);
    row("previous year opening", "1002", 2, 2, QStringLiteral("年初余额"), "9.00", 2023);
    row("missing row", "9999", 1, 2, QStringLiteral("期末余额"), "0.00");
    row("missing row, sub accounts", "9999", 1, 2, QStringLiteral("下级科目期末借方余额"), "0.00");
    // The name has a trailing blank and is matched exactly, so it is unknown and yields zero.
    row("unknown name", "1002", 1, 2, QStringLiteral("期末余额 "), "0.00");
}

void TestReportFunctions::functions() {
    QFETCH(QString, code);
    QFETCH(int, year);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, function);
    // The amount is compared as text, which pins both the value and its two decimal places.
    QTEST(report_function_value(m_set.conn(), code, year, first, last, function).toString(), "value");
}

void TestReportFunctions::cashFlowTotals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    // January's 100 and February's 50 both fall under the prefix 01, giving 150.
    QTest::newRow("inflow with the initial values") << "01" << 1 << 3 << QStringLiteral("流入") << "150.00";
    QTest::newRow("inflow of the months") << "01" << 2 << 3 << QStringLiteral("流入") << "50.00";
    QTest::newRow("outflow") << "01" << 1 << 3 << QStringLiteral("流出") << "30.00";
    // Item 0101 has only inflows, so its outflow total is zero rather than a missing value.
    QTest::newRow("outflow of an inflow item") << "0101" << 1 << 12 << QStringLiteral("流出") << "0.00";
    QTest::newRow("other prefix") << "02" << 3 << 3 << QStringLiteral("流出") << "10.00";
    // An empty code matches every item: the outflows 30 and 10 give 40.
    QTest::newRow("every item") << "" << 1 << 12 << QStringLiteral("流出") << "40.00";
    // A kind that is neither of the two known ones totals zero.
    QTest::newRow("another kind") << "01" << 1 << 3 << "净额"
                                  << "0.00";
    QTest::newRow("no rows") << "03" << 1 << 12 << QStringLiteral("流入") << "0.00";
}

void TestReportFunctions::cashFlowTotals() {
    QFETCH(QString, code);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, kind);
    QTEST(cashflow_item_total(m_set.conn(), code, 2024, first, last, kind).toString(), "value");
}

void TestReportFunctions::formulaCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // These texts pass the check even where the evaluator rejects them, as "1 2" and "1.2.3" do in
    // the arithmetic table.
    for (const char* ok : {"(1+2)*3", "2 *(3)", "-5", "1 2", "+(.5)", "((1))-(2/3)", "1.2.3"})
        QTest::newRow(ok) << QString::fromLatin1(ok) << true;
    // Blanks are accepted in some places and not in others, so "2 *(3)" passes while "2 * (3)" and
    // "(1+2) *3" fail; a leading point, a trailing point and a thousands separator fail too.
    for (const char* bad : {"2(3)", "2 * (3)", "(1+2) *3", "()", "5-", "1,000", "*5", "", "   ", ".5", "5.",
                            "1**2", "1*/2", "(1+)", "(*2)", "(1))", "((1)", "1+x"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << false;
}

void TestReportFunctions::formulaCheck() {
    QFETCH(QString, text);
    QTEST(is_valid_formula(text), "valid");
}

void TestReportFunctions::cellArithmetic_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // empty: an error
    QTest::newRow("precedence") << "(1+2)*3"
                                << "9";
    QTest::newRow("blank inside") << "2 *(3)"
                                  << "6";
    QTest::newRow("sign") << "-5"
                          << "-5";
    QTest::newRow("two numbers") << "1 2"
                                 << "";
    QTest::newRow("two points") << "1.2.3"
                                << "";
    QTest::newRow("division by zero") << "1/(3-3)"
                                      << "";
    // Dividing by 3 and multiplying back must compare as exactly 1, with no trailing digits.
    QTest::newRow("exactly one") << "1/3*3"
                                 << "1";
    // The sign after the plus is taken as a negative number: 1234.56 - 0.56 - 1000 = 234.
    QTest::newRow("amounts") << "1234.56-0.56+-1000"
                             << "234";
    const QString deep = QString(100000, u'(') + QStringLiteral("1") + QString(100000, u')');
    // The checker accepts the deep text, so the row below tests that evaluation reports an error
    // on it.
    QVERIFY(is_valid_formula(deep));
    QTest::newRow("nested 100000 deep") << deep << "";
}

void TestReportFunctions::cellArithmetic() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    const formula::Result r = evaluate_formula(text);
    // The expected text encodes the outcome: a non-empty value demands success and an empty one
    // demands failure.
    QCOMPARE(r.ok(), !value.isEmpty());
    if (r.ok())
        QCOMPARE(r.value->toString(), value);
}

QTEST_GUILESS_MAIN(TestReportFunctions)
#include "test_reportfunctions.moc"
