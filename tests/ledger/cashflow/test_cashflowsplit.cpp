// The cash-flow split on a real set: the balance check and its question,
// the save of the rows with the voucher's mark in one transaction, the
// initial values, a split made stale by another desktop, the listing of the
// working paper, and the split rows following their voucher when it is
// deleted or moved.

#include "ledger/cashflow/cashflowsplit.h"
#include "ledger/rules/voucher.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QTest>

using namespace ledger;
namespace ct = ledger::cashflow_text;

namespace {

// Default voucher date. The helpers below read keys as year 2024, month 3, so a voucher saved on
// this date is found under {2024, 3, number}.
const QDate kMarch(2024, 3, 15);

// Cash and bank take part in the split; two detail items under a summary
// item, and one top-level detail item.
void chart(LedgerSet& set) {
    set.account(QStringLiteral("1001"), QStringLiteral("现金"));
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"));
    set.account(QStringLiteral("5001"), QStringLiteral("主营业务收入"), 5, 0);
    set.account(QStringLiteral("5101"), QStringLiteral("管理费用"), 5, 1);
    // Only accounts flagged xjll = 1 count as cash. The voucher's side of the balance is therefore
    // the net debit of 1001 and 1002 only.
    set.conn().exec(QStringLiteral("update iteminfo set xjll = 1 where itembm in ('1001', '1002')"));
    // Parent -1 makes an item top-level. 0101 and 0102 name parent 1, so the detail items a split
    // lists are 0101, 0102 and 02, in that order, while 01 is a summary item.
    for (const auto& [parent, bm, mc, fx] :
         {std::tuple{-1, "01", "经营活动", "流入"}, std::tuple{1, "0101", "销售商品收到的现金", "流入"},
          std::tuple{1, "0102", "支付的各项费用", "流出"}, std::tuple{-1, "02", "其他", "流入"}})
        set.conn().exec(QStringLiteral("insert into xjll_code (parent, bm, mc, fx) values (?, ?, ?, ?)"),
                        {parent, QString::fromUtf8(bm), QString::fromUtf8(mc), QString::fromUtf8(fx)});
}

// "code,debit,credit" per line, summary "摘要".
quint16 voucher(LedgerSet& set, const QStringList& rows, const QDate& date = kMarch) {
    std::vector<VoucherLine> lines;
    for (const QString& row : rows) {
        const QStringList p = row.split(QLatin1Char(','));
        lines.push_back(LedgerSet::line(p[0], qPrintable(p[1]), qPrintable(p[2])));
    }
    // Each question the save asks is answered yes. The number comes back from the header after the
    // save, and 0 stands for a failed save, which balanceAndSave rejects with n > 0.
    Voucher v(set.conn());
    v.header.date = date;
    // startNew runs after the date is set and before the lines are assigned.
    v.startNew();
    v.lines = lines;
    return v.save_pz([](const QString&) { return true; }).ok ? v.header.number : 0;
}

void setAmounts(CashFlowSplit& split, const QString& bm, const char* in, const char* out) {
    // The first row whose bm matches exactly is set. The match is case-sensitive, so callers must
    // use the item's code as the split lists it.
    for (SplitRow& r : split.rows)
        if (r.bm == bm) {
            r.lrje = *Money::parse(in);
            r.lcje = *Money::parse(out);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row ") + bm));
}

// The stored rows of a key as "bm:in/out" in code order.
QStringList stored(LedgerSet& set, const VoucherKey& key) {
    QStringList out;
    // A row reads as "bm:in/out", for example "0101:600.00/0.00", so whole tables can be compared
    // as one string list.
    for (const SplitRow& r : stored_split(set.conn(), key))
        out << r.bm + QLatin1Char(':') + r.lrje.toString() + QLatin1Char('/') + r.lcje.toString();
    return out;
}

QList<int> marks(LedgerSet& set, quint16 number) {
    QList<int> out;
    // split_marks maps each line number (pzfl) of the March voucher to its mark. Line numbers are
    // read from 1 to the map's size, and a gap shows as -1. A saved two-line voucher gives {1:1,
    // 2:1} and so [1, 1].
    const QHash<int, int> m = split_marks(set.conn(), {2024, 3, number});
    for (int pzfl = 1; pzfl <= m.size(); ++pzfl)
        out << m.value(pzfl, -1);
    return out;
}

} // namespace

class TestCashFlowSplit : public QObject {
    Q_OBJECT
private slots:
    void rowsAreTheDetailItemsWithTheirStoredAmounts();
    void balanceAndSave_data();
    void balanceAndSave();
    void resaveReplacesEveryRowOfTheKey();
    void failedMarkUpdateChangesNeitherTable();
    void initialValues();
    void anAmountPastTheRangeIsNotSaved();
    void staleSplitIsNotSaved();
    void workingPaperLists_data();
    void workingPaperLists();
    void splitRowsFollowTheirVoucher();
};

void TestCashFlowSplit::rowsAreTheDetailItemsWithTheirStoredAmounts() {
    LedgerSet set;
    chart(set);
    const quint16 n = voucher(set, {"1001,100,0", "5001,0,100"});
    // Stored rows of another case and of a summary item.
    set.conn().exec(QStringLiteral("update xjll_code set bm = 'A1' where bm = '02'"));
    // Amounts are stored in cents, so 3000 loads as 30.00. The '01' row belongs to a summary item
    // and must not appear among the split rows.
    set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) values "
                                   "(2024, 3, ?, 'a1', 3000, 0), (2024, 3, ?, '01', 100, 0)"),
                    {n, n});
    CashFlowSplit split(set.conn(), {2024, 3, n});
    split.load();
    // Three rows: the detail items 0101, 0102 and A1. The summary row stored under 01 is left out,
    // and 0101 has no stored amount of its own, so it loads as zero.
    QCOMPARE(split.rows.size(), size_t(3));
    QCOMPARE(split.rows[0].bm, QStringLiteral("0101"));
    QCOMPARE(split.rows[0].mc, QStringLiteral("销售商品收到的现金"));
    QCOMPARE(split.rows[1].bm, QStringLiteral("0102"));
    QCOMPARE(split.rows[2].bm, QStringLiteral("A1"));
    QCOMPARE(split.rows[2].lrje, Money::fromCents(3000));
    QVERIFY(split.rows[0].lrje.isZero());
}

void TestCashFlowSplit::balanceAndSave_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("amounts"); // "bm,in,out"
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("mark");
    QTest::newRow("600 and 400 against 1000")
        << QStringList{"1001,1000,0", "5001,0,1000"} << QStringList{"0101,600,0", "02,400,0"} << true
        << QString() << QStringList{"0101:600.00/0.00", "02:400.00/0.00"} << 1;
    // 0.10 + 0.20 must equal 0.30 exactly, which holds only because Money works in whole cents.
    QTest::newRow("0.10 and 0.20 against 0.30")
        << QStringList{"1001,0.30,0", "5001,0,0.30"} << QStringList{"0101,0.10,0", "02,0.20,0"} << true
        << QString() << QStringList{"0101:0.10/0.00", "02:0.20/0.00"} << 1;
    // The difference is debit minus credit of cash, 1000 - 0, against inflow minus outflow, 900 -
    // 0. Going on past the question still saves and marks the lines.
    QTest::newRow("900 against 1000, went on")
        << QStringList{"1001,1000,0", "5001,0,1000"} << QStringList{"0101,900,0"} << false
        << QStringLiteral("凭证的借方、贷方差值为(1000),与\n工作底稿的流入、流出差值(900)不等,是否继续?")
        << QStringList{"0101:900.00/0.00"} << 1;
    // Cash is credited here, so the voucher's difference is 0 - 250.5 = -250.5, against 0 - 200 =
    // -200 on the split side.
    QTest::newRow("outflow against a credit of cash")
        << QStringList{"5101,250.5,0", "1002,0,250.5"} << QStringList{"0102,0,200"} << false
        << QStringLiteral("凭证的借方、贷方差值为(-250.5),与\n工作底稿的流入、流出差值(-200)不等,是否继续?")
        << QStringList{"0102:0.00/200.00"} << 1;
    // 1001 and 1002 cancel out (500 - 500 = 0), which matches an empty split. The save stores no
    // rows yet still marks both lines.
    QTest::newRow("no amounts, cash nets 0") << QStringList{"1001,500,0", "1002,0,500"} << QStringList{}
                                             << true << QString() << QStringList{} << 1;
    // An empty split saved against a net of 500 stores nothing and leaves both lines marked 0.
    QTest::newRow("no amounts, cash nets 500, went on")
        << QStringList{"1001,500,0", "5001,0,500"} << QStringList{} << false
        << QStringLiteral("凭证的借方、贷方差值为(500),与\n工作底稿的流入、流出差值(0)不等,是否继续?")
        << QStringList{} << 0;
}

void TestCashFlowSplit::balanceAndSave() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, amounts);
    LedgerSet set;
    chart(set);
    const quint16 n = voucher(set, lines);
    QVERIFY(n > 0);
    CashFlowSplit split(set.conn(), {2024, 3, n});
    split.load();
    for (const QString& a : amounts) {
        const QStringList p = a.split(QLatin1Char(','));
        setAmounts(split, p[0], qPrintable(p[1]), qPrintable(p[2]));
    }
    const SplitBalance b = split.balance();
    QTEST(b.equal(), "equal");
    if (!b.equal())
        QTEST(balance_question(b), "question");
    // Saved::Yes is expected in every case, including those where the question was asked.
    QCOMPARE(split.save(b.equal(), b), CashFlowSplit::Saved::Yes);
    QTEST(stored(set, {2024, 3, n}), "rows");
    QFETCH(int, mark);
    // All lines of the voucher carry the same mark, so the expected list is `mark` repeated once
    // per voucher line.
    QCOMPARE(marks(set, n), QList<int>(int(lines.size()), mark));
}

void TestCashFlowSplit::resaveReplacesEveryRowOfTheKey() {
    LedgerSet set;
    chart(set);
    const quint16 n = voucher(set, {"1001,1000,0", "5001,0,1000"});
    // A second voucher checks that a resave touches only the rows of its own key.
    const quint16 other = voucher(set, {"1001,10,0", "5001,0,10"});
    {
        CashFlowSplit split(set.conn(), {2024, 3, n});
        split.load();
        setAmounts(split, "0101", "600", "0");
        setAmounts(split, "02", "400", "0");
        QCOMPARE(split.save(true, split.balance()), CashFlowSplit::Saved::Yes);
        CashFlowSplit theOther(set.conn(), {2024, 3, other});
        theOther.load();
        setAmounts(theOther, "0101", "10", "0");
        QCOMPARE(theOther.save(true, theOther.balance()), CashFlowSplit::Saved::Yes);
    }
    CashFlowSplit again(set.conn(), {2024, 3, n});
    again.load();
    QCOMPARE(again.rows[0].lrje, Money::fromUnits(600));
    setAmounts(again, "0101", "0", "0");
    // An inflow on 0102 still counts as inflow, so 1000 in balances the 1000 debit. The zeroed
    // items 0101 and 02 are not stored, and their old rows are removed.
    setAmounts(again, "0102", "1000", "0");
    setAmounts(again, "02", "0", "0");
    QVERIFY(again.balance().equal());
    QCOMPARE(again.save(true, again.balance()), CashFlowSplit::Saved::Yes);
    QCOMPARE(stored(set, {2024, 3, n}), QStringList{"0102:1000.00/0.00"});
    QCOMPARE(stored(set, {2024, 3, other}), QStringList{"0101:10.00/0.00"});
}

void TestCashFlowSplit::failedMarkUpdateChangesNeitherTable() {
    LedgerSet set;
    chart(set);
    const quint16 n = voucher(set, {"1001,1000,0", "5001,0,1000"});
    CashFlowSplit split(set.conn(), {2024, 3, n});
    split.load();
    setAmounts(split, "0101", "1000", "0");
    QCOMPARE(split.save(true, split.balance()), CashFlowSplit::Saved::Yes);
    // Marks are reset to 0 so the later checks can tell whether a save wrote them.
    set.conn().exec(QStringLiteral("update account set xjllcf = 0"));

    // From here, updates of the account table fail under the name fail_mark, so the mark update
    // inside save raises db::Error.
    testengine::failWrites(set.conn(), QStringLiteral("fail_mark"), QStringLiteral("account"),
                           QStringLiteral("update"));
    setAmounts(split, "0101", "0", "0");
    setAmounts(split, "0102", "0", "1000");
    // A copy of the typed rows, to show that a failed save leaves what was typed in place.
    const std::vector<SplitRow> typed = split.rows;
    QVERIFY_THROWS_EXCEPTION(db::Error, split.save(false, split.balance()));
    // The old split rows and the zero marks both survive. Replacing the rows is undone together
    // with the failed mark update.
    QCOMPARE(stored(set, {2024, 3, n}), QStringList{"0101:1000.00/0.00"});
    QCOMPARE(marks(set, n), (QList<int>{0, 0}));
    QVERIFY(split.rows == typed);

    // Once the failure is gone the same figures save.
    testengine::stopFailing(set.conn(), QStringLiteral("fail_mark"), QStringLiteral("account"));
    QCOMPARE(split.save(false, split.balance()), CashFlowSplit::Saved::Yes);
    QCOMPARE(stored(set, {2024, 3, n}), QStringList{"0102:0.00/1000.00"});
    QCOMPARE(marks(set, n), (QList<int>{1, 1}));
}

void TestCashFlowSplit::initialValues() {
    LedgerSet set(ledger::CodeLengths{4, 2, 2, 0, 0, 0}, 2024, 4);
    chart(set);
    SysPublic& s = sys();
    // The refusal text is compared exactly, including its two trailing spaces.
    QCOMPARE(initial_values_refusal(s), ct::initialValuesNotNeeded);
    QCOMPARE(ct::initialValuesNotNeeded, QStringLiteral("年初起用的帐套不用设置初值  "));
    // With open_month set to 4 the refusal is empty and initial values may be set.
    s.open_month = 4;
    QVERIFY(initial_values_refusal(s).isEmpty());
    const VoucherKey key = initial_values_key(s);
    // Initial values live under January of the year, with voucher number 0.
    QCOMPARE(key, (VoucherKey{2024, 1, 0}));
    CashFlowSplit split(set.conn(), key);
    QVERIFY(split.isInitialValues());
    split.load();
    setAmounts(split, "0101", "52000", "0");
    setAmounts(split, "0102", "0", "31000.25");
    // No voucher to check against.
    QCOMPARE(split.save(false, {}), CashFlowSplit::Saved::Yes);
    QCOMPARE(stored(set, key), (QStringList{"0101:52000.00/0.00", "0102:0.00/31000.25"}));
}

// Each amount of a split within ten digits before the point: one past it is
// named by its item and nothing is saved; the top of the range is saved.
void TestCashFlowSplit::anAmountPastTheRangeIsNotSaved() {
    LedgerSet set(ledger::CodeLengths{4, 2, 2, 0, 0, 0}, 2024, 4);
    chart(set);
    sys().open_month = 4;
    const VoucherKey key = initial_values_key(sys());
    CashFlowSplit split(set.conn(), key);
    split.load();
    setAmounts(split, "0101", "92233720368547758.07", "0");
    setAmounts(split, "0102", "0", "92233720368547758.07");
    // Only 0101 is named, although both amounts are out of range, and nothing is stored for either
    // item.
    QCOMPARE(split.pastRange(), QStringLiteral("0101 销售商品收到的现金的流入金额超出金额的范围"));
    QCOMPARE(split.save(false, {}), CashFlowSplit::Saved::PastRange);
    QCOMPARE(stored(set, key), QStringList());
    setAmounts(split, "0101", "9999999999.99", "0");
    // The range also holds below zero: -10000000000 is refused, while -9999999999.99 is accepted.
    setAmounts(split, "0102", "0", "-10000000000");
    QCOMPARE(split.pastRange(), QStringLiteral("0102 支付的各项费用的流出金额超出金额的范围"));
    setAmounts(split, "0102", "0", "-9999999999.99");
    QVERIFY(split.pastRange().isEmpty());
    QCOMPARE(split.save(false, {}), CashFlowSplit::Saved::Yes);
    QCOMPARE(stored(set, key), (QStringList{"0101:9999999999.99/0.00", "0102:0.00/-9999999999.99"}));
}

void TestCashFlowSplit::staleSplitIsNotSaved() {
    LedgerSet set;
    chart(set);
    const quint16 n = voucher(set, {"1001,1000,0", "5001,0,1000"});
    const VoucherKey key{2024, 3, n};

    // Another desktop saved a split of the voucher since it was read here.
    CashFlowSplit mine(set.conn(), key);
    mine.load();
    setAmounts(mine, "0101", "1000", "0");
    {
        CashFlowSplit theirs(set.conn(), key);
        theirs.load();
        setAmounts(theirs, "02", "1000", "0");
        QCOMPARE(theirs.save(true, theirs.balance()), CashFlowSplit::Saved::Yes);
    }
    // Theirs was saved after mine was loaded, so mine is refused. The stored rows stay theirs, and
    // the refusal reloads mine: rows[2] is item 02 holding their 1000.
    QCOMPARE(mine.save(true, mine.balance()), CashFlowSplit::Saved::SplitChanged);
    QCOMPARE(stored(set, key), QStringList{"02:1000.00/0.00"});
    // What is shown now is theirs; saved again, it stands.
    QCOMPARE(mine.rows[2].lrje, Money::fromUnits(1000));
    QVERIFY(mine.rows[0].lrje.isZero());
    // After the reload, a second save of the same split succeeds.
    QCOMPARE(mine.save(true, mine.balance()), CashFlowSplit::Saved::Yes);

    // The voucher's cash movement changed after the check.
    const SplitBalance checked = mine.balance();
    // The cash line's debit is rewritten after `checked` was taken, so saving against that stale
    // balance is refused.
    set.conn().exec(QStringLiteral("update account set jfje = 200000 where itembm = '1001'"));
    QCOMPARE(mine.save(true, checked), CashFlowSplit::Saved::VoucherChanged);

    // The voucher is gone.
    set.conn().exec(QStringLiteral("delete from account"));
    QCOMPARE(mine.save(true, mine.balance()), CashFlowSplit::Saved::VoucherGone);
    QCOMPARE(stored(set, key), QStringList{"02:1000.00/0.00"});
}

void TestCashFlowSplit::workingPaperLists_data() {
    QTest::addColumn<bool>("includeSplit");
    QTest::addColumn<QString>("listed"); // "number/hh" per line
    // hh numbers the listed vouchers in order. Voucher 2 has no cash line and voucher 3 is split,
    // so vouchers 1, 4 and 5 become 1, 2 and 3, and both lines of each are listed.
    QTest::newRow("unsplit only") << false << QStringLiteral("1/1 1/1 4/2 4/2 5/3 5/3");
    QTest::newRow("with the split ones") << true << QStringLiteral("1/1 1/1 3/2 3/2 4/3 4/3 5/4 5/4");
}

void TestCashFlowSplit::workingPaperLists() {
    LedgerSet set;
    chart(set);
    voucher(set, {"1001,100,0", "5001,0,100"});
    voucher(set, {"5101,100,0", "5001,0,100"}); // no cash-flow account: never listed
    // Voucher 3 is the one split below. It is dropped from the listing unless includeSplit is set.
    const quint16 split = voucher(set, {"1002,100,0", "5001,0,100"});
    voucher(set, {"5101,30,0", "1002,0,30"}); // the cash line is the last one
    voucher(set, {"1001,7,0", "5001,0,7"});
    voucher(set, {"1001,9,0", "5001,0,9"}, QDate(2024, 4, 2)); // another month
    CashFlowSplit s(set.conn(), {2024, 3, split});
    s.load();
    setAmounts(s, "0101", "100", "0");
    QCOMPARE(s.save(true, s.balance()), CashFlowSplit::Saved::Yes);

    QFETCH(bool, includeSplit);
    QStringList listed;
    // Months 3 to 3 of 2024. The April voucher falls outside.
    for (const PaperLine& l : working_paper_lines(set.conn(), 2024, 3, 3, includeSplit))
        listed << QStringLiteral("%1/%2").arg(l.key.pzbh).arg(l.hh);
    QTEST(listed.join(QLatin1Char(' ')), "listed");

    const std::vector<PaperLine> both = working_paper_lines(set.conn(), 2024, 3, 4, true);
    // Months 3 to 4 keep counting: four March vouchers are listed (1, 3, 4, 5), so April's voucher
    // 1 gets hh 5.
    QCOMPARE(both.back().key, (VoucherKey{2024, 4, 1}));
    QCOMPARE(both.back().hh, 5);
    // both[0] and both[1] are voucher 1, so both[2] is the first line of the split voucher 3,
    // marked 1 by the save above.
    QCOMPARE(both[2].xjllcf, 1);
    QCOMPARE(both[2].itembm, QStringLiteral("1002"));
    QCOMPARE(both[2].jfje, Money::fromUnits(100));
    QCOMPARE(both[2].rq, kMarch);

    SysPublic& state = sys();
    state.open_year = 2024;
    state.open_month = 2;
    // The start is compared with the opening year and month: 2024/1 and 2023/12 fall before 2024/2
    // and are refused, while 2024/2 itself is accepted.
    QCOMPARE(working_paper_refusal(state, 2024, 1), QStringLiteral("起始月份不能小于开帐日期"));
    QCOMPARE(working_paper_refusal(state, 2023, 12), QStringLiteral("起始月份不能小于开帐日期"));
    QVERIFY(working_paper_refusal(state, 2024, 2).isEmpty());
}

void TestCashFlowSplit::splitRowsFollowTheirVoucher() {
    LedgerSet set;
    chart(set);
    const quint16 first = voucher(set, {"1001,100,0", "5001,0,100"});
    const quint16 second = voucher(set, {"1001,200,0", "5001,0,200"});
    for (quint16 n : {first, second}) {
        CashFlowSplit s(set.conn(), {2024, 3, n});
        s.load();
        setAmounts(s, "0101", n == first ? "100" : "200", "0");
        QCOMPARE(s.save(true, s.balance()), CashFlowSplit::Saved::Yes);
    }
    // Rows left under April's first number by a voucher that is gone.
    set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                   "values (2024, 4, 1, '02', 5, 0)"));

    // Moved into April: its rows go with it, and the stray rows go away.
    Voucher v(set.conn());
    QVERIFY(v.load({2024, 3, second}));
    // Changing the date and number moves the voucher to {2024, 4, 1}. Its split rows are re-keyed,
    // the stray 02 row is dropped, and the first voucher's marks are untouched.
    v.header.date = QDate(2024, 4, 3);
    v.header.number = 1;
    QVERIFY(v.save_pz([](const QString&) { return true; }).ok);
    QCOMPARE(stored(set, {2024, 3, second}), QStringList{});
    QCOMPARE(stored(set, {2024, 4, 1}), QStringList{"0101:200.00/0.00"});
    QCOMPARE(marks(set, first), (QList<int>{1, 1}));

    // Deleted: its rows are gone, the others stay.
    QVERIFY(v.load({2024, 3, first}));
    QVERIFY(v.delete_pz([](const QString&) { return true; }).ok);
    // Deleting the first voucher removes its rows, and with the second moved away no March row is
    // left.
    QCOMPARE(set.count(QStringLiteral("select count(*) from xjll_gzdg where kjyf = 3")), 0);
    QCOMPARE(stored(set, {2024, 4, 1}), QStringList{"0101:200.00/0.00"});

    // A new voucher never inherits rows left under its number.
    set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                   "values (2024, 3, 1, '02', 5, 0)"));
    QCOMPARE(voucher(set, {"1001,1,0", "5001,0,1"}), quint16(1));
    QCOMPARE(stored(set, {2024, 3, 1}), QStringList{});
}

QTEST_GUILESS_MAIN(TestCashFlowSplit)
#include "test_cashflowsplit.moc"
