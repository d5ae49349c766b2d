#pragma once
// A salary formula: a text over the names of the items in use, numbers, the
// four operators and parentheses, without signs in front of an operand;
// parsed once and evaluated for each employee in exact decimals. An empty
// amount makes the result empty; a division by an amount that is 0 fails.
// The recalculation and the allocation voucher evaluate formulas through it;
// no formula text ever reaches a statement.

#include "payroll/salaryitems.h"
#include "platform/formula/formula.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace payroll {

// "公式定义错'" + formula + "'"
QString formula_error_text(const QString& formula);

class SalaryFormula {
public:
    // Parses `text` over `items` (the items in use, in item order).
    SalaryFormula(const QString& text, const QList<SalaryItem>& items);

    bool isValid() const { return m_expression.isValid(); }
    const QString& text() const { return m_text; }

    struct Value {
        bool ok = true;                         // false: a division by zero or a result too large
        std::optional<formula::Rational> value; // empty when an amount it reads is empty
    };
    // The value for one employee; `amount(field)` gives the cents of the
    // column je<field>, nothing when empty.
    Value evaluate(const std::function<std::optional<qint64>(int field)>& amount) const;

private:
    QString m_text;
    formula::Expression m_expression;
    QList<int> m_fields; // the field of each name, by name index
};

// The formula as an expression over the amount columns, "(je4+je5)*0.5"
// for "(基本工资+奖金)*0.5" with the fields 4 and 5; nothing when the formula
// is no formula of the language (an unknown name, a number with two points,
// two operands or operators in a row, a sign, unbalanced parentheses,
// nothing at all).
std::optional<QString> build_formula_expression(const QString& formula, const QList<SalaryItem>& items);

// A value rounded half away from zero to the cent; nothing when it is past
// what a number of cents holds. A salary column keeps to the range of an
// amount (Money::inAmountRange), which the callers ask after.
std::optional<qint64> rounded_cents(const formula::Rational& value);

} // namespace payroll
