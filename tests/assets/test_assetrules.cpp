// The rules of the asset code tables, the cards and the workload on a real
// set: codes, the checks in their order, what keeps a code or a card from
// being deleted, what a rename and a delete carry with them, and the
// workload rows of the current period.

#include "assets/codetables.h"
#include "assets/depreciationrun.h"
#include "assets/workload.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "tests/assets/assets_fixture.h"
#include "tests/testengine.h"

#include <QTest>

using namespace assets;

// Lets QTest::addColumn<CardField> and QFETCH carry the enum in data rows.
Q_DECLARE_METATYPE(assets::CardField)

namespace {

// The table name is formatted into the SQL text, while gzbh is bound as a parameter. The count is
// narrowed to int.
int rows(AssetsSet& set, const QString& table, const QString& gzbh) {
    return int(set.count(QStringLiteral("select count(*) from %1 where gzbh = ?").arg(table), {gzbh}));
}

// The table's rows in a batch set, a new one appended with its code.
void openList(db::Query& list, const CodeTable& t) {
    // Rows are sorted by the table's code column. BatchOptimistic keeps appended and deleted
    // records in the set until save_entry or delete_entry writes them, which the delete test
    // relies on when it counts rows after deleteRecord.
    list.setSql(QStringLiteral("select * from %1 order by %2").arg(t.table, t.codeColumn));
    list.setLockType(db::LockType::BatchOptimistic);
    list.open();
}

} // namespace

class TestAssetRules : public QObject {
    Q_OBJECT
private slots:
    void codesCountUpAsNumbers();
    void entryChecksInOrder_data();
    void entryChecksInOrder();
    void entrySaveTakesAFreeCode();
    void aCodeNamedByACardOrARecordIsNotDeleted_data();
    void aCodeNamedByACardOrARecordIsNotDeleted();

    void aNewCardIsOfferedTheNextFreeNumber();
    void aRefusedCardSaysTheFirstFaultAndItsField_data();
    void aRefusedCardSaysTheFirstFaultAndItsField();
    void aCardPastTheRangeIsNeverStored();
    void depreciatedCardKeepsItsValuation();
    void renameCarriesRecordsWorkloadAndDisposal();
    void deleteTakesEverythingOfTheCard();

    void workloadRowsFollowTheCandidates();
    void workloadRowLimit();
    void workloadClosedOnceRun();
    void workloadNeedsTheDepreciationRight();
};

// next_code returns "1" on an empty table. After codes 1 to 9 it returns "10", not a text
// successor of "9". It takes the highest numeric code plus one, and skips codes such as "X" that
// are not numbers.
void TestAssetRules::codesCountUpAsNumbers() {
    AssetsSet set;
    set.conn().exec(QStringLiteral("delete from gdzc_zclb"));
    QCOMPARE(next_code(set.conn(), asset_classes()), QStringLiteral("1"));
    for (int i = 1; i <= 9; ++i)
        set.conn().exec(QStringLiteral("insert into gdzc_zclb (lbbm, lbmc) values (?, ?)"),
                        {QString::number(i), QStringLiteral("类") + QString::number(i)});
    QCOMPARE(next_code(set.conn(), asset_classes()), QStringLiteral("10"));
    set.conn().exec(
        QStringLiteral("insert into gdzc_zclb (lbbm, lbmc) values ('10', '类10'), ('X', '外来')"));
    // As text 10 sorts between 1 and 2; a code that is no number is passed over.
    QCOMPARE(
        testengine::column(set.conn(), QStringLiteral("select lbbm from gdzc_zclb order by lbbm")).mid(0, 3),
        QStringList({"1", "10", "2"}));
    QCOMPARE(next_code(set.conn(), asset_classes()), QStringLiteral("11"));
    // For the fixture's usage-state rows the next code is "3".
    QCOMPARE(next_code(set.conn(), usage_states()), QStringLiteral("3"));
}

void TestAssetRules::entryChecksInOrder_data() {
    // Judging by the row names, index 0 is the class table, 1 the method table and 2 the
    // usage-state table.
    QTest::addColumn<int>("table"); // index into code_tables()
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("onKind");

    // The refusal texts keep their trailing spaces, and QCOMPARE needs them exactly. A name of
    // only spaces counts as blank, and it is reported before a missing kind even though the kind
    // is blank too.
    QTest::newRow("blank name first") << 1 << "   "
                                      << ""
                                      << ""
                                      << "请输入增减方式名称。  " << false;
    QTest::newRow("then no kind") << 1 << "购入"
                                  << ""
                                  << ""
                                  << "请输入增加减少方式。  " << true;
    // The state table asks for its flag in the kind argument, and that refusal also puts focus on
    // the kind field.
    QTest::newRow("state without flag") << 2 << "在用"
                                        << ""
                                        << ""
                                        << "请输入是否折旧。     " << true;
    // Once a kind is given, a name already in the fixture is refused with focus back on the name.
    QTest::newRow("then a taken name") << 1 << "购入"
                                       << "增加"
                                       << ""
                                       << "增减方式名称重复,请重新输入。" << false;
    QTest::newRow("class taken") << 0 << "设备"
                                 << ""
                                 << ""
                                 << "类别名称重复,请重新输入。" << false;
    // An oldName equal to the new name lets a row keep its own name. A rename onto another
    // existing name (311) is still refused.
    QTest::newRow("class renamed to itself") << 0 << "设备"
                                             << ""
                                             << "设备"
                                             << "" << false;
    QTest::newRow("class renamed onto another") << 0 << "房屋"
                                                << ""
                                                << "设备"
                                                << "类别名称重复,请重新输入。" << false;
    QTest::newRow("new state") << 2 << "封存"
                               << "不计提折旧"
                               << ""
                               << "" << false;
}

// Focus is checked only when a refusal is expected; for an accepted entry it is not looked at.
void TestAssetRules::entryChecksInOrder() {
    QFETCH(int, table);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, oldName);
    QFETCH(QString, refusal);
    QFETCH(bool, onKind);
    AssetsSet set;
    // code_tables() holds pointers, hence the dereference.
    const EntryRefusal r = entry_refusal(set.conn(), *code_tables()[table], name, kind, oldName);
    QCOMPARE(r.text, refusal);
    if (!refusal.isEmpty())
        QCOMPARE(r.focus == EntryField::Kind, onKind);
}

// The fixture has classes 1 and 2, so next_code gives "3" when the row is appended. Another insert
// then takes code 3, and save_entry stores the new row under "4". It takes a free code again at
// save time instead of trusting the value put in the list.
void TestAssetRules::entrySaveTakesAFreeCode() {
    AssetsSet set;
    const CodeTable& t = asset_classes();
    db::Query list(&set.conn());
    openList(list, t);
    list.append();
    list.setValue(QStringLiteral("lbbm"), next_code(set.conn(), t));
    list.setValue(QStringLiteral("lbmc"), QStringLiteral("车辆"));
    // Another desktop added a class with the same code meanwhile.
    set.conn().exec(QStringLiteral("insert into gdzc_zclb (lbbm, lbmc) values ('3', '工具')"));
    QCOMPARE(save_entry(set.conn(), t, list, QString()), QString());
    QCOMPARE(set.conn().scalar(QStringLiteral("select lbbm from gdzc_zclb where lbmc = '车辆'")).toString(),
             QStringLiteral("4"));
    // A name taken meanwhile is refused under the lock and nothing is written.
    list.append();
    list.setValue(QStringLiteral("lbbm"), next_code(set.conn(), t));
    list.setValue(QStringLiteral("lbmc"), QStringLiteral("仪器"));
    set.conn().exec(QStringLiteral("insert into gdzc_zclb (lbbm, lbmc) values ('9', '仪器')"));
    QCOMPARE(save_entry(set.conn(), t, list, QString()), t.duplicateName);
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_zclb where lbmc = '仪器'")), 1);
}

// Judging by the refused rows, the fixture's straight-line card uses code 1 in each of the three
// tables. A class named only by a depreciation record is refused with a different text than a
// class named by a card. A method named only by a gdzc_jc row can still be deleted.
void TestAssetRules::aCodeNamedByACardOrARecordIsNotDeleted_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("use"); // what names the code
    QTest::addColumn<QString>("refusal");

    QTest::newRow("class on a card") << 0 << "1"
                                     << "card"
                                     << "固资卡片已使用不能删除。  ";
    QTest::newRow("class only in a record") << 0 << "2"
                                            << "record"
                                            << "折旧已使用不能删除。  ";
    QTest::newRow("class unused") << 0 << "2"
                                  << ""
                                  << "";
    QTest::newRow("method on a card") << 1 << "1"
                                      << "card"
                                      << "已使用不能删除。  ";
    QTest::newRow("method only on a disposal") << 1 << "2"
                                               << "disposal"
                                               << "";
    QTest::newRow("state on a card") << 2 << "1"
                                     << "card"
                                     << "已使用不能删除。  ";
    QTest::newRow("state unused") << 2 << "2"
                                  << ""
                                  << "";
}

void TestAssetRules::aCodeNamedByACardOrARecordIsNotDeleted() {
    QFETCH(int, table);
    QFETCH(QString, code);
    QFETCH(QString, use);
    QFETCH(QString, refusal);
    AssetsSet set;
    const CodeTable& t = *code_tables()[table];
    if (use == QLatin1String("card"))
        set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1000", "0", 10));
    else if (use == QLatin1String("record"))
        set.conn().exec(
            QStringLiteral("insert into gdzc_zjjl (yue, gzbh, lbbm) values (24291, '0009', '2')"));
    else if (use == QLatin1String("disposal"))
        set.conn().exec(QStringLiteral("insert into gdzc_jc (gzbh, zjbm) values ('0009', '2')"));
    // entry_delete_refusal only checks; it does not delete. The steps below delete the same row
    // through the list to show that delete_entry returns the same text.
    QCOMPARE(entry_delete_refusal(set.conn(), t, code).text, refusal);

    db::Query list(&set.conn());
    openList(list, t);
    // locate must find the code. Otherwise deleteRecord would act on whatever record is current.
    QVERIFY(list.locate(t.codeColumn, code));
    list.deleteRecord();
    // This count is taken after deleteRecord, so it shows the batch set has not yet written the
    // delete. delete_entry then removes exactly one row, and only when there is no refusal.
    const qint64 before = set.count(QStringLiteral("select count(*) from %1").arg(t.table));
    QCOMPARE(delete_entry(set.conn(), t, list, code), refusal);
    QCOMPARE(set.count(QStringLiteral("select count(*) from %1").arg(t.table)),
             before - (refusal.isEmpty() ? 1 : 0));
}

// The proposal is the card count plus one, padded to four digits. With 0001, 0002 and 0005
// present, three cards give "0004". With four cards, "0005" is already taken, so nothing is
// proposed rather than searching further.
void TestAssetRules::aNewCardIsOfferedTheNextFreeNumber() {
    AssetsSet set;
    QCOMPARE(propose_card_number(set.conn()), QStringLiteral("0001"));
    for (const char* n : {"0001", "0002", "0005"})
        set.card(AssetsSet::straightLine(QString::fromLatin1(n), "1000", "0", 10));
    QCOMPARE(propose_card_number(set.conn()), QStringLiteral("0004"));
    set.card(AssetsSet::straightLine(QStringLiteral("0004"), "1000", "0", 10));
    // Four cards, and the fifth number is taken: nothing is proposed.
    QCOMPARE(propose_card_number(set.conn()), QString());
    set.conn().beginTransaction();
    db::PreparedStatement add(set.conn(), QStringLiteral("insert into gdzc_kp (gzbh) values (?)"));
    for (int i = 5; i <= 9999; ++i)
        add.run({QStringLiteral("X%1").arg(i)});
    set.conn().commit();
    // 4 cards plus X5 to X9999 (9995 rows) make 9999, so the proposal is "10000". It is no longer
    // padded to four digits.
    QCOMPARE(propose_card_number(set.conn()), QStringLiteral("10000"));
}

// change holds field=value pairs separated by semicolons, applied to an otherwise valid card. An
// empty change leaves the card as built.
void TestAssetRules::aRefusedCardSaysTheFirstFaultAndItsField_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<CardField>("focus");

    // A number of only spaces counts as missing. "0009" clashes with the card stored at the start
    // of the test.
    QTest::newRow("number") << "gzbh=  " << QStringLiteral("请输入固定资产编号。    ") << CardField::Number;
    QTest::newRow("number taken") << "gzbh=0009" << QStringLiteral("固定资产编号重复,请重新输入。  ")
                                  << CardField::Number;
    QTest::newRow("name") << "gzmc=" << QStringLiteral("请输入固定资产名称。   ") << CardField::Name;
    QTest::newRow("class") << "lbbm=" << QStringLiteral("请输入固定资产类别所属部门。   ")
                           << CardField::Class;
    QTest::newRow("department") << "bmbm=" << QStringLiteral("请输入固定资产所属部门。   ")
                                << CardField::Department;
    QTest::newRow("increase method") << "zjbm=" << QStringLiteral("请输入固定资产增减方式。   ")
                                     << CardField::IncreaseMethod;
    QTest::newRow("state") << "zkbm=" << QStringLiteral("请输入固定资产使用状况。   ") << CardField::State;
    QTest::newRow("cost") << "gzyz=0" << QStringLiteral("请输入固定资产入帐原值。   ") << CardField::Cost;
    // An ljzj of 1000.01 on a cost of 1000 makes the net negative, and the focus goes to Cost.
    QTest::newRow("net value") << "ljzj=1000.01" << QStringLiteral("固定资产净值不能小于0。   ")
                               << CardField::Cost;
    QTest::newRow("entry date") << "rq=" << QStringLiteral("请输入固定资产入帐日期。   ")
                                << CardField::EntryDate;
    QTest::newRow("method") << "zjff=" << QStringLiteral("请输入折旧方法。   ") << CardField::Method;
    QTest::newRow("expected months") << "yjyf=0" << QStringLiteral("请输入固定资产预计使用月份。   ")
                                     << CardField::ExpectedMonths;
    QTest::newRow("months done") << "ytyf=11" << QStringLiteral("已计提月份不能大于预计使用月份。   ")
                                 << CardField::MonthsDone;
    QTest::newRow("expense account") << "dykm=" << QStringLiteral("请输入对应折旧科目。   ")
                                     << CardField::ExpenseAccount;
    // Here ytyf equals yjyf (10) while the net is not at the residual. The accepted row
    // "ytyf=10;ljzj=900" leaves a net of 1000 - 900 = 100, which is what the card's residual comes
    // to.
    QTest::newRow("used up, net not residual")
        << "ytyf=10" << QStringLiteral("已达到计提使用月份,但净值不等于预计净残值。   ")
        << CardField::MonthsDone;
    // Each amount of a card within ten digits before the point.
    QTest::newRow("cost past the range")
        << "gzyz=92233720368547758.07" << QStringLiteral("原值超出金额的范围") << CardField::Cost;
    QTest::newRow("accumulated past the range")
        << "ljzj=-10000000000" << QStringLiteral("累计折旧超出金额的范围") << CardField::Cost;
    QTest::newRow("monthly amount past the range")
        << "yzje=10000000000" << QStringLiteral("月折旧额超出金额的范围") << CardField::Cost;
    QTest::newRow("cost at the top of the range") << "gzyz=9999999999.99" << QString() << CardField::Number;
    QTest::newRow("used up at the residual") << "ytyf=10;ljzj=900" << QString() << CardField::Number;
    QTest::newRow("its own number") << "" << QString() << CardField::Number;
}

void TestAssetRules::aRefusedCardSaysTheFirstFaultAndItsField() {
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(CardField, focus);
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0009"), "1000", "10", 10));
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "1000", "10", 10);
    // A field listed in change replaces that member of c. An rq entry always sets a null date,
    // whatever value follows the '='.
    for (const QString& part : change.split(u';', Qt::SkipEmptyParts)) {
        const QString field = part.section(u'=', 0, 0), value = part.section(u'=', 1);
        if (field == QLatin1String("gzbh"))
            c.gzbh = value;
        else if (field == QLatin1String("gzmc"))
            c.gzmc = value;
        else if (field == QLatin1String("lbbm"))
            c.lbbm = value;
        else if (field == QLatin1String("bmbm"))
            c.bmbm = value;
        else if (field == QLatin1String("zjbm"))
            c.zjbm = value;
        else if (field == QLatin1String("zkbm"))
            c.zkbm = value;
        else if (field == QLatin1String("gzyz"))
            c.gzyz = *Money::parse(value);
        else if (field == QLatin1String("ljzj"))
            c.ljzj = *Money::parse(value);
        else if (field == QLatin1String("yzje"))
            c.yzje = *Money::parse(value);
        else if (field == QLatin1String("rq"))
            c.rq = QDate();
        else if (field == QLatin1String("zjff"))
            c.zjff = value;
        else if (field == QLatin1String("yjyf"))
            c.yjyf = value.toInt();
        else if (field == QLatin1String("ytyf"))
            c.ytyf = value.toInt();
        else if (field == QLatin1String("dykm"))
            c.dykm = value;
    }
    // rzyf is cleared before the check. For an accepted card, card_refusal writes it back into c,
    // as period_index(2024, 1) from the fixture's data.
    c.rzyf = 0;
    const CardRefusal r = card_refusal(set.conn(), c, QString());
    QCOMPARE(r.text, refusal);
    if (!refusal.isEmpty())
        QCOMPARE(r.focus, focus);
    else
        QCOMPARE(c.rzyf, period_index(2024, 1));
    // A stored card may keep its own number.
    AssetCard own = set.stored(QStringLiteral("0009"));
    QCOMPARE(card_refusal(set.conn(), own, QStringLiteral("0009")).text, QString());
}

// The save itself refuses what the checks would: a card or an accessory
// past the range of an amount is not stored, new or changed.
void TestAssetRules::aCardPastTheRangeIsNeverStored() {
    AssetsSet set;
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "1000", "10", 10);
    c.gzyz = *Money::parse("92233720368547758.07");
    // std::nullopt as the opened card makes this a new card. Refused, it leaves gdzc_kp empty.
    QCOMPARE(save_card(set.conn(), c, std::nullopt, {}, false), QStringLiteral("原值超出金额的范围"));
    QCOMPARE(set.conn().scalar(QStringLiteral("select count(*) from gdzc_kp")).toInt(), 0);

    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1000", "10", 10));
    const AssetCard opened = set.stored(QStringLiteral("0001"));
    Accessory a;
    a.sbmc = QStringLiteral("打印机");
    a.je = *Money::parse("-10000000000");
    // An accessory amount past the range is refused with the line's one-based position. Neither
    // that attempt nor the edited ljzj that follows changes the stored card, and no gdzc_kpfj row
    // is written.
    QCOMPARE(save_card(set.conn(), opened, opened, {a}, true),
             QStringLiteral("附属设备第1行的金额超出金额的范围"));
    AssetCard edited = opened;
    edited.ljzj = *Money::parse("10000000000");
    QCOMPARE(save_card(set.conn(), edited, opened, {}, false), QStringLiteral("累计折旧超出金额的范围"));
    QCOMPARE(set.stored(QStringLiteral("0001")), opened);
    QCOMPARE(set.conn().scalar(QStringLiteral("select count(*) from gdzc_kpfj")).toInt(), 0);
}

// card_has_records turns true only once the run has written a record for the card.
void TestAssetRules::depreciatedCardKeepsItsValuation() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    const AssetCard opened = set.stored(QStringLiteral("0001"));
    QVERIFY(!card_has_records(set.conn(), QStringLiteral("0001")));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    QVERIFY(card_has_records(set.conn(), QStringLiteral("0001")));

    // Opened before the run on another desktop: a new cost is refused, and
    // what the run advanced stays.
    AssetCard edited = opened;
    edited.gzyz = *Money::parse("1500");
    // The cost edit is compared against opened, a copy taken before the run. It is refused because
    // the card now has records.
    QCOMPARE(save_card(set.conn(), edited, opened, {}, false),
             QStringLiteral("该资产已做过折旧，部分数据修改受限。   "));
    // A new name and department are saved; the run's values stay.
    edited = opened;
    edited.gzmc = QStringLiteral("改名");
    edited.bmbm = QStringLiteral("0102");
    // The name and department are saved, but ljzj and ytyf keep what the run wrote: 1200 / 12 =
    // 100.00 and one month. They are not set back to the stale zeros in opened.
    QCOMPARE(save_card(set.conn(), edited, opened, {}, false), QString());
    const AssetCard now = set.stored(QStringLiteral("0001"));
    QCOMPARE(now.gzmc, QStringLiteral("改名"));
    QCOMPARE(now.bmbm, QStringLiteral("0102"));
    QCOMPARE(now.ljzj.toString(), QStringLiteral("100.00"));
    QCOMPARE(now.ytyf, 1);
    // The card cannot be deleted while it has records.
    QCOMPARE(delete_card(set.conn(), QStringLiteral("0001")), QStringLiteral("已使用不能删除。  "));
    QVERIFY(set.stored(QStringLiteral("0001")).gzbh == QStringLiteral("0001"));
    // A card deleted meanwhile is not written again.
    AssetCard gone = AssetsSet::straightLine(QStringLiteral("0002"), "10", "0", 1);
    set.card(gone);
    gone = set.stored(QStringLiteral("0002"));
    // The card is removed behind save_card's back. save_card then reports it as deleted instead of
    // inserting it again, so no row under 0002 remains.
    set.conn().exec(QStringLiteral("delete from gdzc_kp where gzbh = '0002'"));
    AssetCard renamed = gone;
    renamed.gzmc = QStringLiteral("新");
    QCOMPARE(save_card(set.conn(), renamed, gone, {}, false), QStringLiteral("该固定资产卡片已被删除。   "));
    QCOMPARE(rows(set, QStringLiteral("gdzc_kp"), QStringLiteral("0002")), 0);
}

void TestAssetRules::renameCarriesRecordsWorkloadAndDisposal() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    const AssetCard opened = set.stored(QStringLiteral("0001"));
    // The three accessory lines include one whose name is only spaces. That line is dropped, and
    // the other two are stored with ids 1 and 2.
    QCOMPARE(
        save_card(
            set.conn(), opened, opened,
            {{QStringLiteral("电机"), {}, {}, Rate::parse("2"), Money::parse("30"), QDate(2024, 1, 5), {}},
             {QStringLiteral("  "), {}, {}, {}, {}, {}, {}},
             {QStringLiteral("底座"), {}, {}, {}, {}, {}, {}}},
            true),
        QString());
    // The nameless line is gone, the others numbered without a gap.
    QCOMPARE(testengine::column(set.conn(),
                                QStringLiteral("select id from gdzc_kpfj where gzbh = '0001' order by id")),
             QStringList({"1", "2"}));
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    set.workload(set.period(), QStringLiteral("0001"), 5);
    set.conn().exec(QStringLiteral("insert into gdzc_jc (gzbh, rq) values ('0001', ?)"),
                    {QDateTime(QDate(2024, 3, 20), QTime(0, 0))});

    AssetCard renamed = set.stored(QStringLiteral("0001"));
    const AssetCard before = renamed;
    // The new number has surrounding spaces and is stored trimmed as "A-01". The rename moves the
    // card's rows in gdzc_kp, gdzc_zjjl, gdzc_gzl and gdzc_jc: each table has one row under A-01
    // and none under 0001.
    renamed.gzbh = QStringLiteral(" A-01 ");
    QCOMPARE(
        save_card(set.conn(), renamed, before, read_accessories(set.conn(), QStringLiteral("0001")), false),
        QString());
    for (const char* table : {"gdzc_kp", "gdzc_zjjl", "gdzc_gzl", "gdzc_jc"}) {
        QCOMPARE(rows(set, QString::fromLatin1(table), QStringLiteral("A-01")), 1);
        QCOMPARE(rows(set, QString::fromLatin1(table), QStringLiteral("0001")), 0);
    }
    // The accessory lines come along under the new number with their name, amount and date intact.
    const QList<Accessory> lines = read_accessories(set.conn(), QStringLiteral("A-01"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].sbmc, QStringLiteral("电机"));
    QCOMPARE(lines[0].je->toString(), QStringLiteral("30.00"));
    QCOMPARE(lines[0].syrq, QDate(2024, 1, 5));
    QCOMPARE(lines[1].sbmc, QStringLiteral("底座"));
    // A number another card has is refused.
    set.card(AssetsSet::straightLine(QStringLiteral("0002"), "10", "0", 1));
    AssetCard clash = set.stored(QStringLiteral("0002"));
    const AssetCard clashBefore = clash;
    clash.gzbh = QStringLiteral("A-01");
    // Renaming 0002 onto A-01 is refused with the duplicate-number text.
    QCOMPARE(save_card(set.conn(), clash, clashBefore, {}, false),
             QStringLiteral("固定资产编号重复,请重新输入。  "));
}

void TestAssetRules::deleteTakesEverythingOfTheCard() {
    AssetsSet set;
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    set.card(AssetsSet::straightLine(QStringLiteral("0002"), "1200", "0", 12));
    for (const char* n : {"0001", "0002"}) {
        const AssetCard c = set.stored(QString::fromLatin1(n));
        QCOMPARE(save_card(set.conn(), c, c, {{QStringLiteral("附件"), {}, {}, {}, {}, {}, {}}}, true),
                 QString());
        set.workload(set.period(), c.gzbh, 1);
        set.conn().exec(QStringLiteral("insert into gdzc_jc (gzbh) values (?)"), {c.gzbh});
    }
    // This card has no depreciation records, so delete_card succeeds. It removes the card's rows
    // in gdzc_kp, gdzc_kpfj, gdzc_gzl and gdzc_jc while 0002 keeps one row in each.
    QCOMPARE(delete_card(set.conn(), QStringLiteral("0001")), QString());
    for (const char* table : {"gdzc_kp", "gdzc_kpfj", "gdzc_gzl", "gdzc_jc"}) {
        QCOMPARE(rows(set, QString::fromLatin1(table), QStringLiteral("0001")), 0);
        QCOMPARE(rows(set, QString::fromLatin1(table), QStringLiteral("0002")), 1);
    }
    // A new card under the old number starts with nothing.
    set.card(AssetsSet::straightLine(QStringLiteral("0001"), "1200", "0", 12));
    // Re-adding 0001 finds no accessory lines left over from the deleted card.
    QVERIFY(read_accessories(set.conn(), QStringLiteral("0001")).isEmpty());
}

void TestAssetRules::workloadRowsFollowTheCandidates() {
    AssetsSet set;
    // Each card built here uses units of production with yjyf 1000 and ytyf 100.
    const auto units = [](const char* n) {
        AssetCard c = AssetsSet::straightLine(QString::fromLatin1(n), "10000", "0", 1000);
        c.zjff = method::unitsOfProduction;
        c.ytyf = 100;
        return c;
    };
    AssetCard earlier = units("0001");
    AssetCard thisMonth = units("0002");
    thisMonth.rq = QDate(2024, 3, 1);
    AssetCard usedUp = units("0003");
    usedUp.ytyf = 1000;
    AssetCard straight = AssetsSet::straightLine(QStringLiteral("0004"), "1000", "0", 10);
    AssetCard disposedBefore = units("0005");
    disposedBefore.zxyf = set.period() - 1;
    AssetCard disposedNow = units("0006");
    disposedNow.zxyf = set.period();
    for (const AssetCard& c : {earlier, thisMonth, usedUp, straight, disposedBefore, disposedNow})
        set.card(c);
    const int p = set.period();
    // Left from before: a typed row of 0001 and a row of the used-up card.
    set.workload(p, QStringLiteral("0001"), 40, 90);
    set.workload(p, QStringLiteral("0003"), 7, 1000);
    set.workload(p - 1, QStringLiteral("0004"), 3);

    // After sync, the current period holds rows only for 0001 and 0006. 0001 keeps the typed 40
    // and 90. 0006, whose zxyf is the current period, gets a new row with gzl 0 and qcgzl 100, its
    // ytyf. Left out are 0002 (rq 2024-03-01), 0003 (ytyf equal to yjyf, whose leftover row is
    // removed), 0004 (straight line) and 0005 (zxyf a period earlier).
    QCOMPARE(sync_workload_rows(set.conn(), sys()), QString());
    QCOMPARE(testengine::column(
                 set.conn(),
                 QStringLiteral("select gzbh || '/' || cast(gzl as varchar(10)) || '/' || "
                                "cast(qcgzl as varchar(10)) from gdzc_gzl where yue = ? order by gzbh"),
                 {p}),
             QStringList({"0001/40/90", "0006/0/100"}));
    // Another period's rows are not touched; a second showing keeps the rows.
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_gzl where yue = ?"), {p - 1}), 1);
    // A second sync keeps the typed gzl 40 rather than resetting it.
    QCOMPARE(sync_workload_rows(set.conn(), sys()), QString());
    QCOMPARE(set.count(QStringLiteral("select gzl from gdzc_gzl where yue = ? and gzbh = '0001'"), {p}), 40);
    // Switched to another method, the card loses its row.
    set.conn().exec(QStringLiteral("update gdzc_kp set zjff = ? where gzbh = '0001'"),
                    {method::straightLine});
    // Once 0001 is no longer on units of production, sync drops its row.
    QCOMPARE(sync_workload_rows(set.conn(), sys()), QString());
    QCOMPARE(rows(set, QStringLiteral("gdzc_gzl"), QStringLiteral("0001")), 0);
}

void TestAssetRules::workloadRowLimit() {
    AssetsSet set;
    for (const char* n : {"0001", "0002", "0003"}) {
        AssetCard c = AssetsSet::straightLine(QString::fromLatin1(n), "10000", "0", 1000);
        c.zjff = method::unitsOfProduction;
        c.ytyf = 900;
        set.card(c);
    }
    QCOMPARE(sync_workload_rows(set.conn(), sys()), QString());
    db::Query rowsOf(&set.conn());
    open_workload_rows(rowsOf, sys());
    // Each of the three cards gets one row, and the loop fills gzl in row order.
    QCOMPARE(rowsOf.recordCount(), 3);
    for (int gzl : {50, 100, 101}) {
        rowsOf.setValue(QStringLiteral("gzl"), gzl);
        rowsOf.next();
    }
    // Card 0003 starts at 900 of 1000, so a gzl of 101 gives 1001 and is refused, naming the third
    // row. Nothing is written, not even the valid first two rows.
    QCOMPARE(save_workload(set.conn(), sys(), rowsOf),
             QStringLiteral("第3行期初加本期工作量不应大于预计工作量。"));
    QCOMPARE(set.count(QStringLiteral("select count(*) from gdzc_gzl where gzl <> 0")), 0);
    QVERIFY(rowsOf.locate(QStringLiteral("gzbh"), QStringLiteral("0003")));
    rowsOf.setValue(QStringLiteral("gzl"), 100);
    QCOMPARE(save_workload(set.conn(), sys(), rowsOf), QString());
    // The row set keeps its edits after the refusal, so after fixing 0003 the saved sum is 50 +
    // 100 + 100 = 250.
    QCOMPARE(set.count(QStringLiteral("select sum(gzl) from gdzc_gzl")), 250);
}

void TestAssetRules::workloadClosedOnceRun() {
    AssetsSet set;
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "10000", "0", 1000);
    c.zjff = method::unitsOfProduction;
    set.card(c);
    QCOMPARE(workload_refusal(set.conn(), sys()), QString());
    QCOMPARE(sync_workload_rows(set.conn(), sys()), QString());
    db::Query rowsOf(&set.conn());
    open_workload_rows(rowsOf, sys());
    rowsOf.setValue(QStringLiteral("gzl"), 10);
    // Another window runs the month before this one writes.
    QVERIFY(run_depreciation(set.conn(), sys()).done);
    // Once the period is run, the refusal, the save of rows opened earlier and a new sync all give
    // the same text, and no gzl is written.
    QCOMPARE(workload_refusal(set.conn(), sys()), QStringLiteral("本月已经折旧不能修改。 "));
    QCOMPARE(save_workload(set.conn(), sys(), rowsOf), QStringLiteral("本月已经折旧不能修改。 "));
    QCOMPARE(set.count(QStringLiteral("select gzl from gdzc_gzl")), 0);
    QCOMPARE(sync_workload_rows(set.conn(), sys()), QStringLiteral("本月已经折旧不能修改。 "));
    // A later month run closes it as well.
    QVERIFY(reverse_depreciation(set.conn(), sys()).done);
    // After the reversal, a record inserted for the next period closes the current period's
    // workload again.
    set.conn().exec(QStringLiteral("insert into gdzc_zjjl (yue, gzbh) values (?, 'X')"), {set.period() + 1});
    QCOMPARE(workload_refusal(set.conn(), sys()), QStringLiteral("本月已经折旧不能修改。 "));
}

// A window left open from an earlier login neither lists nor saves the
// workload for an operator without the depreciation right (bz10).
void TestAssetRules::workloadNeedsTheDepreciationRight() {
    AssetsSet set;
    AssetCard c = AssetsSet::straightLine(QStringLiteral("0001"), "10000", "0", 1000);
    c.zjff = method::unitsOfProduction;
    set.card(c);
    QCOMPARE(sync_workload_rows(set.conn(), sys()), QString());
    db::Query rowsOf(&set.conn());
    open_workload_rows(rowsOf, sys());
    rowsOf.setValue(QStringLiteral("gzl"), 10);
    SysPublic without = sys();
    // The copy of sys() has bit 9 cleared, the tenth right counting from one. The check, the sync
    // and the save all refuse with the same text, and the same edited row set saves 10 once the
    // full rights are passed again.
    without.rights &= ~(1u << (10 - 1));
    const QString refusal = QStringLiteral("您没有使用授权！  ");
    QCOMPARE(workload_refusal(set.conn(), without), refusal);
    QCOMPARE(sync_workload_rows(set.conn(), without), refusal);
    QCOMPARE(save_workload(set.conn(), without, rowsOf), refusal);
    QCOMPARE(set.count(QStringLiteral("select gzl from gdzc_gzl")), 0);
    QCOMPARE(save_workload(set.conn(), sys(), rowsOf), QString());
    QCOMPARE(set.count(QStringLiteral("select gzl from gdzc_gzl")), 10);
}

QTEST_GUILESS_MAIN(TestAssetRules)
#include "test_assetrules.moc"
