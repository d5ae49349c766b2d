#pragma once
// The rules of the chart of accounts (`iteminfo`) and its balance rows
// (`accountcount`): how a typed code splits into its parent's part and its
// own segment, the refusals of adding and deleting, and the save and delete
// that write the account and its balance rows in one transaction.
//
// Codes keep their case as typed and are compared exactly, on every engine.

#include "ledger/rules/accountcode.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>
#include <QVariant>

namespace ledger {

// The five classes, also the tabs of the chart window (class = tab + 1).
inline constexpr int kAccountClassCount = 5;
// 资产, 负债, 权益, 成本, 损益; empty outside 1..5.
QString account_class_name(int zl);
// The balance direction a new account of the class starts with: 1 debit
// (资产, 成本, 损益), 0 credit (负债, 权益).
int default_direction(int zl);

// The auxiliary accounting of an account as the lists show it: "外币核算",
// "部门核算", "项目核算" as far as the flags are 1, joined by commas.
QString auxiliary_text(int wbhs, int bmhs, int xmhs);

// How the account dialog was opened (handed over in open_mode).
enum EditMode { edit_mode_add_sibling = 1, edit_mode_add_child = 2, edit_mode_change = 3 };

struct CodeSplit {
    QString head;       // the parent's code, empty at level 1
    QString tail;       // the account's own segment (change mode only)
    int tailLength = 0; // how long the own segment must be
    int level = 0;      // 1..6
};

// Splits `code` for `mode`: in the add modes `code` is the current account
// (a sibling takes its parent's code, a child the code itself), in change
// mode the account being changed. No proposal is fetched here.
CodeSplit split_account_code(const CodeLevels& levels, int mode, const QString& code);

// True when a voucher line of any year names the account.
bool account_has_lines(db::Connection& connection, const QString& code);
// True when another account than `exceptCode` has the code.
bool account_code_taken(db::Connection& connection, const QString& code, const QString& exceptCode = {});

// Why no child may be added under the account (its level and code), or an
// empty text.
QString add_child_refusal(db::Connection& connection, int level, const QString& code);
// Why the account may not be deleted, the checks in their order, or an
// empty text.
QString delete_refusal(db::Connection& connection, const QString& code, bool hasChildren);

// Appends, without writing, a new account of class `zl` at `level` under
// `parentId` to the cached chart (where it becomes the current row) and its
// zero balance row of `year` to the cached balances.
void insert_account_rows(db::Query& chart, db::Query& balances, int zl, int level, const QVariant& parentId,
                         int year);

// Moves the cached balances onto the balance row of `code` for `year`,
// appending a zero row when there is none. Returns true when it was there.
bool find_or_add_balance_row(db::Query& balances, const QString& code, int year);

// Writes the pending account and balance rows in one transaction. When an
// existing account's code changed from `oldCode` to `newCode`, every other
// row that names it moves with it in the same transaction: its balance rows
// of the other years and its department and project opening balances.
// On failure nothing is written, the cached sets are as before the call and
// db::Error is thrown.
void save_account(db::Connection& connection, db::Query& chart, db::Query& balances, const QString& oldCode,
                  const QString& newCode);

// Deletes the chart's current row (the account `code`) with its balance rows
// of every year, in one transaction. On failure nothing is written, both
// cached sets are as they were before the call and db::Error is thrown.
void delete_account(db::Connection& connection, db::Query& chart, db::Query& balances, const QString& code,
                    int year);

} // namespace ledger
