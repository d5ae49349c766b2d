#pragma once
// What the payroll windows share: the item columns of the salary grids and
// sheets, and the department filter.

#include "payroll/salaryitems.h"

#include <QList>
#include <QString>

class QWidget;
namespace db {
class Connection;
class Query;
} // namespace db

class QComboBox;
namespace controls {
class DBGrid;
}

// The item columns of a salary grid or sheet, each reading je<field>, 55
// wide or as wide as an amount of 99,999,999.99 needs, caption centred,
// amounts with two decimals and thousands separators. In the salary grid
// (`entry`) an item without a formula is typed in; formulas and totals are
// read-only on the tool-tip colour. A sheet's columns are all read-only and
// plain.
void add_salary_columns(controls::DBGrid* grid, const QList<payroll::SalaryColumn>& columns, bool entry);
// A read-only leading column (编号, 姓名, 部门).
void add_leading_column(controls::DBGrid* grid, const QString& field, const QString& caption, int width,
                        bool coloured);

// The department filter: "全部部门", then "code-name" of every department in
// code order.
void fill_department_filter(QComboBox* filter, db::Connection& connection);
// The code of a filter entry ("" for 全部部门 or no entry).
QString department_filter_code(const QString& entry);
// Sets the month statement's filter line (its third line) and parameters
// for a department code, empty for every department.
void set_department_filter(db::Query* month, const QString& code);
