#pragma once
// Questions about codes of the chart of accounts (`iteminfo`), the cash-flow
// items (`xjll_code`) and the projects (`xmbm`): is an account a detail
// account and what are its attributes, which code is its parent, how long is
// the next level's code, which sub-code comes next, the full name.
//
// A code of level k is exactly S(k) = L(1) + ... + L(k) characters long, the
// level lengths L coming from the open set. A set that uses fewer than six
// levels has length 0 for the levels behind its last one, so several S(k)
// coincide; a length then always means the LOWEST level whose S(k) equals it.
// That way a parent lookup never hands back the code itself.
//
// The lookups leave their findings in the last-lookup values of a login
// state (sys() by default), which the caller reads right after the call.
// Codes are compared exactly, by their characters; "starts with" is a prefix
// comparison, never a LIKE pattern built from a typed code.

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QSet>
#include <QString>

#include <array>

namespace ledger {

using CodeLengths = std::array<qint32, 6>;

// The level arithmetic of one set, without any database work.
class CodeLevels {
public:
    explicit CodeLevels(const CodeLengths& lengths);

    // L(k) for k in 1..6, 0 otherwise.
    int length(int level) const;
    // S(k) for k in 0..6 (S(0) = 0).
    int sum(int level) const;
    // The lowest level k in 1..6 whose S(k) equals `codeLength`; 0 for none.
    int levelOf(int codeLength) const;

    // The parent's code; empty for a level-1 code and for a length that is
    // no level boundary.
    QString parent(const QString& code) const;
    // The code length of the next level, 0 at the last level or for a
    // length that is no level boundary (16-bit unsigned, as stored).
    quint16 nextLevelLength(quint16 codeLength) const;

private:
    CodeLengths m_lengths;
};

// Where the routines run: the connection of the open set and the login
// state that holds the level lengths and receives the last-lookup values.
struct CodeContext {
    db::Connection& connection;
    SysPublic& state;

    // The program's own: dm1->ADOConnection1 and sys().
    static CodeContext program();
    CodeLevels levels() const { return CodeLevels(state.code_len); }
};

// The detail accounts of the chart, read with one statement, for checking
// many voucher lines at once; contains() gives what is_detail_account would
// (without touching the last-lookup values).
class DetailAccounts {
public:
    explicit DetailAccounts(db::Connection& connection);
    bool contains(const QString& code) const { return m_codes.contains(code); }

private:
    QSet<QString> m_codes;
};

// True when the text is not empty and every character is one of 0..9.
bool is_all_digits(const QString& text);

// True when the account exists and has no sub-account. lookup_result is 3
// on entry, then 1 (detail) or 2 (has sub-accounts) when found, and the
// account's name and attributes are copied for both; a missing or empty code
// leaves every other last-lookup value as it was.
bool is_detail_account(const CodeContext& context, const QString& code);
bool is_detail_account(const QString& code);

// Copies the attributes of the row of the cached chart (opened by the
// caller) whose code equals `code`; lookup_result stays 3. A code that is
// not in the chart copies nothing.
void locate_account(SysPublic& state, db::Query& chart, const QString& code);
void locate_account(const QString& code); // dm1->ADOQueryitembm, sys()

// As is_detail_account on the cash-flow items, copying nothing but
// lookup_result.
bool is_detail_cashflow_code(const CodeContext& context, const QString& code);
bool is_detail_cashflow_code(const QString& code);

// lookup_result 3 on entry; 1 and lookup_name := the project's name when the
// project exists.
void find_project(const CodeContext& context, const QString& code);
void find_project(const QString& code);

// The proposed own-level segment of a new sub-account of `parent` at
// `level`, zero-padded to `levelLength` (never cut: after "99" at length 2
// comes "100", which the chart editor's length check refuses). Empty for
// level 1 or less, without touching the database.
QString next_child_account_code(const CodeContext& context, const QString& parent, int level,
                                int levelLength);
QString next_child_account_code(const QString& parent, int level, int levelLength);

// The parent's code (see CodeLevels::parent), by the lengths of the state.
QString parent_account_code(const SysPublic& state, const QString& code);
QString parent_account_code(const QString& code);

// The code, two blanks, then the names of its levels from the top down
// joined by "/" ("1001  现金/人民币/总部"); empty for an empty code. A level
// that is missing from the chart is left out of the names. Overwrites the
// last-lookup values (they end on the top-level ancestor).
QString account_full_name(const CodeContext& context, const QString& code);
QString account_full_name(const QString& code);

// See CodeLevels::nextLevelLength, by the lengths of the state.
quint16 next_level_length(const SysPublic& state, quint16 codeLength);
quint16 next_level_length(quint16 codeLength);

} // namespace ledger
