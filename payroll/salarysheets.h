#pragma once
// What the salary sheets compute: sums of the month's amounts, column by
// column, where a column with no value at all stays empty, and the
// department summary (one row per department at every level, each over the
// department and its sub-departments, then the month's total). Nothing is
// written.

#include "payroll/salarydata.h"
#include "platform/db/connection.h"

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

// A row of the pay slips or the payment sheet: an employee's salary of the
// month with the employee's and the department's names, or the payment
// sheet's total (`ygbh` "合计", no department).
struct SheetRow {
    QString ygbh;
    QString bmbm; // null when the row has none
    QString name, bmmc;
    SalaryAmounts je{};
};
// The month's rows by department and number; only those of the department
// `code` and its sub-departments when it is not empty; with `total`, then
// the 合计 row over them (empty where no row has an amount). One consistent
// read.
std::vector<SheetRow> salary_sheet_rows(db::Connection& connection, int year, int month, const QString& code,
                                        bool total);

} // namespace payroll
