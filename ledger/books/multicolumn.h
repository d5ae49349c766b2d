#pragma once
// The definitions of the multi-column ledger (table `dlzzd`): a named
// summary account with the sub-accounts that become its analysis columns,
// each analysed on one side. Reading, arranging, checking, saving and
// deleting a definition; no window.

#include "core/syspublic.h"
#include "ledger/engine/ledgerengine.h"
#include "ledger/rules/accountcode.h"
#include "platform/db/connection.h"

#include <QString>

#include <vector>

namespace ledger {

namespace multicolumn_text {
inline const QString notSummary = QStringLiteral("不是汇总科目!  "); // after the code
inline const QString nameEmpty = QStringLiteral("多栏帐名称不能为空!  ");
inline const QString noColumns = QStringLiteral("栏目不能为空!  ");
inline const QString notBelow = QStringLiteral("栏目不是多栏帐下级科目!  ");
inline const QString nameTaken = QStringLiteral("多栏帐名称重复,请重新输入。  ");
inline const QString chooseDefinition = QStringLiteral("请选择多栏帐    ");
inline const QString confirmDelete = QStringLiteral("确实要删除吗?    ");
inline const QString changedMeanwhile =
    QStringLiteral("该多栏帐已被其他操作员修改或删除，请重新打开后再保存。");
} // namespace multicolumn_text

// The longest name a definition takes.
inline constexpr int kDefinitionNameLength = 30;

struct DefinitionColumn {
    QString columnbm;
    QString columnmc;
    QString fx; // "借" or "贷"
    bool operator==(const DefinitionColumn&) const = default;
};

struct Definition {
    QString name;
    QString itembm;
    std::vector<DefinitionColumn> columns; // in the order of columnbm
};

// The definition of that name (no columns when there is none).
Definition read_definition(db::Connection& connection, const QString& name);
// The columns of a definition as the engine analyses them.
std::vector<AnalysisColumn> analysis_columns(const Definition& definition);

// Every account below `code` in code order, each as a column on the side
// of its own direction ("自动编排"); none for an empty code.
std::vector<DefinitionColumn> arrange_columns(db::Connection& connection, const QString& code);

// "The code is no summary account" as the picker and the save say it.
QString not_summary_text(const QString& code);

// Saves `edited` in one locked transaction in place of the definition
// `loaded` as it was read (an empty name for a new definition); its account
// and name are taken trimmed, the name cut to kDefinitionNameLength. Checks
// in this order: the account has sub-accounts, the name is not empty, there
// are columns, every column lies below the account, no other definition has
// the name, and the stored definition is still the one that was read.
// Returns the refusal text, or empty text once saved; a database error rolls
// back and is thrown.
QString save_definition(const CodeContext& context, const Definition& loaded, const Definition& edited);

// Deletes every row of the definition of that name.
void delete_definition(db::Connection& connection, const QString& name);

} // namespace ledger
