#pragma once
// The employee register (`gz_ygzd`): who is paid, under which number and in
// which department. The list window keeps the rows in a cached set; these
// rules propose numbers, check a save in its order, write it (carrying a
// changed number into the salary rows of every month) and refuse deleting
// an employee who has been paid.

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace payroll {

namespace employee_text {
inline const QString noNumber = QStringLiteral("请输入员工编号。   ");
inline const QString numberTaken = QStringLiteral("员工编号重复,请重新输入。  ");
inline const QString noName = QStringLiteral("请输入员工姓名。   ");
inline const QString noDepartment = QStringLiteral("请输入员工所属部门。   ");
inline const QString used = QStringLiteral("已使用不能删除。");
inline const QString confirmDelete = QStringLiteral("确实要删除吗?");
// Said when the employee being changed was deleted on another desktop
// meanwhile.
inline const QString gone = QStringLiteral("该员工已被删除，不能保存。   ");
} // namespace employee_text

// The list's statement; its last line is the order, replaced by a header sort.
QStringList employee_list_sql();
inline const QString kEmployeeListOrder = QStringLiteral("order by zz DESC,ygbh");
// "ORDER BY a, b DESC" from the grid's sorted fields (the program's own
// field names, never typed).
QString employee_order_clause(const QList<std::pair<QString, bool>>& fieldsDescending);

// The number of a new employee: the count of all employees plus one, 4
// digits at least ("0001", "0042", "10000"); empty when an employee already
// has it.
QString propose_employee_number(db::Connection& connection);

enum class EmployeeField { None, Number, Name, Department };

struct EmployeeRefusal {
    QString text;
    EmployeeField focus = EmployeeField::None;
    bool isEmpty() const { return text.isEmpty(); }
};

// True when an employee other than `formerNumber` (empty: any) has the
// number; letters compare without regard to case, so two employees never
// differ by case alone.
bool employee_number_taken(db::Connection& connection, const QString& number, const QString& formerNumber);

// The checks of a save in their order: the number, its uniqueness, the
// name, the department (its shown name, empty when it is no detail
// department).
EmployeeRefusal employee_refusal(db::Connection& connection, bool adding, const QString& formerNumber,
                                 const QString& number, const QString& name, const QString& departmentName);

// Writes the list's pending rows (the employee being saved among them, its
// number trimmed) after checking again, under the set's write lock, that
// the number is still free and that a changed employee still exists; a
// changed number is carried into `gz_data` of every month in the same
// transaction. Returns the refusal with nothing written; on a database
// error everything is rolled back, the list keeps its pending rows and
// db::Error is thrown. Without the payroll right (bz7) of the login state
// the refusal is "您没有使用授权！  ".
EmployeeRefusal save_employee(db::Connection& connection, db::Query& list, bool adding,
                              const QString& formerNumber, const SysPublic& state = sys());

// True when salary rows of any month name the employee.
bool employee_has_salaries(db::Connection& connection, const QString& number);
// Writes the list's pending delete of the employee `number` unless salary
// rows name it by then (checked again under the lock): the refusal, with
// nothing written, or an empty text; throws db::Error. Needs the payroll
// right (bz7) as the save does.
QString delete_employee(db::Connection& connection, db::Query& list, const QString& number,
                        const SysPublic& state = sys());

// The education statistics: one row per education, the largest head count
// first, then the total row "合计"; nothing when there are no employees, or
// without the payroll right (bz7).
struct EducationRow {
    QString sl;
    std::optional<int> exp; // head count; none on the total row
    QString bl;             // share in percent, "0.##"
    QString rs;             // head count as text
};
QList<EducationRow> education_statistics(db::Connection& connection, const SysPublic& state = sys());

} // namespace payroll
