// Month-end and year-end closing and reverse closing on a real set.
#include "ledger/closing/closing.h"
#include "ledger/engine/balances.h"
#include "ledger/engine/ledgerengine.h"
#include "ledger/rules/posting.h"
#include "tests/ledger/closing/closingset.h"
#include "tests/testengine.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace ledger;

using Setup = std::function<void(ClosingSet&)>;
// Lets a QTest data column hold a Setup, so each row of a _data table can carry its own
// preparation of the set.
Q_DECLARE_METATYPE(Setup)

namespace {

// A Yes/No answerer that records the questions.
struct Answers {
    bool yes = false;
    QStringList asked;
    // The returned Confirm captures this, so the Answers must outlive every closing call that uses
    // it. Each question is appended to asked before yes is given back.
    Confirm confirm() {
        return [this](const QString& q) {
            asked << q;
            return yes;
        };
    }
};

// Assets 1001 (with 100101, 100102) and 1002, a liability 2001, revenue
// 5101 (with 510101, 510102 of opposite directions); zero rows for `year`.
void chart(ClosingSet& set, int year) {
    // Eight accounts, so a freshly opened year of this chart holds eight balance rows, the number
    // the removed-account and reverse-refusal tests count.
    set.account("1001", "现金", 1, 1);
    set.account("100101", "人民币", 1, 1);
    set.account("100102", "美元", 1, 1);
    set.account("1002", "银行存款", 1, 1);
    set.account("2001", "短期借款", 2, 0);
    set.account("5101", "主营业务收入", 5, 0);
    set.account("510101", "产品", 5, 0);
    set.account("510102", "折让", 5, 1);
    set.openYear(year);
}

// Changes an existing row only: without a row of that code and year the update touches nothing.
// The amount is parsed yuan.
void setColumn(ClosingSet& set, const QString& code, const char* column, const char* amount,
               int year = 2024) {
    set.conn().exec(QStringLiteral("update accountcount set %1 = ? where itembm = ? and kjnf = ?")
                        .arg(QLatin1String(column)),
                    {QVariant::fromValue(yuan(amount)), code, year});
}

// balance gives cents; an absent row reads as -1, as the removed-account test shows.
Money stored(ClosingSet& set, const QString& code, const char* column, int year) {
    return Money::fromCents(set.balance(code, QLatin1String(column), year));
}

// The year-end fixture: the opening-balance examples carried through a year
// (a debit account with 年初 1000, 累计借方 300, 累计贷方 100 plus months; a
// credit account with the same figures), an account with department and
// project accounting and their openings and lines, and an account added in
// December without a balance row.
void yearEndSet(ClosingSet& set) {
    set.account("1001", "现金", 1, 1);
    set.account("1002", "银行存款", 1, 1); // added in December: no 2024 row
    // The two extra arguments give 1221 the department and project accounting named above, and
    // 1221 is the only account whose bmqc and xmqc rows reach 2025.
    set.account("1221", "其他应收款", 1, 1, 1, 1);
    set.account("2001", "短期借款", 2, 0);
    // wbncye 10 plus wbjf5 2 is the foreign opening of 12 that 1001 carries.
    set.balanceRow("1001", 2024,
                   {{"ncye", "1000"},
                    {"ljjf", "300"},
                    {"ljdf", "100"},
                    {"jf1", "200"},
                    {"df12", "50"},
                    {"wbncye", "10"},
                    {"wbjf5", "2"}});
    // 1221 ends the year at 100 + 40 − 10 = 130.
    set.balanceRow("1221", 2024, {{"ncye", "100"}, {"jf12", "40"}, {"df12", "10"}});
    // 2001's 2025 opening of 1480 leaves out the debit of 10 on voucher 3, so the balances carried
    // come from these columns, not from the lines below.
    set.balanceRow("2001", 2024,
                   {{"ncye", "1000"}, {"ljjf", "300"}, {"ljdf", "100"}, {"df6", "640"}, {"df12", "40"}});
    // 03 has neither an opening balance nor a line; P1 stands twice in the list.
    for (const char* d : {"01", "0101", "0102", "02", "03"})
        set.department(QLatin1String(d));
    // The second P1 is written as one more xmbm row, yet the carry still writes a single P1
    // opening.
    for (const char* p : {"P1", "P2", "P3", "P1"})
        set.project(QLatin1String(p));
    // 0101 has no line, so this opening of 100 alone is carried, as 10000 cents.
    set.deptOpening(2024, "1221", "0101", "100");
    set.deptOpening(2024, "1221", "01", "5"); // a department with sub-departments carries nothing
    // P1's 60 is carried unchanged as 6000. P3 gets neither opening nor line, so it gets no row.
    set.projectOpening(2024, "1221", "P1", "60");
    // Voucher 1 gives 0102 a debit of 40 with no opening, carried as 4000.
    set.line(2024, 12, 1, "1221", "40", "0", 1, "0102");
    set.line(2024, 12, 1, "2001", "0", "40");
    // 1221 is a debit account, so this credit of 10 in P2 opens P2 at −10, i.e. −1000 cents.
    set.line(2024, 12, 2, "1221", "0", "10", 1, QString(), "P2");
    set.line(2024, 12, 2, "1001", "10", "0");
    // Vouchers 1 to 3 leave no gap in December's numbering, so the month checks pass.
    set.line(2024, 12, 3, "1001", "0", "10");
    set.line(2024, 12, 3, "2001", "10", "0");
    // Department and project balances take every line of the year, posted or not.
    set.line(2024, 5, 1, "1221", "7", "0", 0, "02");
    set.line(2024, 5, 1, "2001", "0", "7", 0);
}

// The breakdown carry as it was once computed, kept as the measure of the
// grouped one: for every detail department (project) and every flagged
// detail account that is not in `closed`, the account's opening and the
// year's lines read pair by pair through the balance routines. Rows as the
// snapshot shows them.
QStringList pairByPairCarry(ClosingSet& set, int year, bool dept, const QStringList& closed) {
    // Reads the first column of every row as text and drops repeats, such as the second P1.
    const auto codes = [&](const QString& sql) {
        QStringList out;
        QSqlQuery q(set.conn().database());
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
        out.removeDuplicates();
        return out;
    };
    // Keeps each code that no longer code begins with. From 01, 0101, 0102 and 02 it keeps 0101,
    // 0102 and 02.
    const auto leavesOf = [](const QStringList& list) {
        QStringList out;
        for (const QString& c : list)
            if (std::none_of(list.begin(), list.end(),
                             [&](const QString& o) { return o.size() > c.size() && o.startsWith(c); }))
                out << c;
        return out;
    };
    const QStringList accounts = leavesOf(codes(QStringLiteral("select itembm from iteminfo")));
    // Projects are not reduced to leaves, so P1 stays beside P10 even though P10 begins with it.
    QStringList dims =
        codes(dept ? QStringLiteral("select bmbm from bmbm") : QStringLiteral("select xmbm from xmbm"));
    if (dept)
        dims = leavesOf(dims);
    QStringList out;
    for (const QString& d : dims)
        for (const QString& code : accounts) {
            const QString flag = dept ? QStringLiteral("bmhs") : QStringLiteral("xmhs");
            // An account is taken only when its flag reads exactly 1 and it is not listed in
            // closed.
            if (closed.contains(code) ||
                set.count(QStringLiteral("select %1 from iteminfo where itembm = ?").arg(flag), {code}) != 1)
                continue;
            const Direction direction = directionOfJhd(
                int(set.count(QStringLiteral("select jhd from iteminfo where itembm = ?"), {code})));
            // The opening and months 1 to 12 come from the balance routines one pair at a time;
            // the grouped carry must reproduce this reading.
            const Money o = dept ? dept_opening_balance(set.conn(), code, d, year)
                                 : project_opening_balance(set.conn(), code, d, year);
            const PeriodTotals t = dept ? dept_period_totals(set.conn(), code, d, year, 1, 12, 0)
                                        : project_period_totals(set.conn(), code, d, year, 1, 12, 0);
            // A pair with no opening and no line is passed over. A zero opening with lines still
            // gives a row, even when they net to 0.
            if (o.isZero() && !t.found)
                continue;
            // Built in the snapshot's form, so the two can be compared directly after the year
            // end.
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(dept ? QStringLiteral("bmqc") : QStringLiteral("xmqc"))
                       .arg(year + 1)
                       .arg(code, d)
                       .arg(applyMovement(direction, o, t.debit, t.credit).cents());
        }
    // Sorted because the grouped carry is compared after sorting; its own order is checked
    // separately.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
private slots:
    void numberGaps_data();
    void numberGaps();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void zeroRowOfRemovedAccountIsPassedOver();
    void untransferredProfitAndLoss();
    void levelTwoProfitAndLossAsksNothing();
    void anotherDesktopMovedThePeriod_data();
    void anotherDesktopMovedThePeriod();
    void yearEndCarriesEveryBalance();
    void yearEndFailureLeavesNoNewYearRow();
    void aFigurePastTheRangeIsNotCarried_data();
    void aFigurePastTheRangeIsNotCarried();
    void closeReverseCloseGivesTheSameRows();
    void reverseRefusals_data();
    void reverseRefusals();
    void reverseMonthStepsBack();
    void reverseFromJanuaryFailureChangesNothing();
    void newYearOpeningsAgreeWithTheDetailLedger();
    void closingNeedsThePostingRight();
    void aTransferredExpenseOpensNoBreakdown();
    void breakdownCarryAgreesWithThePairByPairSums();
};

void TestClosing::numberGaps_data() {
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("message");
    // Voucher 3 is missing after 2, so the gap is reported after number 2.
    QTest::newRow("1, 2, 4") << QList<int>{1, 2, 4} << QStringLiteral("第2号凭证后出现断号。    ");
    // Numbering must start at 1, so a month beginning at 2 reports its gap after 0.
    QTest::newRow("2, 3") << QList<int>{2, 3} << QStringLiteral("第0号凭证后出现断号。    ");
    QTest::newRow("1, 2, 3") << QList<int>{1, 2, 3} << QStringLiteral("月结成功！   ");
    // A month with no voucher counts as gap-free.
    QTest::newRow("no vouchers") << QList<int>{} << QStringLiteral("月结成功！   ");
}

void TestClosing::numberGaps() {
    QFETCH(QList<int>, numbers);
    QFETCH(QString, message);
    ClosingSet set;
    chart(set, 2024);
    for (int n : numbers) {
        // Each voucher gets two zero lines, posted by default, so only the numbering can stop the
        // close.
        set.line(2024, 3, n, "1001", "0", "0");
        set.line(2024, 3, n, "2001", "0", "0");
    }
    Answers a;
    // March, so a pass is an ordinary month end that writes no balance row.
    const ClosingOutcome o = close_month(set.conn(), sys(), a.confirm());
    QCOMPARE(o.message, message);
    QVERIFY(o.closeDialog); // a gap closes the dialog as a success does
    const bool gap = message != QStringLiteral("月结成功！   ");
    // moved() is true only on success. A gap leaves the stored period at March.
    QCOMPARE(o.moved(), !gap);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + (gap ? 3 : 4));
    // sys()'s period follows whatever ztxx holds after the call, moved or not.
    QCOMPARE(int(sys().cur_period), set.storedPeriod());
    QVERIFY(a.asked.isEmpty());
}

void TestClosing::refusalsWriteNothing_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::newRow("an unposted line") << Setup([](ClosingSet& s) {
        s.line(2024, 12, 1, "1001", "5", "0", 0);
        s.line(2024, 12, 1, "2001", "0", "5", 0);
    }) << QStringLiteral("本月凭证没有全部登帐。    ")
                                      << false;
    // A lone voucher 2 gives a gap, the only refusal here that still closes the dialog.
    QTest::newRow("a gap") << Setup([](ClosingSet& s) { s.line(2024, 12, 2, "1001", "0", "0"); })
                           << QStringLiteral("第0号凭证后出现断号。    ") << true;
    QTest::newRow("parent differs from its children by 50") << Setup([](ClosingSet& s) {
        // The children hold 300 + 150 = 450 against the parent's 500. 2001's 500 keeps the level-1
        // sides equal, so the parent check is the one that refuses.
        setColumn(s, "1001", "ncye", "500");
        setColumn(s, "100101", "ncye", "300");
        setColumn(s, "100102", "ncye", "150");
        setColumn(s, "2001", "ncye", "500");
    }) << QStringLiteral("1001科目余额与下级科目余额汇总不符,相差50")
                                                            << false;
    QTest::newRow("level-1 difference of 0.5") << Setup([](ClosingSet& s) {
        // 10000 against 9999.5 leaves the level-1 sides 0.5 apart.
        setColumn(s, "1002", "ncye", "10000");
        setColumn(s, "2001", "ncye", "9999.5");
    }) << QStringLiteral("余额不平,相差0.5") << false;
    QTest::newRow("a balance of an account gone from the chart") << Setup([](ClosingSet& s) {
        // 1003 is not in the chart, and a single cent in one month is enough to refuse.
        s.balanceRow("1003", 2024, {{"jf4", "0.01"}});
    }) << QStringLiteral("科目1003已不在科目表中，但仍有余额，不能结帐。")
                                                                 << false;
}

void TestClosing::refusalsWriteNothing() {
    QFETCH(Setup, setup);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    // December, so a pass would be a year end; rowsOfYear(2025) below shows none began.
    ClosingSet set(2024, 12);
    chart(set, 2024);
    setup(set);
    const QStringList before = set.snapshot(2024);
    Answers a;
    // Any question would be answered Yes, so an empty asked shows that each refusal comes before
    // the profit-and-loss question.
    a.yes = true;
    const ClosingOutcome o = close_month(set.conn(), sys(), a.confirm());
    QCOMPARE(o.result, ClosingOutcome::Refused);
    QCOMPARE(o.message, message);
    QCOMPARE(o.closeDialog, closes);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 12);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + 12);
    QCOMPARE(set.rowsOfYear(2025), 0);
    QCOMPARE(set.snapshot(2024), before);
    QVERIFY(a.asked.isEmpty());
}

void TestClosing::zeroRowOfRemovedAccountIsPassedOver() {
    ClosingSet set(2024, 12);
    chart(set, 2024);
    // A zero row of an account missing from the chart does not block the year end and is not
    // carried. 2025 gets only the chart's eight rows.
    set.balanceRow("1003", 2024, {});
    const ClosingOutcome o = close_month(set.conn(), sys(), [](const QString&) { return false; });
    QCOMPARE(o.message, QStringLiteral("年结成功！    "));
    QCOMPARE(set.balance("1003", "ncye", 2025), qint64(-1));
    QCOMPARE(int(set.count("select count(*) from accountcount where kjnf = 2025")), 8);
}

void TestClosing::untransferredProfitAndLoss() {
    ClosingSet set;
    chart(set, 2024);
    // 1002's debit of 100 against 5101's credit of 100 keeps the totals level, and 510101 matches
    // its parent. The only open issue is the revenue left in March.
    setColumn(set, "1002", "jf3", "100");
    setColumn(set, "5101", "df3", "100");
    setColumn(set, "510101", "df3", "100");

    Answers no;
    ClosingOutcome o = close_month(set.conn(), sys(), no.confirm());
    QCOMPARE(no.asked, QStringList{QStringLiteral("发现本月还有损益科目没有结转，是否继续？")});
    QCOMPARE(o.result, ClosingOutcome::Declined);
    QVERIFY(o.message.isEmpty());
    QVERIFY(o.closeDialog);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 3);
    QCOMPARE(int(sys().cur_month), 3);

    Answers yes;
    yes.yes = true;
    // Answered Yes, the month closes with the revenue still standing, and sys() follows to April.
    o = close_month(set.conn(), sys(), yes.confirm());
    QCOMPARE(yes.asked, QStringList{QStringLiteral("发现本月还有损益科目没有结转，是否继续？")});
    QCOMPARE(o.message, QStringLiteral("月结成功！   "));
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 4);
    QCOMPARE(int(sys().cur_year), 2024);
    QCOMPARE(int(sys().cur_month), 4);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + 4);
    // Month-end writes no balance row.
    QCOMPARE(set.rowsOfYear(2025), 0);
}

void TestClosing::levelTwoProfitAndLossAsksNothing() {
    ClosingSet set;
    chart(set, 2024);
    // 510101 (credit) 100 and 510102 (debit) 100: the level-1 account nets to zero.
    setColumn(set, "510101", "df3", "100");
    setColumn(set, "510102", "jf3", "100");
    Answers a;
    QCOMPARE(close_month(set.conn(), sys(), a.confirm()).message, QStringLiteral("月结成功！   "));
    QVERIFY(a.asked.isEmpty());
}

void TestClosing::anotherDesktopMovedThePeriod_data() {
    QTest::addColumn<int>("month");
    QTest::newRow("month end") << 3;
    QTest::newRow("year end") << 12;
}

void TestClosing::anotherDesktopMovedThePeriod() {
    QFETCH(int, month);
    ClosingSet set(2024, month);
    chart(set, 2024);
    // The other desktop closed this month already.
    set.conn().exec(QStringLiteral("update ztxx set kjnf = ?, kjyf = ?"),
                    {month == 12 ? 2025 : 2024, month == 12 ? 1 : month + 1});
    // The period as the other desktop left it; neither call below may change it.
    const int moved = set.storedPeriod();
    // Answered Yes, so only the period check can refuse.
    const ClosingOutcome o = close_month(set.conn(), sys(), [](const QString&) { return true; });
    QCOMPARE(o.result, ClosingOutcome::Refused);
    QCOMPARE(o.message, QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。"));
    QCOMPARE(set.storedPeriod(), moved);
    // sys() still holds this login's period, which no longer matches ztxx.
    QCOMPARE(int(sys().cur_period), 2024 * 12 + month);
    QCOMPARE(set.rowsOfYear(2025), 0);

    // Reverse closing is refused on the same mismatch rather than stepping back.
    const ClosingOutcome r = reverse_close_month(set.conn(), sys());
    QCOMPARE(r.message, QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。"));
    QCOMPARE(set.storedPeriod(), moved);
}

void TestClosing::yearEndCarriesEveryBalance() {
    ClosingSet set(2024, 12);
    yearEndSet(set);
    // Taken before closing to prove that the year end leaves 2024 untouched.
    const QStringList before = set.snapshot(2024);
    Answers a;
    const ClosingOutcome o = close_month(set.conn(), sys(), a.confirm());
    QCOMPARE(o.message, QStringLiteral("年结成功！    "));
    QVERIFY(o.closeDialog);
    QVERIFY(a.asked.isEmpty());
    // ztxx moves to 2025/1, and sys() moves with it.
    QCOMPARE(int(set.count("select kjnf from ztxx")), 2025);
    QCOMPARE(int(set.count("select kjyf from ztxx")), 1);
    QCOMPARE(int(sys().cur_year), 2025);
    QCOMPARE(int(sys().cur_month), 1);
    QCOMPARE(int(sys().cur_period), 2025 * 12 + 1);

    // Debit: 1000 + (300 + 200) − (100 + 50); credit: 1000 − 300 + (100 + 640 + 40).
    QCOMPARE(stored(set, "1001", "ncye", 2025), yuan("1350"));
    QCOMPARE(stored(set, "1001", "wbncye", 2025), yuan("12"));
    QCOMPARE(stored(set, "2001", "ncye", 2025), yuan("1480"));
    QCOMPARE(stored(set, "1221", "ncye", 2025), yuan("130"));
    // 1002 has no 2024 row, yet it still receives a 2025 row of zeros; the count of 4 includes it.
    QCOMPARE(stored(set, "1002", "ncye", 2025), Money());
    QCOMPARE(int(set.count("select count(*) from accountcount where kjnf = 2025")), 4);
    // Every other column of the new rows starts at 0.
    QString others = QStringLiteral("abs(ljjf) + abs(ljdf) + abs(wbljjf) + abs(wbljdf)");
    // Sums the absolute value of every cumulative and monthly column, so a nonzero value in any
    // one of them makes the row count.
    for (const char* p : {"jf", "df", "wbjf", "wbdf"})
        for (int m = 1; m <= 12; ++m)
            others += QStringLiteral(" + abs(%1%2)").arg(QLatin1String(p)).arg(m);
    QCOMPARE(int(set.count("select count(*) from accountcount where kjnf = 2025 and " + others + " <> 0")),
             0);

    // 0101's 100 and 0102's 40, plus 02's 7 from the unposted May line. P1 keeps 60 and P2 takes
    // −10. Parent 01, empty 03 and P3 give nothing.
    QCOMPARE(set.snapshot(2025).filter(QRegularExpression("^(bmqc|xmqc)")),
             QStringList({"bmqc|2025|1221|0101|10000", "bmqc|2025|1221|0102|4000", "bmqc|2025|1221|02|700",
                          "xmqc|2025|1221|P1|6000", "xmqc|2025|1221|P2|-1000"}));
    QCOMPARE(set.snapshot(2024), before);
}

void TestClosing::yearEndFailureLeavesNoNewYearRow() {
    ClosingSet set(2024, 12);
    yearEndSet(set);
    // The last table written refuses its rows.
    testengine::failWrites(set.conn(), QStringLiteral("refuse_xmqc"), QStringLiteral("xmqc"),
                           QStringLiteral("insert"), {}, QStringLiteral("disk full"));
    // The earlier tables have already taken their rows when xmqc refuses. The zero count for 2025
    // shows that all of them were rolled back together with the period.
    const ClosingOutcome o = close_month(set.conn(), sys(), [](const QString&) { return true; });
    QCOMPARE(o.result, ClosingOutcome::Failed);
    QCOMPARE(o.message, QStringLiteral("年结失败！    "));
    QVERIFY(o.closeDialog);
    QCOMPARE(set.rowsOfYear(2025), 0);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 12);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + 12);
    // The failed year end leaves no transaction open on the connection.
    QVERIFY(!set.conn().inTransaction());
}

// The new year opens with amounts within the range, as every stored amount:
// a balance or a breakdown that the year carried past it is refused by name,
// and nothing of the new year is written.
void TestClosing::aFigurePastTheRangeIsNotCarried_data() {
    QTest::addColumn<QString>("past");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a balance") << "balance"
                               << "科目1001的年初余额超出金额的范围";
    QTest::newRow("a foreign balance") << "foreign"
                                       << "科目1001的年初外币余额超出金额的范围";
    QTest::newRow("a department's opening") << "department"
                                            << "科目1221部门0102的期初余额超出金额的范围";
    QTest::newRow("a project's opening") << "project"
                                         << "科目1221项目P1的期初余额超出金额的范围";
}

void TestClosing::aFigurePastTheRangeIsNotCarried() {
    QFETCH(QString, past);
    QFETCH(QString, refusal);
    ClosingSet set(2024, 12);
    yearEndSet(set);
    // Added to what the year already carries, this figure takes the new opening past the range.
    const char* top = "9999999999.99";
    if (past == QLatin1String("balance")) {
        setColumn(set, "1001", "jf11", top);
        // The matching credit on 2001 keeps debit and credit level, so the refusal seen is the
        // range and not an imbalance.
        setColumn(set, "2001", "df11", top);
    } else if (past == QLatin1String("foreign")) {
        // 1001's foreign opening becomes 10 + 2 plus this figure.
        setColumn(set, "1001", "wbjf11", top);
    } else if (past == QLatin1String("department")) {
        // With the 40 of voucher 1, 0102 ends 40 above the figure.
        set.deptOpening(2024, "1221", "0102", top);
    } else {
        // P1's opening becomes the figure, and one cent on voucher 4 takes it past. Voucher 4
        // follows 1 to 3, so the numbering stays unbroken.
        set.conn().exec(QStringLiteral("update xmqc set qcye = ? where xmbm = 'P1'"),
                        {QVariant::fromValue(yuan(top))});
        set.line(2024, 12, 4, "1221", "0.01", "0", 1, QString(), "P1");
        set.line(2024, 12, 4, "2001", "0", "0.01");
    }
    const QStringList before = set.snapshot(2024);
    Answers a;
    const ClosingOutcome o = close_month(set.conn(), sys(), a.confirm());
    QCOMPARE(o.result, ClosingOutcome::Refused);
    QCOMPARE(o.message, refusal);
    // Range refusals keep the dialog open.
    QVERIFY(!o.closeDialog);
    QCOMPARE(set.rowsOfYear(2025), 0);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 12);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + 12);
    QCOMPARE(set.snapshot(2024), before);
}

void TestClosing::closeReverseCloseGivesTheSameRows() {
    ClosingSet set(2024, 12);
    yearEndSet(set);
    const auto yes = [](const QString&) { return true; };
    QCOMPARE(close_month(set.conn(), sys(), yes).message, QStringLiteral("年结成功！    "));
    const QStringList closed = set.snapshot(2025);
    // Four accountcount rows, three bmqc rows (0101, 0102, 02) and two xmqc rows (P1, P2).
    QCOMPARE(closed.size(), 4 + 3 + 2);

    // Stepping back from 2025/1 deletes every 2025 row and returns to 2024/12.
    const ClosingOutcome r = reverse_close_month(set.conn(), sys());
    QCOMPARE(r.message, QStringLiteral("反结帐成功！    "));
    QVERIFY(r.closeDialog);
    QCOMPARE(set.rowsOfYear(2025), 0);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + 12);
    QCOMPARE(int(sys().cur_year), 2024);
    QCOMPARE(int(sys().cur_month), 12);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + 12);

    QCOMPARE(close_month(set.conn(), sys(), yes).message, QStringLiteral("年结成功！    "));
    // A second year end from the restored state writes exactly the same rows.
    QCOMPARE(set.snapshot(2025), closed);
}

void TestClosing::reverseRefusals_data() {
    QTest::addColumn<int>("openMonth");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("message");
    // A current month equal to the opening month cannot step back, in March as in January.
    QTest::newRow("opening period in March")
        << 3 << 3 << false << QStringLiteral("不能恢复到开帐前的期间。    ");
    QTest::newRow("opening period in January")
        << 1 << 1 << false << QStringLiteral("不能恢复到开帐前的期间。    ");
    // Posted lines in April, a month after opening, block the step and point to reverse posting.
    QTest::newRow("posted lines in the month")
        << 1 << 4 << true << QStringLiteral("请使用反登帐恢复凭证登帐前状态。    ");
    // With both conditions met in January, the opening-period refusal is the one given.
    QTest::newRow("posted lines in January")
        << 1 << 1 << true << QStringLiteral("不能恢复到开帐前的期间。    ");
}

void TestClosing::reverseRefusals() {
    QFETCH(int, openMonth);
    QFETCH(int, month);
    QFETCH(bool, posted);
    QFETCH(QString, message);
    ClosingSet set(2024, month);
    sys().open_month = quint16(openMonth);
    chart(set, 2024);
    if (posted) {
        set.line(2024, month, 1, "1001", "1", "0");
        set.line(2024, month, 1, "2001", "0", "1");
    }
    const ClosingOutcome o = reverse_close_month(set.conn(), sys());
    QCOMPARE(o.result, ClosingOutcome::Refused);
    QCOMPARE(o.message, message);
    QVERIFY(o.closeDialog);
    QCOMPARE(set.storedPeriod(), 2024 * 12 + month);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + month);
    // No reverse refusal removes or adds a balance row, so the chart's eight 2024 rows remain.
    QCOMPARE(int(set.count("select count(*) from accountcount where kjnf = 2024")), 8);
}

void TestClosing::reverseMonthStepsBack() {
    // A set opened in 2011/3 and standing in 2011/4 goes back to 2011/3;
    // unposted vouchers of the month stay.
    ClosingSet set(2011, 4);
    sys().open_month = 3;
    chart(set, 2011);
    set.line(2011, 4, 1, "1001", "1", "0", 0);
    const ClosingOutcome o = reverse_close_month(set.conn(), sys());
    QCOMPARE(o.message, QStringLiteral("反结帐成功！   "));
    QCOMPARE(set.storedPeriod(), 2011 * 12 + 3);
    QCOMPARE(int(sys().cur_month), 3);
    QCOMPARE(int(sys().cur_period), 2011 * 12 + 3);
    QCOMPARE(int(set.count("select count(*) from account")), 1);
    // Standing in the opening month now, a second step back is refused.
    QCOMPARE(reverse_close_month(set.conn(), sys()).message, QStringLiteral("不能恢复到开帐前的期间。    "));
}

void TestClosing::reverseFromJanuaryFailureChangesNothing() {
    ClosingSet set(2024, 12);
    yearEndSet(set);
    QCOMPARE(close_month(set.conn(), sys(), [](const QString&) { return true; }).message,
             QStringLiteral("年结成功！    "));
    const QStringList closed = set.snapshot(2025);
    // Deletes from xmqc now fail, so the reverse must undo its earlier deletes and keep the period
    // at 2025/1.
    testengine::failWrites(set.conn(), QStringLiteral("keep_xmqc"), QStringLiteral("xmqc"),
                           QStringLiteral("delete"), {}, QStringLiteral("locked"));
    const ClosingOutcome o = reverse_close_month(set.conn(), sys());
    QCOMPARE(o.result, ClosingOutcome::Failed);
    QCOMPARE(o.message, QStringLiteral("反结帐失败！    "));
    QVERIFY(o.closeDialog);
    QCOMPARE(set.snapshot(2025), closed);
    // Still standing in 2025/1, as ztxx and sys() both show.
    QCOMPARE(set.storedPeriod(), 2025 * 12 + 1);
    QCOMPARE(int(sys().cur_period), 2025 * 12 + 1);
}

void TestClosing::newYearOpeningsAgreeWithTheDetailLedger() {
    // Vouchers posted by the posting rules in November and December, each
    // month closed; then every 2025 opening balance is the closing balance
    // the detail ledger shows for 2024.
    ClosingSet set(2024, 11);
    set.account("1001", "现金", 1, 1);
    set.account("1002", "银行存款", 1, 1);
    set.account("100201", "工行", 1, 1);
    set.account("100202", "建行", 1, 1);
    set.account("2202", "应付账款", 2, 0);
    set.account("4001", "实收资本", 3, 0);
    set.account("6001", "主营业务收入", 5, 0);
    set.openYear(2024);
    setColumn(set, "1001", "ncye", "1000");
    setColumn(set, "4001", "ncye", "1000");
    // Marks the current month's lines as checked and unposted, then posts them through
    // post_period, whose result closing then reads.
    const auto post = [&] {
        set.conn().exec(QStringLiteral("update account set fhbz = 1, jzbz = 0 where kjnf = ? and kjyf = ?"),
                        {int(sys().cur_year), int(sys().cur_month)});
        QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
    };
    set.line(2024, 11, 1, "100201", "300", "0");
    set.line(2024, 11, 1, "2202", "0", "300");
    post();
    // November holds no revenue line, and it closes even with a No answerer.
    QCOMPARE(close_month(set.conn(), sys(), [](const QString&) { return false; }).message,
             QStringLiteral("月结成功！   "));
    set.line(2024, 12, 1, "1001", "50", "0");
    set.line(2024, 12, 1, "6001", "0", "50");
    set.line(2024, 12, 2, "2202", "20", "0");
    set.line(2024, 12, 2, "100202", "0", "20");
    post();
    Answers a;
    a.yes = true;
    QCOMPARE(close_month(set.conn(), sys(), a.confirm()).message, QStringLiteral("年结成功！    "));
    QCOMPARE(a.asked.size(), 1); // revenue not transferred: carried like any other balance

    LedgerEngine engine(set.conn(), sys().code_len);
    DetailOptions options;
    options.year = 2024;
    options.minPosted = 1;
    int checked = 0;
    // Every account of the chart, parents included, is compared with its detail ledger.
    for (const char* code : {"1001", "1002", "100201", "100202", "2202", "4001", "6001"}) {
        BookRowSet rows;
        QVERIFY(engine.build_detail_ledger(rows, QLatin1String(code), options));
        std::optional<Money> closing;
        // The last month-total row wins, so closing holds December's balance.
        for (const BookRow& r : rows.rows())
            if (r.kind == RowKind::MonthTotal)
                closing = r.ye;
        QVERIFY(closing);
        QCOMPARE(stored(set, code, "ncye", 2025), *closing);
        ++checked;
    }
    // checked matches the chart's size, so every account was compared.
    QCOMPARE(checked, int(set.count("select count(*) from iteminfo")));
    // 1002 sums its children: 300 from 100201 less the 20 credited to 100202.
    QCOMPARE(stored(set, "1002", "ncye", 2025), yuan("280"));
    // 6001's 50 of revenue is carried, not cleared.
    QCOMPARE(stored(set, "6001", "ncye", 2025), yuan("50"));
}

// The December transfer closes an expense account through a line that
// names no department or project: the new year opens the account at 0 and
// carries no breakdown of it. An expense left untransferred (answered Yes)
// still carries its department balance.
void TestClosing::aTransferredExpenseOpensNoBreakdown() {
    ClosingSet set(2024, 12);
    set.account("1001", "现金", 1, 1);
    set.account("4103", "本年利润", 4, 0);
    set.account("6601", "管理费用", 5, 1, 1, 1);
    set.account("6602", "财务费用", 5, 1, 1, 0);
    set.department("0101");
    set.project("P1");
    set.balanceRow("1001", 2024, {{"ncye", "2000"}, {"df5", "1234.56"}, {"df12", "10"}});
    set.balanceRow("4103", 2024, {{"ncye", "2000"}, {"jf12", "1234.56"}});
    // 6601 takes 1234.56 in May and gives it back in December, ending the year at 0.
    set.balanceRow("6601", 2024, {{"jf5", "1234.56"}, {"df12", "1234.56"}});
    // 6602's 10 is left untransferred and carried into 2025.
    set.balanceRow("6602", 2024, {{"jf12", "10"}});
    // The May expense names 0101 and P1. Only the December transfer, which names neither, clears
    // it.
    set.line(2024, 5, 1, "6601", "1234.56", "0", 1, "0101", "P1");
    set.line(2024, 5, 1, "1001", "0", "1234.56");
    set.line(2024, 12, 1, "4103", "1234.56", "0");
    set.line(2024, 12, 1, "6601", "0", "1234.56");
    // 6602's line names 0101, giving the single breakdown row of 1000 cents.
    set.line(2024, 12, 2, "6602", "10", "0", 1, "0101");
    set.line(2024, 12, 2, "1001", "0", "10");
    Answers a;
    a.yes = true;
    QCOMPARE(close_month(set.conn(), sys(), a.confirm()).message, QStringLiteral("年结成功！    "));
    QCOMPARE(stored(set, "6601", "ncye", 2025), Money());
    QCOMPARE(stored(set, "6602", "ncye", 2025), yuan("10"));
    // 6601 gets neither a bmqc nor an xmqc row, although its May line named 0101 and P1.
    QCOMPARE(set.snapshot(2025).filter(QRegularExpression("^(bmqc|xmqc)")),
             QStringList({"bmqc|2025|6602|0101|1000"}));
    // The public reading of the same carry agrees.
    QStringList carried;
    // The same carry, read without writing, must name only 6602 in 0101.
    for (const auto& list :
         {carried_dept_openings(set.conn(), 2024), carried_project_openings(set.conn(), 2024)})
        for (const CarriedOpening& o : list)
            carried << o.itembm + QLatin1Char('|') + o.dimension;
    QCOMPARE(carried, QStringList{"6602|0101"});
}

// The grouped carry of the department and project openings writes the rows
// the pair-by-pair sums give, on a set with codes at every edge: accounts
// and departments of two levels, codes on lines and openings below a detail
// department or account (since removed from their lists), a parent
// department's and a parent account's own openings, a project code that
// begins with another, every posting state, another year, a closed expense.
void TestClosing::breakdownCarryAgreesWithThePairByPairSums() {
    ClosingSet set(2024, 12);
    set.account("1001", "现金", 1, 1);
    set.account("1221", "其他应收款", 1, 1, 1, 1);
    // 122101 and 122102 sit below 1221, so 1221 is a parent and only its children count as detail
    // accounts.
    set.account("122101", "甲", 1, 1, 1, 1);
    set.account("122102", "乙", 1, 0, 1, 1);
    set.account("1231", "坏账准备", 1, 0, 1, 0);
    set.account("1241", "预付", 1, 1, 0, 1);
    set.account("2001", "短期借款", 2, 0);
    set.account("4103", "本年利润", 4, 0);
    set.account("6601", "管理费用", 5, 1, 1, 1);
    set.account("6602", "财务费用", 5, 1, 1, 1);
    set.openYear(2024);
    // 6602 left untransferred carries its breakdowns; 6601 is closed.
    setColumn(set, "6602", "jf12", "10");
    setColumn(set, "2001", "df12", "10");
    // Leaf departments are 0101, 0102, 02, 0301 and 0302; 01 and 03 are parents.
    for (const char* d : {"01", "0101", "0102", "02", "03", "0301", "0302"})
        set.department(QLatin1String(d));
    // P1 and P10 both stay, since projects are not reduced to leaves. The second P1 is dropped as
    // a repeat.
    for (const char* p : {"P1", "P10", "P2", "P3", "P1"})
        set.project(QLatin1String(p));
    // 2023 repeats the same figures, so a mix-up between the years would change the sums.
    for (int year : {2023, 2024}) {
        set.deptOpening(year, "122101", "0101", "100");
        // 010101 and 12210101 are codes below a detail department or account, and neither list
        // holds them.
        set.deptOpening(year, "122101", "010101", "7");
        set.deptOpening(year, "12210101", "0102", "3");
        set.deptOpening(year, "1221", "0101", "1000");
        set.deptOpening(year, "122102", "01", "1000");
        set.deptOpening(year, "1231", "0302", "50");
        set.deptOpening(year, "6601", "0101", "80");
        set.deptOpening(year, "6602", "0301", "-20");
        set.projectOpening(year, "122101", "P1", "60");
        set.projectOpening(year, "122102", "P10", "6");
        set.projectOpening(year, "1241", "P3", "0");
        set.projectOpening(year, "1231", "P2", "9");
        set.line(year, 5, 1, "122101", "40", "0", 1, "0101", "P1");
        set.line(year, 5, 1, "122102", "0", "40", 0, "010102", "P10");
    }
    // Unposted, naming 0102 and P3 on 1241, whose P3 opening is 0.
    set.line(2024, 3, 1, "1241", "12.34", "0", 0, "0102", "P3");
    set.line(2024, 3, 1, "1231", "0", "12.34", 1, "0302", "P2");
    set.line(2024, 4, 1, "12210201", "5", "0", 1, "03", "P2");
    set.line(2024, 4, 1, "6601", "0", "5", 1, "0301", "P1");
    set.line(2024, 7, 1, "6602", "8", "0", 1, "030201", "P3");
    set.line(2024, 7, 1, "122101", "0", "8", 1, "02", "P1");
    set.line(2024, 8, 1, "1001", "3", "0", 1, "0101", "P1");
    set.line(2024, 8, 1, "122102", "0", "3", 1);
    set.line(2024, 12, 1, "6602", "10", "0", 1, "0102", "P2");
    set.line(2024, 12, 1, "2001", "0", "10");

    const QStringList closed{"6601"};
    // The measure is taken before the year end writes anything.
    const QStringList expected =
        pairByPairCarry(set, 2024, true, closed) + pairByPairCarry(set, 2024, false, closed);
    // Guards against a measure that finds almost nothing.
    QVERIFY(expected.size() > 10);
    QStringList carried;
    // Each list is printed in the measure's form, keeping its returned order for the check of the
    // first row.
    for (const auto& [list, table] : {std::pair{carried_dept_openings(set.conn(), 2024), "bmqc"},
                                      std::pair{carried_project_openings(set.conn(), 2024), "xmqc"}})
        for (const CarriedOpening& o : list)
            carried << QStringLiteral("%1|2025|%2|%3|%4")
                           .arg(QLatin1String(table), o.itembm, o.dimension)
                           .arg(o.qcye.cents());
    QStringList sorted = carried;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, expected);
    // In the order of the departments (projects), then of the accounts.
    QCOMPARE(carried.first(), QStringLiteral("bmqc|2025|122101|0101|14700"));

    QCOMPARE(close_month(set.conn(), sys(), [](const QString&) { return true; }).message,
             QStringLiteral("年结成功！    "));
    // The rows the year end writes equal the measure too, not only the read-only lists.
    QCOMPARE(set.snapshot(2025).filter(QRegularExpression("^(bmqc|xmqc)")), expected);
}

QTEST_GUILESS_MAIN(TestClosing)
#include "test_closing.moc"

// A closing dialog left open from an earlier login does nothing for an
// operator without the posting right.
void TestClosing::closingNeedsThePostingRight() {
    ClosingSet set(2024, 3);
    chart(set, 2024);
    // Clears the posting right's bit, counted from 1, from this login's rights.
    sys().rights &= ~(1u << (right_flag::posting - 1));
    const int period = set.storedPeriod();
    Answers a;
    // Both closing and reverse closing give the same no-right refusal.
    for (const ClosingOutcome& o :
         {close_month(set.conn(), sys(), a.confirm()), reverse_close_month(set.conn(), sys())}) {
        QCOMPARE(o.result, ClosingOutcome::Refused);
        QCOMPARE(o.message, QStringLiteral("您没有使用授权！  "));
    }
    QCOMPARE(set.storedPeriod(), period);
    QCOMPARE(int(sys().cur_period), 2024 * 12 + 3);
}
