#pragma once
// What the cells of the financial reports call by name: the amount of a
// ledger function for an account code over a year and a month range, the
// inflow or outflow total of a cash-flow item code, and the arithmetic that
// combines them. Each routine reads on the connection it is given and keeps
// nothing between calls. Amounts are exact; a cell's text never reaches the
// database (codes, years, months and tags are bound).

#include "ledger/engine/balances.h"
#include "platform/formula/formula.h"
#include "platform/money/money.h"

#include <QString>

namespace db {
class Connection;
}

namespace ledger {

// The function names a report cell may call; any other name gives 0.
namespace report_function {
inline const QString transferInPeriod = QStringLiteral("本期损益结转");
inline const QString transferInYear = QStringLiteral("本年损益结转");
inline const QString yearOpening = QStringLiteral("年初余额");
inline const QString periodOpening = QStringLiteral("期初余额");
inline const QString periodClosing = QStringLiteral("期末余额");
inline const QString periodDebit = QStringLiteral("本期借方累计");
inline const QString periodCredit = QStringLiteral("本期贷方累计");
inline const QString yearDebit = QStringLiteral("本年借方累计");
inline const QString yearCredit = QStringLiteral("本年贷方累计");
inline const QString subYearOpeningDebit = QStringLiteral("下级科目年初借方余额");
inline const QString subYearOpeningCredit = QStringLiteral("下级科目年初贷方余额");
inline const QString subPeriodOpeningDebit = QStringLiteral("下级科目期初借方余额");
inline const QString subPeriodOpeningCredit = QStringLiteral("下级科目期初贷方余额");
inline const QString subPeriodClosingDebit = QStringLiteral("下级科目期末借方余额");
inline const QString subPeriodClosingCredit = QStringLiteral("下级科目期末贷方余额");
} // namespace report_function

// The amount of `function` for the account `code` in `year` over the
// months `firstMonth`..`lastMonth`, signed on the account's own side (a code
// missing from the chart counts as a debit account). Balances and month
// totals come from the account's balance row of the year (0 without one);
// the two transfer functions sum the lines of the profit-and-loss transfer
// under every code that begins with `code`; the sub-account functions split
// the balances of the detail accounts that begin with `code` into the debit
// and the credit side.
Money report_function_value(db::Connection& connection, const QString& code, int year, int firstMonth,
                            int lastMonth, const QString& function);

// The same for the functions read from one balance row (年初余额, 期初余额,
// 期末余额 and the four debit and credit totals), from a row already read:
// `row` is the account's balance row of the year (none: 0) and `direction`
// its side. Any other function gives 0.
Money row_function_value(const BalanceRow* row, Direction direction, int firstMonth, int lastMonth,
                         const QString& function);

inline const QString kInflow = QStringLiteral("流入");
inline const QString kOutflow = QStringLiteral("流出");

// The inflow ("流入") or outflow ("流出") total of the split rows of every
// cash-flow item that begins with `code` in `year`, months
// `firstMonth`..`lastMonth`; the initial values (number 0 of month 1) count.
// 0 for any other kind.
Money cashflow_item_total(db::Connection& connection, const QString& code, int year, int firstMonth,
                          int lastMonth, const QString& kind);

// A quick test of a cell's arithmetic: digits, blanks and ( ) * + - . /
// only, in a plausible order with balanced parentheses. It looks at the
// characters alone, so it lets through some texts that evaluate_formula
// then refuses ("1 2").
bool is_valid_formula(const QString& text);

// The value of a cell's arithmetic: exact, signs allowed, nested at most a
// couple of hundred levels deep; a text that is no expression, a division
// by zero or an overflow is an error.
formula::Result evaluate_formula(const QString& text);

} // namespace ledger
