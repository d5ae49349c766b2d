#pragma once
// The salary allocation (工资费用分摊): rows of `gz_ftxm`, each a department
// (any level, covering its sub-departments), a formula over the salary
// items, a debit and a credit account. The sum of a row's formula over the
// current month's salaries becomes a debit and a credit line of one voucher
// of the general ledger, tagged "sys_jzgz"; at most one such voucher is
// booked a month. Nothing here writes a voucher: the lines go to the voucher
// form, whose save checks them like a typed voucher.

#include "core/syspublic.h"
#include "ledger/rules/voucher.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QString>

#include <vector>

namespace payroll {

namespace allocation_text {
inline const QString nothingToBook = QStringLiteral("没有要结转的数据，请检查分摊定义是否正确。");
inline const QString mergeQuestion = QStringLiteral("是否需要合并相同的科目?  ");
inline const QString summary = QStringLiteral("结转工资费用");
inline const QString confirmDelete = QStringLiteral("确实要删除吗?");
// "工资结转凭证已生成过，如有必要删除后再结转。"
QString alreadyMade();
} // namespace allocation_text

inline const QString kAllocationRowsSql = QStringLiteral("select * from gz_ftxm order by id");
inline constexpr int kFirstAllocationRows = 15;

// Appends the 15 empty rows (ids 1..15) when the table is empty, under the
// set's write lock; true when it did. Every rule here needs the payroll
// right (bz7) of the login state: nothing is made, written or summed
// without it ("您没有使用授权！  ").
bool create_allocation_rows(db::Connection& connection, const SysPublic& state = sys());

// Sets the ids of the rows 1, 2, 3, ... in the order the set shows them and
// writes its pending changes in one transaction under the write lock; then
// goes to the first row; the refusal, or an empty text. Throws db::Error
// with the set as before.
QString renumber_allocation_rows(db::Connection& connection, db::Query& rows, const SysPublic& state = sys());

struct AllocationRule {
    QString bmbm; // as stored
    QString exp, jfkm, dfkm;
    // Department, formula and both accounts given (each trimmed).
    bool complete() const;
};
// The rules of the rows' set, in the order it shows them.
QList<AllocationRule> allocation_rules(const db::Query& rows);

struct AllocationSums {
    // "公式定义错'...'" when a formula cannot be evaluated, "第N行的分摊金额超出金额的范围"
    // when a rule's sum lies past the range of an amount; empty otherwise
    QString message;
    QList<qint64> amounts; // cents, one per rule (0 for an incomplete rule)
    bool ok() const { return message.isEmpty(); }
    bool anyAmount() const;
};
// Each complete rule's formula summed over the month's rows whose
// department starts with the rule's code (rows where it is empty do not
// count, an empty sum is 0), exactly, then rounded to the cent once. A
// formula that does not parse, or fails for some employee (a division by an
// amount that is 0), stops the sums with its message. One read of the month.
AllocationSums allocation_sums(db::Connection& connection, int year, int month,
                               const QList<AllocationRule>& rules, const SysPublic& state = sys());

// The voucher's lines: for each rule with an amount, in order, a credit
// line on `dfkm` then a debit line on `jfkm`, summary "结转工资费用", tag
// "sys_jzgz". With `merge` an amount goes to the line of the same account
// and side where it first occurs.
std::vector<ledger::VoucherLine> allocation_lines(const QList<AllocationRule>& rules,
                                                  const QList<qint64>& amounts, bool merge);

// True when a "sys_jzgz" voucher of the month is saved.
bool allocation_voucher_exists(db::Connection& connection, int year, int month);

} // namespace payroll
