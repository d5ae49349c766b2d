#pragma once
// The salary items (`gz_xm`): three reserved totals and up to 97 additions
// and deductions, each owning one amount column `je`N of the monthly
// salaries, in the order of their `id`; and the text check of a formula as
// the formula editor makes it.

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace payroll {

namespace item_text {
inline const QString tooMany = QStringLiteral("项目最多100个。  ");
inline const QString usedChangeFormulaOnly =
    QStringLiteral("公式中已使用只能部分修改，除非先删除公式中的定义");
inline const QString noName = QStringLiteral("请输入项目名称。   ");
// A name made only of digits and decimal points would be read as a number
// in a formula.
inline const QString numericName = QStringLiteral("项目名称不能只由数字和小数点组成,请重新输入。  ");
inline const QString noKind = QStringLiteral("请输入增减类别。   ");
inline const QString reservedDelete = QStringLiteral("保留项目不能删除。   ");
inline const QString usedDelete = QStringLiteral("公式中已使用不能删除，除非先删除公式中的定义");
inline const QString confirmDelete = QStringLiteral("确实要删除吗?");
inline const QString formulaOk = QStringLiteral("公式正确。   ");
// Our own: an item's formula that names the item itself.
inline const QString ownItemInFormula = QStringLiteral("公式中不能引用项目本身,请重新输入公式。");
// Our own: parentheses nested deeper than the recalculation reads.
inline const QString nestedTooDeep = QStringLiteral("括号嵌套层数过多,请重新输入公式。");
// Said when another desktop changed the items while they were shown.
inline const QString changedMeanwhile = QStringLiteral("工资项目已被其他操作员修改，请重新打开工资项目。   ");
// "该项目名称与'" + the other name + "'重复或是名称的一部分,请重新输入。  "
QString nameOverlap(const QString& otherName);
} // namespace item_text

inline const QString kAddition = QStringLiteral("增项");
inline const QString kDeduction = QStringLiteral("减项");
inline constexpr int kMaxItems = 100;
inline constexpr int kReservedItems = 3; // 应发合计, 应扣合计, 实发合计: ids and fields 1, 2, 3

struct SalaryItem {
    int id = 0;
    QString xmmc;
    int field_id = 0;
    int sybz = 0;
    QString exp;
    QString zjbz;

    QString column() const { return QStringLiteral("je") + QString::number(field_id); }
};

// The items in use in item order, as the salary grid, the recalculation,
// the allocation and the sheets read them.
inline const QString kItemsInUseSql =
    QStringLiteral("select id,xmmc,field_id,sybz,exp,zjbz,id as hh from gz_xm where sybz=1 order by id");
QList<SalaryItem> items_in_use(db::Connection& connection);
// The items of an open query over gz_xm (kItemsInUseSql or the list's own).
QList<SalaryItem> items_of(const db::Query& items);
QStringList item_names(const QList<SalaryItem>& items);

// A column of the salary grid and the sheets.
struct SalaryColumn {
    QString caption;
    int field = 0;
    bool total = false;      // 应发合计, 应扣合计, 实发合计
    bool hasFormula = false; // computed, never typed
    int item = -1;           // index into the items given, -1 for a total
};
// The item columns in their order: the additions in item order, 应发合计,
// the deductions in item order, 应扣合计 and 实发合计; `shown` leaves out
// additions and deductions (the totals always show).
QList<SalaryColumn> salary_columns(const QList<SalaryItem>& items,
                                   const std::function<bool(int item)>& shown = {});

// The list's statement.
inline const QString kItemListSql = QStringLiteral("select * from gz_xm order by id");
// Appends the three reserved items when the table is empty; true when it
// did. Nothing is made without a payroll right (bz7 or bz8).
bool create_reserved_items(db::Connection& connection, const SysPublic& state = sys());

// The highest id plus one (1 for an empty table).
int next_item_id(db::Connection& connection);
// The lowest field number of 4..100 that no item holds; 0 when none is free.
int next_field_id(db::Connection& connection);

// True when the formula of some item contains the name (a plain substring).
bool item_named_in_formula(db::Connection& connection, const QString& name);

// The name rule of a save: empty, only digits and points, or equal to, part
// of or containing another item's name (the item called `formerName`
// aside when changing). Empty when the name may be stored.
QString item_name_refusal(db::Connection& connection, const QString& typed, const QString& formerName);

// Writes the list's pending rows; refused when the current item's formula
// names the item itself. With `checkName` the name rule runs
// again under the set's write lock; a new item (the list's current row when
// `adding`) takes the next free id and field number as they are then, so two
// desktops adding at once never share a column. Returns the refusal with
// nothing written; throws db::Error with the list as before. Every change
// of the items needs the payroll right (bz7): "您没有使用授权！  " without it.
QString save_items(db::Connection& connection, db::Query& list, bool adding, bool checkName,
                   const QString& formerName, const SysPublic& state = sys());

// Why the current item of the list may not be deleted, or empty.
QString item_delete_refusal(db::Connection& connection, const db::Query& list);
// Writes the pending delete of the item `name` once nothing names it,
// checked again under the lock.
QString delete_item(db::Connection& connection, db::Query& list, const QString& name,
                    const SysPublic& state = sys());

// Moves the list's current item one place up or down by exchanging its id
// with its neighbour's; the reserved items never move and nothing moves
// above them. Returns false when nothing moves. Written at once under the
// lock (refused when another desktop changed either id meanwhile).
enum class MoveOutcome { Nothing, Moved, Refused, NoRight };
MoveOutcome move_item(db::Connection& connection, db::Query& list, bool up, const SysPublic& state = sys());

// How deep parentheses may nest in a salary formula: the check refuses what
// the recalculation would not parse.
inline constexpr int kFormulaNesting = 200;

// True when `formula` names the item `item` (trimmed; the names of the other
// items in `names` do not count, however they overlap it).
bool formula_names_item(const QString& formula, const QString& item, const QStringList& names);

// The text check of the formula editor over the names of the items in use
// (in item order). `message` is the first failure's text; a blank formula
// fails without one. Parentheses nested deeper than kFormulaNesting fail,
// and so does a formula of the item `ownItem` that names that item.
struct FormulaCheck {
    bool ok = false;
    QString message;
};
FormulaCheck check_formula(const QString& formula, const QStringList& names, const QString& ownItem = {});

} // namespace payroll
