// The salary items and formulas on real sets: the formula check as one
// table, the expressions built from formulas, the reserved items and the
// next free field, the name rule, moving items; and the monthly salaries:
// the copy of the month before, the recalculation in its order with empty
// amounts, exact division and the failure that writes nothing.

#include "payroll/allocation.h"
#include "payroll/employees.h"
#include "payroll/salarydata.h"
#include "payroll/salaryformula.h"
#include "payroll/salaryitems.h"
#include "payroll/salarysheets.h"
#include "tests/payroll/payroll_fixture.h"

#include <QTest>

using namespace payroll;

namespace {

// Builds the list of item names that check_formula accepts; the seven generated names share the
// prefix 项目 and each ends in a character offset from 甲 by its loop index, so they stay distinct
// and none of them equals or contains 基本工资 or 奖金.
QStringList checkNames() {
    // 基本工资 and 奖金 at list positions 3 and 4; twelve items in all.
    QStringList n{QStringLiteral("应发合计"), QStringLiteral("应扣合计"), QStringLiteral("实发合计"),
                  QStringLiteral("基本工资"), QStringLiteral("奖金")};
    for (int i = 5; i < 12; ++i)
        n << QStringLiteral("项目%1").arg(QChar(u'甲' + i));
    return n;
}

// Six in-use items whose id and field_id both run from 1 in list order, so 基本工资 lands on field 4
// and 2号补贴 on field 6; the expected je-column expressions in the build table depend on this
// numbering.
QList<SalaryItem> someItems() {
    QList<SalaryItem> items;
    int field = 1;
    for (const QString& name :
         {QStringLiteral("应发合计"), QStringLiteral("应扣合计"), QStringLiteral("实发合计"),
          QStringLiteral("基本工资"), QStringLiteral("奖金"), QStringLiteral("2号补贴")}) {
        SalaryItem i;
        // The chained assignment gives id and field_id the same value before field advances, e.g.
        // 奖金 gets 5 for both.
        i.id = i.field_id = field++;
        i.xmmc = name;
        i.sybz = 1;
        items << i;
    }
    return items;
}

// The item list as its window keeps it: a batch set over gz_xm.
void openItemList(db::Query& list) {
    // The lock type is set before open so the query opens in batch mode: the tests then post edits
    // into the batch and hand the query to save_items, move_item or delete_item, which decide
    // whether anything reaches gz_xm.
    list.setSql(kItemListSql);
    list.setLockType(db::LockType::BatchOptimistic);
    list.open();
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills a table with addColumn
// and newRow, and its partner slot runs once per row, reading the columns with QFETCH or
// fetched<T>.
class TestSalaryRules : public QObject {
    Q_OBJECT
private slots:
    // Expected messages are compared exactly, trailing blanks included, and only the first fault
    // is reported. The rows show that a blank after an operator is skipped before the
    // division-by-zero test (0.00 still counts as zero), while a blank next to a parenthesis is
    // refused, with a different message on each side.
    void theFormulaCheckSaysTheFirstFaultOfAFormula_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message"); // empty: passes
        const QString adjacentItems = QStringLiteral("两个项目相邻出错,请重新输入公式。");
        const QString bracket = QStringLiteral("括号前后不匹配,请重新输入公式。");
        QTest::newRow("sum") << "基本工资+奖金"
                             << "";
        QTest::newRow("two items") << "基本工资奖金" << adjacentItems;
        QTest::newRow("item and number") << "基本工资 2" << adjacentItems;
        QTest::newRow("rate") << "基本工资*0.08"
                              << "";
        QTest::newRow("by a hundred") << "基本工资/100"
                                      << "";
        // Index 11 is the last generated name; the row shows that names past the five spelled out
        // are recognised as items.
        QTest::newRow("twelfth item") << checkNames().at(11) + QStringLiteral("+1") << "";
        QTest::newRow("by zero") << "基本工资/0"
                                 << "被零除错误,请重新输入公式。";
        QTest::newRow("by zero after a blank") << "基本工资/ 0.00"
                                               << "被零除错误,请重新输入公式。";
        QTest::newRow("by a half") << "基本工资/0.5"
                                   << "";
        QTest::newRow("by the first item") << "基本工资/应发合计"
                                           << "";
        // These two expected messages end in two blanks and the one for a blank after a
        // parenthesis has none; QCOMPARE treats the blanks as part of the text.
        QTest::newRow("leading sign") << "-基本工资"
                                      << "算式不合法,请重新输入公式。  ";
        QTest::newRow("trailing operator") << "基本工资+"
                                           << "算式不合法,请重新输入公式。  ";
        QTest::newRow("two operators") << "基本工资*-奖金"
                                       << "两个运算符相邻出错,请重新输入公式。";
        QTest::newRow("parentheses") << "基本工资*(奖金)"
                                     << "";
        QTest::newRow("blank before a parenthesis") << "基本工资* (奖金)" << bracket;
        QTest::newRow("blank after a parenthesis") << "(基本工资+奖金) *2"
                                                   << "算式不合法,请重新输入公式。";
        QTest::newRow("empty parentheses") << "基本工资*()"
                                           << "算式不合法,请重新输入公式。";
        QTest::newRow("comma") << "基本工资,奖金"
                               << "含有非法字符,请重新输入公式。";
        QTest::newRow("an item not in use") << "基本工资+加班费"
                                            << "含有非法字符,请重新输入公式。";
        QTest::newRow("open") << "(基本工资" << bracket;
        QTest::newRow("closed too often") << "基本工资)" << bracket;
    }
    // Checking ok against an empty message means every failing row here must carry text; the only
    // failure without text is a blank formula, tested on its own below.
    void theFormulaCheckSaysTheFirstFaultOfAFormula() {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        const FormulaCheck c = check_formula(formula, checkNames());
        QCOMPARE(c.message, message);
        QCOMPARE(c.ok, message.isEmpty());
    }

    // A formula of 奖金 that names 奖金 would double it at every
    // recalculation.
    void aFormulaOfItsOwnItemIsRefused_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("own");
        // The own column names the item the formula belongs to; check_formula receives it as its
        // third argument.
        QTest::addColumn<QString>("message");
        const QString own = QStringLiteral("公式中不能引用项目本身,请重新输入公式。");
        QTest::newRow("itself") << "奖金*2"
                                << "奖金" << own;
        QTest::newRow("among others") << "基本工资+(奖金*2)"
                                      << "奖金" << own;
        // A total cannot name itself either, so 应发合计 in its own formula is refused like any other
        // item.
        QTest::newRow("a total") << "基本工资+应发合计"
                                 << "应发合计" << own;
        QTest::newRow("other items") << "基本工资*2"
                                     << "奖金"
                                     << "";
        // An empty own name turns the self-reference rule off, so a formula that belongs to no
        // item, such as an allocation, may name 奖金 freely.
        QTest::newRow("no item: an allocation") << "奖金*2"
                                                << ""
                                                << "";
    }
    void aFormulaOfItsOwnItemIsRefused() {
        QFETCH(QString, formula);
        QFETCH(QString, own);
        QFETCH(QString, message);
        const FormulaCheck c = check_formula(formula, checkNames(), own);
        QCOMPARE(c.message, message);
        QCOMPARE(c.ok, message.isEmpty());
    }

    // The check lets through only what the recalculation parses.
    void theCheckAndTheRunAgreeOnNesting() {
        // Wraps the same sum in depth pairs of parentheses, e.g. depth 2 gives ((基本工资+1)).
        const auto nested = [](int depth) {
            return QString(depth, u'(') + QStringLiteral("基本工资+1") + QString(depth, u')');
        };
        const QList<SalaryItem> items = someItems();
        // Probes one below, at and one above the nesting limit plus a much deeper case; at each
        // depth the check and the parser must agree, and a refusal must carry the nesting message.
        for (int depth : {kFormulaNesting - 1, kFormulaNesting, kFormulaNesting + 1, 295}) {
            const FormulaCheck c = check_formula(nested(depth), checkNames());
            const bool runs = SalaryFormula(nested(depth), items).isValid();
            QCOMPARE(c.ok, runs);
            QCOMPARE(c.message, runs ? QString() : QStringLiteral("括号嵌套层数过多,请重新输入公式。"));
        }
        // Pins the limit as inclusive: a formula exactly kFormulaNesting deep must parse.
        QVERIFY(SalaryFormula(nested(kFormulaNesting), items).isValid());
    }

    void theSaveRefusesAFormulaOfItsOwnItem() {
        // set.items takes a flat list of triples (name, kind, formula); here 奖金 is stored with id
        // 5, as the queries on gz_xm below rely on.
        PayrollSet set;
        set.items({"基本工资", "增项", "", "奖金", "增项", ""});
        db::Query list(&set.conn());
        openItemList(list);
        QVERIFY(list.locate(QStringLiteral("xmmc"), QStringLiteral("奖金")));
        list.setValue(QStringLiteral("exp"), QStringLiteral("奖金*2"));
        // post only puts the edit into the batch; save_items decides whether it is written.
        list.post();
        QCOMPARE(save_items(set.conn(), list, false, false, QStringLiteral("奖金")),
                 QStringLiteral("公式中不能引用项目本身,请重新输入公式。"));
        // coalesce turns a null exp into "-", so this proves the refused save left the stored
        // formula empty.
        QCOMPARE(testengine::column(set.conn(),
                                    QStringLiteral("select coalesce(exp, '-') from gz_xm where id = 5")),
                 QStringList{"-"});
        list.setValue(QStringLiteral("exp"), QStringLiteral("基本工资*2"));
        list.post();
        // After the formula is changed to one that does not name 奖金, the same call returns an
        // empty string and the new formula is stored.
        QCOMPARE(save_items(set.conn(), list, false, false, QStringLiteral("奖金")), QString());
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select exp from gz_xm where id = 5")),
                 QStringList{"基本工资*2"});
    }

    void aBlankFormulaFailsWithoutAMessage() {
        // Both the null string and an all-blank string fail with no text, so a caller must test ok
        // rather than the message to detect this failure.
        for (const QString& blank : {QString(), QStringLiteral("   ")}) {
            const FormulaCheck c = check_formula(blank, checkNames());
            QVERIFY(!c.ok);
            QCOMPARE(c.message, QString());
        }
    }

    // Each name becomes je plus the field_id that someItems gives it, and blanks disappear; a
    // formula that does not build must also give an invalid SalaryFormula.
    void aFormulaBecomesAnExpressionOverTheSalaryColumns_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("expression"); // "-" when the formula fails
        QTest::newRow("the example") << "(基本工资+奖金)*0.5"
                                     << "(je4+je5)*0.5";
        QTest::newRow("blanks dropped") << " 基本工资 * 2 "
                                        << "je4*2";
        // The leading digit of 2号补贴 is not read as a number: the whole name maps to je6 and only
        // the 1 after the plus stays a literal.
        QTest::newRow("a name beginning with a digit") << "2号补贴+1"
                                                       << "je6+1";
        QTest::newRow("totals") << "应发合计-应扣合计"
                                << "je1-je2";
        QTest::newRow("two points") << "基本工资*1.2.3"
                                    << "-";
        QTest::newRow("unknown name") << "基本工资+加班费"
                                      << "-";
        QTest::newRow("two operands") << "基本工资 奖金"
                                      << "-";
        QTest::newRow("two operators") << "基本工资+*奖金"
                                       << "-";
        QTest::newRow("sign") << "-基本工资"
                              << "-";
        QTest::newRow("unbalanced") << "(基本工资"
                                    << "-";
        QTest::newRow("nothing") << "  "
                                 << "-";
    }
    void aFormulaBecomesAnExpressionOverTheSalaryColumns() {
        QFETCH(QString, formula);
        QFETCH(QString, expression);
        // value_or turns a missing expression into "-", so one column holds both outcomes; the
        // second compare makes the builder and SalaryFormula agree on which formulas fail.
        const std::optional<QString> built = build_formula_expression(formula, someItems());
        QCOMPARE(built.value_or(QStringLiteral("-")), expression);
        QCOMPARE(SalaryFormula(formula, someItems()).isValid(), expression != QLatin1String("-"));
    }

    void theReservedItemsComeOnce() {
        PayrollSet set;
        // The first call creates the three totals and returns true; the second finds them and
        // returns false without adding rows.
        QVERIFY(create_reserved_items(set.conn()));
        QVERIFY(!create_reserved_items(set.conn()));
        // Each row must read id:name:field_id:sybz: with zjbz and exp empty, so every reserved
        // item has id equal to field_id and is in use.
        QCOMPARE(testengine::column(
                     set.conn(),
                     QStringLiteral("select id || ':' || xmmc || ':' || field_id || ':' || sybz || ':' || "
                                    "coalesce(zjbz, '') || coalesce(exp, '') from gz_xm order by id")),
                 (QStringList{"1:应发合计:1:1:", "2:应扣合计:2:1:", "3:实发合计:3:1:"}));
    }

    // Either payroll right makes them: the entry (bz7) or the query (bz8).
    void theReservedItemsComeForEitherPayrollRight_data() {
        // The right is a bit number; bit n is the flag 1u << (n - 1).
        QTest::addColumn<int>("right");
        QTest::newRow("工资录入、修改 only") << 7;
        QTest::newRow("工资信息查询 only") << 8;
    }
    void theReservedItemsComeForEitherPayrollRight() {
        QFETCH(int, right);
        PayrollSet set;
        SysPublic only = sys();
        // The copy of sys() first loses both payroll bits and then gets only the chosen one back,
        // e.g. right 8 sets 1u << 7.
        only.rights &= ~((1u << (7 - 1)) | (1u << (8 - 1)));
        only.rights |= 1u << (right - 1);
        QVERIFY(create_reserved_items(set.conn(), only));
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_xm where id <= 3")), 3);
    }

    void aNewItemTakesTheLowestFreeFieldAndTheNextId() {
        PayrollSet set;
        // Before any item exists ids start at 1, while fields 1 to 3 stay reserved for the totals,
        // so the first free field is 4.
        QCOMPARE(next_item_id(set.conn()), 1);
        QCOMPARE(next_field_id(set.conn()), 4);
        set.items({});
        for (const int field : {4, 5, 7})
            set.conn().exec(
                QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz) values (?, ?, ?, 1)"),
                {field, QStringLiteral("项%1").arg(field), field});
        // With fields 4, 5 and 7 taken, the lowest gap is 6, while the id is one past the highest,
        // 7 + 1 = 8.
        QCOMPARE(next_field_id(set.conn()), 6);
        QCOMPARE(next_item_id(set.conn()), 8);
        // Deleting the item on field 4 frees that field again, and it is taken before 6.
        set.conn().exec(QStringLiteral("delete from gz_xm where field_id = 4"));
        QCOMPARE(next_field_id(set.conn()), 4);
        // Fills every field from 4 to 100 that is still free; ids 100 + f keep clear of the ids 5
        // and 7 already in use.
        for (int f = 4; f <= 100; ++f)
            if (f != 5 && f != 7)
                set.conn().exec(
                    QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz) values (?, ?, ?, 1)"),
                    {100 + f, QStringLiteral("项%1").arg(f), f});
        // With no free field up to 100, next_field_id reports 0.
        QCOMPARE(next_field_id(set.conn()), 0);
    }

    // A name is refused when it equals, contains or is contained in an existing name; the former
    // name is left out when renaming. The percent and underscore rows show the match is literal,
    // not a LIKE pattern: 1_% matches nothing, but 10% is part of 10%补贴.
    void aNameThatIsPartOfAnotherItemsIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("former");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free") << "奖金"
                              << ""
                              << "";
        QTest::newRow("empty") << "  "
                               << "" << QStringLiteral("请输入项目名称。   ");
        QTest::newRow("part of a name")
            << "应发"
            << "" << QStringLiteral("该项目名称与'应发合计'重复或是名称的一部分,请重新输入。  ");
        QTest::newRow("containing a name")
            << "应发合计补贴"
            << "" << QStringLiteral("该项目名称与'应发合计'重复或是名称的一部分,请重新输入。  ");
        QTest::newRow("equal") << "基本工资"
                               << ""
                               << QStringLiteral("该项目名称与'基本工资'重复或是名称的一部分,请重新输入。  ");
        QTest::newRow("its own name when changing") << "基本工资"
                                                    << "基本工资"
                                                    << "";
        QTest::newRow("percent and underscore are no pattern") << "1_%"
                                                               << ""
                                                               << "";
        QTest::newRow("underscore is no pattern") << "a_c"
                                                  << ""
                                                  << "";
        QTest::newRow("contains the literal percent")
            << "10%"
            << "" << QStringLiteral("该项目名称与'10%补贴'重复或是名称的一部分,请重新输入。  ");
        // A name made only of digits and a point is refused.
        QTest::newRow("digits") << "12.5"
                                << "" << QStringLiteral("项目名称不能只由数字和小数点组成,请重新输入。  ");
    }
    void aNameThatIsPartOfAnotherItemsIsRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, former);
        QFETCH(QString, refusal);
        PayrollSet set;
        // Beside the reserved totals the set holds 基本工资, 10%补贴 and abc.
        set.items({"基本工资", "增项", "", "10%补贴", "增项", "", "abc", "增项", ""});
        QCOMPARE(item_name_refusal(set.conn(), typed, former), refusal);
    }

    void anItemNamedInAFormulaIsSeen() {
        PayrollSet set;
        set.items({"基本工资", "增项", "", "奖金", "增项", "基本工资*0.1"});
        // 基本工资 appears in the formula of 奖金, so it is reported as named; 奖金 appears in no formula.
        QVERIFY(item_named_in_formula(set.conn(), QStringLiteral("基本工资")));
        QVERIFY(!item_named_in_formula(set.conn(), QStringLiteral("奖金")));
    }

    void anItemMovesPastItsNeighbourButNeverAboveTheReservedOnes_data() {
        // The items are stored with ids 4 to 6 below the three reserved ones; a move swaps ids
        // with the neighbour, so the order column reads the names by id afterwards.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("order"); // names by id afterwards
        QTest::addColumn<int>("current");   // the row selected afterwards
        // Moving up from the first ordinary item would pass a reserved one, so nothing changes and
        // the cursor stays.
        QTest::newRow("up on the fourth") << 4 << true << "甲乙丙" << 4;
        // Moving 乙 up swaps it with 甲, and the cursor follows 乙 to row 4.
        QTest::newRow("up on the fifth") << 5 << true << "乙甲丙" << 4;
        QTest::newRow("down on the third") << 3 << false << "甲乙丙" << 3;
        QTest::newRow("down on the fourth") << 4 << false << "乙甲丙" << 5;
        QTest::newRow("down on the last") << 6 << false << "甲乙丙" << 6;
        // A reserved item does not move either.
        QTest::newRow("up on a reserved one") << 2 << true << "甲乙丙" << 2;
    }
    void anItemMovesPastItsNeighbourButNeverAboveTheReservedOnes() {
        QFETCH(int, row);
        QFETCH(bool, up);
        PayrollSet set;
        set.items({"甲", "增项", "", "乙", "增项", "", "丙", "减项", ""});
        db::Query list(&set.conn());
        openItemList(list);
        // Rows in this list line up with the ids here, so row 5 holds the item with id 5.
        list.setRecNo(row);
        const QString name = list.asString(QStringLiteral("xmmc"));
        move_item(set.conn(), list, up);
        QCOMPARE(
            testengine::column(set.conn(), QStringLiteral("select xmmc from gz_xm where id > 3 order by id"))
                .join(QString()),
            fetched<QString>("order"));
        // After the move the cursor is on the same item, now at its new row, and the batch holds
        // no pending edit.
        QCOMPARE(list.recNo(), fetched<int>("current"));
        QCOMPARE(list.asString(QStringLiteral("xmmc")), name);
        QVERIFY(!list.isModified());
    }

    void aMoveRefusedWhenAnotherDesktopReorderedMeanwhile() {
        PayrollSet set;
        set.items({"甲", "增项", "", "乙", "增项", ""});
        db::Query list(&set.conn());
        openItemList(list);
        list.setRecNo(5);
        // The update changes 乙's id behind the opened list, so the row the list shows no longer
        // matches the stored one.
        set.conn().exec(QStringLiteral("update gz_xm set id = 9 where xmmc = '乙'"));
        // move_item detects the mismatch and returns Refused; both ids stay as the update left
        // them and the batch is left clean.
        QCOMPARE(move_item(set.conn(), list, true), MoveOutcome::Refused);
        QCOMPARE(testengine::column(set.conn(),
                                    QStringLiteral("select xmmc || id from gz_xm where id > 3 order by id")),
                 (QStringList{"甲4", "乙9"}));
        QVERIFY(!list.isModified());
    }

    // A payroll window left open from an earlier login does nothing for an
    // operator without the payroll right (bz7): every rule refuses, and
    // nothing is read out or written.
    void everyPayrollRuleNeedsThePayrollRight() {
        PayrollSet set;
        set.departments({"01", "一部"});
        set.items({"基本工资", "增项", "", "奖金", "增项", "基本工资*0.1"});
        set.employee(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("01"));
        set.salary(2024, 2, QStringLiteral("0001"), QStringLiteral("01"), {"4=1000"});
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), {"4=1000"});
        QVERIFY(create_allocation_rows(set.conn()));
        // Snapshots the items, employees, each month's je5 and the allocation rows as text, so one
        // compare shows that none of the refused calls below changed anything.
        const auto stored = [&] {
            QStringList out;
            for (const char* sql :
                 {"select xmmc || ':' || id || ':' || coalesce(exp, '') from gz_xm order by rid",
                  "select ygbh || ':' || name from gz_ygzd order by ygbh",
                  "select nian || ':' || yue || ':' || ygbh || ':' || coalesce(cast(je5 as "
                  "varchar(20)), '-') from gz_data order by nian, yue, ygbh",
                  "select id || ':' || coalesce(bmbm, '') from gz_ftxm order by id"})
                out << testengine::column(set.conn(), QString::fromLatin1(sql));
            return out;
        };
        const QStringList before = stored();
        SysPublic clerk = sys();
        // The operator keeps every right except bit 7, the one these rules need.
        clerk.rights = right_flag::all & ~(1u << (7 - 1));
        const QString noRight = QStringLiteral("您没有使用授权！  ");

        QCOMPARE(recalculate_month(set.conn(), 2024, 3, clerk).message, noRight);
        // The copy into April is refused by writing no rows, so it returns 0.
        QCOMPARE(copy_previous_month(set.conn(), 2024, 4, clerk), 0);
        db::Query items(&set.conn());
        openItemList(items);
        items.setRecNo(5);
        QCOMPARE(move_item(set.conn(), items, true, clerk), MoveOutcome::NoRight);
        items.setValue(QStringLiteral("exp"), QStringLiteral("基本工资*0.2"));
        items.post();
        QCOMPARE(save_items(set.conn(), items, false, false, QStringLiteral("奖金"), clerk), noRight);
        // cancelUpdates drops the refused edit from the batch, so the delete that follows starts
        // from the stored rows.
        items.cancelUpdates();
        items.setRecNo(4);
        items.deleteRecord();
        QCOMPARE(delete_item(set.conn(), items, QStringLiteral("基本工资"), clerk), noRight);
        items.cancelUpdates();

        db::Query employees(&set.conn());
        employees.setSql(employee_list_sql().join(QLatin1Char('\n')));
        employees.setLockType(db::LockType::BatchOptimistic);
        employees.open();
        employees.setValue(QStringLiteral("name"), QStringLiteral("李四"));
        employees.post();
        // save_employee returns a result whose text carries the refusal.
        QCOMPARE(save_employee(set.conn(), employees, false, QStringLiteral("0001"), clerk).text, noRight);
        employees.cancelUpdates();
        employees.deleteRecord();
        QCOMPARE(delete_employee(set.conn(), employees, QStringLiteral("0001"), clerk), noRight);
        // The statistics come back empty rather than with a message.
        QVERIFY(education_statistics(set.conn(), clerk).isEmpty());

        db::Query rows(&set.conn());
        rows.setSql(kAllocationRowsSql);
        rows.setLockType(db::LockType::BatchOptimistic);
        rows.open();
        rows.setValue(QStringLiteral("bmbm"), QStringLiteral("01"));
        rows.post();
        // Renumbering and summing allocations need the same right and give the same refusal text.
        QCOMPARE(renumber_allocation_rows(set.conn(), rows, clerk), noRight);
        QCOMPARE(
            allocation_sums(set.conn(), 2024, 3, {AllocationRule{"01", "基本工资", "5101", "2151"}}, clerk)
                .message,
            noRight);
        QCOMPARE(stored(), before);

        // The sheets need the right to them (bz8), and no more.
        QVERIFY(!department_summary(set.conn(), 2024, 3, clerk).empty());
        clerk.rights &= ~(1u << (8 - 1));
        QVERIFY(department_summary(set.conn(), 2024, 3, clerk).empty());
        // Nothing of the reserved items is made for an operator without either.
        set.conn().exec(QStringLiteral("delete from gz_xm"));
        set.conn().exec(QStringLiteral("delete from gz_ftxm"));
        QVERIFY(!create_reserved_items(set.conn(), clerk));
        QVERIFY(!create_allocation_rows(set.conn(), clerk));
        QCOMPARE(set.count(QStringLiteral("select count(*) from gz_xm")) +
                     set.count(QStringLiteral("select count(*) from gz_ftxm")),
                 0);
    }

    // --- the monthly salaries -----------------------------------------------

    void aMonthBeforeTheOpeningIsRefused() {
        PayrollSet set;
        // sys() is assigned through, so the opening year and month are set on the shared settings
        // object that salary_month_refusal is then given.
        sys().open_year = 2024;
        sys().open_month = 4;
        QCOMPARE(salary_month_refusal(sys(), 2024, 3), QStringLiteral("不能小于开帐日期"));
        // The refusal holds across a year boundary: December 2023 lies before April 2024.
        QCOMPARE(salary_month_refusal(sys(), 2023, 12), QStringLiteral("不能小于开帐日期"));
        QCOMPARE(salary_month_refusal(sys(), 2024, 4), QString());
        QCOMPARE(salary_month_refusal(sys(), 2030, 1), QString());
        QCOMPARE(salary_month_text(2024, 3), QStringLiteral("工资月份：2024年3月"));
    }

    void anEmptyMonthCopiesTheMonthBeforeOnce_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("fromYear");
        QTest::addColumn<int>("fromMonth");
        // The source is the month just before, carrying into the previous year for January.
        QTest::newRow("March from February") << 2024 << 3 << 2024 << 2;
        QTest::newRow("January from December") << 2025 << 1 << 2024 << 12;
    }
    void anEmptyMonthCopiesTheMonthBeforeOnce() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, fromYear);
        QFETCH(int, fromMonth);
        PayrollSet set;
        // 5= leaves field 5 of 0002 empty; field 100 shows that a field far past the items is
        // copied too.
        set.salary(fromYear, fromMonth, QStringLiteral("0002"), QStringLiteral("02"),
                   {"4=1000", "5=", "100=7.5"});
        set.salary(fromYear, fromMonth, QStringLiteral("0001"), QStringLiteral("01"), {"4=900"});
        // 0009 has a row only in some other month of the same year, so it must not appear in the
        // copy.
        set.salary(fromYear, fromMonth == 1 ? 2 : 1, QStringLiteral("0009"), QStringLiteral("01"), {"4=1"});
        // Two rows are copied, 0001 and 0002, and 0009 is left out.
        QCOMPARE(copy_previous_month(set.conn(), year, month), 2);
        // Once the month has rows, nothing more is copied into it.
        QCOMPARE(copy_previous_month(set.conn(), year, month), 0);
        QCOMPARE(set.rowsOf(year, month), (QStringList{"0001", "0002"}));
        QCOMPARE(set.amount(year, month, QStringLiteral("0002"), 4), QStringLiteral("1000.00"));
        // An empty amount stays null in the copy rather than becoming 0.
        QCOMPARE(set.amount(year, month, QStringLiteral("0002"), 5), QStringLiteral("null"));
        QCOMPARE(set.amount(year, month, QStringLiteral("0002"), 100), QStringLiteral("7.50"));
        // Each copied row keeps its own department.
        QCOMPARE(testengine::column(set.conn(),
                                    QStringLiteral("select bmbm from gz_data where nian = ? and yue = ? "
                                                   "order by ygbh"),
                                    {year, month}),
                 (QStringList{"01", "02"}));
    }

    void theRecalculationWorksTheItemsAndTotalsInTheirOrder() {
        PayrollSet set;
        set.items(
            {"基本工资", "增项", "", "奖金", "增项", "基本工资*0.1", "养老保险", "减项", "应发合计*0.08"});
        set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
        // The row is stored under department 99, which the employee does not belong to.
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("99"), {"4=1000"});
        QVERIFY(recalculate_month(set.conn(), 2024, 3).ok());
        // 奖金 = 1000 * 0.1 = 100; gross = 1000 + 100 = 1100; 养老保险 = 1100 * 0.08 = 88, so the gross
        // of this run is ready before the deduction formula; deductions = 88; net = 1100 - 88 =
        // 1012.
        QCOMPARE((QStringList{set.amount(2024, 3, "0001", 5), set.amount(2024, 3, "0001", 1),
                              set.amount(2024, 3, "0001", 6), set.amount(2024, 3, "0001", 2),
                              set.amount(2024, 3, "0001", 3)}),
                 (QStringList{"100.00", "1100.00", "88.00", "88.00", "1012.00"}));
        // The department follows the employee's.
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select bmbm from gz_data")),
                 QStringList{"01"});
    }

    void aFormulaSeesTheOldValueOfALaterItem() {
        PayrollSet set;
        // 甲 names 乙, which comes later and has a formula of its own.
        set.items({"基本工资", "增项", "", "甲", "增项", "乙*2", "乙", "增项", "基本工资+1"});
        set.employee(QStringLiteral("0001"), QStringLiteral("张"), QStringLiteral("01"));
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), {"4=10", "6=5"});
        QVERIFY(recalculate_month(set.conn(), 2024, 3).ok());
        // 甲 = 乙 * 2 uses 乙's stored 5, giving 10; 乙 then becomes 10 + 1 = 11, and the gross adds
        // 10 + 10 + 11 = 31.
        QCOMPARE(set.amount(2024, 3, "0001", 5), QStringLiteral("10.00"));
        QCOMPARE(set.amount(2024, 3, "0001", 6), QStringLiteral("11.00"));
        QCOMPARE(set.amount(2024, 3, "0001", 1), QStringLiteral("31.00"));
        // A second run sees what the first wrote.
        QVERIFY(recalculate_month(set.conn(), 2024, 3).ok());
        // The second run reads 乙 = 11, so 甲 becomes 22.
        QCOMPARE(set.amount(2024, 3, "0001", 5), QStringLiteral("22.00"));
    }

    void anAdditionLeftEmptyLeavesTheGrossEmpty_data() {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("gross");
        // One empty addition makes the gross null, while an explicit 0 counts as an amount and the
        // gross stays 1000.00.
        QTest::newRow("an addition left empty") << QStringList{"4=1000", "5="} << "null";
        QTest::newRow("typed, then cleared to 0") << QStringList{"4=1000", "5=0"} << "1000.00";
    }
    void anAdditionLeftEmptyLeavesTheGrossEmpty() {
        QFETCH(QStringList, amounts);
        QFETCH(QString, gross);
        PayrollSet set;
        set.items({"基本工资", "增项", "", "补贴", "增项", ""});
        set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), amounts);
        QVERIFY(recalculate_month(set.conn(), 2024, 3).ok());
        QCOMPARE(set.amount(2024, 3, "0001", 1), gross);
        // With no deduction items the deductions total is 0.00, and the net follows the gross,
        // null included.
        QCOMPARE(set.amount(2024, 3, "0001", 2), QStringLiteral("0.00"));
        QCOMPARE(set.amount(2024, 3, "0001", 3), gross);
    }

    void aDivisionIsExactUntilTheAmountIsRoundedToTheCent_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("amount");
        // 1000 / 3 = 333.333… is cut to the cent only when stored; 1 / 2 gives 0.50, so literals
        // are not divided as integers.
        QTest::newRow("a third of 1000") << "基本工资/3"
                                         << "333.33";
        QTest::newRow("two literals") << "基本工资*1/2"
                                      << "500.00";
        QTest::newRow("a half") << "1/2"
                                << "0.50";
        // 1000 * 0.00001 / 2 = 0.005 becomes 0.01 and its negative -0.01, so a half cent rounds
        // away from zero.
        QTest::newRow("half a cent up") << "基本工资*0.00001/2"
                                        << "0.01";
        QTest::newRow("negative half a cent") << "(0-基本工资)*0.00001/2"
                                              << "-0.01";
    }
    void aDivisionIsExactUntilTheAmountIsRoundedToTheCent() {
        QFETCH(QString, formula);
        QFETCH(QString, amount);
        PayrollSet set;
        set.items({"基本工资", "增项", "", "结果", "增项", formula});
        set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), {"4=1000"});
        QVERIFY(recalculate_month(set.conn(), 2024, 3).ok());
        QCOMPARE(set.amount(2024, 3, "0001", 5), amount);
    }

    void aFailureWritesNothing_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("failing"); // the formula in the message
        // For 0002 补贴 is 0, so 养老保险 = 1000 * 0.08 = 80 is divided by zero, while 0001 gets 80 / 10
        // = 8 without fault.
        QTest::newRow("a division by an employee's zero") << "养老保险/补贴"
                                                          << "养老保险/补贴";
        QTest::newRow("a name no longer in use") << "养老保险+加班费"
                                                 << "养老保险+加班费";
        // 1000 times 10^15 gives an amount of 10^18, which the run refuses.
        QTest::newRow("a result too large") << "基本工资*1000000000000000"
                                            << "基本工资*1000000000000000";
    }
    void aFailureWritesNothing() {
        QFETCH(QString, formula);
        PayrollSet set;
        set.items({"基本工资", "增项", "", "补贴", "增项", "", "养老保险", "减项", "基本工资*0.08", "结果",
                   "减项", formula});
        set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
        set.employee(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("01"));
        set.employee(QStringLiteral("0003"), QStringLiteral("丙"), QStringLiteral("01"));
        // The trailing 0 marks 丁 as one who left; a run that succeeds drops such a row, as the
        // last test shows.
        set.employee(QStringLiteral("0004"), QStringLiteral("丁"), QStringLiteral("01"), 0);
        // Every row is stored under department 09, unlike the employees' 01, so a department
        // written by the failed run would show.
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("09"), {"4=1000", "5=10"});
        set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("09"), {"4=1000", "5=0"});
        set.salary(2024, 3, QStringLiteral("0004"), QStringLiteral("09"), {"4=1000"});
        const RecalcOutcome o = recalculate_month(set.conn(), 2024, 3);
        // The message quotes the failing formula between single quotes.
        QCOMPARE(o.message,
                 QStringLiteral("公式定义错'") + fetched<QString>("failing") + QStringLiteral("'"));
        // Not the earlier steps, nor the rows of the employees.
        QCOMPARE(set.rowsOf(2024, 3), (QStringList{"0001", "0002", "0004"}));
        // 养老保险 of 0001 was computable and the gross is computed before the failing step, yet both
        // stay null: nothing of the run is kept.
        QCOMPARE(set.amount(2024, 3, "0001", 6), QStringLiteral("null"));
        QCOMPARE(set.amount(2024, 3, "0001", 1), QStringLiteral("null"));
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select distinct bmbm from gz_data")),
                 QStringList{"09"});
    }

    // Every amount a formula computes keeps within the range of an amount:
    // one past it stops the run by the employee and the item, and nothing
    // is written; the top of the range is stored.
    void aResultPastTheRangeWritesNothing_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("refusal"); // empty: stored
        // The result is the base plus 0.01: 9999999999.99 + 0.01 = 10000000000.00 lies past the
        // top, so the run stops at employee 0002 and item 结果.
        QTest::newRow("a cent past") << "9999999999.99"
                                     << "员工0002的结果超出金额的范围";
        // A base stored past the range before: the gross that adds it up is refused.
        QTest::newRow("far below") << "-9223372036854775.80"
                                   << "员工0002的应发合计超出金额的范围";
        // 9999999999.98 + 0.01 = 9999999999.99 is the top of the range and is stored.
        QTest::newRow("the top") << "9999999999.98"
                                 << "";
    }
    void aResultPastTheRangeWritesNothing() {
        QFETCH(QString, base);
        QFETCH(QString, refusal);
        PayrollSet set;
        set.items({"基本工资", "增项", "", "结果", "减项", "基本工资+0.01"});
        set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
        set.employee(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("01"));
        set.salary(2024, 3, QStringLiteral("0001"), QStringLiteral("01"), {"4=1"});
        set.salary(2024, 3, QStringLiteral("0002"), QStringLiteral("01"), {QStringLiteral("4=") + base});
        const RecalcOutcome o = recalculate_month(set.conn(), 2024, 3);
        QCOMPARE(o.message, refusal);
        // 0001 comes first and its 1 + 0.01 is computed without fault, yet after a refusal its
        // result stays null.
        QCOMPARE(set.amount(2024, 3, "0001", 5),
                 refusal.isEmpty() ? QStringLiteral("1.01") : QStringLiteral("null"));
        if (refusal.isEmpty())
            QCOMPARE(set.amount(2024, 3, "0002", 5), QStringLiteral("9999999999.99"));
    }

    void theRowsFollowTheEmployeesInService() {
        PayrollSet set;
        set.items({"基本工资", "增项", ""});
        set.employee(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("01"));
        set.employee(QStringLiteral("a02"), QStringLiteral("乙"), QStringLiteral("02"));
        // The trailing 0 marks 丙 as one who left.
        set.employee(QStringLiteral("0003"), QStringLiteral("丙"), QStringLiteral("01"), 0);
        set.salary(2024, 3, QStringLiteral("0003"), QStringLiteral("01"), {"4=5"});
        // The row's number A02 differs in case from the employee a02.
        set.salary(2024, 3, QStringLiteral("A02"), QStringLiteral("01"), {"4=7"});
        // 0099 belongs to no employee.
        set.salary(2024, 3, QStringLiteral("0099"), QStringLiteral("01"), {"4=7"});
        // A February row of 丙, outside the month being recalculated, must survive.
        set.salary(2024, 2, QStringLiteral("0003"), QStringLiteral("01"), {"4=5"});
        QVERIFY(recalculate_month(set.conn(), 2024, 3).ok());
        // The one who left and the one deleted lose this month's row; the
        // number is matched without regard to case; a new one gets a row.
        QCOMPARE(set.rowsOf(2024, 3), (QStringList{"0001", "A02"}));
        // 0001 had no row; the new one has its base amount left empty.
        QCOMPARE(set.amount(2024, 3, "0001", 4), QStringLiteral("null"));
        // The row of A02 keeps its 7 and its gross is computed, so it was matched to a02 and kept.
        QCOMPARE(set.amount(2024, 3, "A02", 1), QStringLiteral("7.00"));
        // The kept row takes a02's department 02 in place of the 01 it was stored with.
        QCOMPARE(testengine::column(
                     set.conn(),
                     QStringLiteral("select bmbm from gz_data where nian = 2024 and yue = 3 order by ygbh")),
                 (QStringList{"01", "02"}));
        // Only March is recalculated, so 丙's February row stays.
        QCOMPARE(set.rowsOf(2024, 2), QStringList{"0003"});
    }
};

// Creates main without a GUI application object and runs every test slot; the moc include adds the
// meta-object code that the Q_OBJECT class in this file needs.
QTEST_GUILESS_MAIN(TestSalaryRules)
#include "test_salaryrules.moc"
