/*
 * Parses and evaluates salary formulas with the formula library. optionsFor gives every parse the
 * same options, with the item names in item order. A SalaryFormula keeps the parsed expression
 * beside the field of each name index. Evaluation asks the caller for each field's cents and turns
 * them into exact two-place decimals. build_formula_expression parses the text first and then
 * rewrites each item name as its je column.
 */
#include "payroll/salaryformula.h"

namespace payroll {

namespace {

// The editor's rewrite and the recalculation both parse through these options. A name's index in
// `names` is also its position in `items`, and the lookups below depend on that.
formula::Options optionsFor(const QList<SalaryItem>& items) {
    formula::Options o;
    o.allowSigns = false;
    o.namesFirst = true;
    o.maxDepth = kFormulaNesting;
    o.names = item_names(items);
    return o;
}

} // namespace

QString formula_error_text(const QString& formula) {
    return QStringLiteral("公式定义错'") + formula + QStringLiteral("'");
}

SalaryFormula::SalaryFormula(const QString& text, const QList<SalaryItem>& items)
    : m_text(text), m_expression(formula::Expression::parse(text, optionsFor(items))) {
    // m_fields follows the same order as the names in optionsFor, so name index k finds the field
    // of items[k].
    for (const SalaryItem& i : items)
        m_fields << i.field_id;
}

SalaryFormula::Value SalaryFormula::evaluate(const std::function<std::optional<qint64>(int)>& amount) const {
    const formula::Result r = m_expression.evaluateOrEmpty([&](int name) -> std::optional<formula::Rational> {
        // The expression passes a name index, and m_fields turns it into the caller's field
        // number: index 0 for an item with field_id 4 asks amount(4).
        const std::optional<qint64> cents = amount(m_fields[name]);
        if (!cents)
            return std::nullopt;
        // The cents become an exact decimal with two places, so 1250 enters the formula as 12.50.
        return formula::Rational::fromScaled(*cents, 2);
    });
    Value v;
    v.ok = r.ok();
    v.value = r.value;
    return v;
}

std::optional<QString> build_formula_expression(const QString& formula, const QList<SalaryItem>& items) {
    const formula::Options options = optionsFor(items);
    if (formula.trimmed().isEmpty() || !formula::Expression::parse(formula, options).isValid())
        return std::nullopt;
    // The tokens of a formula that parsed, each as the expression has it.
    QString out;
    for (qsizetype at = 0; at < formula.size();) {
        if (formula[at] == u' ') {
            ++at;
            continue;
        }
        // The longest name that starts here wins. With the names A and AB, the text AB+1 takes AB,
        // not A followed by B.
        int best = -1;
        for (int i = 0; i < options.names.size(); ++i)
            if (!options.names[i].isEmpty() && QStringView(formula).mid(at).startsWith(options.names[i]) &&
                (best < 0 || options.names[i].size() > options.names[best].size()))
                best = i;
        if (best >= 0) {
            out += items[best].column();
            at += options.names[best].size();
            continue;
        }
        // A run of digits and points is copied whole; the parse above has already refused
        // malformed numbers.
        const auto numeric = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
        const QChar c = formula[at];
        if (numeric(c)) {
            const qsizetype from = at;
            while (at < formula.size() && numeric(formula[at]))
                ++at;
            out += formula.mid(from, at - from);
            continue;
        }
        // Operators and parentheses are copied as they stand; blanks were skipped above, so the
        // output has none.
        out += c;
        ++at;
    }
    return out;
}

// A value can fit in cents and still lie past the range of an amount, so callers check that range
// as well.
std::optional<qint64> rounded_cents(const formula::Rational& value) {
    return value.toScaled(2);
}

} // namespace payroll
