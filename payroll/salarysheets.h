#pragma once
// What the salary sheets compute: sums of the month's amounts, column by
// column, where a column with no value at all stays empty, and the
// department summary (one row per department at every level, each over the
// department and its sub-departments, then the month's total). Nothing is
// written.

#include "connection.h"
#include "salarydata.h"

#include <QString>

#include <vector>

namespace payroll {

inline const QString kSheetTotal = QStringLiteral("合计");

// Adds `row` to `sum` column by column; an empty amount adds nothing.
void add_amounts(SalaryAmounts& sum, const SalaryAmounts& row);

struct DepartmentSum {
    QString bmbm; // empty for the total
    QString bmmc; // "合计" for the total
    SalaryAmounts je{};
};
// The departments in code order, then the total over every row of the
// month; one consistent read. Nothing without the right to the salary
// sheets (bz8).
std::vector<DepartmentSum> department_summary(db::Connection& connection, int year, int month,
                                              const SysPublic& state = sys());

} // namespace payroll
