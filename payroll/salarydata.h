#pragma once
// The monthly salaries (`gz_data`): one row per employee and month with an
// amount per item. A month may start as a copy of the one before; the
// recalculation brings its rows in line with the employees in service and
// evaluates every formula over them in a fixed order ending with the three
// totals. Both run in one transaction under the set's write lock: a failure
// leaves the month as it was.

#include "core/syspublic.h"
#include "payroll/salaryitems.h"
#include "platform/db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace db {
class Query;
}

namespace payroll {

namespace salary_text {
inline const QString beforeOpening = QStringLiteral("不能小于开帐日期");
inline const QString copyQuestion = QStringLiteral("是否复制上月工资？   ");
inline const QString deleteQuestion = QStringLiteral("确实要删除吗?   ");
inline const QString recalcQuestion = QStringLiteral("确实要重新计算吗?   ");
} // namespace salary_text

// "工资月份：2024年3月"
QString salary_month_text(int year, int month);
// The month pickers' refusal of a month before the set's opening month, or
// an empty text.
QString salary_month_refusal(const SysPublic& state, int year, int month);

// The amounts of a salary row in cents by field (1..100; index 0 unused),
// empty where nothing was entered or computed.
using SalaryAmounts = std::array<std::optional<qint64>, kMaxItems + 1>;
struct SalaryRow {
    QString ygbh;
    QString bmbm; // null when the row has none
    SalaryAmounts je{};
};
// The rows of a month in number order, read in one statement.
std::vector<SalaryRow> read_month(db::Connection& connection, int year, int month);

// The month before (December of the year before for January).
std::pair<int, int> previous_month(int year, int month);
bool month_has_rows(db::Connection& connection, int year, int month);

// Copies every row of the month before into the month (its number,
// department and all amounts) unless the month has rows by then; returns
// the rows copied. Nothing is copied without the payroll right (bz7).
int copy_previous_month(db::Connection& connection, int year, int month, const SysPublic& state = sys());

// The formulas of one run, in the order they are evaluated: each item's own
// formula, and the totals' defaults where they have none.
struct SalaryStep {
    QString formula; // as written, with item names
    int field = 0;   // the column je<field> it sets
};
QList<SalaryStep> recalculation_steps(const QList<SalaryItem>& items);

struct RecalcOutcome {
    QString message; // empty when written
    bool ok() const { return message.isEmpty(); }
};
// The first amount of the current row of a month's salaries (a query over
// gz_data) that lies past the range of an amount, as "<item>超出金额的范围"
// with the item's name; empty when every amount may be stored. The grid's
// write of a row asks it first.
QString salary_row_refusal(const db::Query& row, const QList<SalaryItem>& items);

// The recalculation of the month: rows of employees no longer in service
// deleted, rows for the employees in service added, every row's department
// brought up to date, then the steps; a formula that does not parse, or
// that fails for some employee (a division by an amount that is 0, a result
// too large to be a number), stops it with "公式定义错'" + the formula + "'"
// and nothing written; a result past the range of an amount stops it with
// "员工<number>的<item>超出金额的范围" and nothing written. Throws db::Error (rolled back). Without the
// payroll right (bz7) the outcome is "您没有使用授权！  ".
RecalcOutcome recalculate_month(db::Connection& connection, int year, int month,
                                const SysPublic& state = sys());

} // namespace payroll
