// Posting and un-posting on a real set: amounts into the account and every
// ancestor, created rows, accumulation, refusals, roll-back, exact totals,
// un-posting back to the former balances, and two desktops at once.

#include "ledger/rules/posting.h"
#include "ledger/rules/review.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QTest>
#include <QThread>

using namespace ledger;
namespace pt = ledger::posting_text;

namespace {

// Vouchers default to this date in month 3, the month the login state posts, so amounts land in
// the jf3/df3 columns.
const QDate kMarch(2024, 3, 10);

// 4-2-2: 1002 > 100201 > 10020101; 2001 > 200101; 6601 has no balance row.
void chart(LedgerSet& set, bool openYear = true) {
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
    set.account(QStringLiteral("100201"), QStringLiteral("工商银行"));
    set.account(QStringLiteral("10020101"), QStringLiteral("总部户"));
    set.account(QStringLiteral("100202"), QStringLiteral("建设银行"));
    set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
    set.account(QStringLiteral("200101"), QStringLiteral("银行借款"), 2, 0);
    // Balance rows exist only for accounts present when the year is opened. 6601 is added after
    // this, so posting to it must create its row.
    if (openYear)
        set.openYear(2024);
    set.account(QStringLiteral("6601"), QStringLiteral("销售费用"), 5, 1);
}

// A voucher saved by 李四 and reviewed by 王五.
void reviewedVoucher(LedgerSet& set, std::initializer_list<VoucherLine> lines, const QDate& date = kMarch) {
    // saveVoucherAs returns the new voucher number, with 0 meaning nothing was saved. Every line
    // of that voucher is then marked reviewed by a second operator, since posting takes only
    // reviewed lines.
    const quint16 n = set.saveVoucherAs(QStringLiteral("李四"), date, lines);
    QVERIFY(n > 0);
    set.conn().exec(
        QStringLiteral("update account set fhbz = 1, fh = '王五' where kjnf = ? and kjyf = ? and pzbh = ?"),
        {date.year(), date.month(), n});
}

// Builds an ordinary line and adds a foreign amount at rate 1. The foreign figure is always stored
// in wbjf, and posting decides by the line's debit or credit side which foreign balance column
// receives it. The literals must parse, because the parsed results are dereferenced directly.
VoucherLine foreignLine(const char* code, const char* debit, const char* credit, const char* foreign) {
    VoucherLine l = LedgerSet::line(QString::fromLatin1(code), debit, credit);
    l.wbjf = *Money::parse(foreign);
    l.hl = *Rate::parse("1");
    return l;
}

// Sums one month column over the year's level-1 balance rows. A posting adds each amount to the
// account and to every ancestor, so counting only level 1 counts each amount once. For example,
// 71.00 posted to 10020101 shows up in 10020101, 100201 and 1002, but only 1002's 7100 is summed.
qint64 monthColumnSum(LedgerSet& set, const QString& column) {
    return set.count(
        QStringLiteral(
            "select coalesce(sum(%1), 0) from accountcount a join iteminfo i on i.itembm = a.itembm "
            "where a.kjnf = 2024 and i.kmjc = 1")
            .arg(column));
}

} // namespace

class TestPosting : public QObject {
    Q_OBJECT
private slots:
    void postsIntoEveryAncestor();
    void missingBalanceRowIsCreated();
    void manyBalanceRowsInOnePosting();
    void twoRunsAccumulate();
    void monthSumsPastTheRangeAreRefused();
    void onlyReviewedLinesOfThePeriod();
    void nothingToPost();
    void ledgerNotOpen();
    void failedBalanceWriteRollsBack();
    void totalsAndUnpostingBack();
    void unpostRefusals();
    void unpostFailureRollsBack();
    void twoConnectionsPostEachLineOnce();
    void periodClosedElsewhereRefusesPosting();
    void rulesNeedTheRightOfTheLogin();
    void aPostingOfManyLinesKeepsTheStatistics_data();
    void aPostingOfManyLinesKeepsTheStatistics();
};

void TestPosting::postsIntoEveryAncestor() {
    LedgerSet set;
    chart(set);
    reviewedVoucher(set,
                    {LedgerSet::line("10020101", "100.50", "0"), LedgerSet::line("200101", "0", "100.50")});
    // post_period works on the connection and the login state. It returns a result, a message with
    // its caption, and the number of lines posted.
    const PostingOutcome o = post_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::Done);
    QCOMPARE(o.message, QStringLiteral("登帐成功    "));
    QCOMPARE(o.caption, QStringLiteral("提示信息"));
    QCOMPARE(o.lines, 2);
    for (const char* code : {"10020101", "100201", "1002"}) {
        // 100.50 is kept as 10050 cents in the leaf and in both of its ancestors.
        QCOMPARE(set.balance(QString::fromLatin1(code), QStringLiteral("jf3")), 10050);
        QCOMPARE(set.balance(QString::fromLatin1(code), QStringLiteral("df3")), 0);
    }
    for (const char* code : {"200101", "2001"})
        QCOMPARE(set.balance(QString::fromLatin1(code), QStringLiteral("df3")), 10050);
    // A sibling, another month: untouched.
    QCOMPARE(set.balance(QStringLiteral("100202"), QStringLiteral("jf3")), 0);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf2")), 0);
    // Both lines carry the posted flag and the posting operator's name, and they keep their review
    // flag.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where jzbz = 1 and jz = '张三' and fhbz = 1")),
        2);
}

void TestPosting::missingBalanceRowIsCreated() {
    LedgerSet set;
    chart(set);
    // balance() gives -1 when the account has no balance row for the year.
    QCOMPARE(set.balance(QStringLiteral("6601"), QStringLiteral("jf3")), -1);
    reviewedVoucher(set, {LedgerSet::line("6601", "30", "0"), LedgerSet::line("100202", "0", "30")});
    QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
    QCOMPARE(set.balance(QStringLiteral("6601"), QStringLiteral("jf3")), 3000);
    QCOMPARE(set.balance(QStringLiteral("6601"), QStringLiteral("df3")), 0);
    // The created row holds zero in every other column, including the earlier month jf2 and the
    // opening balance ncye.
    QCOMPARE(set.balance(QStringLiteral("6601"), QStringLiteral("jf2")), 0);
    QCOMPARE(set.balance(QStringLiteral("6601"), QStringLiteral("ncye")), 0);
    // Exactly one row is created for 6601.
    QCOMPARE(set.count(QStringLiteral("select count(*) from accountcount where itembm = '6601'")), 1);
}

// More balance rows than one statement carries, the rows of the year and the
// missing ones mixed in every batch: each gets exactly its own sums.
void TestPosting::manyBalanceRowsInOnePosting() {
    LedgerSet set;
    QStringList children;
    // Three level-1 accounts with 90 two-digit children each, 270 leaves in all. The level-1
    // accounts are added before the year opens, so they have rows.
    for (const char* top : {"1002", "1003", "1004"}) {
        set.account(QString::fromLatin1(top), QStringLiteral("上级"));
        for (int i = 1; i <= 90; ++i)
            children << QString::fromLatin1(top) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    // Every other child has a balance row for the year; the rest get one.
    for (int i = 0; i < children.size(); i += 2)
        set.account(children[i], QStringLiteral("明细"));
    // Only the even-indexed children exist when the year opens, so the posting must update those
    // rows and insert rows for the odd-indexed children.
    set.openYear(2024);
    for (int i = 1; i < children.size(); i += 2)
        set.account(children[i], QStringLiteral("明细"));
    // The 270 inserts run in one transaction. Each line is its own voucher number i + 1 with a
    // debit of 100 + i cents and a foreign debit of i % 7, so every leaf's expected sums differ.
    set.conn().beginTransaction();
    for (int i = 0; i < children.size(); ++i)
        set.conn().exec(
            QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, wbjf, "
                           "zd, fhbz, fh) values (2024, 3, ?, 1, ?, ?, 0, ?, '李四', 1, '王五')"),
            {i + 1, children[i], 100 + i, i % 7});
    set.conn().commit();

    const PostingOutcome o = post_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::Done);
    QCOMPARE(o.lines, 270);
    for (int i = 0; i < children.size(); ++i) {
        QCOMPARE(set.balance(children[i], QStringLiteral("jf3")), 100 + i);
        QCOMPARE(set.balance(children[i], QStringLiteral("wbjf3")), i % 7);
        QCOMPARE(set.balance(children[i], QStringLiteral("df3")), 0);
        QCOMPARE(set.balance(children[i], QStringLiteral("jf4")), 0);
    }
    // 1002 has the children 0..89: 90 lines of 100 + i.
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), 90 * 100 + 89 * 90 / 2);
    // 1004 holds the indices 180..269, so its total is 90 × 100 + (180 + 269) × 90 / 2 = 9000 +
    // 20205 = 29205.
    QCOMPARE(set.balance(QStringLiteral("1004"), QStringLiteral("jf3")), 90 * 100 + (180 + 269) * 90 / 2);
    // 270 leaves plus the 3 level-1 accounts, with no row inserted twice across batches.
    QCOMPARE(set.count(QStringLiteral("select count(*) from accountcount where kjnf = 2024")), 273);
}

void TestPosting::twoRunsAccumulate() {
    LedgerSet set;
    chart(set);
    reviewedVoucher(set, {LedgerSet::line("100202", "10", "0"), LedgerSet::line("200101", "0", "10")});
    // The first run posts the two lines.
    QCOMPARE(post_period(set.conn(), sys()).lines, 2);
    reviewedVoucher(set, {LedgerSet::line("100202", "2.25", "0"), LedgerSet::line("200101", "0", "2.25")});
    // The second run skips the lines already posted, takes only the two new ones, and adds to the
    // totals: 10.00 + 2.25 gives 1225 cents.
    QCOMPARE(post_period(set.conn(), sys()).lines, 2);
    QCOMPARE(set.balance(QStringLiteral("100202"), QStringLiteral("jf3")), 1225);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), 1225);
    QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("df3")), 1225);
}

// A balance row keeps its month within the range of an amount, as every
// stored amount: a month's sum past it, or one the month's earlier posting
// would carry past it, is refused with nothing posted.
void TestPosting::monthSumsPastTheRangeAreRefused() {
    LedgerSet set;
    chart(set);
    // The largest amount one line can hold. Two such debits to 100202 in one month sum past it.
    const char* top = "9999999999.99";
    for (int i = 0; i < 2; ++i)
        reviewedVoucher(set, {LedgerSet::line("100202", top, "0"), LedgerSet::line("200101", "0", top)});
    PostingOutcome o = post_period(set.conn(), sys());
    // The whole posting is refused before anything is written: no line is flagged and no month
    // column changes.
    QCOMPARE(o.result, PostingOutcome::Failed);
    // This message names the leaf account and the debit side.
    QCOMPARE(o.message, QStringLiteral("科目100202的本月借方发生额超出金额的范围"));
    QCOMPARE(o.caption, QStringLiteral("错误信息"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from accountcount where jf3 <> 0 or df3 <> 0")), 0);

    // One of them alone fits; a cent more in a later posting of the month does not.
    set.conn().exec(QStringLiteral("delete from account where pzbh = 2"));
    QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), kAmountLimitCents);
    // 0.01 fits the row of 10020101, but it would carry 1002 one cent past the limit.
    reviewedVoucher(set, {LedgerSet::line("10020101", "0.01", "0"), LedgerSet::line("200101", "0", "0.01")});
    o = post_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::Failed);
    // This time the message names the ancestor 1002, where the total overflows, and it gives no
    // side.
    QCOMPARE(o.message, QStringLiteral("科目1002的本月发生额超出金额的范围"));
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), kAmountLimitCents);
    QCOMPARE(set.balance(QStringLiteral("10020101"), QStringLiteral("jf3")), 0);
    // The new voucher's two lines stay unposted.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 0")), 2);
}

void TestPosting::onlyReviewedLinesOfThePeriod() {
    LedgerSet set;
    chart(set);
    reviewedVoucher(set, {LedgerSet::line("100202", "1", "0"), LedgerSet::line("200101", "0", "1")});
    // Reviewed, but dated in month 4, outside the period being posted.
    reviewedVoucher(set, {LedgerSet::line("100202", "7", "0"), LedgerSet::line("200101", "0", "7")},
                    QDate(2024, 4, 1));
    // Saved without review in the period, so posting skips it.
    set.saveVoucher(kMarch, {LedgerSet::line("100202", "5", "0"), LedgerSet::line("200101", "0", "5")});
    QCOMPARE(post_period(set.conn(), sys()).lines, 2);
    // Only the two reviewed month-3 lines post: 1.00 goes into jf3 and nothing into jf4.
    QCOMPARE(set.balance(QStringLiteral("100202"), QStringLiteral("jf3")), 100);
    QCOMPARE(set.balance(QStringLiteral("100202"), QStringLiteral("jf4")), 0);
    // 4 lines stay unposted: the month-4 voucher's 2 plus the unreviewed voucher's 2.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 0")), 4);
}

void TestPosting::nothingToPost() {
    LedgerSet set;
    chart(set);
    set.saveVoucher(kMarch, {LedgerSet::line("100202", "5", "0"), LedgerSet::line("200101", "0", "5")});
    const PostingOutcome o = post_period(set.conn(), sys());
    // With only unreviewed lines the outcome is NothingToDo with an empty message, so a caller has
    // nothing to display.
    QCOMPARE(o.result, PostingOutcome::NothingToDo);
    QVERIFY(o.message.isEmpty());
}

void TestPosting::ledgerNotOpen() {
    LedgerSet set;
    chart(set, false);
    reviewedVoucher(set, {LedgerSet::line("100202", "1", "0"), LedgerSet::line("200101", "0", "1")});
    const PostingOutcome o = post_period(set.conn(), sys());
    // Without an opened year, posting stops before writing. No balance row is created and no line
    // is flagged, although posting otherwise creates missing rows.
    QCOMPARE(o.result, PostingOutcome::LedgerNotOpen);
    QCOMPARE(o.message, QStringLiteral("总帐没有打开"));
    QCOMPARE(o.caption, QStringLiteral("错误信息"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from accountcount")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 0);
}

void TestPosting::failedBalanceWriteRollsBack() {
    LedgerSet set;
    chart(set);
    reviewedVoucher(set, {LedgerSet::line("10020101", "8", "0"), LedgerSet::line("200101", "0", "8")});
    // The level-1 row fails after its children were written.
    testengine::failWrites(set.conn(), QStringLiteral("fail_top"), QStringLiteral("accountcount"),
                           QStringLiteral("update"), QStringLiteral("old.itembm = '1002'"));
    // With the update of 1002's row failing, the posting reports the generic failure. The writes
    // already made to 10020101 and 100201 are undone along with the posted flags.
    const PostingOutcome o = post_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::Failed);
    QCOMPARE(o.message, QStringLiteral("登帐失败"));
    QCOMPARE(o.caption, QStringLiteral("错误信息"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from accountcount where jf3 <> 0 or df3 <> 0")), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 0);
    testengine::stopFailing(set.conn(), QStringLiteral("fail_top"), QStringLiteral("accountcount"));
    // Once the failing write is removed, the same lines post normally, and 8.00 reaches 1002 as
    // 800.
    QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), 800);
}

void TestPosting::totalsAndUnpostingBack() {
    LedgerSet set;
    chart(set);
    // Earlier months' figures, which un-posting March must leave alone.
    set.conn().exec(QStringLiteral("update accountcount set jf2 = 4400, df2 = 1100, ncye = 123456"));
    reviewedVoucher(set,
                    {foreignLine("10020101", "71.00", "0", "10"), LedgerSet::line("200101", "0", "71.00")});
    // Two debit lines to the same account in one voucher, plus a credit line carrying a foreign
    // amount of 0.04.
    reviewedVoucher(set, {LedgerSet::line("6601", "0.10", "0"), LedgerSet::line("6601", "0.20", "0"),
                          foreignLine("100202", "0", "0.30", "0.04")});
    // Negative amounts post as given and lower the debit total by 500 cents.
    reviewedVoucher(set, {LedgerSet::line("100202", "-5", "0"), LedgerSet::line("200101", "0", "-5")});
    // 2 + 3 + 2 = 7 lines.
    QCOMPARE(post_period(set.conn(), sys()).lines, 7);

    const QString posted =
        QStringLiteral("select coalesce(sum(%1), 0) from account where jzbz = 1 and kjyf = 3");
    // The level-1 month totals must equal the sums of the posted lines' own amounts.
    QCOMPARE(monthColumnSum(set, QStringLiteral("jf3")), set.count(posted.arg(QStringLiteral("jfje"))));
    QCOMPARE(monthColumnSum(set, QStringLiteral("df3")), set.count(posted.arg(QStringLiteral("dfje"))));
    // 7100 + 10 + 20 − 500 = 6630 cents.
    QCOMPARE(monthColumnSum(set, QStringLiteral("jf3")), 7100 + 30 - 500);
    // Foreign amounts by the line's side: a debit line's into the foreign
    // debit, a credit line's into the foreign credit.
    QCOMPARE(monthColumnSum(set, QStringLiteral("wbjf3")), 1000);
    // The 0.04 on 100202's credit line goes into wbdf3 as 4.
    QCOMPARE(monthColumnSum(set, QStringLiteral("wbdf3")), 4);
    QCOMPARE(set.balance(QStringLiteral("100202"), QStringLiteral("wbdf3")), 4);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("wbjf3")), 1000);

    // Un-posting subtracts every posted line of the period back out, clears the posted flags and
    // reports how many lines it took back.
    const PostingOutcome o = unpost_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::Done);
    QCOMPARE(o.message, QStringLiteral("反登帐成功    "));
    QCOMPARE(o.lines, 7);
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from accountcount where jf3 <> 0 or df3 <> 0 or wbjf3 <> 0 "
                                 "or wbdf3 <> 0")),
        0);
    // Rows created by posting stay, holding zeros.
    QCOMPARE(set.balance(QStringLiteral("6601"), QStringLiteral("jf3")), 0);
    // The six rows opened with the year keep their earlier-month figures. 6601's row never had
    // them, so it is not among the six.
    QCOMPARE(set.count(QStringLiteral("select count(*) from accountcount where jf2 = 4400 and df2 = 1100 "
                                      "and ncye = 123456")),
             6);
    // All 7 lines lose the posted flag and the posting operator's name, and they keep their review
    // flag.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where jzbz = 0 and jz = '' and fhbz = 1")), 7);
}

void TestPosting::unpostRefusals() {
    LedgerSet set;
    chart(set, false);
    // With no posted line, un-posting reports NothingToDo under a prompt caption. This is found
    // before the ledger-open check, since the year is not open here either.
    PostingOutcome o = unpost_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::NothingToDo);
    QCOMPARE(o.message, QStringLiteral("没有找到要反登帐的凭证    "));
    QCOMPARE(o.caption, QStringLiteral("提示信息"));
    reviewedVoucher(set, {LedgerSet::line("100202", "1", "0"), LedgerSet::line("200101", "0", "1")});
    // The lines are flagged posted directly, with no balance rows, so that un-posting reaches the
    // ledger-open check.
    set.conn().exec(QStringLiteral("update account set jzbz = 1"));
    o = unpost_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::LedgerNotOpen);
    QCOMPARE(o.message, QStringLiteral("总帐没有打开"));
    // This refusal does not ask the caller to close the window.
    QVERIFY(!o.closeWindow);
    // Both lines stay flagged.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 2);
}

void TestPosting::unpostFailureRollsBack() {
    LedgerSet set;
    chart(set);
    reviewedVoucher(set, {LedgerSet::line("100202", "3", "0"), LedgerSet::line("200101", "0", "3")});
    QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
    testengine::failWrites(set.conn(), QStringLiteral("fail_zero"), QStringLiteral("accountcount"),
                           QStringLiteral("update"), QStringLiteral("old.itembm = '2001'"));
    // The update of 2001's row fails partway through un-posting. Everything rolls back, so both
    // lines stay posted and 1002 keeps its 300 cents.
    const PostingOutcome o = unpost_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::Failed);
    // The un-posting failure message ends in three spaces, which is not the same text as the
    // posting failure message.
    QCOMPARE(o.message, QStringLiteral("登帐失败   "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 2);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), 300);
}

void TestPosting::twoConnectionsPostEachLineOnce() {
    LedgerSet set;
    chart(set);
    set.conn().beginTransaction();
    // 200 vouchers of two lines each, debiting 1.00 to 10020101 and crediting 1.00 to 200101, for
    // 400 lines in all.
    for (int n = 1; n <= 200; ++n)
        for (int fl = 1; fl <= 2; ++fl)
            set.conn().exec(
                QStringLiteral(
                    "insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, zd, fhbz, fh) "
                    "values (2024, 3, ?, ?, ?, ?, ?, '李四', 1, '王五')"),
                {n, fl, fl == 1 ? "10020101" : "200101", fl == 1 ? 100 : 0, fl == 1 ? 0 : 100});
    set.conn().commit();
    // Each thread opens its own connection from this connection string.
    const QString cs = set.conn().connectionString();
    // The login state is copied once before the threads start, and both threads read only this
    // copy.
    const SysPublic state = sys();
    PostingOutcome outcomes[2];
    auto poster = [&](int which) {
        db::Connection c(cs);
        c.open();
        outcomes[which] = post_period(c, state);
    };
    std::unique_ptr<QThread> a(QThread::create(poster, 0));
    std::unique_ptr<QThread> b(QThread::create(poster, 1));
    a->start();
    b->start();
    // Each thread is given up to 30 seconds to finish.
    QVERIFY(a->wait(30000));
    QVERIFY(b->wait(30000));
    // One posts everything, the other finds nothing left; neither fails.
    for (const PostingOutcome& o : outcomes)
        QVERIFY(o.result == PostingOutcome::Done || o.result == PostingOutcome::NothingToDo);
    // The two runs together posted 400 lines. A line posted twice would push 1002's jf3 above 200
    // × 100 = 20000.
    QCOMPARE(outcomes[0].lines + outcomes[1].lines, 400);
    QCOMPARE(set.balance(QStringLiteral("1002"), QStringLiteral("jf3")), 200 * 100);
    QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("df3")), 200 * 100);
}

void TestPosting::aPostingOfManyLinesKeepsTheStatistics_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("gathered");
    // 1000 lines is the threshold: 999 lines leave the statistics ungathered, and 1000 gather
    // them.
    QTest::newRow("999 lines") << 999 << false;
    QTest::newRow("1,000 lines") << 1000 << true;
}

// The embedded engine plans by guesses until statistics are gathered; a
// posting of many lines gathers them before its commit, a small one costs
// nothing. A server gathers its own.
void TestPosting::aPostingOfManyLinesKeepsTheStatistics() {
    QFETCH(int, lines);
    QFETCH(bool, gathered);
    LedgerSet set;
    chart(set);
    set.conn().beginTransaction();
    // Lines alternate between a 1.00 debit and a 1.00 credit on the same leaf, two per voucher
    // number 1 + i / 2.
    for (int i = 0; i < lines; ++i)
        set.conn().exec(
            QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, zd, fhbz, fh) "
                           "values (2024, 3, ?, ?, '10020101', ?, ?, '李四', 1, '王五')"),
            {1 + i / 2, 1 + i % 2, i % 2 ? 0 : 100, i % 2 ? 100 : 0});
    set.conn().commit();
    const PostingOutcome o = post_period(set.conn(), sys());
    QCOMPARE(o.result, PostingOutcome::Done);
    QCOMPARE(o.lines, lines);
    // The check applies only to the embedded SQLite engine.
    if (testengine::onPostgres())
        return;
    // sqlite_stat1 is absent until statistics are first gathered, so its existence is tested
    // before its rows are counted.
    const bool statistics =
        set.count(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")) > 0 &&
        set.count(QStringLiteral("select count(*) from sqlite_stat1 where tbl = 'account'")) > 0;
    QCOMPARE(statistics, gathered);
}

// Generates main(), which runs every private slot of TestPosting. The slots defined below are
// declared in the class, so they run as well.
QTEST_GUILESS_MAIN(TestPosting)
#include "test_posting.moc"

// Another desktop closed March while this one stayed logged in to it:
// neither posting nor un-posting writes into the closed month.
void TestPosting::periodClosedElsewhereRefusesPosting() {
    LedgerSet set;
    chart(set);
    reviewedVoucher(set, {LedgerSet::line("100202", "5", "0"), LedgerSet::line("200101", "0", "5")});
    // Moves the set's current month to 4 while the login state still holds month 3.
    set.conn().exec(QStringLiteral("update ztxx set kjyf = 4"));
    const PostingOutcome o = post_period(set.conn(), sys());
    // Posting fails with a message asking the operator to log in again, and nothing is flagged or
    // summed.
    QCOMPARE(o.result, PostingOutcome::Failed);
    QCOMPARE(o.message, QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 0);
    QCOMPARE(monthColumnSum(set, QStringLiteral("jf3")), 0);

    set.conn().exec(QStringLiteral("update ztxx set kjyf = 3"));
    // With the month back at 3, posting succeeds.
    QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
    set.conn().exec(QStringLiteral("update ztxx set kjyf = 4"));
    // With the month moved away again, un-posting is refused the same way and both lines stay
    // posted.
    QCOMPARE(unpost_period(set.conn(), sys()).message,
             QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jzbz = 1")), 2);
}

// The administrator opened the posting window; then an operator with only
// the entry right logged in. Whatever window is still open, the rules go
// by the rights of the login state: nothing is reviewed, posted or undone
// in that operator's name.
void TestPosting::rulesNeedTheRightOfTheLogin() {
    LedgerSet set;
    chart(set);
    reviewedVoucher(set, {LedgerSet::line("10020101", "10", "0"), LedgerSet::line("200101", "0", "10")});
    // A second voucher left unreviewed, for the review calls below.
    const quint16 open =
        set.saveVoucherAs(QStringLiteral("李四"), kMarch,
                          {LedgerSet::line("100202", "5", "0"), LedgerSet::line("200101", "0", "5")});
    // A copy of the login state with a different operator name and, through rights, only the entry
    // right.
    SysPublic clerk = sys();
    clerk.operator_name = QStringLiteral("录入员");
    clerk.opt_same_reviewer = 1;
    // rights is a bitmask in which the right numbered n is bit n − 1.
    clerk.rights = 1u << (right_flag::entry - 1);
    // Snapshots each line's review and posted flags as fhbz × 10 + jzbz, plus every balance row's
    // jf3. This shows whether any refused call changed anything.
    const auto state = [&] {
        return testengine::column(set.conn(),
                                  QStringLiteral("select fhbz * 10 + jzbz from account order by id")) +
               testengine::column(set.conn(), QStringLiteral("select jf3 from accountcount order by itembm"));
    };
    const QStringList before = state();
    // batch_review takes line ids. Here it gets the first line id of the unreviewed voucher.
    const QList<qint64> ids{set.count(QStringLiteral("select min(id) from account where pzbh = ?"), {open})};
    Voucher v(set.conn(), clerk);
    QVERIFY(v.load({2024, 3, open}));
    // Five operations run under the clerk's state, and each must return the same refusal message.
    const QStringList refusals{post_period(set.conn(), clerk).message,
                               unpost_period(set.conn(), clerk).message,
                               batch_review(set.conn(), clerk, ids).message,
                               unreview_period(set.conn(), clerk).message, v.review_pz(false).message};
    QCOMPARE(refusals, QStringList(refusals.size(), QStringLiteral("您没有使用授权！  ")));
    QCOMPARE(state(), before);

    clerk.rights |= 1u << (right_flag::posting - 1);
    // Adding the posting right alone lets post_period run. Only the reviewed voucher's two lines
    // post, and they are recorded under the clerk's name.
    QCOMPARE(post_period(set.conn(), clerk).result, PostingOutcome::Done);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where jz = '录入员'")), 2);
}
