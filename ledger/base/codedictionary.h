#pragma once
// The rules of a code dictionary kept as a tree of fixed-length levels (the
// departments, and the cash-flow items after them): a table whose rows name
// their parent by "id" and "parent" (root -1) and carry a code made of a
// fixed number of characters per level, each child's code its parent's
// followed by its own segment; and the tables of other parts of the program
// that name a code, which keep it from being deleted or changed.
//
// Codes keep their case as typed and are compared exactly; "starts with" is
// a bound range of codes (db::PrefixRange), never a LIKE pattern.

#include "ledger/rules/accountcode.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QString>

namespace ledger {

// A table and column of another part of the program that names a code.
struct CodeUse {
    QString table; // the program's own names, never typed
    QString column;
    QString refusal;             // why a code it names may not be deleted
    bool information = false;    // the refusal is told in the information box ("提示信息")
    bool blocksChildren = false; // a code it names may not get sub-codes either
};

struct CodeDictionary {
    QString table;      // "bmbm"
    QString codeColumn; // "bmbm"
    QString nameColumn; // "bmmc"
    int levelLength = 2;
    int maxLevels = 3;

    QString tooDeep;       // "增加下级" on a code of the last level
    QString usedNoChild;   // "增加下级" on a code that a blocking use names
    QString summaryDelete; // deleting a code that has sub-codes
    QString tailLength;    // a typed segment of the wrong length
    QString emptyName;     // no name typed
    QString taken;         // the code is another row's
    QList<CodeUse> uses;   // in the order the delete checks them

    // The level arithmetic: maxLevels levels of levelLength characters.
    CodeLevels levels() const;
    int maxCodeLength() const { return levelLength * maxLevels; }
};

// Why a refusal was given, and which box tells it.
struct CodeRefusal {
    QString text;
    bool information = false;
    bool isEmpty() const { return text.isEmpty(); }
};

// Said when a code that was free when the dialog opened is used by the time
// it is saved under another code (another desktop used it meanwhile).
inline const QString kCodeUsedNoChange = QStringLiteral("编码已使用不能修改。");
// Said when the row an added code was to go under is gone.
inline const QString kParentCodeGone = QStringLiteral("上级编码已被删除，不能增加下级。");

// True when a stored row other than the code's own has a code that starts
// with it.
bool code_has_children(db::Connection& connection, const CodeDictionary& dictionary, const QString& code);
// The first of `uses` that names the code, checked in order (only those
// that block children when `blockingOnly`); empty when none does.
CodeRefusal code_use_refusal(db::Connection& connection, const QList<CodeUse>& uses, const QString& code,
                             bool blockingOnly = false);
// True when another row than `exceptCode` has the code.
bool code_taken(db::Connection& connection, const CodeDictionary& dictionary, const QString& code,
                const QString& exceptCode = {});
// True when nothing keeps the code from being changed: it has no sub-codes
// and no use names it.
bool code_changeable(db::Connection& connection, const CodeDictionary& dictionary, const QString& code);

// Why no sub-code may be added under `code`, or an empty text.
QString code_add_child_refusal(db::Connection& connection, const CodeDictionary& dictionary,
                               const QString& code);
// Why `code` may not be deleted: sub-codes first (`hasChildren` as shown,
// or as stored), then the uses in their order.
CodeRefusal code_delete_refusal(db::Connection& connection, const CodeDictionary& dictionary,
                                const QString& code, bool hasChildren);

// Writes the pending rows of the cached set, whose current row is the one
// being saved under `newCode` (`oldCode` as loaded; empty for a new row,
// which goes under the row `parentId` of code `head`). Inside the locked
// transaction it makes sure, once more, that the code is free, that a new
// row's parent is still there and may take it, and that a changed code is
// still used nowhere. Returns the refusal with nothing written, or an empty
// text; on a database error nothing is written, the set is as before and
// db::Error is thrown.
QString save_code(db::Connection& connection, const CodeDictionary& dictionary, db::Query& rows,
                  const QString& oldCode, const QString& newCode, const QVariant& parentId,
                  const QString& head);

// Deletes the current row of the cached set (the code `code`) once the
// delete checks, made again inside the locked transaction, let it. Returns
// the refusal with the row still there, or an empty one; on a database
// error the row is shown again and db::Error is thrown.
CodeRefusal delete_code(db::Connection& connection, const CodeDictionary& dictionary, db::Query& rows,
                        const QString& code);

// The codes of `codes` that no other of them starts with (the detail codes),
// in their given order.
QStringList detail_codes(const QStringList& codes);

} // namespace ledger
