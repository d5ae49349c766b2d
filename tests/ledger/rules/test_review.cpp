// Batch review and un-review on a real set: who may review what, a list
// that went stale while open, and the un-review of the current period.

#include "ledger/rules/review.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QTest>

using namespace ledger;
namespace rt = ledger::review_text;

namespace {

// kMarch is the date each test voucher gets unless one is passed. It lies in the month that
// reviewList reads and that unreview_period treats as current; the April voucher in
// unreviewCurrentPeriod is left alone.
const QDate kMarch(2024, 3, 10);

void chart(LedgerSet& set) {
    // Two accounts are enough for voucherBy's lines. Any other code would not be in the chart.
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
    set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
}

// Saves a balanced voucher as `preparer` and returns its number. The voucher has 10 on the debit
// of 1002 and 10 on the credit of 2001. Each voucher therefore stores exactly two account rows,
// which is why every count in these tests comes in pairs.
quint16 voucherBy(LedgerSet& set, const QString& preparer, const QDate& date = kMarch) {
    return set.saveVoucherAs(preparer, date,
                             {LedgerSet::line("1002", "10", "0"), LedgerSet::line("2001", "0", "10")});
}

// The ids of the review list of March: unposted lines, reviewed ones too.
QList<qint64> reviewList(LedgerSet& set) {
    QList<qint64> ids;
    db::Query q(&set.conn());
    // fhbz <= 1 with jzbz = 0 keeps lines that are already reviewed but not posted, so
    // batch_review must tell them apart itself. The order follows voucher number, then line.
    q.setSql(
        QStringLiteral("select id from account where jzbz = 0 and fhbz <= 1 and kjnf = 2024 and kjyf = 3 "
                       "order by kjnf, kjyf, pzbh, pzfl"));
    q.open();
    // Ids are read once, so the list is a snapshot. Changes made after this call are invisible to
    // it, which is what staleListCannotHalfReview relies on.
    for (q.first(); !q.eof(); q.next())
        ids << q.asInt64(QStringLiteral("id"));
    return ids;
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT
private slots:
    void ownVouchersOnlyChangesNothing();
    void mixedPreparersReviewsOthersOnly();
    void ownVouchersWithTheOption();
    void reviewedLinesKeepTheirReviewer();
    void staleListCannotHalfReview();
    void failedBatchReviewRollsBack();
    void unreviewCurrentPeriod();
    void unreviewAllPosted();
    void unreviewFailureChangesNothing();
    void monthBeforeOpening_data();
    void monthBeforeOpening();
};

// Both vouchers have the same preparer as the operator that batch_review writes as reviewer. Every
// line is therefore skipped: nothing is reviewed, ownSkipped is set, and the refusal text comes
// back in message.
void TestReview::ownVouchersOnlyChangesNothing() {
    LedgerSet set;
    chart(set);
    voucherBy(set, QStringLiteral("张三"));
    voucherBy(set, QStringLiteral("张三"));
    const ReviewOutcome o = batch_review(set.conn(), sys(), reviewList(set));
    QCOMPARE(o.linesReviewed, 0);
    QVERIFY(o.ownSkipped);
    QCOMPARE(o.message, QStringLiteral("制证、审核不能是同一个人！  "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 0);
}

// Only the other preparer's voucher is reviewed, giving two lines. ownSkipped is still reported
// because the operator's own voucher was passed over.
void TestReview::mixedPreparersReviewsOthersOnly() {
    LedgerSet set;
    chart(set);
    voucherBy(set, QStringLiteral("张三"));
    const quint16 other = voucherBy(set, QStringLiteral("李四"));
    const ReviewOutcome o = batch_review(set.conn(), sys(), reviewList(set));
    QCOMPARE(o.linesReviewed, 2);
    QVERIFY(o.ownSkipped);
    // The reviewed lines of the other preparer's voucher carry the reviewing operator's name in
    // fh. The total count below shows that the operator's own voucher stayed unreviewed.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where fhbz = 1 and fh = '张三' and pzbh = ?"),
                  {other}),
        2);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 2);
}

void TestReview::ownVouchersWithTheOption() {
    LedgerSet set;
    chart(set);
    voucherBy(set, QStringLiteral("张三"));
    // With opt_same_reviewer set to 1, the same-person rule no longer applies. The operator's own
    // two lines are reviewed, nothing is reported as skipped, and no message is given.
    sys().opt_same_reviewer = 1;
    const ReviewOutcome o = batch_review(set.conn(), sys(), reviewList(set));
    QCOMPARE(o.linesReviewed, 2);
    QVERIFY(!o.ownSkipped);
    QVERIFY(o.message.isEmpty());
}

void TestReview::reviewedLinesKeepTheirReviewer() {
    LedgerSet set;
    chart(set);
    const quint16 first = voucherBy(set, QStringLiteral("李四"));
    voucherBy(set, QStringLiteral("李四"));
    // The first voucher is marked reviewed by a third name before the list is read. The list still
    // holds its two ids because reviewList takes fhbz <= 1.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '王五' where pzbh = ?"), {first});
    // Of the four listed lines, only the two unreviewed ones are counted. The first voucher keeps
    // the name it had, so there are two rows per reviewer afterwards.
    const ReviewOutcome o = batch_review(set.conn(), sys(), reviewList(set));
    QCOMPARE(o.linesReviewed, 2);
    QVERIFY(!o.ownSkipped);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fh = '王五'")), 2);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fh = '张三'")), 2);
}

void TestReview::staleListCannotHalfReview() {
    LedgerSet set;
    chart(set);
    const quint16 posted = voucherBy(set, QStringLiteral("李四"));
    const quint16 resaved = voucherBy(set, QStringLiteral("李四"));
    const quint16 untouched = voucherBy(set, QStringLiteral("李四"));
    // The list is read while all three vouchers are still unreviewed, so it holds six ids: two per
    // voucher.
    const QList<qint64> list = reviewList(set);
    // While the list was open: one voucher reviewed and posted elsewhere,
    // one changed and saved again by its preparer.
    set.conn().exec(
        QStringLiteral("update account set fhbz = 1, fh = '王五', jzbz = 1, jz = '王五' where pzbh = ?"),
        {posted});
    {
        // The resave has to run as the voucher's own preparer. A save of another preparer's
        // voucher is refused unless opt_edit_others is set.
        SysPublic preparer = sys();
        preparer.operator_name = QStringLiteral("李四");
        Voucher v(set.conn(), preparer);
        QVERIFY(v.load({2024, 3, resaved}));
        // Adding a balanced 5/5 pair makes the stored voucher four lines. Its rows no longer match
        // the ids the open list holds.
        v.lines.push_back(LedgerSet::line("1002", "5", "0"));
        v.lines.push_back(LedgerSet::line("2001", "0", "5"));
        QVERIFY(v.save_pz([](const QString&) { return true; }).ok);
    }
    // Only the untouched voucher is reviewed. Its two lines are counted, while the lines of the
    // posted and the resaved vouchers are reported in linesChanged and listOutOfDate instead.
    const ReviewOutcome o = batch_review(set.conn(), sys(), list);
    QCOMPARE(o.linesReviewed, 2);
    QVERIFY(!o.ownSkipped);
    // The lines of both vouchers changed meanwhile, and the operator is told.
    QCOMPARE(o.linesChanged, 4);
    QCOMPARE(
        o.listOutOfDate,
        QStringLiteral("列表中的凭证已被其他操作员修改、删除或重排凭证号，列表已重新读取，请核对后再操作。"));
    QVERIFY(o.message.isEmpty());
    // The voucher posted elsewhere keeps the reviewer that was written there. batch_review does
    // not overwrite it with the operator's name.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where fh = '王五' and pzbh = ?"), {posted}),
        2);
    // No line of the resaved voucher is reviewed, not even the two that existed when the list was
    // read. A voucher is reviewed whole or not at all.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1 and pzbh = ?"), {resaved}),
             0);
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where fh = '张三' and pzbh = ?"), {untouched}),
        2);
}

void TestReview::failedBatchReviewRollsBack() {
    LedgerSet set;
    chart(set);
    voucherBy(set, QStringLiteral("李四"));
    const quint16 second = voucherBy(set, QStringLiteral("李四"));
    // Any update of an account row of the second voucher now fails in the database. The first
    // voucher's lines are updated before it in list order.
    testengine::failWrites(set.conn(), QStringLiteral("fail_review"), QStringLiteral("account"),
                           QStringLiteral("update"), QStringLiteral("old.pzbh = %1").arg(second));
    // The failure surfaces as db::Error, not as an outcome.
    QVERIFY_THROWS_EXCEPTION(db::Error, batch_review(set.conn(), sys(), reviewList(set)));
    // No line is reviewed, including the first voucher's, which had already been written. The
    // batch runs in one transaction that is rolled back, and none is left open afterwards.
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 0);
    QVERIFY(!set.conn().inTransaction());
}

void TestReview::unreviewCurrentPeriod() {
    LedgerSet set;
    chart(set);
    const quint16 a = voucherBy(set, QStringLiteral("李四"));
    const quint16 b = voucherBy(set, QStringLiteral("李四"));
    voucherBy(set, QStringLiteral("李四"), QDate(2024, 4, 1));
    // Every line of all three vouchers is marked reviewed: four rows in March and two in April.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '张三'"));
    // Voucher b is also posted, which puts its lines out of reach of unreview_period.
    set.conn().exec(QStringLiteral("update account set jzbz = 1, jz = '张三' where kjyf = 3 and pzbh = ?"),
                    {b});
    // Only the unposted reviewed lines of March are un-reviewed: voucher a's two rows.
    // linesReviewed reports that count, and fh is cleared to an empty string along with fhbz.
    const ReviewOutcome o = unreview_period(set.conn(), sys());
    QVERIFY(o.ok);
    QCOMPARE(o.message, QStringLiteral("反复核完成！   "));
    QCOMPARE(o.linesReviewed, 2);
    QCOMPARE(
        set.count(QStringLiteral(
                      "select count(*) from account where fhbz = 0 and fh = '' and kjyf = 3 and pzbh = ?"),
                  {a}),
        2);
    // Posted lines and other months keep their review.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from account where fhbz = 1 and kjyf = 3 and pzbh = ?"),
                  {b}),
        2);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1 and kjyf = 4")), 2);
    // A successful unreview writes exactly one sjlog row under the operator's name.
    QCOMPARE(
        set.count(QStringLiteral("select count(*) from sjlog where title = '完成反复核' and czy = '张三'")),
        1);
}

void TestReview::unreviewAllPosted() {
    LedgerSet set;
    chart(set);
    voucherBy(set, QStringLiteral("李四"));
    // Every line is both reviewed and posted, so there is nothing unreview_period may touch.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '张三', jzbz = 1"));
    const ReviewOutcome o = unreview_period(set.conn(), sys());
    // The refusal comes back as an outcome with ok false. No line changes and no sjlog row is
    // written.
    QVERIFY(!o.ok);
    QCOMPARE(o.message, QStringLiteral("如果凭证已登帐，请先进行反登帐操作！"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 2);
    QCOMPARE(set.count(QStringLiteral("select count(*) from sjlog")), 0);
}

void TestReview::unreviewFailureChangesNothing() {
    LedgerSet set;
    chart(set);
    voucherBy(set, QStringLiteral("李四"));
    voucherBy(set, QStringLiteral("李四"));
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '张三'"));
    // Only the update that clears the second voucher's lines fails. The first voucher's lines
    // would be cleared before it.
    testengine::failWrites(set.conn(), QStringLiteral("fail_last"), QStringLiteral("account"),
                           QStringLiteral("update"), QStringLiteral("old.pzbh = 2 and new.fhbz = 0"));
    // Unlike batch_review, unreview_period reports the database failure as an outcome rather than
    // throwing. All four lines stay reviewed and no log row is written, so the update and the log
    // are one unit.
    const ReviewOutcome o = unreview_period(set.conn(), sys());
    QVERIFY(!o.ok);
    QCOMPARE(o.message, QStringLiteral("反复核失败！     "));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where fhbz = 1")), 4);
    QCOMPARE(set.count(QStringLiteral("select count(*) from sjlog")), 0);
}

void TestReview::monthBeforeOpening_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("refused");
    // Each row gives a period and whether it falls before an opening of March 2024.
    QTest::newRow("year before") << 2023 << 12 << true;
    QTest::newRow("month before") << 2024 << 2 << true;
    QTest::newRow("opening month") << 2024 << 3 << false;
    // January 2025 is not refused even though month 1 is below opening month 3. The year is
    // compared first, and only within the opening year does the month decide.
    QTest::newRow("later year, earlier month") << 2025 << 1 << false;
}

void TestReview::monthBeforeOpening() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, refused);
    // A SysPublic built here, not sys(), so that only the two opening fields set below matter.
    SysPublic s;
    s.open_year = 2024;
    s.open_month = 3;
    QCOMPARE(month_before_opening(s, year, month), refused);
}

QTEST_GUILESS_MAIN(TestReview)
#include "test_review.moc"
