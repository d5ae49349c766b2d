#pragma once
// Balance directions, the stored balances of an account and year, and the
// balance routines that the books, the department and project ledgers and
// year-end closing call. Everything here reads; nothing writes.

#include "platform/money/money.h"
#include "platform/money/moneysum.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
class Reader;
} // namespace db

namespace ledger {

inline const QString kDebitText = QStringLiteral("借");
inline const QString kCreditText = QStringLiteral("贷");
inline const QString kFlatText = QStringLiteral("平");
inline const QString kOpeningText = QStringLiteral("期初余额");
inline const QString kMonthTotalText = QStringLiteral("本月合计");
inline const QString kYearTotalText = QStringLiteral("本年累计");

// An account's normal side; every balance is held positive on that side.
enum class Direction { Debit, Credit };

// `jhd` 1 is a debit account; any other value a credit account.
Direction directionOfJhd(int jhd);
// "借" is a debit account; any other text a credit account.
Direction directionOfText(const QString& text);
QString directionText(Direction direction);
// The direction column of a row: the account's text, "平" when the balance
// is exactly zero (a negative balance keeps the account's text).
QString balanceText(Direction direction, Money balance);
// A movement of debit d and credit c applied to a balance on `direction`'s
// side, exactly; a balance past what an amount holds is db::Error.
Money applyMovement(Direction direction, Money balance, Money debit, Money credit);
// A sum as an amount to show: db::Error "<what>超出可以显示的金额范围，无法显示"
// when it passes what an amount holds, so nothing is shown or written from it.
Money shownSum(const MoneySum& sum, const QString& what);

// One `accountcount` row; empty columns count as zero.
struct BalanceRow {
    Money ncye, ljjf, ljdf;
    Money wbncye, wbljjf, wbljdf;
    std::array<Money, 12> jf{}, df{}, wbjf{}, wbdf{};
};

struct OpeningBalance {
    bool found = false; // the account has a balance row for the year
    Money balance, foreignBalance;
    Money debit, credit, foreignDebit, foreignCredit; // the year before the month
};

struct PeriodTotals {
    bool found = false;
    Money debit, credit;
};

// The figures of a balance row as a statement selects them (each column
// after `alias` and a dot, or bare), and the row read back from the reader's
// columns from `first` on. Without `foreign` the foreign-currency figures
// are neither selected nor read (they stay zero).
QString balanceRowColumns(const QString& alias = {}, bool foreign = true);
BalanceRow readBalanceRow(const db::Reader& reader, int first, bool foreign = true);

// The opening balance before `month` from a balance row (none: all zero,
// not found). The totals are the year's posted debit and credit before the
// month, with those entered before the set's opening month.
OpeningBalance openingFromRow(const BalanceRow* row, int month, Direction direction);

// The balance rows of one year whose codes lie in [lo, hi) (an empty hi: no
// upper bound), or of the listed codes; one read. Without `foreign` the
// foreign-currency figures are not read (they stay zero).
QHash<QString, BalanceRow> readBalanceRows(db::Connection& connection, int year, const QString& lo,
                                           const QString& hi, bool foreign = true);
QHash<QString, BalanceRow> readBalanceRows(db::Connection& connection, int year, const QStringList& codes);

// The same from the year's balance rows read for a build.
OpeningBalance account_opening_balance_cached(const QHash<QString, BalanceRow>& yearRows, int month,
                                              const QString& code, Direction direction);

// --- the balance routines, each one read ----------------------------------
OpeningBalance account_opening_balance(db::Connection& connection, int year, int month, const QString& code,
                                       Direction direction);
// Debit and credit of the year before the month; not found without a row.
PeriodTotals account_cumulative_totals(db::Connection& connection, int year, int month, const QString& code);
// Sum of the year's department (project) opening balances over the accounts
// beginning with `code` and the departments beginning with `dept` (the
// project equal to `project`); 0 when there is none.
Money dept_opening_balance(db::Connection& connection, const QString& code, const QString& dept, int year);
Money project_opening_balance(db::Connection& connection, const QString& code, const QString& project,
                              int year);
// Debit and credit of the lines of the year and months under the account
// and department (project) with at least the posting flag; found when at
// least one line matched. An empty department code matches every line that
// has a department.
PeriodTotals dept_period_totals(db::Connection& connection, const QString& code, const QString& dept,
                                int year, int firstMonth, int lastMonth, int minPosted);
PeriodTotals project_period_totals(db::Connection& connection, const QString& code, const QString& project,
                                   int year, int firstMonth, int lastMonth, int minPosted);

// --- the chart, read once per build ---------------------------------------
struct Account {
    QString code;
    QString name;
    Direction direction = Direction::Credit;
};

// Level lengths of the set: a code's level follows from its length, its
// parent is the code without its last level (the lowest level wins where
// trailing levels have length 0).
QString parentCode(const QString& code, const std::array<qint32, 6>& levelLengths);

class Chart {
public:
    // The accounts with codes in [lo, hi) (an empty hi: no upper bound) and
    // the ancestors of `lo`, which are all the ancestors those accounts have
    // outside the range.
    static Chart read(db::Connection& connection, const QString& lo, const QString& hi,
                      const std::array<qint32, 6>& levelLengths);
    // The listed accounts and their ancestors.
    static Chart readCodes(db::Connection& connection, const QStringList& codes,
                           const std::array<qint32, 6>& levelLengths);

    const Account* find(const QString& code) const;
    // The code, two blanks, then the names of its levels from the top down
    // joined by "/"; cut to 100 characters.
    QString fullName(const QString& code) const;
    // Accounts in code order.
    const std::vector<Account>& accounts() const { return m_accounts; }

private:
    static Chart load(db::Connection& connection, const QString& where, const QVariantList& values,
                      const std::array<qint32, 6>& levelLengths);

    std::vector<Account> m_accounts;
    QHash<QString, int> m_index;
    std::array<qint32, 6> m_levels{};
};

} // namespace ledger
