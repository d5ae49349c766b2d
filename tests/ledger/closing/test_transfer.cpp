// The profit-and-loss transfer on a real set: its lines in order for a
// profit and a loss, its refusals, the profit account, the one-per-month
// rule of the voucher save, and the whole month-end road: transfer, save,
// review, post, and closing without the question about untransferred
// accounts. Then renumbering a month with gaps.

#include "ledger/closing/closing.h"
#include "ledger/closing/transfer.h"
#include "ledger/engine/reportfunctions.h"
#include "ledger/rules/generatedvouchers.h"
#include "ledger/rules/posting.h"
#include "ledger/rules/renumber.h"
#include "ledger/rules/splitrows.h"
#include "ledger/rules/voucher.h"
#include "platform/db/statement.h"
#include "tests/ledger/closing/closingset.h"
#include "tests/testengine.h"

#include <QTest>

using namespace ledger;
namespace tt = ledger::transfer_text;

namespace {

// Date of every voucher that save() builds: March 2024, the month a default ClosingSet is open in.
const QDate kMarch(2024, 3, 20);

// Bank, the profit account, a revenue with two detail accounts and an
// expense.
void accounts(ClosingSet& set) {
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"), 1, 1);
    set.account(QStringLiteral("3131"), QStringLiteral("本年利润"), 3, 0);
    set.account(QStringLiteral("5001"), QStringLiteral("主营业务收入"), 5, 0);
    set.account(QStringLiteral("500101"), QStringLiteral("产品销售"), 5, 0);
    set.account(QStringLiteral("500102"), QStringLiteral("劳务"), 5, 0);
    // 500101 and 500102 start with 5001, which is what chart's update relies on when it also books
    // each line on the four-character parent.
    set.account(QStringLiteral("5101"), QStringLiteral("管理费用"), 5, 1);
}

// The accounts with their balance rows and March's lines posted into them.
void chart(ClosingSet& set, const char* revenue, const char* expense) {
    accounts(set);
    set.openYear(2024);
    // Adds a line to voucher 1 of March, then adds the same amounts to month 3 of the account's
    // balance row and its four-character parent. For 1002 both codes are equal, so the in list
    // matches one row and the amount is added once.
    const auto post = [&](const char* code, const char* debit, const char* credit) {
        set.line(2024, 3, 1, QString::fromLatin1(code), debit, credit);
        set.conn().exec(QStringLiteral("update accountcount set jf3 = jf3 + ?, df3 = df3 + ? "
                                       "where kjnf = 2024 and itembm in (?, ?)"),
                        {QVariant::fromValue(yuan(debit)), QVariant::fromValue(yuan(credit)),
                         QString::fromLatin1(code), QString::fromLatin1(code).left(4)});
    };
    // The four lines balance. With revenue 1000 and expense 600, the bank ends with 400 net debit,
    // 500101 and 5001 with 1000 credit, and 5101 with 600 debit.
    post("1002", revenue, "0");
    post("500101", "0", revenue);
    post("5101", expense, "0");
    post("1002", "0", expense);
}

// "code:debit/credit" per line.
QStringList described(const std::vector<VoucherLine>& lines) {
    QStringList out;
    for (const VoucherLine& l : lines)
        out << l.itembm + QLatin1Char(':') + l.jfje.toString() + QLatin1Char('/') + l.dfje.toString();
    return out;
}

// Saves the lines as a new voucher dated kMarch, accepting every confirmation the save asks for.
// It returns the new voucher's number only when the save both succeeded and wrote something,
// otherwise 0; the full outcome is copied out when asked for.
quint16 save(ClosingSet& set, const std::vector<VoucherLine>& lines, VoucherOutcome* outcome = nullptr) {
    Voucher v(set.conn());
    v.header.date = kMarch;
    v.startNew();
    v.lines = lines;
    const VoucherOutcome o = v.save_pz([](const QString&) { return true; });
    if (outcome)
        *outcome = o;
    return o.ok && o.written ? v.header.number : 0;
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void linesInOrder_data();
    void linesInOrder();
    void eachLineIsTheClosingBalanceOfItsAccount();
    void refusals_data();
    void refusals();
    void profitAccount_data();
    void profitAccount();
    void withoutAProfitAccountTheSaveRefuses();
    void oneTransferVoucherAMonth();
    void postedTransferEmptiesTheProfitAndLossAccounts();
    void renumbering_data();
    void renumbering();
    void renumberingKeepsWhatItDoesNotRenumber();
    void renumberingTheOpeningJanuaryKeepsTheCashFlowInitialValues();
    void failedRenumberingChangesNothing();
    void renumberingNumbersBelowOne();
};

void TestTransfer::linesInOrder_data() {
    QTest::addColumn<QString>("revenue");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<QString>("otherSide"); // a debit on the second revenue account
    QTest::addColumn<QStringList>("lines");
    // Profit: revenue 1000 is closed by a debit and expense 600 by a credit. The difference of 400
    // is credited to 3131, and that profit line comes first.
    QTest::newRow("profit") << "1000"
                            << "600"
                            << "0"
                            << QStringList{"3131:0.00/400.00", "500101:1000.00/0.00", "5101:0.00/600.00"};
    // Loss: revenue 600 against expense 1000 leaves 400 debited to 3131.
    QTest::newRow("loss") << "600"
                          << "1000"
                          << "0"
                          << QStringList{"3131:400.00/0.00", "500101:600.00/0.00", "5101:0.00/1000.00"};
    QTest::newRow("exactly even: no profit line")
        << "500"
        << "500"
        << "0" << QStringList{"500101:500.00/0.00", "5101:0.00/500.00"};
    // A debit of 50 on 500102 gives that account a debit balance. Its line is -50 on the debit
    // side, and the profit falls to 1000 - 50 - 600 = 350.
    QTest::newRow("revenue in debit: a negative line on its side")
        << "1000"
        << "600"
        << "50"
        << QStringList{"3131:0.00/350.00", "500101:1000.00/0.00", "500102:-50.00/0.00", "5101:0.00/600.00"};
}

void TestTransfer::linesInOrder() {
    QFETCH(QString, revenue);
    QFETCH(QString, expense);
    QFETCH(QString, otherSide);
    ClosingSet set;
    chart(set, qPrintable(revenue), qPrintable(expense));
    // Sets 500102's month-3 debit to otherSide, which is zero in every row but the last.
    set.conn().exec(QStringLiteral("update accountcount set jf3 = ? where itembm = '500102'"),
                    {QVariant::fromValue(yuan(qPrintable(otherSide)))});
    const TransferOutcome o = prepare_profit_transfer(set.conn(), sys());
    QVERIFY(o.message.isEmpty());
    QTEST(described(o.lines), "lines");
    // Each line carries the transfer summary and the source tag sys_jzsy. That tag is what
    // generated_voucher_exists and the save's one-per-month check look for.
    for (const VoucherLine& l : o.lines) {
        QCOMPARE(l.pzzy, QStringLiteral("结转本年利润"));
        QCOMPARE(l.pzly, QStringLiteral("sys_jzsy"));
    }
    // An operator without the entry right (a window left open from an
    // earlier login) prepares nothing.
    SysPublic clerk = sys();
    // Rights are bit flags, with right n at bit n - 1; clearing the entry bit leaves a copy of the
    // operator without entry rights.
    clerk.rights &= ~(1u << (right_flag::entry - 1));
    const TransferOutcome refused = prepare_profit_transfer(set.conn(), clerk);
    QCOMPARE(refused.message, QStringLiteral("您没有使用授权！  "));
    QVERIFY(refused.lines.empty());
}

// Each line is its account's closing balance of the month as the report
// function 期末余额 gives it: the year's opening, what was entered before
// the set's first month and every month up to this one, on the account's
// side. An account with a balance row of another year only, or none, has
// no line.
void TestTransfer::eachLineIsTheClosingBalanceOfItsAccount() {
    ClosingSet set;
    accounts(set);
    set.account(QStringLiteral("510101"), QStringLiteral("工资"), 5, 1);
    set.account(QStringLiteral("510102"), QStringLiteral("办公"), 5, 1);
    set.account(QStringLiteral("5201"), QStringLiteral("营业外收入"), 5, 0);
    // 5001 has detail accounts below it and gets no line despite its ncye of 9999.
    set.balanceRow(QStringLiteral("5001"), 2024, {{"ncye", "9999"}});
    // 500101: 10 + 5 + 100 - 20 + 300 = 395 on its credit side. The 999 of month 4 is beyond March
    // and does not count.
    set.balanceRow(
        QStringLiteral("500101"), 2024,
        {{"ncye", "10"}, {"ljdf", "5"}, {"df1", "100"}, {"jf2", "20"}, {"df3", "300"}, {"df4", "999"}});
    // Only a 2023 row, so 500102 has no balance in 2024 and no line.
    set.balanceRow(QStringLiteral("500102"), 2023, {{"ncye", "70"}, {"df3", "70"}});
    // 510101: 1 + 50 + 60 - 5 = 106 on its debit side. 510102 nets 7 - 7 = 0 and 5201 has no row,
    // so neither gets a line. The profit is 395 - 106 = 289, credited to 3131.
    set.balanceRow(QStringLiteral("510101"), 2024,
                   {{"ljjf", "1"}, {"jf1", "50"}, {"jf3", "60"}, {"df3", "5"}});
    set.balanceRow(QStringLiteral("510102"), 2024, {{"jf3", "7"}, {"df3", "7"}});
    const TransferOutcome o = prepare_profit_transfer(set.conn(), sys());
    QVERIFY(o.message.isEmpty());
    QCOMPARE(described(o.lines),
             (QStringList{"3131:0.00/289.00", "500101:395.00/0.00", "510101:0.00/106.00"}));
    // Only one side of each line is non-zero, so debit plus credit is the line's amount, checked
    // against 期末余额 for months 3 to 3.
    for (const VoucherLine& l : o.lines)
        if (l.itembm != QLatin1String("3131"))
            QCOMPARE(l.jfje + l.dfje,
                     report_function_value(set.conn(), l.itembm, 2024, 3, 3, report_function::periodClosing));
}

void TestTransfer::refusals_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::newRow("unposted line") << "unposted" << QStringLiteral("凭证没有全部登帐。   ") << false;
    QTest::newRow("transfer voucher exists")
        << "made" << QStringLiteral("结转凭证已生成过，如有必要删除后再结转。") << false;
    // Only the nothing-to-transfer refusal asks the caller to close its window; the other two
    // leave it open.
    QTest::newRow("nothing to transfer") << "nothing" << QStringLiteral("本月没有要结转的数据。    ") << true;
}

void TestTransfer::refusals() {
    QFETCH(QString, situation);
    ClosingSet set;
    chart(set, "1000", "600");
    if (situation == QLatin1String("unposted"))
        set.line(2024, 3, 2, QStringLiteral("1002"), "1", "0", 0);
    if (situation == QLatin1String("made")) {
        set.line(2024, 3, 2, QStringLiteral("5101"), "1", "0");
        // A second voucher tagged sys_jzsy counts as this month's transfer already made.
        set.conn().exec(QStringLiteral("update account set pzly = 'sys_jzsy' where pzbh = 2"));
    }
    if (situation == QLatin1String("nothing"))
        set.conn().exec(QStringLiteral("update accountcount set jf3 = 0, df3 = 0 where itembm like '5%'"));
    const TransferOutcome o = prepare_profit_transfer(set.conn(), sys());
    QTEST(o.message, "message");
    QTEST(o.closeWindow, "closes");
    QVERIFY(o.lines.empty());
}

void TestTransfer::profitAccount_data() {
    QTest::addColumn<QStringList>("accounts"); // "code name"
    QTest::addColumn<QString>("profit");
    QTest::newRow("none") << QStringList{"4101 盈余公积"} << QString();
    // Neither name contains 本年利润, and 321 is chosen: it sorts after 3131 as text, though it is
    // smaller as a number.
    QTest::newRow("codes compare as text") << QStringList{"3131 利润", "321 利润"} << "321";
    // A name containing 本年利润 wins over the code order of the other two.
    QTest::newRow("by name") << QStringList{"3131 利润", "321 利润", "4103 本年利润"} << "4103";
    QTest::newRow("name inside a longer one") << QStringList{"3103 累计本年利润额"} << "3103";
}

void TestTransfer::profitAccount() {
    QFETCH(QStringList, accounts);
    ClosingSet set;
    for (const QString& a : accounts)
        set.account(a.section(u' ', 0, 0), a.section(u' ', 1), 3, 0);
    QTEST(profit_account(set.conn()), "profit");
}

void TestTransfer::withoutAProfitAccountTheSaveRefuses() {
    ClosingSet set;
    chart(set, "1000", "600");
    // Renames 3131 to 3103 利润分配. No account then fits the profit account rules, and the profit
    // line is prepared with an empty code.
    set.conn().exec(
        QStringLiteral("update iteminfo set itembm = '3103', itemmc = '利润分配' where itembm = '3131'"));
    const TransferOutcome o = prepare_profit_transfer(set.conn(), sys());
    QCOMPARE(described(o.lines).first(), QStringLiteral(":0.00/400.00"));
    // A line without an account is a blank line to the save: it goes, and
    // what is left does not balance.
    VoucherOutcome refused;
    // The save drops the line without an account, leaving 1000 debit against 600 credit. It
    // refuses for imbalance, and no sys_jzsy line is stored.
    QCOMPARE(save(set, o.lines, &refused), quint16(0));
    QCOMPARE(refused.message, QStringLiteral("借方和贷方金额不平"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzly = 'sys_jzsy'")), 0);
}

void TestTransfer::oneTransferVoucherAMonth() {
    ClosingSet set;
    chart(set, "1000", "600");
    const TransferOutcome o = prepare_profit_transfer(set.conn(), sys());
    const quint16 first = save(set, o.lines);
    QVERIFY(first > 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzly = 'sys_jzsy'")), 3);
    QVERIFY(generated_voucher_exists(set.conn(), QStringLiteral("sys_jzsy"), 2024, 3));
    // Passing the voucher's own key excludes it, so a saved transfer does not count against
    // itself; that exclusion is what lets it be edited below.
    QVERIFY(!generated_voucher_exists(set.conn(), QStringLiteral("sys_jzsy"), 2024, 3, {2024, 3, first}));

    // A second one, prepared on another desktop before the first was saved.
    VoucherOutcome refused;
    // The same lines saved again are refused by the save itself with the already-made message. The
    // lines were prepared before the first save, so only the save's own check can stop the second
    // voucher.
    QCOMPARE(save(set, o.lines, &refused), quint16(0));
    QCOMPARE(refused.message, QStringLiteral("结转凭证已生成过，如有必要删除后再结转。"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from account where pzly = 'sys_jzsy'")), 3);

    // The stored one can still be changed and saved.
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, first}));
    v.lines[0].pzzy = QStringLiteral("结转三月利润");
    QVERIFY(v.save_pz([](const QString&) { return true; }).ok);
    // Another month may have its own.
    QVERIFY(!generated_voucher_exists(set.conn(), QStringLiteral("sys_jzsy"), 2024, 4));
    // A typed voucher is not counted.
    QVERIFY(!generated_voucher(QString()));
}

void TestTransfer::postedTransferEmptiesTheProfitAndLossAccounts() {
    ClosingSet set;
    chart(set, "1000", "600");
    QVERIFY(review_month_end(set.conn(), sys()).untransferredProfitAndLoss);
    const TransferOutcome o = prepare_profit_transfer(set.conn(), sys());
    const quint16 n = save(set, o.lines);
    QVERIFY(n > 0);
    // Marks the transfer voucher as reviewed, which the posting then accepts; post_period reports
    // Done.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '李四' where pzbh = ?"), {n});
    QCOMPARE(post_period(set.conn(), sys()).result, PostingOutcome::Done);
    for (const char* code : {"5001", "500101", "500102", "5101"})
        QCOMPARE(report_function_value(set.conn(), QString::fromLatin1(code), 2024, 3, 3,
                                       report_function::periodClosing),
                 Money());
    // The 400 profit moves to 3131 as its closing balance. 5001's 1000 shows as transferred in the
    // month rather than as a balance.
    QCOMPARE(
        report_function_value(set.conn(), QStringLiteral("3131"), 2024, 3, 3, report_function::periodClosing),
        Money::fromUnits(400));
    QCOMPARE(report_function_value(set.conn(), QStringLiteral("5001"), 2024, 3, 3,
                                   report_function::transferInPeriod),
             Money::fromUnits(1000));
    QVERIFY(!review_month_end(set.conn(), sys()).untransferredProfitAndLoss);
    // Nothing is left to transfer, and the month's transfer is made.
    QCOMPARE(prepare_profit_transfer(set.conn(), sys()).message,
             QStringLiteral("结转凭证已生成过，如有必要删除后再结转。"));
}

void TestTransfer::renumbering_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("gapAfter"); // -1: no gap
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("gap after 2") << QList<int>{1, 2, 4, 5} << 2 << QList<int>{1, 2, 3, 4};
    // The gap lies before voucher 1, so first_gap reports 0.
    QTest::newRow("first is 3") << QList<int>{3, 4} << 0 << QList<int>{1, 2};
    QTest::newRow("no gap") << QList<int>{1, 2, 3} << -1 << QList<int>{1, 2, 3};
    QTest::newRow("empty month") << QList<int>{} << -1 << QList<int>{};
    // More vouchers than one statement moves on a server, two gaps.
    QList<int> many, renumbered;
    // Numbers 1 to 120, then 124 to 203 (n + 3), then 206 to 255 (n + 5). The first gap follows
    // 120, and renumbering gives 1 to 250.
    for (int n = 1; n <= 250; ++n) {
        many << (n <= 120 ? n : n + (n <= 200 ? 3 : 5));
        renumbered << n;
    }
    QTest::newRow("250 vouchers") << many << 120 << renumbered;
}

void TestTransfer::renumbering() {
    QFETCH(QList<int>, before);
    QFETCH(int, gapAfter);
    ClosingSet set;
    chart(set, "1", "1");
    // Removes chart's lines so the month holds only the vouchers listed in the row.
    set.conn().exec(QStringLiteral("delete from account"));
    for (int n : before) {
        set.line(2024, 3, n, QStringLiteral("1002"), "1", "0");
        set.line(2024, 3, n, QStringLiteral("5101"), "0", "1");
    }
    const std::optional<int> gap = first_gap(set.conn(), 2024, 3);
    QCOMPARE(gap.value_or(-1), gapAfter);
    // Renumbering runs only when a gap was found. An empty message means success, and without a
    // gap the numbers must stay as they are.
    if (gap)
        QVERIFY(renumber_vouchers(set.conn(), sys()).isEmpty());
    QTEST(set.voucherNumbers(2024, 3), "after");
    QCOMPARE(renumber_text::question(2), QStringLiteral("第2号凭证后出现断号，确认重排凭证吗？"));
}

void TestTransfer::renumberingKeepsWhatItDoesNotRenumber() {
    ClosingSet set;
    chart(set, "1", "1");
    set.conn().exec(QStringLiteral("delete from account"));
    // 2 and 5 of March; April's 1 and 5 stay.
    set.line(2024, 3, 2, QStringLiteral("1002"), "20", "0");
    set.line(2024, 3, 2, QStringLiteral("5101"), "0", "20");
    // Voucher 5 is built unposted, then tagged as a transfer, unreviewed and with xjllcf 1. It
    // checks that those values survive its move to number 2.
    set.line(2024, 3, 5, QStringLiteral("5101"), "50", "0", 0);
    set.line(2024, 3, 5, QStringLiteral("1002"), "0", "50", 0);
    set.conn().exec(
        QStringLiteral("update account set pzly = 'sys_jzsy', fhbz = 0, xjllcf = 1 where pzbh = 5"));
    // April's 1 and 5 keep their numbers: only the open month, March, is renumbered.
    set.line(2024, 4, 1, QStringLiteral("1002"), "4", "0");
    set.line(2024, 4, 5, QStringLiteral("1002"), "4", "0");
    // Split rows for March 2, 5 and 7 and April 5. March 7 has no voucher.
    for (const auto& [month, number, bm] :
         {std::tuple{3, 2, "01"}, std::tuple{3, 5, "02"}, std::tuple{3, 7, "03"}, std::tuple{4, 5, "04"}})
        set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                       "values (2024, ?, ?, ?, 100, 0)"),
                        {month, number, QString::fromLatin1(bm)});

    // Every line by its id, each column but the number.
    const auto lines = [&] {
        QStringList out;
        db::Query q(&set.conn());
        q.setSql(QStringLiteral("select * from account order by id"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            // The number column is matched without regard to case, as drivers may report field
            // names in either case. The id is kept in each row, so the comparison also proves each
            // line kept its id.
            for (int f = 0; f < q.fieldCount(); ++f)
                if (q.fieldName(f).compare(QLatin1String("pzbh"), Qt::CaseInsensitive) != 0)
                    row << q.fieldName(f) + u'=' + q.value(f).toString();
            out << row.join(u' ');
        }
        return out;
    };
    const QStringList before = lines();
    QVERIFY(renumber_vouchers(set.conn(), sys()).isEmpty());
    QCOMPARE(set.voucherNumbers(2024, 3), (QList<int>{1, 2}));
    QCOMPARE(set.voucherNumbers(2024, 4), (QList<int>{1, 5}));
    QCOMPARE(lines(), before);
    const auto line = [&](const char* column, int number, int pzfl) {
        return set.conn()
            .scalar(QStringLiteral(
                        "select %1 from account where kjnf = 2024 and kjyf = 3 and pzbh = ? and pzfl = ?")
                        .arg(QLatin1String(column)),
                    {number, pzfl})
            .toString();
    };
    QCOMPARE(line("itembm", 1, 1), QStringLiteral("1002"));
    // The amount 20 reads back from the column as 2000.
    QCOMPARE(line("jfje", 1, 1), QStringLiteral("2000"));
    QCOMPARE(line("itembm", 2, 1), QStringLiteral("5101"));
    QCOMPARE(line("jzbz", 2, 1), QStringLiteral("0"));
    // Voucher 2's fhbz of 1 now sits on number 1; the unreviewed 0 stays with the old voucher 5,
    // now 2.
    QCOMPARE(line("fhbz", 1, 1), QStringLiteral("1"));
    QCOMPARE(line("pzly", 2, 2), QStringLiteral("sys_jzsy"));
    QCOMPARE(line("xjllcf", 2, 2), QStringLiteral("1"));
    QCOMPARE(QDate::fromString(line("rq", 2, 1).left(10), Qt::ISODate), QDate(2024, 3, 1));
    // The split rows went with their vouchers; the one of no voucher is gone.
    QStringList splits;
    db::Query q(&set.conn());
    q.setSql(QStringLiteral("select kjyf, pzbh, bm from xjll_gzdg order by kjyf, pzbh"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        splits << QStringLiteral("%1/%2 %3")
                      .arg(q.asInt(QStringLiteral("kjyf")))
                      .arg(q.asInt(QStringLiteral("pzbh")))
                      .arg(q.asString(QStringLiteral("bm")));
    // March 2 and 5 moved with their vouchers to 1 and 2. March 7 is deleted and April 5 is
    // untouched.
    QCOMPARE(splits, (QStringList{"3/1 01", "3/2 02", "4/5 04"}));

    // Another desktop closed the month meanwhile.
    set.conn().exec(QStringLiteral("update ztxx set kjyf = 4"));
    QCOMPARE(renumber_vouchers(set.conn(), sys()),
             QStringLiteral("会计期间已被其他操作员改变，请重新登录后再操作。"));
    // An operator without the right renumbers nothing, whatever window is open.
    sys().rights &= ~(1u << (right_flag::review - 1));
    set.conn().exec(QStringLiteral("update ztxx set kjyf = 3"));
    set.conn().exec(
        QStringLiteral("update account set pzbh = 9 where kjnf = 2024 and kjyf = 3 and pzbh = 2"));
    QCOMPARE(renumber_vouchers(set.conn(), sys()), QStringLiteral("您没有使用授权！  "));
    QCOMPARE(set.voucherNumbers(2024, 3), (QList<int>{1, 9}));
}

// The cash-flow initial values are split rows of number 0 in January of the
// opening year: no voucher has that number, and renumbering that month
// keeps them.
void TestTransfer::renumberingTheOpeningJanuaryKeepsTheCashFlowInitialValues() {
    ClosingSet set(2024, 1);
    chart(set, "1", "1");
    set.conn().exec(QStringLiteral("delete from account"));
    set.line(2024, 1, 3, QStringLiteral("1002"), "1", "0");
    set.line(2024, 1, 3, QStringLiteral("5101"), "0", "1");
    // Two split rows of number 0 (the initial values) and one for voucher 3. Renumbering moves
    // voucher 3 to 1 and its split row with it, while the 0 rows stay.
    for (const auto& [number, bm] : {std::pair{0, "01"}, std::pair{0, "02"}, std::pair{3, "03"}})
        set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                       "values (2024, 1, ?, ?, 100, 0)"),
                        {number, QString::fromLatin1(bm)});
    QVERIFY(renumber_vouchers(set.conn(), sys()).isEmpty());
    QCOMPARE(set.voucherNumbers(2024, 1), (QList<int>{1}));
    QStringList splits;
    db::Reader r(set.conn(), QStringLiteral("select pzbh, bm from xjll_gzdg where kjnf = 2024 and kjyf = 1 "
                                            "order by pzbh, bm"));
    while (r.next())
        splits << QStringLiteral("%1 %2").arg(r.integer(0)).arg(r.text(1));
    QCOMPARE(splits, (QStringList{"0 01", "0 02", "1 03"}));
}

void TestTransfer::failedRenumberingChangesNothing() {
    ClosingSet set;
    chart(set, "1", "1");
    set.conn().exec(QStringLiteral("delete from account"));
    // Vouchers 2, 4 and 6 would become 1, 2 and 3, each with one split row.
    for (int n : {2, 4, 6}) {
        set.line(2024, 3, n, QStringLiteral("1002"), "1", "0");
        set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                       "values (2024, 3, ?, '01', 100, 0)"),
                        {n});
    }
    // The second voucher cannot take its new number (whichever way its
    // lines get there).
    testengine::failWrites(set.conn(), QStringLiteral("fail_move"), QStringLiteral("account"),
                           QStringLiteral("update"), QStringLiteral("new.pzbh = 2 and old.pzbh <> 2"));
    testengine::failWrites(set.conn(), QStringLiteral("fail_write"), QStringLiteral("account"),
                           QStringLiteral("insert"), QStringLiteral("new.pzbh = 2"));
    // The engine's error propagates as db::Error. Voucher 2's move to 1 is undone as well: numbers
    // and split rows stay as they were.
    QVERIFY_THROWS_EXCEPTION(db::Error, renumber_vouchers(set.conn(), sys()));
    QCOMPARE(set.voucherNumbers(2024, 3), (QList<int>{2, 4, 6}));
    QCOMPARE(set.count(QStringLiteral("select count(*) from xjll_gzdg where pzbh in (2, 4, 6)")), 3);
}

// A stored number below 1 moves its voucher up to its rank. Voucher by
// voucher, the first move meets the number the second still holds, and the
// renumbering fails with nothing written; on a server each voucher gets its
// rank, its split rows with it (not those of the voucher whose old number
// the first took).
void TestTransfer::renumberingNumbersBelowOne() {
    ClosingSet set;
    chart(set, "1", "1");
    set.conn().exec(QStringLiteral("delete from account"));
    // -10, 1 and 4 rank as 1, 2 and 3, so the first voucher's new number is one the second still
    // holds.
    for (const auto& [number, bm] : {std::pair{-10, "01"}, std::pair{1, "02"}, std::pair{4, "03"}}) {
        set.line(2024, 3, number, QStringLiteral("1002"), "1", "0");
        set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                       "values (2024, 3, ?, ?, 100, 0)"),
                        {number, QString::fromLatin1(bm)});
    }
    const auto splits = [&] {
        QStringList out;
        db::Reader r(set.conn(), QStringLiteral("select pzbh, bm from xjll_gzdg order by bm"));
        while (r.next())
            out << QStringLiteral("%1 %2").arg(r.integer(0)).arg(r.text(1));
        return out;
    };
    // Off Postgres, moving -10 to 1 collides with voucher 1, the renumbering throws, and neither
    // the numbers nor the split rows change.
    if (!testengine::onPostgres()) {
        QVERIFY_THROWS_EXCEPTION(db::Error, renumber_vouchers(set.conn(), sys()));
        QCOMPARE(set.voucherNumbers(2024, 3), (QList<int>{-10, 1, 4}));
        QCOMPARE(splits(), (QStringList{"-10 01", "1 02", "4 03"}));
        return;
    }
    // On Postgres each voucher takes its rank, and each split row follows its own voucher by bm.
    QVERIFY(renumber_vouchers(set.conn(), sys()).isEmpty());
    QCOMPARE(set.voucherNumbers(2024, 3), (QList<int>{1, 2, 3}));
    QCOMPARE(splits(), (QStringList{"1 01", "2 02", "3 03"}));
}

QTEST_GUILESS_MAIN(TestTransfer)
#include "test_transfer.moc"
