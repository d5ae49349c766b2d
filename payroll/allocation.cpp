/*
 * Prepares the salary allocation: creating and renumbering the rows of gz_ftxm, reading them as
 * rules, summing each rule's formula over the month's salaries, and turning the sums into voucher
 * lines. The data path is allocation_rules, then allocation_sums, then allocation_lines, and from
 * there the lines go to the voucher form. allocation_voucher_exists and alreadyMade guard against
 * booking a second voucher in a month. Each writing or summing entry point first checks the
 * payroll right.
 */
#include "payroll/allocation.h"

#include "ledger/base/batch.h"
#include "ledger/rules/generatedvouchers.h"
#include "ledger/rules/ledgerdb.h"
#include "payroll/salarydata.h"
#include "payroll/salaryformula.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

#include <QHash>

namespace payroll {

QString allocation_text::alreadyMade() {
    return ledger::generated_voucher(ledger::kSalaryTransferTag)->alreadyMade;
}

// The count is read inside the transaction and after the write lock, so two desktops cannot both
// insert the first rows.
bool create_allocation_rows(db::Connection& connection, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return false;
    db::Transaction transaction(connection);
    ledger::lock_for_write(connection);
    if (connection.scalar(QStringLiteral("select count(*) from gz_ftxm")).toLongLong() > 0)
        return false;
    db::PreparedStatement insert(connection, QStringLiteral("insert into gz_ftxm (id, je) values (?, ?)"));
    // Each row gets an id from 1 to kFirstAllocationRows and a zero amount.
    for (int id = 1; id <= kFirstAllocationRows; ++id)
        insert.run({id, QVariant::fromValue(Money())});
    transaction.commit();
    return true;
}

QString renumber_allocation_rows(db::Connection& connection, db::Query& rows, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return kNoRightText;
    // Posting first makes the row being edited part of the renumbering.
    if (rows.state() == db::EditState::Edit || rows.state() == db::EditState::Insert)
        rows.post();
    // By place, not by bookmark: a failed save puts back the rows as a new
    // reading, where no bookmark of this one finds its row.
    const int at = rows.recNo();
    // Controls are disabled so the grid does not follow each move of the loop.
    rows.disableControls();
    int id = 0;
    // The ++id sits in the left operand of ||, so it runs for every row; putting isNull first
    // would skip the increment on a null id. For example, ids 1, 3, 4 become 1, 2, 3, and the row
    // already holding 1 is left untouched.
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.asInt(QStringLiteral("id")) != ++id || rows.isNull(QStringLiteral("id")))
            rows.setValue(QStringLiteral("id"), id);
    rows.enableControls();
    try {
        // The checker returns an empty text, so this step adds no refusal of its own.
        ledger::apply_checked(connection, {&rows}, [] { return QString(); });
    } catch (...) {
        // The position is restored only when the old row number still exists in the reread set.
        if (at > 0 && at <= rows.recordCount())
            rows.setRecNo(at);
        throw;
    }
    rows.first();
    return QString();
}

bool AllocationRule::complete() const {
    // bmbm is not trimmed, so a code of spaces still counts as given; the other three are trimmed.
    return !bmbm.isEmpty() && !exp.trimmed().isEmpty() && !jfkm.trimmed().isEmpty() &&
           !dfkm.trimmed().isEmpty();
}

QList<AllocationRule> allocation_rules(const db::Query& rows) {
    QList<AllocationRule> rules;
    const int bmbm = rows.fieldIndex(QStringLiteral("bmbm"));
    const int exp = rows.fieldIndex(QStringLiteral("exp"));
    const int jfkm = rows.fieldIndex(QStringLiteral("jfkm"));
    const int dfkm = rows.fieldIndex(QStringLiteral("dfkm"));
    // Reads by row index through valueAt, in the order the set holds its records.
    for (int r = 0; r < rows.recordCount(); ++r)
        rules << AllocationRule{rows.valueAt(r, bmbm).toString(), rows.valueAt(r, exp).toString(),
                                rows.valueAt(r, jfkm).toString(), rows.valueAt(r, dfkm).toString()};
    return rules;
}

bool AllocationSums::anyAmount() const {
    for (qint64 a : amounts)
        if (a != 0)
            return true;
    return false;
}

AllocationSums allocation_sums(db::Connection& connection, int year, int month,
                               const QList<AllocationRule>& rules, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return {kNoRightText, {}};
    AllocationSums out;
    bool anyComplete = false;
    // The month is read only when at least one rule can use it.
    for (const AllocationRule& r : rules)
        anyComplete = anyComplete || r.complete();
    // The items and the salaries as of one moment, without holding up
    // another desktop's save.
    db::ConsistentRead reading(connection);
    const QList<SalaryItem> items = anyComplete ? items_in_use(connection) : QList<SalaryItem>();
    const std::vector<SalaryRow> month_rows =
        anyComplete ? read_month(connection, year, month) : std::vector<SalaryRow>();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const AllocationRule& rule = rules[i];
        // The amount of a rule as the rules' grid shows it.
        const QString pastRange =
            QStringLiteral("第%1行的").arg(i + 1) + amountPastRangeText(QStringLiteral("分摊金额"));
        if (!rule.complete()) {
            out.amounts << 0;
            continue;
        }
        const SalaryFormula formula(rule.exp, items);
        if (!formula.isValid())
            return {formula_error_text(rule.exp), {}};
        formula::Rational sum;
        for (const SalaryRow& row : month_rows) {
            // The department and every department under it.
            if (!row.bmbm.startsWith(rule.bmbm))
                continue;
            const SalaryFormula::Value v = formula.evaluate([&row](int field) -> std::optional<qint64> {
                // Only item numbers from 1 to kMaxItems give a value; any other number gives none.
                return field >= 1 && field <= kMaxItems ? row.je[size_t(field)] : std::nullopt;
            });
            if (!v.ok)
                return {formula_error_text(rule.exp), {}};
            // An employee whose result carries no value adds nothing.
            if (!v.value)
                continue;
            // The sum stays an exact rational; plus returns nothing on overflow, which reports the
            // row's range message.
            const std::optional<formula::Rational> next = sum.plus(*v.value);
            if (!next)
                return {pastRange, {}};
            sum = *next;
        }
        // Rounding happens once, at the end: three values of 10/3 cents sum to exactly 10 cents,
        // where rounding each one would give 9.
        const std::optional<qint64> cents = rounded_cents(sum);
        if (!cents || !Money::fromCents(*cents).inAmountRange())
            return {pastRange, {}};
        out.amounts << *cents;
    }
    return out;
}

std::vector<ledger::VoucherLine> allocation_lines(const QList<AllocationRule>& rules,
                                                  const QList<qint64>& amounts, bool merge) {
    std::vector<ledger::VoucherLine> lines;
    // Indices are kept instead of references because push_back may reallocate lines.
    QHash<QString, size_t> credits, debits; // account -> its merged line
    const auto put = [&](const QString& account, Money amount, bool debit) {
        QHash<QString, size_t>& seen = debit ? debits : credits;
        // Without merge, the lookup is forced to miss, so every amount gets its own line.
        const auto found = merge ? seen.constFind(account) : seen.constEnd();
        if (found != seen.constEnd()) {
            ledger::VoucherLine& l = lines[*found];
            (debit ? l.jfje : l.dfje) += amount;
            return;
        }
        ledger::VoucherLine l;
        l.itembm = account;
        (debit ? l.jfje : l.dfje) = amount;
        l.pzzy = allocation_text::summary;
        l.pzly = ledger::kSalaryTransferTag;
        seen.insert(account, lines.size());
        lines.push_back(l);
    };
    // Stops at the shorter list; rules with a zero amount give no lines.
    for (int i = 0; i < rules.size() && i < amounts.size(); ++i) {
        if (amounts[i] == 0)
            continue;
        const Money amount = Money::fromCents(amounts[i]);
        // The credit goes before the debit. With merge, rules debiting 5101 for 100 and 5102 for
        // 50, both crediting 2211, give 2211 credit 150, 5101 debit 100 and 5102 debit 50; without
        // merge, they give four lines. Accounts are trimmed first, so merging ignores surrounding
        // spaces but not case.
        put(rules[i].dfkm.trimmed(), amount, false);
        put(rules[i].jfkm.trimmed(), amount, true);
    }
    return lines;
}

bool allocation_voucher_exists(db::Connection& connection, int year, int month) {
    return ledger::generated_voucher_exists(connection, ledger::kSalaryTransferTag, year, month);
}

} // namespace payroll
