/*
 * Implements the employee register's rules over gz_ygzd: the list statement and its order,
 * proposing and checking numbers, saving, deleting and the education statistics. Save and delete
 * go through ledger::apply_checked with the list set and a check lambda; a non-empty text from
 * that lambda is returned as the refusal. The save also passes a second lambda that moves gz_data
 * rows to a changed number. employee_refusal runs the form-level checks before a save, and
 * save_employee repeats the existence and uniqueness checks inside apply_checked. Save, delete and
 * the statistics first require the payroll right.
 */
#include "payroll/employees.h"

#include "ledger/base/batch.h"
#include "platform/money/displayformat.h"

namespace payroll {

QStringList employee_list_sql() {
    return {QStringLiteral("select  * "), QStringLiteral("from gz_ygzd "), kEmployeeListOrder};
}

// Example: {("ygbh", false), ("name", true)} gives "ORDER BY ygbh, name DESC"; an empty list gives
// "ORDER BY " with nothing after it.
QString employee_order_clause(const QList<std::pair<QString, bool>>& fieldsDescending) {
    QStringList parts;
    for (const auto& [field, descending] : fieldsDescending)
        parts << (descending ? field + QStringLiteral(" DESC") : field);
    return QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString propose_employee_number(db::Connection& connection) {
    const qint64 count =
        connection.scalar(QStringLiteral("select count(*) as aa from  gz_ygzd ")).toLongLong();
    QString proposal = QString::number(count + 1);
    // A count of 41 gives "42", padded to "0042"; a count of 9999 gives "10000", which is left as
    // it is because it already has more than 4 digits.
    if (proposal.size() < 4)
        proposal = proposal.rightJustified(4, QLatin1Char('0'));
    // The count matches a used number whenever the numbers are not exactly 1..count, so the
    // proposal is looked up, and a clash yields an empty text rather than a duplicate.
    const bool taken =
        connection.scalar(QStringLiteral("select count(*) from gz_ygzd where ygbh = ?"), {proposal})
            .toLongLong() > 0;
    return taken ? QString() : proposal;
}

bool employee_number_taken(db::Connection& connection, const QString& number, const QString& formerNumber) {
    // A null text would bind as null, and nothing is unequal to null.
    const QString except = formerNumber.isNull() ? QStringLiteral("") : formerNumber;
    // upper() on both sides makes "a01" and "A01" clash; the second parameter leaves out the
    // employee's own row when an existing employee is edited.
    return connection
               .scalar(
                   QStringLiteral("select count(*) from gz_ygzd where upper(ygbh) = upper(?) and ygbh <> ?"),
                   {number, except})
               .toLongLong() > 0;
}

EmployeeRefusal employee_refusal(db::Connection& connection, bool adding, const QString& formerNumber,
                                 const QString& number, const QString& name, const QString& departmentName) {
    // Checks stop at the first failure and name the field to focus. The number is trimmed before
    // both of its checks, so " 0042" is refused when "0042" exists.
    const QString typed = number.trimmed();
    if (typed.isEmpty())
        return {employee_text::noNumber, EmployeeField::Number};
    // When adding, no former number is excluded, so the number clashes with every row that has it.
    if (employee_number_taken(connection, typed, adding ? QString() : formerNumber))
        return {employee_text::numberTaken, EmployeeField::Number};
    if (name.trimmed().isEmpty())
        return {employee_text::noName, EmployeeField::Name};
    if (departmentName.trimmed().isEmpty())
        return {employee_text::noDepartment, EmployeeField::Department};
    return {};
}

EmployeeRefusal save_employee(db::Connection& connection, db::Query& list, bool adding,
                              const QString& formerNumber, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return {kNoRightText, EmployeeField::None};
    // The number is trimmed in the row itself, and setValue is called only when trimming changed
    // it.
    const QString number = list.asString(QStringLiteral("ygbh")).trimmed();
    if (list.asString(QStringLiteral("ygbh")) != number)
        list.setValue(QStringLiteral("ygbh"), number);
    // Only an edit whose trimmed number differs from formerNumber counts as a rename; adding never
    // does.
    const bool renamed = !adding && number != formerNumber;
    EmployeeRefusal refusal;
    // refusal is filled inside the check lambda so that its focus field survives; apply_checked
    // returns only the text.
    const QString refused = ledger::apply_checked(
        connection, {&list},
        [&]() -> QString {
            // The edited employee must still exist under its former number; a count of 0 means its
            // row has been deleted since it was read.
            if (!adding &&
                connection
                        .scalar(QStringLiteral("select count(*) from gz_ygzd where ygbh = ?"), {formerNumber})
                        .toLongLong() == 0) {
                refusal = {employee_text::gone, EmployeeField::None};
                return refusal.text;
            }
            if (employee_number_taken(connection, number, adding ? QString() : formerNumber)) {
                refusal = {employee_text::numberTaken, EmployeeField::Number};
                return refusal.text;
            }
            return QString();
        },
        [&] {
            // gz_data rows name the employee by ygbh; without this update, a renamed employee's
            // salaries of earlier months would stay under the old number.
            if (renamed)
                connection.exec(QStringLiteral("update gz_data set ygbh = ? where ygbh = ?"),
                                {number, formerNumber});
        });
    // An empty text means the rows were written; otherwise refusal holds the text and focus set by
    // the check.
    if (refused.isEmpty())
        return {};
    return refusal;
}

bool employee_has_salaries(db::Connection& connection, const QString& number) {
    return connection.scalar(QStringLiteral("select count(*) from gz_data where ygbh = ?"), {number})
               .toLongLong() > 0;
}

QString delete_employee(db::Connection& connection, db::Query& list, const QString& number,
                        const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return kNoRightText;
    // The salary check runs again inside apply_checked, so salary rows added after the caller's
    // own check still block the delete.
    return ledger::apply_checked(connection, {&list}, [&] {
        return employee_has_salaries(connection, number) ? employee_text::used : QString();
    });
}

QList<EducationRow> education_statistics(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return {};
    db::Query q(&connection);
    // Rows with equal counts are ordered by sl, with a null education sorted as an empty text.
    q.setSql(QStringLiteral(
        "SELECT sl, COUNT(*) AS exp FROM gz_ygzd group by sl order by exp desc, coalesce(sl, '')"));
    q.setFieldKind(QStringLiteral("sl"), db::Kind::Plain);
    q.open();
    QList<EducationRow> rows;
    qint64 total = 0;
    for (q.first(); !q.eof(); q.next()) {
        EducationRow r;
        r.sl = q.asString(QStringLiteral("sl"));
        r.exp = q.asInt(QStringLiteral("exp"));
        total += *r.exp;
        rows << r;
    }
    // With no employees there are no rows and no total row, and the shares below are never divided
    // by zero.
    if (total == 0)
        return {};
    // Shares are in hundredths of a percent: 3 of 7 employees gives 3*10000/7 = 4285.71, rounded
    // to 4286 and formatted with 2 decimals as "42.86"; the 128-bit product cannot overflow.
    for (EducationRow& r : rows) {
        r.rs = formatInteger(u"##", *r.exp);
        // Each share rounded on its own; they need not add up to 100.
        r.bl = formatDecimal(u"0.##", roundedQuotient(__int128(*r.exp) * 10000, total), 2);
    }
    // The total row leaves exp empty and states 100 outright instead of adding up the rounded
    // shares.
    EducationRow sum;
    sum.sl = QStringLiteral("合计");
    sum.rs = QString::number(total);
    sum.bl = QStringLiteral("100");
    rows << sum;
    return rows;
}

} // namespace payroll
