/*
 * Computes the salary sheets' rows in memory from one month's salary rows. Both functions open a
 * consistent read before reading, so the names, department list and amounts all come from one
 * moment. add_amounts builds the column-wise sums for the department rows and the total rows.
 */
#include "payroll/salarysheets.h"

#include "core/syspublic.h"
#include "platform/db/statement.h"

#include <QHash>

#include <algorithm>

namespace payroll {

// Index 0 is skipped and sum is indexed by row's size. An empty sum slot starts from 0: if sum[2]
// is empty and row[2] is 150, sum[2] becomes 150, and a later row with an empty slot 2 leaves it
// at 150.
void add_amounts(SalaryAmounts& sum, const SalaryAmounts& row) {
    for (size_t f = 1; f < row.size(); ++f)
        if (row[f])
            sum[f] = sum[f].value_or(0) + *row[f];
}

std::vector<DepartmentSum> department_summary(db::Connection& connection, int year, int month,
                                              const SysPublic& state) {
    // Without the right, the function returns an empty list without reading anything.
    if (!state.hasRight(right_flag::payrollQuery))
        return {};
    // Departments and salaries read as of one moment, without holding up
    // another desktop's save.
    db::ConsistentRead reading(connection);
    std::vector<DepartmentSum> out;
    {
        db::Reader r(connection, department_list_sql());
        while (r.next())
            out.push_back({r.text(0), r.text(1), {}});
    }
    const std::vector<SalaryRow> rows = read_month(connection, year, month);
    DepartmentSum total{QString(), kSheetTotal, {}};
    for (const SalaryRow& row : rows) {
        add_amounts(total.je, row.je);
        // The match is by code prefix, so a row with code 0102 adds to department 01 and to 0102
        // alike; each row is checked against every department.
        for (DepartmentSum& d : out)
            if (!row.bmbm.isNull() && row.bmbm.startsWith(d.bmbm))
                add_amounts(d.je, row.je);
    }
    // The total goes last, after every department.
    out.push_back(std::move(total));
    return out;
}

std::vector<SheetRow> salary_sheet_rows(db::Connection& connection, int year, int month, const QString& code,
                                        bool total) {
    const db::ConsistentRead reading(connection);
    // Both maps go from code to name; a code missing from them yields an empty name through
    // QHash::value.
    QHash<QString, QString> employees, departments;
    {
        db::Reader r(connection, QStringLiteral("select ygbh, name from gz_ygzd"));
        while (r.next())
            employees.insert(r.text(0), r.text(1));
    }
    {
        db::Reader r(connection, QStringLiteral("select bmbm, bmmc from bmbm"));
        while (r.next())
            departments.insert(r.text(0), r.text(1));
    }
    std::vector<SheetRow> out;
    SheetRow sum{kSheetTotal, QString(), QString(), QString(), {}};
    for (SalaryRow& row : read_month(connection, year, month)) {
        // A department takes its sub-departments; a row without one is in none.
        if (!code.isEmpty() && (row.bmbm.isNull() || !row.bmbm.startsWith(code)))
            continue;
        // The total covers only the rows kept by the filter.
        add_amounts(sum.je, row.je);
        out.push_back({row.ygbh, row.bmbm, employees.value(row.ygbh), departments.value(row.bmbm), row.je});
    }
    // By department, then by number (the month comes by number); the same
    // order on every engine.
    std::stable_sort(out.begin(), out.end(),
                     [](const SheetRow& a, const SheetRow& b) { return a.bmbm < b.bmbm; });
    // The total is appended after sorting, so it always stays last. Rows with a null code compare
    // equal to an empty string and sort first.
    if (total)
        out.push_back(std::move(sum));
    return out;
}

} // namespace payroll
