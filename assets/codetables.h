#pragma once
// The three code tables of the fixed assets: asset classes, change methods
// and usage states. One pattern serves all three; a member of the table
// below says everything in which they differ. A code is decimal digits
// assigned by the program (the highest plus one); the name is typed and
// unique; the cards, disposals and depreciation records that name a code
// keep it from being deleted.

#include "core/syspublic.h"
#include "ledger/base/codedictionary.h"
#include "ledger/base/uniquekey.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace assets {

struct CodeTableColumn {
    QString field;
    QString caption;
    int width = 120;
};

struct CodeTable {
    QString table;      // "gdzc_zclb"
    QString codeColumn; // "lbbm"
    QString nameColumn; // "lbmc"
    QString kindColumn; // "fs"; empty when the table has no kind
    QStringList kinds;  // what the kind list offers

    QString listClass, listCaption;     // "Tgdzc_zclb", "资产类别"
    QString editorClass, editorCaption; // "Tgdzc_zclb1", "类别编辑"
    QList<CodeTableColumn> columns;     // the list's grid
    QString nameLabel, kindLabel;       // the editor's fields

    QString emptyName, emptyKind, duplicateName;
    QList<ledger::CodeUse> deleteGuards; // checked in this order
    bool doubleClickChanges = false;     // a double-click on the list acts as "修改"

    bool hasKind() const { return !kindColumn.isEmpty(); }
    // The name test of the editor: empty and taken by another row.
    ledger::UniqueKey nameKey() const { return {table, nameColumn, emptyName, duplicateName}; }
};

const CodeTable& asset_classes();
const CodeTable& change_methods();
const CodeTable& usage_states();
// The three, in the order above.
QList<const CodeTable*> code_tables();

// The kinds of a change method and the flags of a usage state.
namespace kind {
inline const QString increase = QStringLiteral("增加");
inline const QString decrease = QStringLiteral("减少");
inline const QString depreciated = QStringLiteral("计提折旧");
inline const QString notDepreciated = QStringLiteral("不计提折旧");
} // namespace kind

// The code a new row gets: the highest code read as a number, plus one; 1
// for an empty table. Codes that are not digits are passed over.
QString next_code(db::Connection& connection, const CodeTable& table);

// Which field a refusal of the editor puts the focus on.
enum class EntryField { Name, Kind };
struct EntryRefusal {
    QString text; // empty: the entry may be stored
    EntryField focus = EntryField::Name;
    bool isEmpty() const { return text.isEmpty(); }
};

// The editor's checks in their order: the name empty once trimmed, no kind
// chosen (tables with a kind), the name taken by another row than the one
// named `oldName` (empty when adding).
EntryRefusal entry_refusal(db::Connection& connection, const CodeTable& table, const QString& name,
                           const QString& kind, const QString& oldName);

// Writes the pending row of `rows` under the set's write lock, after the
// name test once more. A new row whose code another desktop took meanwhile
// gets the next free code. Returns the refusal with nothing written, or an
// empty text; on a database error nothing is written and db::Error is
// thrown. Saves and deletes need the right to the asset cards (bz9) of the
// login state ("您没有使用授权！  " without it).
QString save_entry(db::Connection& connection, const CodeTable& table, db::Query& rows,
                   const QString& oldName, const SysPublic& state = sys());

// The first delete guard that finds a row naming `code`.
ledger::CodeRefusal entry_delete_refusal(db::Connection& connection, const CodeTable& table,
                                         const QString& code);
// Writes the pending delete of `code` once the guards, asked again under the
// lock, let it; returns the refusal with nothing written, or an empty text.
QString delete_entry(db::Connection& connection, const CodeTable& table, db::Query& rows, const QString& code,
                     const SysPublic& state = sys());

} // namespace assets
