// The voucher save on a real set: every refusal with its text writes nothing,
// numbering of new and stored vouchers, the stored columns, one transaction
// for the write, the delete, and the review in the form.

#include "ledger/rules/voucher.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QTest>
#include <QThread>

#include <atomic>

using namespace ledger;
namespace vt = ledger::voucher_text;

namespace {

// The day every stored voucher gets unless a test passes another. It lies in the fixture's current
// month.
const QDate kMarch(2024, 3, 15);

// "code,debit,credit,summary" per line.
std::vector<VoucherLine> linesOf(const QStringList& rows) {
    // Splits each row on commas. A missing field comes back empty from value(), and an amount that
    // does not parse falls back to Money(). An empty row thus yields a line with no code and no
    // summary, which storedColumns shows is not stored.
    std::vector<VoucherLine> out;
    for (const QString& row : rows) {
        const QStringList p = row.split(QLatin1Char(','));
        VoucherLine l;
        l.itembm = p.value(0);
        l.jfje = Money::parse(p.value(1)).value_or(Money());
        l.dfje = Money::parse(p.value(2)).value_or(Money());
        l.pzzy = p.value(3);
        out.push_back(l);
    }
    return out;
}

// Answers every question the save or delete asks with yes; `no` answers no.
auto yes = [](const QString&) { return true; };
auto no = [](const QString&) { return false; };

void chart(LedgerSet& set) {
    // 1001 has the child 100101, so it is a summary account. The first refusal row relies on that.
    set.account(QStringLiteral("1001"), QStringLiteral("现金"));
    set.account(QStringLiteral("100101"), QStringLiteral("人民币"));
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
    set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
    set.account(QStringLiteral("2002"), QStringLiteral("应付票据"), 2, 0);
}

// A stored voucher of `preparer`, written as the save writes it.
quint16 storedVoucher(LedgerSet& set, const QString& preparer, quint16 number = 0,
                      const QDate& date = kMarch) {
    // A number of 0 lets the save choose one. The returned number is the one stored, which
    // newVoucherNumber shows can differ from the number asked for.
    return set.saveVoucherAs(
        preparer, date, {LedgerSet::line("1002", "100", "0"), LedgerSet::line("2001", "0", "100")}, number);
}

} // namespace

class TestVoucher : public QObject {
    Q_OBJECT
private slots:
    void refusalWritesNothing_data();
    void refusalWritesNothing();
    void exactSumsPass();
    void periodClosedElsewhereRefusesTheSave();
    void onlyBlankLinesIsNothingToSave();
    void newVoucherNumber_data();
    void newVoucherNumber();
    void storedVoucherNumber();
    void storedColumns();
    void contraAccountKeptWhole();
    void movedToLaterMonthLeavesNoOldLine();
    void failedWriteLeavesNothing();
    void failedResaveKeepsStoredLines();
    void reviewedOrPostedIsRefused();
    void othersVoucher();
    void foreignAmountQuestion();
    void twoConnectionsGetTwoNumbers();
    void loadKeepsLineOrder();
    void proposedDate_data();
    void proposedDate();
    void neighbours();
    void numberFollowsTheDate();
    void removedStoredLineIsNoted();
    void deleteVoucher();
    void deleteRefusals();
    void reviewInForm();
    void staleCopyKeepsTheOtherDesktopsChange();
    void staleCopyOfADeletedVoucherSparesItsSuccessor();
};

// Each row is a voucher that save_pz refuses with the given message. `right` goes into
// right_entry, where "0" takes away the right to edit vouchers.
void TestVoucher::refusalWritesNothing_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("message");
    const QStringList ok{"1002,100,0,收款", "2001,0,100,收款"};
    // 1001 has a child account, so a line on it is refused with the line number, 1.
    QTest::newRow("summary account") << QStringList{"1001,100,0,a", "2001,0,100,a"} << kMarch << 1 << "1"
                                     << QStringLiteral("第1行 必须是明细科目");
    // A code that is not in the chart at all gets the same text as a summary account, with its own
    // line number, 2.
    QTest::newRow("unknown account on line 2")
        << QStringList{"1002,100,0,a", "2999,0,100,a"} << kMarch << 1 << "1"
        << "第2行 必须是明细科目";
    QTest::newRow("both sides") << QStringList{"1002,100,100,a"} << kMarch << 1 << "1"
                                << "第1行 借方和贷方只能有一方不为0";
    QTest::newRow("neither side") << QStringList{"1002,0,0,a"} << kMarch << 1 << "1"
                                  << "第1行 借方和贷方不能都为0";
    // A summary of only spaces counts as no summary.
    QTest::newRow("no summary") << QStringList{"1002,100,0,  ", "2001,0,100,a"} << kMarch << 1 << "1"
                                << "第1行 必须填写摘要";
    QTest::newRow("no date") << ok << QDate() << 1 << "1"
                             << "必须输入凭证日期";
    // The last day of the month before the current one is refused, as is a day in the previous
    // year below.
    QTest::newRow("before the period") << ok << QDate(2024, 2, 29) << 1 << "1"
                                       << "不能录入当前会计月份之前的凭证";
    QTest::newRow("a year before") << ok << QDate(2023, 12, 31) << 1 << "1"
                                   << "不能录入当前会计月份之前的凭证";
    QTest::newRow("number 0") << ok << kMarch << 0 << "1"
                              << "凭证号必须大于0";
    // One cent apart is enough to be unbalanced; amounts are compared exactly.
    QTest::newRow("one cent apart") << QStringList{"1002,100.01,0,a", "2001,0,100.00,a"} << kMarch << 1 << "1"
                                    << "借方和贷方金额不平";
    QTest::newRow("no voucher right") << ok << kMarch << 1 << "0"
                                      << "您没有凭证修改权限   ";
    // Every amount the save stores keeps within ten digits before the point,
    // the totals too.
    QTest::newRow("a debit past the range")
        << QStringList{"1002,92233720368547758.07,0,a", "2001,0,92233720368547758.07,a"} << kMarch << 1 << "1"
        << "第1行 借方金额超出金额的范围";
    // Credit 10000000000.00 is one cent past 9999999999.99, the top of the range. The debit of 100
    // leaves the voucher unbalanced too, yet the range text is given. The range check therefore
    // comes before the balance check.
    QTest::newRow("a credit past the range on line 2")
        << QStringList{"1002,100,0,a", "2001,0,10000000000.00,a"} << kMarch << 1 << "1"
        << "第2行 贷方金额超出金额的范围";
    // The range holds below zero as well: -10000000000.00 is one cent past it on the negative
    // side.
    QTest::newRow("a negative debit past the range")
        << QStringList{"1002,-10000000000.00,0,a", "2001,0,-10000000000.00,a"} << kMarch << 1 << "1"
        << "第1行 借方金额超出金额的范围";
    // Each amount is within range, but the debits add up to 9999999999.99 + 0.01 = 10000000000.00,
    // one cent past the top. It is the total that is refused.
    QTest::newRow("debits adding up past the range")
        << QStringList{"1002,9999999999.99,0,a", "1002,0.01,0,a", "2001,0,9999999999.99,a", "2001,0,0.01,a"}
        << kMarch << 1 << "1"
        << "借方合计超出金额的范围";
    // The credits add up to 9999999999.99 + 0.01, one cent past the top. The debits stay inside at
    // 9999999999.99 - 0.01 = 9999999999.98, so only the credit total is named.
    QTest::newRow("credits adding up past the range")
        << QStringList{"1002,9999999999.99,0,a", "2001,0,9999999999.99,a", "2002,0,0.01,a", "1002,-0.01,0,a"}
        << kMarch << 1 << "1"
        << "贷方合计超出金额的范围";
}

void TestVoucher::refusalWritesNothing() {
    QFETCH(QStringList, lines);
    QFETCH(QDate, date);
    QFETCH(int, number);
    QFETCH(QString, right);
    QFETCH(QString, message);
    LedgerSet set;
    chart(set);
    sys().right_entry = right;
    Voucher v(set.conn());
    v.startNew();
    v.header.date = date;
    v.header.number = quint16(number);
    v.lines = linesOf(lines);
    const VoucherOutcome o = v.save_pz(yes);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, message);
    // A refusal writes no row, leaves the voucher New, and does not set return_text. A successful
    // write sets it to pz_modified, as storedColumns shows.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 0);
    QCOMPARE(v.state(), Voucher::New);
    QVERIFY(sys().return_text.isEmpty());
}

void TestVoucher::exactSumsPass() {
    LedgerSet set;
    chart(set);
    Voucher v(set.conn());
    v.startNew();
    // 0.10 + 0.20 must equal 0.30 exactly for the voucher to balance. Money sums in cents, so the
    // debit sum is 30 cents and the stored debits and credits cancel to 0.
    v.lines = linesOf({"1002,0.10,0,a", "1002,0.20,0,a", "2001,0,0.30,a"});
    const VoucherOutcome o = v.save_pz(yes);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(v.debitSum(), Money::fromCents(30));
    QCOMPARE(set.count(QStringLiteral("select sum(jfje) - sum(dfje) from account")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 3);

    // The top of the range is an amount like any other.
    Voucher top(set.conn());
    top.startNew();
    // 9999999999.99 on both sides is the largest amount the range allows, and debitSum returns
    // amountLimit for it.
    top.lines = linesOf({"1002,9999999999.99,0,a", "2001,0,9999999999.99,a"});
    const VoucherOutcome saved = top.save_pz(yes);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    QCOMPARE(top.debitSum(), Money::amountLimit());
}

// Another desktop closed the month this one is logged in to: the save is
// refused inside its transaction and writes nothing.
void TestVoucher::periodClosedElsewhereRefusesTheSave() {
    LedgerSet set;
    chart(set);
    // Moves the stored period on by one month behind this connection's back. The save compares it
    // with the month it was opened in.
    set.conn().exec(QStringLiteral("update ztxx set kjyf = kjyf + 1"));
    Voucher v(set.conn());
    v.startNew();
    v.lines = linesOf({"1002,5,0,a", "2001,0,5,a"});
    const VoucherOutcome o = v.save_pz(yes);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 0);
}

void TestVoucher::onlyBlankLinesIsNothingToSave() {
    LedgerSet set;
    chart(set);
    Voucher v(set.conn());
    v.startNew();
    // startNew always provides ten empty lines to type into.
    QCOMPARE(v.lines.size(), size_t(10));
    // A new voucher counts as modified, yet ten blank lines are nothing to save.
    QVERIFY(v.is_pz_modified());
    // ok with written false: nothing to save is not a failure, and no row is written.
    const VoucherOutcome o = v.save_pz(yes);
    QVERIFY(o.ok);
    QVERIFY(!o.written);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 0);
}

void TestVoucher::newVoucherNumber_data() {
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("stored");
    // 5 is already used in March, so the save takes 7 + 1 = 8, one above the highest, rather than
    // a free number.
    QTest::newRow("used number gives highest + 1") << QList<int>{1, 2, 3, 4, 5, 6, 7} << 5 << 8;
    // 5 is free here: the gap is filled with the typed number and the highest stays 7.
    QTest::newRow("free number is kept") << QList<int>{1, 2, 3, 4, 6, 7} << 5 << 5;
    QTest::newRow("free number above the highest") << QList<int>{1, 2} << 9 << 9;
    QTest::newRow("empty month") << QList<int>{} << 3 << 3;
}

void TestVoucher::newVoucherNumber() {
    QFETCH(QList<int>, existing);
    QFETCH(int, typed);
    QFETCH(int, stored);
    LedgerSet set;
    chart(set);
    for (int n : existing)
        QCOMPARE(int(storedVoucher(set, QStringLiteral("张三"), quint16(n))), n);
    // Another month's numbers do not count.
    storedVoucher(set, QStringLiteral("张三"), 50, QDate(2024, 4, 1));
    // max_pzbh returns the highest March number plus one, or 1 for an empty month. April's 50 is
    // ignored.
    QCOMPARE(int(Voucher::max_pzbh(set.conn(), 0, kMarch)), existing.isEmpty() ? 1 : existing.last() + 1);
    QCOMPARE(int(storedVoucher(set, QStringLiteral("张三"), quint16(typed))), stored);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where kjyf = 3 and pzbh = ?"), {stored}),
             2);
}

// A loaded voucher may keep its own number or take a free one. It may not take a number another
// voucher of the month holds.
void TestVoucher::storedVoucherNumber() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 1);
    storedVoucher(set, QStringLiteral("张三"), 2);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 2}));
    v.header.number = 1;
    // Renumbering voucher 2 to 1 is refused, and both vouchers keep their two rows each.
    VoucherOutcome o = v.save_pz(yes);
    QCOMPARE(o.message, QStringLiteral("凭证号已使用,请修改凭证号 "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 2")), 2);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 1")), 2);
    v.header.number = 2;
    o = v.save_pz(yes);
    QVERIFY2(o.ok, qPrintable(o.message));
    v.header.number = 5;
    // Renumbering to 5 moves both rows off 2 and onto 5. The loaded key follows, so the next save
    // addresses voucher 5.
    o = v.save_pz(yes);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 2")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 5")), 2);
    QCOMPARE(v.loadedKey(), (VoucherKey{2024, 3, 5}));
}

void TestVoucher::storedColumns() {
    LedgerSet set;
    chart(set);
    sys().operator_name = QStringLiteral("王五");
    Voucher v(set.conn());
    v.startNew();
    v.header.date = QDate(2024, 5, 20);
    v.header.number = 7;
    v.header.attachments = 3;
    // The blank second row is dropped and "2002 " is checked without its trailing space, leaving
    // three stored rows numbered 1 to 3.
    v.lines = linesOf({"1002,100,0,a", "", "2001,0,60,a", "2002 ,0,40,a"});
    // Only the first line is given pzly, yet each stored row reads it back below.
    v.lines[0].pzly = QStringLiteral("sys_jzsy");
    QVERIFY(v.save_pz(yes).ok);
    QCOMPARE(sys().return_text, QStringLiteral("pz_modified"));
    db::Query q(&set.conn());
    q.setSql(QStringLiteral("select * from account order by pzfl"));
    q.open();
    QCOMPARE(q.recordCount(), 3);
    // Expected contra code per stored row. The debit line on 1002 gets 2001, the first credit, and
    // both credit lines get 1002, the only debit.
    const QStringList contra{"2001", "1002", "1002"};
    q.first();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(q.asInt(QStringLiteral("pzfl")), i + 1);
        QCOMPARE(q.asInt(QStringLiteral("kjnf")), 2024);
        QCOMPARE(q.asInt(QStringLiteral("kjyf")), 5);
        QCOMPARE(q.asInt(QStringLiteral("pzbh")), 7);
        QCOMPARE(q.asDate(QStringLiteral("rq")), QDate(2024, 5, 20));
        QCOMPARE(q.asInt(QStringLiteral("fjs")), 3);
        QCOMPARE(q.asString(QStringLiteral("zd")), QStringLiteral("王五"));
        // Every row carries the voucher's line count, 3, and its total, the debit sum of 100,
        // which equals the credits 60 + 40.
        QCOMPARE(q.asInt(QStringLiteral("linecount")), 3);
        QCOMPARE(q.asMoney(QStringLiteral("total")), Money::fromUnits(100));
        QCOMPARE(q.asString(QStringLiteral("pzly")), QStringLiteral("sys_jzsy"));
        QCOMPARE(q.asString(QStringLiteral("dfkm")), contra[i]);
        QCOMPARE(q.asInt(QStringLiteral("fhbz")) + q.asInt(QStringLiteral("jzbz")), 0);
        q.next();
    }
    // The code is stored as it was checked.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where itembm = '2002'")), 1);
    QCOMPARE(v.state(), Voucher::Stored);
    QCOMPARE(v.loadedKey(), (VoucherKey{2024, 5, 7}));
}

void TestVoucher::contraAccountKeptWhole() {
    // Accounts are laid out by five prefixes of one twelve-character code, with lengths 4, 6, 8,
    // 10 and 12.
    LedgerSet set({4, 2, 2, 2, 2, 0});
    const QString deep = QStringLiteral("100201010101");
    for (int len : {4, 6, 8, 10, 12})
        set.account(deep.left(len), QStringLiteral("层"));
    set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
    // The credit line on 2001 faces the twelve-character debit account, so its contra must be that
    // code in full, not a shorter prefix.
    QVERIFY(set.saveVoucher(kMarch, {LedgerSet::line("2001", "0", "10"), LedgerSet::line(deep, "10", "0")}));
    QCOMPARE(set.conn().scalar(QStringLiteral("select dfkm from account where pzfl = 1")).toString(), deep);
}

void TestVoucher::movedToLaterMonthLeavesNoOldLine() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 4);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 4}));
    // Moving the date to April moves the voucher into April. Number 4 is free there, so it is
    // kept.
    v.header.date = QDate(2024, 4, 2);
    QVERIFY(v.save_pz(yes).ok);
    // No March row is left behind, and the April copy keeps its two rows.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where kjyf = 3")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where kjyf = 4 and pzbh = 4")), 2);
}

void TestVoucher::failedWriteLeavesNothing() {
    LedgerSet set;
    chart(set);
    // Only the insert of the second line fails. The first line has been written by then.
    testengine::failWrites(set.conn(), QStringLiteral("fail_second"), QStringLiteral("account"),
                           QStringLiteral("insert"), QStringLiteral("new.pzfl = 2"));
    Voucher v(set.conn());
    v.startNew();
    v.header.number = 3;
    v.lines = linesOf({"1002,100,0,a", "2001,0,100,a"});
    VoucherOutcome o = v.save_pz(yes);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, QStringLiteral("凭证保存失败，请重新保存"));
    // The first line's insert is undone as well: the whole write is one transaction.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 0);
    // The lines stay as typed, the voucher is still new.
    QCOMPARE(v.lines.size(), size_t(2));
    QCOMPARE(v.lines[1].itembm, QStringLiteral("2001"));
    // The typed lines are not filled in with saved values such as zd, so the same voucher can
    // simply be saved again.
    QVERIFY(v.lines[1].zd.isEmpty());
    QCOMPARE(v.state(), Voucher::New);
    testengine::stopFailing(set.conn(), QStringLiteral("fail_second"), QStringLiteral("account"));
    // Once inserts succeed again, the same voucher saves under the number 3 it was given.
    o = v.save_pz(yes);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 3")), 2);
}

void TestVoucher::failedResaveKeepsStoredLines() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 1);
    // The new version has three lines, and writing the third fails.
    testengine::failWrites(set.conn(), QStringLiteral("fail_third"), QStringLiteral("account"),
                           QStringLiteral("insert"), QStringLiteral("new.pzfl = 3"));
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 1}));
    v.lines = linesOf({"1002,50,0,a", "1002,50,0,a", "2001,0,100,a"});
    QVERIFY(!v.save_pz(yes).ok);
    // The old two rows survive, the first with 10000 cents (100.00). Removing the stored rows and
    // inserting the new ones share one transaction.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 1")), 2);
    QCOMPARE(set.count(QStringLiteral("select jfje from account where pzfl = 1")), 10000);
}

void TestVoucher::reviewedOrPostedIsRefused() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 1);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 1}));
    // Reviewed by someone else while it was open here.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '李四'"));
    v.lines[0].pzzy = QStringLiteral("改了");
    VoucherOutcome o = v.save_pz(yes);
    QCOMPARE(o.message, QStringLiteral("已复核或登帐的凭证不能修改 "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzzy = '改了'")), 0);
    // Loaded as reviewed: refused by the check itself.
    QVERIFY(v.load({2024, 3, 1}));
    QVERIFY(v.reviewed());
    QCOMPARE(v.save_pz(yes).message, QStringLiteral("已复核或登帐的凭证不能修改 "));
    // Posted without being reviewed is refused just the same.
    set.conn().exec(QStringLiteral("update account set fhbz = 0, jzbz = 1"));
    QVERIFY(v.load({2024, 3, 1}));
    QVERIFY(v.posted());
    QCOMPARE(v.save_pz(yes).message, QStringLiteral("已复核或登帐的凭证不能修改 "));
}

void TestVoucher::othersVoucher() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("李四"), 1);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 1}));
    QCOMPARE(v.preparer(), QStringLiteral("李四"));
    // The voucher was prepared by someone other than the operator. othersVoucherRefusal gives the
    // refusal the save reports, until opt_edit_others is set.
    QCOMPARE(v.save_pz(yes).message, QStringLiteral("不能修改他人制的凭证！     "));
    QVERIFY(v.othersVoucherRefusal().has_value());
    sys().opt_edit_others = 1;
    QVERIFY(!v.othersVoucherRefusal().has_value());
    QVERIFY(v.save_pz(yes).ok);
    // After the save, both rows carry the saving operator's name in zd.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where zd = '张三'")), 2);
}

void TestVoucher::foreignAmountQuestion() {
    LedgerSet set;
    chart(set);
    int asked = 0;
    auto answer = [&asked](bool reply) {
        return [&asked, reply](const QString& text) {
            ++asked;
            return text == QStringLiteral("第1行 外币金额乘汇率不等于本位币金额,是否继续？") && reply;
        };
    };
    Voucher v(set.conn());
    v.startNew();
    // 10 foreign units at 6.8 make 68.00, which equals the debit, so no question is asked.
    v.lines = linesOf({"1002,68.00,0,a", "2001,0,68.00,a"});
    v.lines[0].hl = *Rate::parse("6.8");
    v.lines[0].wbjf = Money::fromUnits(10);
    QVERIFY(v.input_vali_pz(answer(false)).ok);
    QCOMPARE(asked, 0);
    // 68.01 differs from 10 × 6.8 = 68.00 by a cent. The save asks once, and on no refuses with
    // focus on DebitColumn, writing nothing.
    v.lines = linesOf({"1002,68.01,0,a", "2001,0,68.01,a"});
    v.lines[0].hl = *Rate::parse("6.8");
    v.lines[0].wbjf = Money::fromUnits(10);
    VoucherOutcome o = v.save_pz(answer(false));
    QVERIFY(!o.ok);
    QCOMPARE(o.focus, VoucherFocus::DebitColumn);
    QCOMPARE(asked, 1);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 0);
    // On yes the voucher is saved despite the difference. The rate 6.8 reads back from the row as
    // 6800000.
    QVERIFY(v.save_pz(answer(true)).ok);
    QCOMPARE(asked, 2);
    QCOMPARE(set.count(QStringLiteral("select hl from account where pzfl = 1")), 6800000);

    // On a credit line the foreign amount is held against the credit amount.
    QStringList questions;
    const auto record = [&questions](const QString& text) {
        questions << text;
        return false;
    };
    Voucher credit(set.conn());
    credit.startNew();
    credit.lines = linesOf({"1002,68.00,0,a", "2001,0,68.00,a"});
    credit.lines[1].hl = *Rate::parse("6.8");
    credit.lines[1].wbjf = Money::fromUnits(10);
    const VoucherOutcome matching = credit.input_vali_pz(record);
    QVERIFY2(matching.ok, qPrintable(matching.message));
    QVERIFY(questions.isEmpty());
    credit.lines = linesOf({"1002,68.01,0,a", "2001,0,68.01,a"});
    credit.lines[1].hl = *Rate::parse("6.8");
    credit.lines[1].wbjf = Money::fromUnits(10);
    o = credit.input_vali_pz(record);
    QVERIFY(!o.ok);
    QCOMPARE(o.focus, VoucherFocus::DebitColumn);
    QCOMPARE(questions, QStringList{QStringLiteral("第2行 外币金额乘汇率不等于本位币金额,是否继续？")});
}

void TestVoucher::twoConnectionsGetTwoNumbers() {
    LedgerSet set;
    chart(set);
    const QString cs = set.conn().connectionString();
    constexpr int kEach = 15;
    std::atomic<int> failures{0};
    // Each thread opens its own connection on the same database and works with its own SysPublic
    // copy. Each saves kEach vouchers, with numbers chosen by startNew and the save.
    auto saver = [&]() {
        db::Connection c(cs);
        c.open();
        SysPublic mine = sys();
        for (int i = 0; i < kEach; ++i) {
            Voucher v(c, mine);
            v.header.date = kMarch;
            v.startNew();
            v.lines = linesOf({"1002,1,0,a", "2001,0,1,a"});
            if (!v.save_pz(yes).ok)
                ++failures;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(saver));
    std::unique_ptr<QThread> b(QThread::create(saver));
    a->start();
    b->start();
    // Each thread gets up to 30 seconds to finish.
    QVERIFY(a->wait(30000));
    QVERIFY(b->wait(30000));
    QCOMPARE(failures.load(), 0);
    // 30 distinct numbers, each with exactly two rows: no two saves ended up sharing a number, and
    // no save failed.
    QCOMPARE(set.count(QStringLiteral("select count(distinct pzbh) from account")), 2 * kEach);
    QCOMPARE(
        set.count(QStringLiteral(
            "select count(*) from (select pzbh from account group by pzbh having count(*) <> 2) as numbers")),
        0);
}

void TestVoucher::loadKeepsLineOrder() {
    LedgerSet set;
    chart(set);
    // Written in reverse line order.
    for (int fl : {3, 2, 1})
        set.conn().exec(QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, pzzy, zd) "
                                       "values (2024, 3, 1, ?, '1002', ?, '张三')"),
                        {fl, QString::number(fl)});
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 1}));
    QCOMPARE(v.lines.size(), size_t(3));
    // load returns the lines in pzfl order, whatever order the rows were written in.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(v.lines[size_t(i)].pzzy, QString::number(i + 1));
    // Loading a number that does not exist returns false and leaves the previous lines in place.
    QVERIFY(!v.load({2024, 3, 2}));
    QCOMPARE(v.lines.size(), size_t(3));
}

void TestVoucher::proposedDate_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("proposed");
    // When today lies outside the period, the proposed date is day 30 of the period's month. In
    // February 2008 it is the 28th.
    QTest::newRow("today elsewhere") << 2008 << 3 << QDate(2009, 7, 1) << QDate(2008, 3, 30);
    QTest::newRow("December") << 2008 << 12 << QDate(2009, 7, 1) << QDate(2008, 12, 30);
    QTest::newRow("February of a leap year") << 2008 << 2 << QDate(2009, 7, 1) << QDate(2008, 2, 28);
    // When today lies in the period, today is proposed.
    QTest::newRow("today in the period") << 2008 << 3 << QDate(2008, 3, 11) << QDate(2008, 3, 11);
}

void TestVoucher::proposedDate() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QDate, today);
    QFETCH(QDate, proposed);
    // The set's period is year/month, so startNew proposes a date in it.
    LedgerSet set({4, 2, 2, 0, 0, 0}, year, month);
    Voucher v(set.conn());
    // A date before the period is replaced, and the number starts at 1 in the empty month.
    v.header.date = QDate(1900, 1, 1);
    v.startNew(today);
    QCOMPARE(v.header.date, proposed);
    QCOMPARE(int(v.header.number), 1);
    // A date in a later month is kept.
    v.header.date = QDate(year + 1, 1, 5);
    v.startNew(today);
    QCOMPARE(v.header.date, QDate(year + 1, 1, 5));
}

void TestVoucher::neighbours() {
    // The period is December 2023, with vouchers 4 and 9 in December and 1 and 2 in January.
    LedgerSet set({4, 2, 2, 0, 0, 0}, 2023, 12);
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 4, QDate(2023, 12, 5));
    storedVoucher(set, QStringLiteral("张三"), 9, QDate(2023, 12, 6));
    storedVoucher(set, QStringLiteral("张三"), 1, QDate(2024, 1, 3));
    storedVoucher(set, QStringLiteral("张三"), 2, QDate(2024, 1, 3));
    auto& c = set.conn();
    // Previous from January's first voucher steps back into December and finds 9, the highest
    // there.
    QCOMPARE(Voucher::searth_one_pz(c, 2024, 1, Voucher::Previous, 1),
             (std::optional<VoucherKey>{{2023, 12, 9}}));
    QCOMPARE(Voucher::searth_one_pz(c, 2024, 1, Voucher::Previous, 2),
             (std::optional<VoucherKey>{{2024, 1, 1}}));
    // Next from December's last voucher steps forward to January's first.
    QCOMPARE(Voucher::searth_one_pz(c, 2023, 12, Voucher::Next, 9),
             (std::optional<VoucherKey>{{2024, 1, 1}}));
    // Last gives the highest number of the month: 2 in January.
    QCOMPARE(Voucher::searth_one_pz(c, 2024, 1, Voucher::Last, 0), (std::optional<VoucherKey>{{2024, 1, 2}}));
    // Nothing follows January's last voucher, because February holds none.
    QVERIFY(!Voucher::searth_one_pz(c, 2024, 1, Voucher::Next, 2));
    // Never further than one month.
    QVERIFY(!Voucher::searth_one_pz(c, 2024, 3, Voucher::Last, 0));
}

void TestVoucher::numberFollowsTheDate() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 6, QDate(2024, 4, 1));
    Voucher v(set.conn());
    v.header.date = kMarch;
    // March has no voucher yet, so startNew numbers it 1.
    v.startNew();
    QCOMPARE(int(v.header.number), 1);
    v.header.date = QDate(2024, 4, 20);
    // In April the highest is 6, so proposeNumber gives 7 and returns true.
    QVERIFY(v.proposeNumber());
    QCOMPARE(int(v.header.number), 7);
    // A date before the period leaves the number alone.
    v.header.date = QDate(2024, 1, 20);
    // January is before the period, so proposeNumber returns false and keeps 7.
    QVERIFY(!v.proposeNumber());
    QCOMPARE(int(v.header.number), 7);
}

void TestVoucher::removedStoredLineIsNoted() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 1);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 1}));
    QVERIFY(!v.is_pz_modified());
    // An edit is a change; typing the old value back undoes it.
    const QString summary = v.lines[0].pzzy;
    v.lines[0].pzzy = QStringLiteral("改过");
    QVERIFY(v.is_pz_modified());
    v.lines[0].pzzy = summary;
    QVERIFY(!v.is_pz_modified());
    // A line added is a change while it is there; added blank and dropped
    // again, it is none.
    v.lines.push_back(VoucherLine());
    QVERIFY(v.is_pz_modified());
    // The removed line was the added blank one, not a stored line, so removing it is no change.
    v.removeLine(2);
    QVERIFY(!v.linesRemoved());
    QVERIFY(!v.is_pz_modified());
    v.lines.insert(v.lines.begin(), VoucherLine());
    QVERIFY(v.is_pz_modified());
    // delete_false_row drops the blank line inserted at the top and returns true for it.
    QVERIFY(v.delete_false_row());
    QVERIFY(!v.is_pz_modified());
    v.header.attachments = 2;
    QVERIFY(v.is_pz_modified());
    v.header.attachments = 0;
    // Removing the first stored line is noted by linesRemoved, which is part of being modified.
    v.removeLine(0);
    QVERIFY(v.linesRemoved());
    QVERIFY(v.is_pz_modified());
    // The stored credit of 100 on 2001 now stands alone, so a debit of 100 on 1002 rebalances it.
    // That leaves two stored rows.
    v.lines.push_back(LedgerSet::line("1002", "100", "0"));
    QVERIFY(v.save_pz(yes).ok);
    // After a successful save the removal mark is cleared.
    QVERIFY(!v.linesRemoved());
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 1")), 2);
}

void TestVoucher::deleteVoucher() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 1);
    storedVoucher(set, QStringLiteral("张三"), 2);
    storedVoucher(set, QStringLiteral("张三"), 3);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 2}));
    // With no as the answer, nothing is deleted and all six rows remain.
    QVERIFY(!v.delete_pz(no).ok);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 6);
    QString asked;
    // The deletion asks its question through the callback and reports written when rows were
    // removed.
    QVERIFY(v.delete_pz([&asked](const QString& t) {
                 asked = t;
                 return true;
             }).written);
    QCOMPARE(asked, QStringLiteral("是否删除当前凭证? "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzbh = 2")), 0);
    QCOMPARE(sys().return_text, QStringLiteral("pz_modified"));
    // The one before it is shown.
    QCOMPARE(v.loadedKey(), (VoucherKey{2024, 3, 1}));
    QVERIFY(v.delete_pz(yes).ok);
    // Voucher 1 has nothing before it, so the next one, 3, is shown.
    QCOMPARE(v.loadedKey(), (VoucherKey{2024, 3, 3}));
    QVERIFY(v.delete_pz(yes).ok);
    // The month is empty and so are its neighbours: a new voucher.
    QCOMPARE(v.state(), Voucher::New);
    QCOMPARE(v.lines.size(), size_t(10));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 0);
}

void TestVoucher::deleteRefusals() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("李四"), 1);
    storedVoucher(set, QStringLiteral("张三"), 2);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 1}));
    // Refusals come in this order: another preparer's voucher, then the missing right, then
    // reviewed or posted.
    QCOMPARE(v.delete_pz(yes).message, QStringLiteral("不能修改他人制的凭证！     "));
    QVERIFY(v.load({2024, 3, 2}));
    sys().right_entry = QStringLiteral("0");
    QCOMPARE(v.delete_pz(yes).message, QStringLiteral("您没有凭证修改权限   "));
    sys().right_entry = QStringLiteral("1");
    // Posted since it was loaded.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, jzbz = 1 where pzbh = 2"));
    QCOMPARE(v.delete_pz(yes).message, QStringLiteral("已复核或登帐的凭证不能删除 "));
    QVERIFY(v.load({2024, 3, 2}));
    QCOMPARE(v.delete_pz(yes).message, QStringLiteral("已复核或登帐的凭证不能删除 "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 4);
    // A failing delete removes nothing and says so.
    set.conn().exec(QStringLiteral("update account set fhbz = 0, jzbz = 0"));
    // Only the delete of the second line fails. The first line's delete is undone with it.
    testengine::failWrites(set.conn(), QStringLiteral("fail_delete"), QStringLiteral("account"),
                           QStringLiteral("delete"), QStringLiteral("old.pzfl = 2"));
    QVERIFY(v.load({2024, 3, 2}));
    QCOMPARE(v.delete_pz(yes).message, QStringLiteral("凭证删除失败"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account")), 4);
    // A failed delete keeps voucher 2 loaded instead of moving to a neighbour.
    QCOMPARE(v.loadedKey(), (VoucherKey{2024, 3, 2}));
}

void TestVoucher::reviewInForm() {
    LedgerSet set;
    chart(set);
    storedVoucher(set, QStringLiteral("张三"), 1);
    storedVoucher(set, QStringLiteral("李四"), 2);
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, 1}));
    // With true as the argument, review is refused before any other check and nothing is written.
    QCOMPARE(v.review_pz(true).message, QStringLiteral("修改保存后再复核   "));
    // The preparer may not review their own voucher while opt_same_reviewer is off.
    QCOMPARE(v.review_pz(false).message, QStringLiteral("复核、制单不能是同一个人   "));
    QVERIFY(v.load({2024, 3, 2}));
    set.conn().exec(QStringLiteral("update account set jzbz = 1 where pzbh = 2"));
    // A voucher posted since it was loaded is refused for review.
    QCOMPARE(v.review_pz(false).message, QStringLiteral("该凭证已经登帐   "));
    set.conn().exec(QStringLiteral("update account set jzbz = 0 where pzbh = 2"));
    const VoucherOutcome o = v.review_pz(false);
    QVERIFY2(o.ok, qPrintable(o.message));
    QVERIFY(v.reviewed());
    // The review writes fhbz 1 and the operator's name into fh on both rows of voucher 2.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where pzbh = 2 and fhbz = 1 and fh = '张三'")),
        2);
    // A second review of the same voucher is refused.
    QCOMPARE(v.review_pz(false).message, QStringLiteral("该凭证已经复核过   "));
    // With the option on, one's own voucher can be reviewed.
    sys().opt_same_reviewer = 1;
    QVERIFY(v.load({2024, 3, 1}));
    // With opt_same_reviewer on, the operator's own voucher is reviewed too, bringing the reviewed
    // rows to four.
    QVERIFY(v.review_pz(false).ok);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 4);
}

QTEST_GUILESS_MAIN(TestVoucher)
#include "test_voucher.moc"

// Desktops A and B opened voucher 1; B saved 200.00. A's copy, with only its
// summary changed, would put the old amounts back: it is refused, B's
// amounts stay, and A keeps its lines to look at.
void TestVoucher::staleCopyKeepsTheOtherDesktopsChange() {
    LedgerSet set;
    chart(set);
    const quint16 n = storedVoucher(set, QStringLiteral("张三"));
    // A second connection on the same database stands for desktop B.
    db::Connection desktopB(set.conn().connectionString());
    desktopB.open();
    Voucher a(set.conn());
    Voucher b(desktopB);
    QVERIFY(a.load({2024, 3, n}));
    QVERIFY(b.load({2024, 3, n}));
    b.lines[0].jfje = Money::fromUnits(200);
    b.lines[1].dfje = Money::fromUnits(200);
    // B's save writes 200.00 on both sides. A still holds the 100.00 it loaded.
    QVERIFY(b.save_pz(yes).ok);

    a.lines[0].pzzy = QStringLiteral("只改摘要");
    // A changed only the summary, yet the save would write its whole stale copy. It is refused,
    // and the stored debits stay at 20000 cents (200.00).
    const VoucherOutcome o = a.save_pz(yes);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, QStringLiteral("该凭证已被其他操作员修改或删除，请重新打开后再操作。"));
    QCOMPARE(set.count(QStringLiteral("select sum(jfje) from account")), 20000);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzzy = '只改摘要'")), 0);
    QCOMPARE(a.lines.size(), size_t(2));
    QCOMPARE(a.lines[0].pzzy, QStringLiteral("只改摘要"));
    QCOMPARE(a.lines[0].jfje, Money::fromUnits(100));
    // A's lines are left as it had them, and it stays Stored.
    QCOMPARE(a.state(), Voucher::Stored);
    // Review and delete of the stale copy are refused the same way.
    sys().opt_same_reviewer = 1;
    QCOMPARE(a.review_pz(false).message,
             QStringLiteral("该凭证已被其他操作员修改或删除，请重新打开后再操作。"));
    QCOMPARE(a.delete_pz(yes).message,
             QStringLiteral("该凭证已被其他操作员修改或删除，请重新打开后再操作。"));
    // Neither the stale review nor the stale delete touched the two rows.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 0")), 2);

    // Opened again, A sees B's voucher and can change it; B, whose copy is
    // now the stale one, cannot.
    QVERIFY(a.load({2024, 3, n}));
    a.lines[0].pzzy = QStringLiteral("只改摘要");
    // After reloading, A holds B's amounts, so changing only the summary keeps 200.00.
    QVERIFY(a.save_pz(yes).ok);
    QVERIFY(a.save_pz(yes).ok); // a copy just saved is the stored one
    QCOMPARE(set.count(QStringLiteral("select sum(jfje) from account")), 20000);
    // B's copy predates A's save and is now refused the same way.
    QCOMPARE(b.save_pz(yes).message, QStringLiteral("该凭证已被其他操作员修改或删除，请重新打开后再操作。"));
}

// A opened voucher 1; B deleted it and C saved a new voucher that took
// number 1. Neither A's save nor A's delete may take C's voucher.
void TestVoucher::staleCopyOfADeletedVoucherSparesItsSuccessor() {
    LedgerSet set;
    chart(set);
    // Number 1 was asked for and stored.
    QCOMPARE(int(storedVoucher(set, QStringLiteral("张三"), 1)), 1);
    db::Connection other(set.conn().connectionString());
    other.open();
    Voucher a(set.conn());
    QVERIFY(a.load({2024, 3, 1}));
    Voucher b(other);
    QVERIFY(b.load({2024, 3, 1}));
    // B deletes voucher 1 on the other connection, emptying March.
    QVERIFY(b.delete_pz(yes).ok);
    Voucher c(other);
    c.header.date = kMarch;
    c.startNew();
    // With March empty, C is given number 1 again, the number A's stale copy still holds.
    QCOMPARE(int(c.header.number), 1);
    c.lines = linesOf({"1002,300,0,丙的凭证", "2001,0,300,丙的凭证"});
    QVERIFY(c.save_pz(yes).ok);
    QCOMPARE(int(c.loadedKey().pzbh), 1);

    // The save runs first, then the delete, in the order of the braced list. Both must be refused
    // because the voucher at 1 is no longer the one A loaded.
    for (const VoucherOutcome& o : {a.save_pz(yes), a.delete_pz(yes)}) {
        QVERIFY(!o.ok);
        QCOMPARE(o.message, QStringLiteral("该凭证已被其他操作员修改或删除，请重新打开后再操作。"));
    }
    // Only C's two rows remain, with its summary and 30000 cents (300.00) of debits.
    QCOMPARE(testengine::column(set.conn(), QStringLiteral("select pzzy from account order by pzfl")),
             QStringList({"丙的凭证", "丙的凭证"}));
    QCOMPARE(set.count(QStringLiteral("select sum(jfje) from account")), 30000);
}
