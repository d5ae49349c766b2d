// The asset and depreciation queries on a real set: which rows each one
// builds and its window's row set holds, grouped by what the record or the card names, its filters, its
// total row and the computed columns, and the workload by month.

#include "assets/assetqueries.h"
#include "assets/depreciationrun.h"
#include "platform/db/query.h"
#include "tests/assets/assets_fixture.h"

#include <QTest>

using namespace assets;

namespace {

// query() indexes asset_queries() with no bounds check. The four helpers below fix the order the
// tests rely on, and eachQueryHasItsCaptionsKeysAndFilters pins that order by checking the size is
// 4 and one property of each entry.
const AssetQuery& query(int i) {
    return asset_queries()[i];
}
const AssetQuery& byDepartment() {
    return query(0);
}
const AssetQuery& byClass() {
    return query(1);
}
const AssetQuery& assetsByClass() {
    return query(2);
}
const AssetQuery& assetsByDepartment() {
    return query(3);
}

// Renders one field of the current row the way the expected strings are written. A null value
// becomes "-", so a missing total cell and an empty field look alike. Money and Rate go through
// their own toString, which gives amounts such as "1200.00". Anything else falls back to
// QVariant::toString.
QString text(const db::Query& rows, const char* field) {
    const QVariant v = rows.value(QString::fromLatin1(field));
    if (v.isNull())
        return QStringLiteral("-");
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toString();
    if (v.typeId() == qMetaTypeId<Rate>())
        return v.value<Rate>().toString();
    return v.toString();
}

// Every row as its fields joined by "|".
QStringList rowsOf(db::Query& rows, const QList<const char*>& fields) {
    QStringList out;
    // Starting from first() makes earlier cursor moves irrelevant. Because the loop stops at eof,
    // an empty row set gives an empty list, and the cursor is left at eof afterwards.
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList cells;
        for (const char* f : fields)
            cells << text(rows, f);
        out << cells.join(u'|');
    }
    return out;
}

// asset_query_rows builds the rows for the set's current period and filter code. An empty code
// means no filter, which is what filter_code returns for the "all" item. asset_query_row_set turns
// them into the window's row set. The query's depreciation flag chooses between eight depreciation
// columns and three asset columns.
QStringList load(AssetsSet& set, const AssetQuery& q, const QString& code = {}) {
    db::Query rows;
    rows.open(asset_query_row_set(q, asset_query_rows(set.conn(), q, set.period(), code)));
    return q.depreciation ? rowsOf(rows, {"mc", "gzbh", "gzyz", "y_ljzj", "yzje", "ljzj", "zcjz", "yjcz"})
                          : rowsOf(rows, {"mc", "gzbh", "gzyz"});
}

// Two cards in 0101 and 0102 of class 1 and one in 02 of class 2, run once.
void threeCardsRun(AssetsSet& set) {
    // Card a has cost 1200 and residual argument "10". Its expected row shows a residual of 120.00
    // and a monthly amount of 90.00, which is (1200 - 120) / 12. Card b gives 2400 / 12 = 200 and
    // card c gives 600 / 6 = 100. Only b and c change bmbm or lbbm, so a keeps the fixture's
    // defaults.
    AssetCard a = AssetsSet::straightLine(QStringLiteral("0001"), "1200", "10", 12);
    AssetCard b = AssetsSet::straightLine(QStringLiteral("0002"), "2400", "0", 12);
    b.bmbm = QStringLiteral("0102");
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0003"), "600", "0", 6);
    c.bmbm = QStringLiteral("02");
    c.lbbm = QStringLiteral("2");
    for (const AssetCard& card : {a, b, c})
        set.card(card);
    // QVERIFY returns from this helper only. If the run fails here, the calling test goes on and
    // fails at its own comparisons instead.
    QVERIFY(run_depreciation(set.conn(), sys()).done);
}

} // namespace

class TestAssetQueries : public QObject {
    Q_OBJECT
private slots:
    void eachQueryHasItsCaptionsKeysAndFilters();
    void depreciationByDepartmentAndClass();
    void groupedByWhatTheRecordNames();
    void emptyMonthShowsOnlyTheTotal();
    void aCardNumberedTotalIsJustACard();
    void assetsInServiceAtTheMonth();
    void theWorkloadQueryShowsEachMonthWithItsRunningTotal();
};

void TestAssetQueries::eachQueryHasItsCaptionsKeysAndFilters() {
    AssetsSet set;
    QCOMPARE(asset_queries().size(), 4);
    QCOMPARE(byDepartment().windowCaption, QStringLiteral("折旧查询（部门）"));
    QCOMPARE(byClass().printKey, QStringLiteral("gdzc_zjcx_lb"));
    QCOMPARE(assetsByClass().dialogName, QStringLiteral("gdzc_zccx_lb1"));
    QCOMPARE(assetsByDepartment().firstColumn, QStringLiteral("部门"));
    // filter_items lists the "all" entry first and then code-name pairs in code order,
    // sub-departments after their parent. filter_code takes the code before the hyphen and gives
    // an empty string for the "all" entry.
    QCOMPARE(filter_items(set.conn(), byDepartment()),
             QStringList({"全部部门", "01-生产部", "0101-一车间", "0102-二车间", "02-办公室"}));
    QCOMPARE(filter_items(set.conn(), assetsByClass()), QStringList({"全部类别", "1-房屋", "2-设备"}));
    QCOMPARE(filter_code(byDepartment(), QStringLiteral("0101-一车间")), QStringLiteral("0101"));
    QCOMPARE(filter_code(byDepartment(), QStringLiteral("全部部门")), QString());
    QCOMPARE(period_text(byDepartment(), 2024, 3), QStringLiteral("折旧月份：2024年3月"));
    QCOMPARE(period_text(assetsByDepartment(), 2024, 11), QStringLiteral("期间：2024年11月"));
    // workload_period_text takes a year, a first month and a last month of that year.
    QCOMPARE(workload_period_text(2024, 11, 12), QStringLiteral("2024年11月--12月"));
}

void TestAssetQueries::depreciationByDepartmentAndClass() {
    AssetsSet set;
    threeCardsRun(set);
    // mc | number | cost | opening | month | accumulated | net | residual
    const QString a = "一车间|0001|1200.00|0.00|90.00|90.00|1110.00|120.00";
    const QString b = "二车间|0002|2400.00|0.00|200.00|200.00|2200.00|0.00";
    const QString c = "办公室|0003|600.00|0.00|100.00|100.00|500.00|0.00";
    // The total row sums the amounts and leaves the residual null, shown as "-". With no filter,
    // the sums are 1200 + 2400 + 600 = 4200 for cost, 90 + 200 + 100 = 390 for the month, and 4200
    // - 390 = 3810 for net. With the filter "01", only a and b count, giving 3600, 290 and 3310.
    QCOMPARE(load(set, byDepartment()),
             QStringList({a, b, c, "-|合计|4200.00|0.00|390.00|390.00|3810.00|-"}));
    // A parent department takes its sub-departments.
    QCOMPARE(load(set, byDepartment(), QStringLiteral("01")),
             QStringList({a, b, "-|合计|3600.00|0.00|290.00|290.00|3310.00|-"}));
    // A leaf code matches only itself, so "0102" keeps card b alone. That is unlike "01", which
    // also takes 0101.
    QCOMPARE(load(set, byDepartment(), QStringLiteral("0102")),
             QStringList({b, "-|合计|2400.00|0.00|200.00|200.00|2200.00|-"}));
    // A class is one class; the first column names it.
    QCOMPARE(load(set, byClass(), QStringLiteral("2")),
             QStringList({"设备|0003|600.00|0.00|100.00|100.00|500.00|0.00",
                          "-|合计|600.00|0.00|100.00|100.00|500.00|-"}));
    // Without a filter, the class query lists all three card rows plus the total.
    QCOMPARE(load(set, byClass()).size(), 4);
}

void TestAssetQueries::groupedByWhatTheRecordNames() {
    AssetsSet set;
    threeCardsRun(set);
    // After the run the card moves to the office and into class 2.
    set.conn().exec(QStringLiteral("update gdzc_kp set bmbm = '02', lbbm = '2' where gzbh = '0001'"));
    // The card now sits in department 02 and class 2. Yet the 0101 filter still returns it first,
    // under the name 一车间 and with its run values, because the depreciation query groups by the
    // values the run's record holds.
    QCOMPARE(load(set, byDepartment(), QStringLiteral("0101")).first(),
             QStringLiteral("一车间|0001|1200.00|0.00|90.00|90.00|1110.00|120.00"));
    // Class 1 still holds cards a and b from their records, plus the total: three rows.
    QCOMPARE(load(set, byClass(), QStringLiteral("1")).size(), 3);
    // The asset queries follow the card as it is now.
    QCOMPARE(load(set, assetsByDepartment(), QStringLiteral("02")),
             QStringList({"办公室|0001|1200.00", "办公室|0003|600.00", "-|合计|1800.00"}));
}

void TestAssetQueries::emptyMonthShowsOnlyTheTotal() {
    AssetsSet set;
    // With no cards and no run, the depreciation query still returns one total row with zero
    // amounts. The asset query's total shows "-" for the cost, because with nothing to sum the
    // cell is null rather than 0.00.
    QCOMPARE(load(set, byDepartment()), QStringList{"-|合计|0.00|0.00|0.00|0.00|0.00|-"});
    QCOMPARE(load(set, assetsByClass()), QStringList{"-|合计|-"});
}

void TestAssetQueries::aCardNumberedTotalIsJustACard() {
    AssetsSet set;
    // This card's number is the same text as the total label. It still comes out as an ordinary
    // row after 0001, and the real total is one separate last row. The amounts are 1200 / 12 = 100
    // and 300 / 3 = 100, so the totals are 1500, 200 and 1500 - 200 = 1300.
    set.card(AssetsSet::straightLine(QStringLiteral("合计"), "1200", "0", 12));
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "300", "0", 3));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QCOMPARE(load(set, byDepartment()), QStringList({"一车间|0001|300.00|0.00|100.00|100.00|200.00|0.00",
                                                     "一车间|合计|1200.00|0.00|100.00|100.00|1100.00|0.00",
                                                     "-|合计|1500.00|0.00|200.00|200.00|1300.00|-"}));
}

void TestAssetQueries::assetsInServiceAtTheMonth() {
    AssetsSet set;
    // Of these four cards, only 0001 (zxyf equal to the current period) and 0004 (rq of
    // 2024-03-31) are listed. Card 0002, with zxyf one period earlier, and card 0003, with rq of
    // 2024-04-01, are left out.
    AssetCard now = AssetsSet::straightLine(QStringLiteral("0001"), "100", "0", 12);
    now.zxyf = set.period();
    AssetCard before = AssetsSet::straightLine(QStringLiteral("0002"), "200", "0", 12);
    before.zxyf = set.period() - 1;
    AssetCard later = AssetsSet::straightLine(QStringLiteral("0003"), "400", "0", 12);
    later.rq = QDate(2024, 4, 1);
    AssetCard thisMonth = AssetsSet::straightLine(QStringLiteral("0004"), "800", "0", 12);
    thisMonth.rq = QDate(2024, 3, 31);
    thisMonth.lbbm = QStringLiteral("2");
    thisMonth.ggxh = QStringLiteral("Z9");
    for (const AssetCard& c : {now, before, later, thisMonth})
        set.card(c);
    QCOMPARE(load(set, assetsByClass()),
             QStringList({"房屋|0001|100.00", "设备|0004|800.00", "-|合计|900.00"}));
    // The row set is opened directly to read fields that load does not select. The class filter
    // "2" keeps only 0004, and the total row leaves every non-summed field null.
    db::Query rows;
    rows.open(asset_query_row_set(
        assetsByClass(), asset_query_rows(set.conn(), assetsByClass(), set.period(), QStringLiteral("2"))));
    QCOMPARE(rowsOf(rows, {"gzbh", "ggxh", "yjyf", "yjczl", "lbbm", "bmbm"}),
             QStringList({"0004|Z9|12|0.000000|2|0101", "合计|-|-|-|-|-"}));
    // The cursor is at eof after rowsOf, where asDateTime yields a null QDateTime. Only after
    // first() does it read the card's rq.
    QCOMPARE(rows.asDateTime(QStringLiteral("rq")), QDateTime());
    rows.first();
    QCOMPARE(rows.asDateTime(QStringLiteral("rq")).date(), QDate(2024, 3, 31));
}

void TestAssetQueries::theWorkloadQueryShowsEachMonthWithItsRunningTotal() {
    AssetsSet set;
    // Units-of-production card whose yjyf shows as 1000. ljgzl is the fourth workload argument
    // plus gzl: 15 + 20 = 35 for November and 35 + 30 = 65 for December. Card 0002 has no card
    // row, so gzmc is empty and yjyf is null, and its 0 + 1 gives 1. The October and January rows
    // fall outside the 11–12 range.
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "10000", "0", 1000);
    c.zjff = method::unitsOfProduction;
    set.card(c);
    set.workload(period_index(2024, 10), QStringLiteral("0001"), 5, 10);
    set.workload(period_index(2024, 11), QStringLiteral("0001"), 20, 15);
    set.workload(period_index(2024, 12), QStringLiteral("0001"), 30, 35);
    set.workload(period_index(2024, 12), QStringLiteral("0002"), 1, 0);
    set.workload(period_index(2025, 1), QStringLiteral("0001"), 7, 65);
    db::Query rows;
    rows.open(workload_query_row_set(workload_query_rows(set.conn(), 2024, 11, 12)));
    QCOMPARE(
        rowsOf(rows, {"qj", "gzbh", "gzmc", "yjyf", "gzl", "ljgzl"}),
        QStringList({"11月|0001|资产0001|1000|20|35", "12月|0001|资产0001|1000|30|65", "12月|0002||-|1|1"}));
}

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file must be included
// here. QTEST_GUILESS_MAIN runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestAssetQueries)
#include "test_assetqueries.moc"
