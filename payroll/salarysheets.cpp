#include "salarysheets.h"

#include "statement.h"

namespace payroll {

void add_amounts(SalaryAmounts& sum, const SalaryAmounts& row) {
    for (size_t f = 1; f < row.size(); ++f)
        if (row[f])
            sum[f] = sum[f].value_or(0) + *row[f];
}

std::vector<DepartmentSum> department_summary(db::Connection& connection, int year, int month,
                                              const SysPublic& state) {
    if (!state.hasRight(right_flag::payrollQuery))
        return {};
    // Departments and salaries read as of one moment, without holding up
    // another desktop's save.
    db::ConsistentRead reading(connection);
    std::vector<DepartmentSum> out;
    {
        db::Reader r(connection, QStringLiteral("select bmbm, bmmc from bmbm order by bmbm"));
        while (r.next())
            out.push_back({r.text(0), r.text(1), {}});
    }
    const std::vector<SalaryRow> rows = read_month(connection, year, month);
    DepartmentSum total{QString(), kSheetTotal, {}};
    for (const SalaryRow& row : rows) {
        add_amounts(total.je, row.je);
        for (DepartmentSum& d : out)
            if (!row.bmbm.isNull() && row.bmbm.startsWith(d.bmbm))
                add_amounts(d.je, row.je);
    }
    out.push_back(std::move(total));
    return out;
}

} // namespace payroll
