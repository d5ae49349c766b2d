// Disposals and the depreciation voucher on a real set: a card's disposal
// period follows its disposal, what a run keeps from changing, and the
// voucher's lines, its credit account and its one-per-month rule, down to
// the ledger's balance once it is posted.

#include "assets/codetables.h"
#include "assets/depreciationrun.h"
#include "assets/depreciationvoucher.h"
#include "assets/disposals.h"
#include "assets/workload.h"
#include "ledger/rules/posting.h"
#include "tests/assets/assets_fixture.h"

#include <QTest>

using namespace assets;

namespace {

// Starts from what new_disposal gives for the day and sets only the card number; each test then
// changes the other fields it needs on the copy.
Disposal disposalOf(const QString& gzbh, const QDate& day) {
    Disposal d = new_disposal(day);
    d.gzbh = gzbh;
    return d;
}

// The stored card's zxyf, which the tests expect to be period_index of the disposal's month while
// a disposal stands on the card, and 0 once it is moved or deleted.
int zxyf(AssetsSet& set, const char* gzbh) {
    return set.stored(QString::fromLatin1(gzbh)).zxyf;
}

// Joins account, debit, credit, pzzy and pzly with single spaces, the shape of the expected
// strings below, such as a debit of 300.00 on 521.
QString lineText(const ledger::VoucherLine& l) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(l.itembm, l.jfje.toString(), l.dfje.toString(), l.pzzy, l.pzly);
}

// Saves the prepared lines as the voucher form would, on the 20th.
ledger::VoucherOutcome save(AssetsSet& set, const std::vector<ledger::VoucherLine>& lines) {
    ledger::Voucher v(set.conn());
    v.header.date = QDate(sys().cur_year, sys().cur_month, 20);
    // The date is set before startNew, and the prepared lines then replace v.lines wholesale, so
    // the saved voucher holds exactly the test's lines.
    v.startNew();
    v.lines = lines;
    // The callback answers yes to every question save_pz puts, so a refused outcome comes from the
    // save's own checks and not from a prompt.
    return v.save_pz([](const QString&) { return true; });
}

} // namespace

// Qt Test runs each private slot as a test; every slot builds its own AssetsSet, while sys() is
// shared and each slot passes either it or a copy with narrowed rights.
class TestDisposalVoucher : public QObject {
    Q_OBJECT
private slots:
    void disposalSetsMovesAndResetsTheCardsPeriod();
    void disposalChecksInOrder();
    void runKeepsDisposalsFromChanging();
    void disposedCardIsDepreciatedInItsMonthOnly();

    void voucherLinesByExpenseAccount();
    void theVoucherCreditsTheAccumulatedDepreciationAccount();
    void theVoucherNeedsTheRunAndIsMadeOnceAMonth();
    void postedVoucherBooksTheRunsTotal();

    void everyAssetRuleNeedsItsRight();
};

// An asset window left open from an earlier login does nothing for an
// operator without its right: the cards, code tables and disposals need
// bz9, the workload, the run, its reversal and the voucher bz10.
void TestDisposalVoucher::everyAssetRuleNeedsItsRight() {
    AssetsSet set;
    set.account(QStringLiteral("1602"), QStringLiteral("累计折旧"), 1, 0);
    // One card of each method, so the run at the end has two cards to record and the final check
    // counts two records.
    AssetCard workCard = AssetsSet::straightLine(QStringLiteral("0002"), "1000", "0", 100);
    workCard.zjff = method::unitsOfProduction;
    for (const AssetCard& c : {AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12), workCard})
        set.card(c);
    const Disposal d = disposalOf(QStringLiteral("0001"), QDate(2024, 3, 5));
    // Saved before any rights are narrowed, so the refused change and delete below act on a
    // disposal that exists.
    QCOMPARE(save_disposal(set.conn(), d, std::nullopt), QString());
    // A snapshot of the row counts of the five asset tables plus card 0001's ljzj and gzmc; equal
    // snapshots before and after show that a refused call wrote nothing.
    const auto stored = [&] {
        QStringList out;
        for (const char* table : {"gdzc_kp", "gdzc_jc", "gdzc_zclb", "gdzc_zjjl", "gdzc_gzl"})
            out << QString::number(
                set.count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
        out << set.stored(QStringLiteral("0001")).ljzj.toString() << set.stored(QStringLiteral("0001")).gzmc;
        return out;
    };
    // Compared exactly, trailing blanks included.
    const QString noRight = QStringLiteral("您没有使用授权！  ");
    SysPublic clerk = sys();
    // Right bzN is bit N-1 of the mask, so clearing bit 8 (1u << 8 is 256) takes away bz9 alone
    // and keeps bz10.
    clerk.rights = right_flag::all & ~(1u << (9 - 1));
    const QStringList before = stored();

    AssetCard renamed = set.stored(QStringLiteral("0001"));
    renamed.gzmc = QStringLiteral("改名");
    QCOMPARE(save_card(set.conn(), renamed, set.stored(QStringLiteral("0001")), {}, false, clerk), noRight);
    QCOMPARE(delete_card(set.conn(), QStringLiteral("0002"), clerk), noRight);
    Disposal later = d;
    later.bz = QStringLiteral("改");
    QCOMPARE(save_disposal(set.conn(), later, d, clerk), noRight);
    QCOMPARE(delete_disposal(set.conn(), d, clerk), noRight);
    db::Query classes(&set.conn());
    classes.setSql(QStringLiteral("select * from gdzc_zclb order by lbbm"));
    classes.setLockType(db::LockType::BatchOptimistic);
    classes.open();
    // A new class row is staged in the batch-optimistic query and offered to save_entry, which
    // must refuse it; cancelUpdates then drops the staged row so the delete below targets the
    // first stored class.
    classes.append();
    classes.setValue(QStringLiteral("lbbm"), QStringLiteral("9"));
    classes.setValue(QStringLiteral("lbmc"), QStringLiteral("车辆"));
    QCOMPARE(save_entry(set.conn(), asset_classes(), classes, QString(), clerk), noRight);
    classes.cancelUpdates();
    classes.first();
    classes.deleteRecord();
    QCOMPARE(delete_entry(set.conn(), asset_classes(), classes, QStringLiteral("1"), clerk), noRight);
    // The counts match, so neither the refused save_entry nor the refused delete_entry wrote the
    // query's staged changes.
    QCOMPARE(stored(), before);
    // The right to the cards alone runs nothing of the month.
    QCOMPARE(run_refusal(set.conn(), clerk), QString());

    // Now bit 9 is cleared instead: bz9 is back and bz10 is gone.
    clerk.rights = right_flag::all & ~(1u << (10 - 1));
    // run_depreciation reports through its message field, the others return the text itself; all
    // six must give the same refusal.
    for (const QString& refusal :
         {workload_refusal(set.conn(), clerk), sync_workload_rows(set.conn(), clerk),
          run_refusal(set.conn(), clerk), reversal_refusal(set.conn(), clerk),
          run_depreciation(set.conn(), clerk).message, depreciation_voucher_refusal(set.conn(), clerk)})
        QCOMPARE(refusal, noRight);
    QCOMPARE(stored(), before);
    // The full rights of sys() run the month, so the reversal and voucher below are refused for
    // the right alone and not for want of a run.
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(reverse_depreciation(set.conn(), clerk).message, noRight);
    QVERIFY(prepare_depreciation_voucher(set.conn(), clerk).lines.empty());
    QCOMPARE(prepare_depreciation_voucher(set.conn(), clerk).refusal, noRight);
    // The refused reversal left the run's records in place, one for each of the two cards.
    QCOMPARE(set.records(set.period()).size(), 2);
}

void TestDisposalVoucher::disposalSetsMovesAndResetsTheCardsPeriod() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    set.card(AssetsSet::straightLine(QStringLiteral("0002"), "1200", "0", 12));
    Disposal d = disposalOf(QStringLiteral("0001"), QDate(2024, 3, 18));
    d.zjbm = QStringLiteral("2");
    d.qlsr = *Money::parse("300");
    // std::nullopt as the stored original means a new disposal; later saves pass the stored one to
    // mark a change of it.
    QCOMPARE(save_disposal(set.conn(), d, std::nullopt), QString());
    // Saving the disposal stamps the card with the period index of its month, here March 2024.
    QCOMPARE(zxyf(set, "0001"), period_index(2024, 3));
    const Disposal stored = *read_disposal(set.conn(), QStringLiteral("0001"));
    QCOMPARE(stored.qlsr.toString(), QStringLiteral("300.00"));
    QCOMPARE(stored.rq.date(), QDate(2024, 3, 18));

    // Moved to the other card and to April: the first card is in service again.
    Disposal moved = stored;
    moved.gzbh = QStringLiteral("0002");
    moved.rq = QDateTime(QDate(2024, 4, 2), QTime(0, 0));
    // Passing stored as the original makes this a change of that disposal: the old card is cleared
    // and the new one stamped with April, as the next checks show.
    QCOMPARE(save_disposal(set.conn(), moved, stored), QString());
    QCOMPARE(zxyf(set, "0001"), 0);
    QCOMPARE(zxyf(set, "0002"), period_index(2024, 4));
    QVERIFY(!read_disposal(set.conn(), QStringLiteral("0001")));

    QCOMPARE(delete_disposal(set.conn(), *read_disposal(set.conn(), QStringLiteral("0002"))), QString());
    QCOMPARE(zxyf(set, "0002"), 0);
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_jc")), 0);
    // A disposal deleted meanwhile is not written again.
    QCOMPARE(save_disposal(set.conn(), moved, moved), QStringLiteral("该资产减少变动单已被删除。   "));
}

void TestDisposalVoucher::disposalChecksInOrder() {
    AssetsSet set;
    for (const char* n : {"0001", "0002"})
        set.card(AssetsSet::straightLine(QString::fromLatin1(n), "1200", "0", 12));
    QCOMPARE(save_disposal(set.conn(), disposalOf(QStringLiteral("0001"), QDate(2024, 3, 5)), std::nullopt),
             QString());
    const Disposal first = *read_disposal(set.conn(), QStringLiteral("0001"));

    // One check of disposal_refusal: change passes the stored disposal of 0001 as the original, an
    // empty refusal means accepted, and focus is compared only when there is a refusal.
    struct Case {
        const char* what;
        Disposal d;
        bool change; // of the stored disposal of 0001
        QString refusal;
        DisposalField focus;
    };
    // An invalid QDate stands for a date not entered.
    Disposal undated = disposalOf(QStringLiteral("0002"), QDate());
    Disposal income = disposalOf(QStringLiteral("0002"), QDate(2024, 3, 9));
    // Seventeen digits before the point, well past the ten the checks allow.
    income.qlsr = *Money::parse("92233720368547758.07");
    Disposal cost = disposalOf(QStringLiteral("0002"), QDate(2024, 3, 9));
    // A negative cost of eleven digits before the point is refused as well.
    cost.qlfy = *Money::parse("-10000000000");
    Disposal top = disposalOf(QStringLiteral("0002"), QDate(2024, 3, 9));
    // Money::amountLimit itself is accepted for both amounts.
    top.qlsr = top.qlfy = Money::amountLimit();
    const QList<Case> cases{
        {"no asset", disposalOf(QStringLiteral("  "), QDate(2024, 3, 5)), false,
         QStringLiteral("请输入固定资产编号。    "), DisposalField::Asset},
        {"second disposal", disposalOf(QStringLiteral("0001"), QDate(2024, 3, 9)), false,
         QStringLiteral("该资产减少变动单已经录入过。  "), DisposalField::Asset},
        {"changed onto a disposed card", disposalOf(QStringLiteral("0001"), QDate(2024, 3, 9)), true,
         QString(), DisposalField::Asset},
        {"no date", undated, false, QStringLiteral("请输入固定资产减少日期。   "), DisposalField::Date},
        {"new one", disposalOf(QStringLiteral("0002"), QDate(2024, 3, 9)), false, QString(),
         DisposalField::Asset},
        // Each amount within ten digits before the point.
        {"income past the range", income, false, QStringLiteral("清理收入超出金额的范围"),
         DisposalField::Income},
        {"cost past the range", cost, false, QStringLiteral("清理费用超出金额的范围"), DisposalField::Cost},
        {"the top of the range", top, false, QString(), DisposalField::Asset},
    };
    for (const Case& c : cases) {
        const DisposalRefusal r =
            disposal_refusal(set.conn(), c.d, c.change ? std::optional<Disposal>(first) : std::nullopt);
        QVERIFY2(r.text == c.refusal, c.what);
        if (!c.refusal.isEmpty())
            QVERIFY2(r.focus == c.focus, c.what);
    }
    // The save asks again: nothing of a disposal past the range is written.
    QCOMPARE(save_disposal(set.conn(), income, std::nullopt), QStringLiteral("清理收入超出金额的范围"));
    QVERIFY(!read_disposal(set.conn(), QStringLiteral("0002")));
    // Changed to the number of another disposal.
    QCOMPARE(save_disposal(set.conn(), disposalOf(QStringLiteral("0002"), QDate(2024, 3, 9)), std::nullopt),
             QString());
    Disposal onto = first;
    onto.gzbh = QStringLiteral("0002");
    // Moving 0001's disposal onto 0002, which now has its own, is refused with a text that differs
    // from the one for a new duplicate; both are compared exactly.
    QCOMPARE(disposal_refusal(set.conn(), onto, first).text,
             QStringLiteral("该资产减少变动单已经录入过。。  "));
    QCOMPARE(save_disposal(set.conn(), onto, first), QStringLiteral("该资产减少变动单已经录入过。。  "));
    // A card deleted meanwhile.
    set.conn().exec(QStringLiteral("delete from gdzc_kp where gzbh = '0002'"));
    set.conn().exec(QStringLiteral("delete from gdzc_jc where gzbh = '0002'"));
    QCOMPARE(save_disposal(set.conn(), disposalOf(QStringLiteral("0002"), QDate(2024, 3, 9)), std::nullopt),
             QStringLiteral("请输入固定资产编号。    "));
    // Only the disposal of 0001 is left.
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_jc")), 1);
}

void TestDisposalVoucher::runKeepsDisposalsFromChanging() {
    AssetsSet set;
    for (const char* n : {"0001", "0002", "0003"})
        set.card(AssetsSet::straightLine(QString::fromLatin1(n), "1200", "0", 12));
    QCOMPARE(save_disposal(set.conn(), disposalOf(QStringLiteral("0001"), QDate(2024, 3, 5)), std::nullopt),
             QString());
    const Disposal march = *read_disposal(set.conn(), QStringLiteral("0001"));
    // Before the run the March disposal may still change.
    QCOMPARE(disposal_change_refusal(set.conn(), march), QString());
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(disposal_change_refusal(set.conn(), march), QStringLiteral("本月已经折旧不能修改。 "));
    QCOMPARE(disposal_delete_refusal(set.conn(), march), QStringLiteral("本月已经折旧不能删除。 "));
    Disposal changed = march;
    changed.bz = QStringLiteral("改");
    // save_disposal and delete_disposal repeat the check themselves, and the card keeps its March
    // period.
    QCOMPARE(save_disposal(set.conn(), changed, march), QStringLiteral("本月已经折旧不能修改。 "));
    QCOMPARE(delete_disposal(set.conn(), march), QStringLiteral("本月已经折旧不能删除。 "));
    QCOMPARE(zxyf(set, "0001"), period_index(2024, 3));
    // A new disposal in the run month is taken (the card was depreciated
    // in it); one dated before a month that has been run is not.
    QCOMPARE(save_disposal(set.conn(), disposalOf(QStringLiteral("0002"), QDate(2024, 3, 30)), std::nullopt),
             QString());
    // February lies before the month already run, so the refusal points at the date.
    const DisposalRefusal early =
        disposal_refusal(set.conn(), disposalOf(QStringLiteral("0003"), QDate(2024, 2, 28)), std::nullopt);
    QCOMPARE(early.text, QStringLiteral("本月已经折旧不能修改。 "));
    QCOMPARE(early.focus, DisposalField::Date);
    QCOMPARE(save_disposal(set.conn(), disposalOf(QStringLiteral("0003"), QDate(2024, 2, 28)), std::nullopt),
             QStringLiteral("本月已经折旧不能修改。 "));
    // The refused save left card 0003 without a disposal period.
    QCOMPARE(zxyf(set, "0003"), 0);
}

void TestDisposalVoucher::disposedCardIsDepreciatedInItsMonthOnly() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    QCOMPARE(save_disposal(set.conn(), disposalOf(QStringLiteral("0001"), QDate(2024, 3, 15)), std::nullopt),
             QString());
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    // The March run still makes a record for the card disposed of in March.
    QCOMPARE(set.records(set.period()), QStringList{QStringLiteral("0001:100.00:100.00:1")});
    set.moveTo(2024, 4);
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    // From April on the disposed card gets no record.
    QCOMPARE(set.records(set.period()), QStringList());
}

void TestDisposalVoucher::voucherLinesByExpenseAccount() {
    AssetsSet set(2024, 3, {3, 2, 2, 0, 0, 0});
    set.account(QStringLiteral("165"), QStringLiteral("累计折旧"), 1, 0);
    const int p = set.period();
    // Account 521 gets 100 + 200 = 300, 541 gets 50, the zero on 551 gives no line, and the 999 of
    // the month before is left out; the credit is 300 + 50 = 350.
    set.record(p, QStringLiteral("0001"), QStringLiteral("521"), "100");
    set.record(p, QStringLiteral("0002"), QStringLiteral("541"), "50");
    set.record(p, QStringLiteral("0003"), QStringLiteral("521"), "200");
    set.record(p, QStringLiteral("0004"), QStringLiteral("551"), "0");
    set.record(p - 1, QStringLiteral("0001"), QStringLiteral("521"), "999");
    const DepreciationVoucher v = prepare_depreciation_voucher(set.conn(), sys());
    QCOMPARE(v.refusal, QString());
    QStringList lines;
    for (const ledger::VoucherLine& l : v.lines)
        lines << lineText(l);
    // The credit line on the accumulated-depreciation account comes first, then one debit per
    // expense account.
    QCOMPARE(lines, QStringList({"165 0.00 350.00 折旧费用 sys_jzzj", "521 300.00 0.00 计提折旧费用 sys_jzzj",
                                 "541 50.00 0.00 计提折旧费用 sys_jzzj"}));

    // A month whose records are all zero passes the opening rule but gives
    // no lines.
    set.moveTo(2024, 4);
    set.record(set.period(), QStringLiteral("0001"), QStringLiteral("521"), "0");
    const DepreciationVoucher none = prepare_depreciation_voucher(set.conn(), sys());
    QCOMPARE(none.refusal, QString());
    QVERIFY(none.lines.empty());
}

void TestDisposalVoucher::theVoucherCreditsTheAccumulatedDepreciationAccount() {
    // The charts as "code name" pairs, and the account credited.
    const struct {
        QStringList chart;
        const char* credited;
    } cases[] = {
        {{}, ""},
        {{"1502", "持有至到期投资减值准备"}, "1502"},
        {{"1502", "持有至到期投资减值准备", "1602", "累计折旧", "1601", "固定资产"}, "1602"},
        // The shipped chart: the plain account, not the greater code that
        // also contains the name.
        {{"1602", "累计折旧", "1622", "生产性生物资产累计折旧"}, "1602"},
        {{"1602", "累计折旧", "165", "其他"}, "1602"},
        // No account is named exactly so: the greatest code as text among
        // the name and code matches.
        {{"1622", "生产性生物资产累计折旧", "1502", "其他"}, "1622"},
        {{"1622", "生产性生物资产累计折旧", "165", "其他"}, "165"},
    };
    for (const auto& c : cases) {
        AssetsSet set;
        // Codes and names are taken two at a time; the empty chart adds no account and expects an
        // empty code back.
        for (qsizetype i = 0; i + 1 < c.chart.size(); i += 2)
            set.account(c.chart[i], c.chart[i + 1]);
        // Matching codes are compared as text, so "165" outranks "1622" at the third character, 5
        // against 2, which is why the last case credits 165.
        QCOMPARE(accumulated_depreciation_account(set.conn()), QString::fromLatin1(c.credited));
    }

    // No account matches: the voucher's credit line has none, and the save
    // refuses the voucher (the line without an account is dropped, and what
    // is left does not balance).
    AssetsSet bare;
    bare.account(QStringLiteral("5502"), QStringLiteral("管理费用"), 5, 1);
    bare.record(bare.period(), QStringLiteral("0001"), QStringLiteral("5502"), "100");
    // The voucher still has lines: the first one, the credit line, carries no account code.
    const DepreciationVoucher v = prepare_depreciation_voucher(bare.conn(), sys());
    QCOMPARE(v.lines.front().itembm, QString());
    const ledger::VoucherOutcome o = save(bare, v.lines);
    QVERIFY(!o.ok);
    QVERIFY(!o.message.isEmpty());
    // The refused save wrote no row to the account table.
    QCOMPARE(bare.count(QStringLiteral("select count(*) from account")), 0);
}

void TestDisposalVoucher::theVoucherNeedsTheRunAndIsMadeOnceAMonth() {
    AssetsSet set;
    set.account(QStringLiteral("1602"), QStringLiteral("累计折旧"), 1, 0);
    set.account(QStringLiteral("5502"), QStringLiteral("管理费用"), 5, 1);
    // Before any run the voucher is refused.
    QCOMPARE(depreciation_voucher_refusal(set.conn(), sys()), QStringLiteral("本月还没有折旧。   "));
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(depreciation_voucher_refusal(set.conn(), sys()), QString());
    const DepreciationVoucher v = prepare_depreciation_voucher(set.conn(), sys());
    QVERIFY(save(set, v.lines).ok);
    const QString made = QStringLiteral("本月折旧凭证已生成过，如有必要删除后再做。");
    QCOMPARE(depreciation_voucher_refusal(set.conn(), sys()), made);
    QCOMPARE(prepare_depreciation_voucher(set.conn(), sys()).refusal, made);
    // A second one prepared before the first was saved is refused by the save.
    const ledger::VoucherOutcome second = save(set, v.lines);
    QVERIFY(!second.ok);
    QCOMPARE(second.message, made);
    // One voucher number in the account table, from the first save only.
    QCOMPARE(set.count(QStringLiteral("select count(distinct pzbh) from account")), 1);
}

void TestDisposalVoucher::postedVoucherBooksTheRunsTotal() {
    AssetsSet set(2024, 3, {3, 2, 2, 0, 0, 0});
    set.account(QStringLiteral("165"), QStringLiteral("累计折旧"), 1, 0);
    set.account(QStringLiteral("521"), QStringLiteral("制造费用"), 5, 1);
    set.account(QStringLiteral("541"), QStringLiteral("管理费用"), 5, 1);
    set.openYear(2024);
    for (const char* n : {"0001", "0002", "0003"}) {
        AssetCard c = AssetsSet::straightLine(QString::fromLatin1(n), "10000", "5", 36);
        c.dykm =
            QString::fromLatin1(n) == QLatin1String("0002") ? QStringLiteral("541") : QStringLiteral("521");
        // Adds 123.45 times the card's number to each original value, 123.45, 246.90 and 370.35,
        // so the three cards give different amounts.
        c.gzyz = c.gzyz + Money::fromCents(12345 * QString::fromLatin1(n).toInt());
        set.card(c);
    }
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    // The run's total straight from gdzc_zjjl for the period, the figure the posted balances must
    // match.
    const qint64 total =
        set.count(QStringLiteral("select sum(yzje) from gdzc_zjjl where yue = ?"), {set.period()});
    QVERIFY(total > 0);
    const DepreciationVoucher v = prepare_depreciation_voucher(set.conn(), sys());
    const ledger::VoucherOutcome saved = save(set, v.lines);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    // Every voucher row gets fhbz = 1 and a name in fh ahead of post_period.
    set.conn().exec(QStringLiteral("update account set fhbz = 1, fh = '王五'"));
    QCOMPARE(ledger::post_period(set.conn(), sys()).result, ledger::PostingOutcome::Done);
    // The credit side of 165, and the debit sides of 521 and 541 together, each equal the run's
    // total.
    QCOMPARE(set.balance(QStringLiteral("165"), QStringLiteral("df3")), total);
    QCOMPARE(set.balance(QStringLiteral("521"), QStringLiteral("jf3")) +
                 set.balance(QStringLiteral("541"), QStringLiteral("jf3")),
             total);
}

QTEST_GUILESS_MAIN(TestDisposalVoucher)
#include "test_disposalvoucher.moc"
