/*
 * Reads, copies and recalculates the monthly salary rows in gz_data, whose amounts sit in columns
 * je1 to je<kFields> and are handled as cents. copy_previous_month and recalculate_month each work
 * in one transaction under the ledger write lock and read everything before they write.
 * Recalculation matches the month's rows to employees in service by number, ignoring case, and
 * deletes the rows of anyone else. It adds rows for employees who have none and evaluates the item
 * formulas in the order recalculation_steps gives. It then writes back only rows that are new or
 * whose department or computed amounts changed.
 */
#include "payroll/salarydata.h"

#include "ledger/rules/ledgerdb.h"
#include "ledger/rules/review.h"
#include "payroll/salaryformula.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

#include <QHash>
#include <QSet>

#include <array>
#include <optional>

namespace payroll {

namespace {

constexpr int kFields = kMaxItems;

// "je1, je2, ..., je100": the program's own column names.
QString amountColumns() {
    QStringList c;
    for (int f = 1; f <= kFields; ++f)
        c << QStringLiteral("je%1").arg(f);
    return c.join(QStringLiteral(", "));
}

QVariant amountValue(const std::optional<qint64>& cents) {
    // An empty amount becomes a null of integer type rather than an invalid QVariant, so it binds
    // as a typed NULL.
    return cents ? QVariant::fromValue(Money::fromCents(*cents)) : QVariant(QMetaType::fromType<qlonglong>());
}

using Amounts = SalaryAmounts;

// An amount column as the salary grid labels it: its item's name.
QString fieldName(const QList<SalaryItem>& items, int field) {
    for (const SalaryItem& item : items)
        if (item.field_id == field)
            return item.xmmc;
    // When no item uses the field, the column's own name is used.
    return QStringLiteral("je%1").arg(field);
}

Amounts readAmounts(const db::Reader& r, int firstColumn) {
    // Index 0 is unused; field f goes into a[f] from result column firstColumn + f - 1, so with
    // firstColumn 2, je1 is read from column 2. Empty amounts stay empty.
    Amounts a{};
    for (int f = 1; f <= kFields; ++f) {
        const std::optional<Money> m = r.moneyOrEmpty(firstColumn + f - 1);
        if (m)
            a[size_t(f)] = m->cents();
    }
    return a;
}

} // namespace

std::vector<SalaryRow> read_month(db::Connection& connection, int year, int month) {
    std::vector<SalaryRow> rows;
    db::Reader r(connection,
                 QStringLiteral("select ygbh, bmbm, %1 from gz_data where nian = ? and yue = ? order by ygbh")
                     .arg(amountColumns()),
                 {year, month});
    while (r.next())
        rows.push_back({r.text(0), r.value(1).isNull() ? QString() : r.text(1), readAmounts(r, 2)});
    return rows;
}

QString salary_month_text(int year, int month) {
    return QStringLiteral("工资月份：%1年%2月").arg(year).arg(month);
}

QString salary_month_refusal(const SysPublic& state, int year, int month) {
    return ledger::month_before_opening(state, year, month) ? salary_text::beforeOpening : QString();
}

std::pair<int, int> previous_month(int year, int month) {
    // January steps back to December of the year before: year 5, month 1 gives year 4, month 12.
    return month == 1 ? std::pair{year - 1, 12} : std::pair{year, month - 1};
}

bool month_has_rows(db::Connection& connection, int year, int month) {
    return connection
               .scalar(QStringLiteral("select count(*) from gz_data where nian = ? and yue = ?"),
                       {year, month})
               .toLongLong() > 0;
}

int copy_previous_month(db::Connection& connection, int year, int month, const SysPublic& state) {
    // Without the payroll right nothing is copied and 0 is returned, the same result as for a
    // month already started.
    if (!state.hasRight(right_flag::payroll))
        return 0;
    db::Transaction transaction(connection);
    ledger::lock_for_write(connection);
    // Another desktop may have started the month meanwhile.
    if (month_has_rows(connection, year, month))
        return 0;
    const auto [fromYear, fromMonth] = previous_month(year, month);
    QStringList marks;
    // Four marks for nian, yue, ygbh and bmbm, then one per amount column.
    for (int f = 0; f < kFields + 4; ++f)
        marks << QStringLiteral("?");
    db::PreparedStatement insert(connection,
                                 QStringLiteral("insert into gz_data (nian, yue, ygbh, bmbm, %1) values (%2)")
                                     .arg(amountColumns(), marks.join(QStringLiteral(", "))));
    // Read whole before writing: a server connection runs one statement at a time.
    QList<QVariantList> copies;
    {
        db::Reader rows(
            connection,
            QStringLiteral("select ygbh, bmbm, %1 from gz_data where nian = ? and yue = ? order by ygbh")
                .arg(amountColumns()),
            {fromYear, fromMonth});
        while (rows.next()) {
            // The department is copied as read, null included; amounts go through readAmounts, so
            // empty ones stay null.
            QVariantList values{year, month, rows.text(0), rows.value(1)};
            const Amounts a = readAmounts(rows, 2);
            for (int f = 1; f <= kFields; ++f)
                values << amountValue(a[size_t(f)]);
            copies << values;
        }
    }
    for (const QVariantList& values : copies)
        insert.run(values);
    // A previous month without rows commits nothing and returns 0.
    const int copied = int(copies.size());
    transaction.commit();
    return copied;
}

// The steps are the addition items' formulas, then field 1, then the deduction items' formulas,
// then field 2, then field 3, so each total sees the items computed before it.
QList<SalaryStep> recalculation_steps(const QList<SalaryItem>& items) {
    QList<SalaryStep> steps;
    const auto own = [&](int id) -> QString {
        for (const SalaryItem& i : items)
            if (i.id == id)
                return i.exp.trimmed();
        return QString();
    };
    const auto sumOf = [&](const QString& kind) {
        // A total without its own formula is "0" plus the names of every non-reserved item of that
        // kind; items A and B give "0+A+B".
        QString f = QStringLiteral("0");
        for (const SalaryItem& i : items)
            if (i.id > kReservedItems && i.zjbz == kind)
                f += QLatin1Char('+') + i.xmmc;
        return f;
    };
    const auto formulasOf = [&](const QString& kind) {
        // Only non-reserved items with a non-blank formula get a step; items typed in keep their
        // stored amounts.
        for (const SalaryItem& i : items)
            if (i.id > kReservedItems && i.zjbz == kind && !i.exp.trimmed().isEmpty())
                steps << SalaryStep{i.exp, i.field_id};
    };
    formulasOf(kAddition);
    steps << SalaryStep{own(1).isEmpty() ? sumOf(kAddition) : own(1), 1};
    formulasOf(kDeduction);
    steps << SalaryStep{own(2).isEmpty() ? sumOf(kDeduction) : own(2), 2};
    steps << SalaryStep{own(3).isEmpty() ? QStringLiteral("应发合计-应扣合计") : own(3), 3};
    return steps;
}

QString salary_row_refusal(const db::Query& row, const QList<SalaryItem>& items) {
    for (int f = 1; f <= kFields; ++f) {
        const QString column = QStringLiteral("je%1").arg(f);
        // Columns missing from the row's query are skipped; the first amount out of range, in
        // field order, is refused by its item's name.
        if (row.fieldIndex(column) >= 0 && !row.asMoney(column).inAmountRange())
            return amountPastRangeText(fieldName(items, f));
    }
    return QString();
}

RecalcOutcome recalculate_month(db::Connection& connection, int year, int month, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return {kNoRightText};
    // The totals are items like any other; a set whose items were never
    // opened gets them now.
    create_reserved_items(connection, state);
    db::Transaction transaction(connection);
    ledger::lock_for_write(connection);

    struct Employee {
        QString ygbh;
        QString bmbm;
        bool hasRow = false;
    };
    QList<Employee> employees;
    QHash<QString, int> byNumber; // upper-cased number -> employee
    {
        db::Reader r(connection,
                     QStringLiteral("select ygbh,name,bmbm  from gz_ygzd where zz=1 order by ygbh"));
        while (r.next()) {
            // Upper-cased keys make the match with the month rows ignore case.
            byNumber.insert(r.text(0).toUpper(), int(employees.size()));
            employees << Employee{r.text(0), r.text(2)};
        }
    }

    struct Row {
        QString ygbh;
        QVariant storedBmbm;
        QString bmbm;
        Amounts before{};
        Amounts je{};
        bool added = false;
        bool dropped = false;
    };
    std::vector<Row> rows;
    {
        db::Reader r(
            connection,
            QStringLiteral("select ygbh, bmbm, %1 from gz_data where nian = ? and yue = ? order by ygbh")
                .arg(amountColumns()),
            {year, month});
        while (r.next()) {
            Row row;
            row.ygbh = r.text(0);
            row.storedBmbm = r.value(1);
            row.before = row.je = readAmounts(r, 2);
            const auto found = byNumber.constFind(row.ygbh.toUpper());
            if (found == byNumber.constEnd()) {
                // A row whose number is not an employee in service is marked for deletion, and
                // every formula skips it.
                row.dropped = true;
            } else {
                employees[*found].hasRow = true;
                // The department always comes from the employee list, so a moved employee's row
                // follows the move.
                row.bmbm = employees[*found].bmbm;
            }
            rows.push_back(std::move(row));
        }
    }
    // Employees in service without a row get a new row with every amount empty.
    for (const Employee& e : employees) {
        if (e.hasRow)
            continue;
        Row row;
        row.ygbh = e.ygbh;
        row.bmbm = e.bmbm;
        row.added = true;
        rows.push_back(std::move(row));
    }

    const QList<SalaryItem> items = items_in_use(connection);
    QList<int> written;
    for (const SalaryStep& step : recalculation_steps(items)) {
        const SalaryFormula formula(step.formula, items);
        // An invalid formula, or a step for a field outside 1 to kFields, stops the whole
        // recalculation with the formula's error text before anything is written.
        if (!formula.isValid() || step.field < 1 || step.field > kFields)
            return {formula_error_text(step.formula)};
        for (Row& row : rows) {
            if (row.dropped)
                continue;
            const SalaryFormula::Value v = formula.evaluate([&row](int field) -> std::optional<qint64> {
                // Formula references outside the field range read as empty.
                return field >= 1 && field <= kFields ? row.je[size_t(field)] : std::nullopt;
            });
            if (!v.ok)
                return {formula_error_text(step.formula)};
            std::optional<qint64> cents;
            // An empty result stores an empty amount. A value is rounded to cents; one that cannot
            // be rounded, or falls outside the amount range, stops everything, and the range
            // refusal names the employee and the item.
            if (v.value) {
                cents = rounded_cents(*v.value);
                if (!cents)
                    return {formula_error_text(step.formula)};
                if (!Money::fromCents(*cents).inAmountRange())
                    return {QStringLiteral("员工%1的").arg(row.ygbh) +
                            amountPastRangeText(fieldName(items, step.field))};
            }
            // The value is written into je at once, so later steps read it.
            row.je[size_t(step.field)] = cents;
        }
        // Each field is listed once, in the order it was first computed, and only these fields are
        // written below.
        if (!written.contains(step.field))
            written << step.field;
    }

    db::PreparedStatement drop(connection,
                               QStringLiteral("delete from gz_data where nian = ? and yue = ? and ygbh = ?"));
    QStringList columns{QStringLiteral("bmbm")}, sets{QStringLiteral("bmbm = ?")};
    for (int f : written) {
        columns << QStringLiteral("je%1").arg(f);
        sets << QStringLiteral("je%1 = ?").arg(f);
    }
    QStringList marks;
    // The three extra marks are for nian, yue and ygbh.
    for (int i = 0; i < columns.size() + 3; ++i)
        marks << QStringLiteral("?");
    db::PreparedStatement add(connection,
                              QStringLiteral("insert into gz_data (nian, yue, ygbh, %1) values (%2)")
                                  .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    db::PreparedStatement update(
        connection, QStringLiteral("update gz_data set %1 where nian = ? and yue = ? and ygbh = ?")
                        .arg(sets.join(QStringLiteral(", "))));
    for (const Row& row : rows) {
        if (row.dropped) {
            drop.run({year, month, row.ygbh});
            continue;
        }
        // The department alone counts as a change when the stored one is null or differs.
        bool changed = row.added || row.storedBmbm.isNull() || row.storedBmbm.toString() != row.bmbm;
        QVariantList values{row.bmbm.isNull() ? QVariant(QMetaType::fromType<QString>())
                                              : QVariant(row.bmbm)};
        for (int f : written) {
            // Only computed fields are compared; a kept row whose department and computed amounts
            // all match what was read is not updated.
            changed = changed || row.je[size_t(f)] != row.before[size_t(f)];
            values << amountValue(row.je[size_t(f)]);
        }
        if (row.added)
            add.run(QVariantList{year, month, row.ygbh} + values);
        else if (changed)
            update.run(values + QVariantList{year, month, row.ygbh});
    }
    // The deletes, inserts and updates are committed together.
    transaction.commit();
    return {};
}

} // namespace payroll
