// The account-code routines on a real set: level arithmetic with unused
// trailing levels, lookups and the values they leave behind, proposals of
// the next child code and the full name.

#include "ledger/rules/accountcode.h"
#include "tests/ledger/rules/ledger_fixture.h"

#include <QTest>

using namespace ledger;

// Registers CodeLengths with Qt's meta-type system so that the data-driven tests can carry it in a
// QTest column. Each CodeLengths holds six per-level widths, and a width of 0 marks an unused
// trailing level.
Q_DECLARE_METATYPE(ledger::CodeLengths)

class TestAccountCode : public QObject {
    Q_OBJECT
private slots:
    void parentCode_data();
    void parentCode();
    void nextLevelLength_data();
    void nextLevelLength();
    void detailAccountAndLookupValues_data();
    void detailAccountAndLookupValues();
    void missingCodeKeepsEarlierLookup();
    void prefixCharactersAreNoPattern();
    void nextChildCode_data();
    void nextChildCode();
    void nextChildCodeLevelOneTouchesNothing();
    void fullName();
    void detailAccountsAgreeWithLookup();
    void cashflowCode_data();
    void cashflowCode();
    void findProject();
    void locateAccountInCachedChart();
    void allDigits_data();
    void allDigits();
};

// Under 4-2-2 the level boundaries fall at the running totals 4, 6 and 8. Under 4-3-2-2-2-2 they
// fall at 4, 7, 9, 11, 13 and 15. A parent is the code cut back to the previous boundary. A
// level-1 code, an empty code, or a length that lies off every boundary yields an empty parent.
void TestAccountCode::parentCode_data() {
    QTest::addColumn<CodeLengths>("lengths");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("parent");
    const CodeLengths short3{4, 2, 2, 0, 0, 0};
    const CodeLengths full6{4, 3, 2, 2, 2, 2};
    QTest::newRow("422: level 3") << short3 << "10010101"
                                  << "100101";
    QTest::newRow("422: level 2") << short3 << "100101"
                                  << "1001";
    QTest::newRow("422: level 1") << short3 << "1001"
                                  << "";
    QTest::newRow("422: no boundary") << short3 << "10010"
                                      << "";
    QTest::newRow("422: empty") << short3 << ""
                                << "";
    // 13 characters is the fifth boundary (4+3+2+2+2), so the expected parent keeps the first 11
    // characters.
    QTest::newRow("432222: level 5") << full6 << "1001001010101"
                                     << "10010010101";
    QTest::newRow("432222: level 2") << full6 << "1001001"
                                     << "1001";
    // 6 characters lies between the boundaries 4 and 7, so no parent is expected.
    QTest::newRow("432222: no boundary") << full6 << "100100"
                                         << "";
}

void TestAccountCode::parentCode() {
    QFETCH(CodeLengths, lengths);
    QFETCH(QString, code);
    QFETCH(QString, parent);
    // Only the code widths are set on a fresh SysPublic, which is all that parent_account_code is
    // given here.
    SysPublic s;
    s.code_len = lengths;
    QCOMPARE(parent_account_code(s, code), parent);
    // A parent is always shorter: walking up the tree ends.
    QVERIFY(parent_account_code(s, code) != code || code.isEmpty());
}

// A length that sits on a boundary maps to the boundary after it. A length off every boundary, or
// at the sixth level of a full set, maps to 0.
void TestAccountCode::nextLevelLength_data() {
    QTest::addColumn<CodeLengths>("lengths");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("next");
    const CodeLengths short3{4, 2, 2, 0, 0, 0};
    const CodeLengths full6{4, 3, 2, 2, 2, 2};
    QTest::newRow("422: 4") << short3 << 4 << 6;
    QTest::newRow("422: 6") << short3 << 6 << 8;
    // The level after 8 has width 0 under 4-2-2, so the expected value is 8 + 0 = 8, the length
    // itself, rather than 0.
    QTest::newRow("422: last used level") << short3 << 8 << 8;
    QTest::newRow("422: no boundary") << short3 << 5 << 0;
    QTest::newRow("432222: 4") << full6 << 4 << 7;
    QTest::newRow("432222: 15 is the last level") << full6 << 15 << 0;
    // 13 plus the sixth width 2 gives 15.
    QTest::newRow("432222: 13") << full6 << 13 << 15;
}

void TestAccountCode::nextLevelLength() {
    QFETCH(CodeLengths, lengths);
    QFETCH(int, length);
    QFETCH(int, next);
    SysPublic s;
    s.code_len = lengths;
    QCOMPARE(int(next_level_length(s, quint16(length))), next);
}

// Expected lookup_result is 1 for a detail account, 2 for a summary account (a longer code starts
// with it) and 3 for a code not in the chart. The name and level columns are what the lookup
// fields must hold after the call.
void TestAccountCode::detailAccountAndLookupValues_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level");
    QTest::newRow("detail") << "100101" << true << 1 << "人民币" << 2;
    QTest::newRow("summary: has a longer code") << "1001" << false << 2 << "现金" << 1;
    // On a miss, the name and level keep the values the test seeds, so a failed lookup changes the
    // result code and nothing else checked here.
    QTest::newRow("unknown") << "9999" << false << 3 << "before" << 0;
    QTest::newRow("empty") << "" << false << 3 << "before" << 0;
}

void TestAccountCode::detailAccountAndLookupValues() {
    QFETCH(QString, code);
    QFETCH(bool, detail);
    QFETCH(int, result);
    QFETCH(QString, name);
    QFETCH(int, level);
    LedgerSet set;
    set.account(QStringLiteral("1001"), QStringLiteral("现金"), 1, 1);
    set.account(QStringLiteral("100101"), QStringLiteral("人民币"), 1, 1, 1, 0, 1, QStringLiteral("美元"));
    // These seeded values let the test tell whether is_detail_account wrote the name and level or
    // left them alone.
    sys().lookup_name = QStringLiteral("before");
    sys().lookup_level = 0;
    QCOMPARE(is_detail_account(code), detail);
    QCOMPARE(int(sys().lookup_result), result);
    QCOMPARE(sys().lookup_name, name);
    QCOMPARE(int(sys().lookup_level), level);
    // The flags, currency and direction are checked only for the detail hit, where they must come
    // from the 100101 row.
    if (code == QLatin1String("100101")) {
        QCOMPARE(int(sys().lookup_dept_flag), 1);
        QCOMPARE(int(sys().lookup_currency_flag), 1);
        QCOMPARE(sys().lookup_currency, QStringLiteral("美元"));
        QCOMPARE(int(sys().lookup_direction), 1);
    }
}

// A hit followed by a miss. The miss sets lookup_result to 3 but leaves the name, project flag and
// class of the earlier hit in place, so a caller must check the result before trusting the other
// fields.
void TestAccountCode::missingCodeKeepsEarlierLookup() {
    LedgerSet set;
    set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0, 0, 1);
    QVERIFY(is_detail_account(QStringLiteral("2001")));
    QVERIFY(!is_detail_account(QStringLiteral("2002")));
    QCOMPARE(int(sys().lookup_result), 3);
    QCOMPARE(sys().lookup_name, QStringLiteral("短期借款"));
    QCOMPARE(int(sys().lookup_project_flag), 1);
    QCOMPARE(int(sys().lookup_class), 2);
}

void TestAccountCode::prefixCharactersAreNoPattern() {
    // "_" in a LIKE pattern would match any character and make 10_1 a
    // summary account of 100101.
    LedgerSet set;
    set.account(QStringLiteral("10_1"), QStringLiteral("odd"));
    set.account(QStringLiteral("100101"), QStringLiteral("child of 1001"));
    // 100101 does not begin with the four characters 10_1, so 10_1 has no longer code and stays a
    // detail account.
    QVERIFY(is_detail_account(QStringLiteral("10_1")));
    // Codes keep their case: a lower-case code is another code.
    set.account(QStringLiteral("AB01"), QStringLiteral("upper"));
    // The comparison is case-sensitive, so ab01 is a miss and the result becomes 3.
    QVERIFY(!is_detail_account(QStringLiteral("ab01")));
    QCOMPARE(int(sys().lookup_result), 3);
}

// The proposal is only the child part, in the width of the child level: one more than the largest
// all-digit child of 1001, zero-padded. Gaps are not filled, so with 01 and 07 present the
// proposal is 08. Past the top value it outgrows the width, so 99 + 1 gives 100. A child with a
// non-digit part is skipped, so 1001A1 alone still yields 01.
void TestAccountCode::nextChildCode_data() {
    QTest::addColumn<CodeLengths>("lengths");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("proposal");
    const CodeLengths short3{4, 2, 2, 0, 0, 0};
    const CodeLengths full6{4, 3, 2, 2, 2, 2};
    QTest::newRow("422 first child") << short3 << QStringList{} << "01";
    QTest::newRow("432222 first child") << full6 << QStringList{} << "001";
    QTest::newRow("after 07") << short3 << QStringList{"100101", "100107"} << "08";
    QTest::newRow("after 99 overflows") << short3 << QStringList{"100199"} << "100";
    QTest::newRow("after 009") << full6 << QStringList{"1001009"} << "010";
    QTest::newRow("not all digits") << short3 << QStringList{"1001A1"} << "01";
}

void TestAccountCode::nextChildCode() {
    QFETCH(CodeLengths, lengths);
    QFETCH(QStringList, children);
    QFETCH(QString, proposal);
    LedgerSet set(lengths);
    set.account(QStringLiteral("1001"), QStringLiteral("现金"));
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
    for (const QString& c : children)
        set.account(c, QStringLiteral("child"));
    // A child of another parent never counts.
    set.account(QStringLiteral("1002") + QString(lengths[1], QLatin1Char('9')), QStringLiteral("other"));
    // The 2 is the level of the proposed child and lengths[1] is its width.
    QCOMPARE(next_child_account_code(QStringLiteral("1001"), 2, lengths[1]), proposal);
}

void TestAccountCode::nextChildCodeLevelOneTouchesNothing() {
    // No connection is open: a database call would throw.
    db::Connection closed;
    SysPublic s;
    const CodeContext context{closed, s};
    // Level 1 has no parent to search under, so the expected proposal is an empty string.
    QCOMPARE(next_child_account_code(context, QString(), 1, 4), QString());
}

// The full name is the code, two spaces, then the names from the level-1 ancestor down to the code
// itself, joined by '/'.
void TestAccountCode::fullName() {
    LedgerSet set;
    set.account(QStringLiteral("1001"), QStringLiteral("现金"));
    set.account(QStringLiteral("100101"), QStringLiteral("人民币"));
    set.account(QStringLiteral("10010101"), QStringLiteral("总部"));
    QCOMPARE(account_full_name(QStringLiteral("10010101")), QStringLiteral("10010101  现金/人民币/总部"));
    // It leaves the lookup of the top-level ancestor.
    QCOMPARE(sys().lookup_name, QStringLiteral("现金"));
    QCOMPARE(account_full_name(QStringLiteral("1001")), QStringLiteral("1001  现金"));
    // An empty code yields an empty string, not a bare two-space prefix.
    QCOMPARE(account_full_name(QString()), QString());
    // A level missing from the chart is left out of the names.
    set.account(QStringLiteral("10020101"), QStringLiteral("总部户"));
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
    // 100201 is not in the chart, so only two names appear. Adding 10020101 before its ancestor
    // 1002 does not change the result.
    QCOMPARE(account_full_name(QStringLiteral("10020101")), QStringLiteral("10020101  银行存款/总部户"));
}

// DetailAccounts reads the chart through the connection and must answer contains() exactly as
// is_detail_account does. This includes a code stored twice, unknown, empty and too-short codes,
// and the underscore code.
void TestAccountCode::detailAccountsAgreeWithLookup() {
    LedgerSet set;
    for (const char* code : {"1001", "100101", "100102", "10010201", "1002", "10_1", "1003", "10031"})
        set.account(QString::fromLatin1(code), QStringLiteral("n"));
    // A code stored twice counts once.
    set.account(QStringLiteral("1003"), QStringLiteral("again"));
    const DetailAccounts details(set.conn());
    for (const char* code :
         {"1001", "100101", "100102", "10010201", "1002", "10_1", "1003", "10031", "9999", "", "10"}) {
        const QString c = QString::fromLatin1(code);
        QVERIFY2(details.contains(c) == is_detail_account(c), code);
    }
    QVERIFY(details.contains(QStringLiteral("100101")));
    // 100102 is a summary account because 10010201 starts with it.
    QVERIFY(!details.contains(QStringLiteral("100102")));
    // 1003 is a summary account because 10031 starts with it, even though 5 characters is no level
    // boundary under 4-2-2.
    QVERIFY(!details.contains(QStringLiteral("1003")));
}

// Cash-flow codes in xjll_code use the same result codes as accounts: 1 for a detail item, 2 when
// a longer code starts with it, and 3 for an unknown or empty code.
void TestAccountCode::cashflowCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<int>("result");
    QTest::newRow("detail") << "0101" << true << 1;
    QTest::newRow("has sub-items") << "01" << false << 2;
    QTest::newRow("unknown") << "02" << false << 3;
    QTest::newRow("empty") << "" << false << 3;
}

void TestAccountCode::cashflowCode() {
    QFETCH(QString, code);
    QFETCH(bool, detail);
    QFETCH(int, result);
    LedgerSet set;
    set.conn().exec(
        QStringLiteral("insert into xjll_code (bm, mc) values ('01', '经营活动'), ('0101', '销售商品')"));
    sys().lookup_name = QStringLiteral("kept");
    QCOMPARE(is_detail_cashflow_code(code), detail);
    QCOMPARE(int(sys().lookup_result), result);
    // Unlike the account lookup, the cash-flow check leaves lookup_name untouched in every row
    // here, hits included.
    QCOMPARE(sys().lookup_name, QStringLiteral("kept"));
}

void TestAccountCode::findProject() {
    LedgerSet set;
    set.conn().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values ('P01', '一号工程')"));
    // A hit sets lookup_result to 1 and lookup_name to the project's name.
    find_project(QStringLiteral("P01"));
    QCOMPARE(int(sys().lookup_result), 1);
    QCOMPARE(sys().lookup_name, QStringLiteral("一号工程"));
    find_project(QStringLiteral("P02"));
    QCOMPARE(int(sys().lookup_result), 3);
    // The miss sets 3 but keeps the name from the previous hit.
    QCOMPARE(sys().lookup_name, QStringLiteral("一号工程"));
    find_project(QString());
    // An empty code counts as a miss.
    QCOMPARE(int(sys().lookup_result), 3);
}

void TestAccountCode::locateAccountInCachedChart() {
    LedgerSet set;
    set.account(QStringLiteral("1001"), QStringLiteral("现金"));
    set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
    // locate_account works on this cached query, which is opened after the accounts are inserted
    // so that it holds them.
    dm1->ADOQueryitembm->open();
    locate_account(QStringLiteral("2001"));
    // The name, class and direction must match the 2001 row, while lookup_result is expected to
    // read 3.
    QCOMPARE(int(sys().lookup_result), 3);
    QCOMPARE(sys().lookup_name, QStringLiteral("短期借款"));
    QCOMPARE(int(sys().lookup_class), 2);
    QCOMPARE(int(sys().lookup_direction), 0);
    // Closing the query leaves it as the test found it for later tests.
    dm1->ADOQueryitembm->close();
}

// Only the ASCII digits 0–9 count. An empty string is not all digits, and a full-width digit,
// which Unicode classes as a decimal digit, is rejected as well.
void TestAccountCode::allDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    QTest::newRow("digits") << "0099" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letter") << "0A" << false;
    QTest::newRow("blank") << "1 " << false;
    QTest::newRow("full-width digit") << "１" << false;
}

void TestAccountCode::allDigits() {
    QFETCH(QString, text);
    QFETCH(bool, digits);
    QCOMPARE(is_all_digits(text), digits);
}

QTEST_GUILESS_MAIN(TestAccountCode)
#include "test_accountcode.moc"
