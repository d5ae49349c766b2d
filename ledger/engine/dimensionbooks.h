#pragma once
// The department and project books: for every pair of a member (a
// department or a project) and an account flagged for that dimension, the
// ledger (the balance before each month, its debit and credit and the
// balance after it) or the detail book (an opening row, the lines with the
// running balance and a total after each month).
//
// A build reads everything once: the members, the flagged accounts, one
// grouped read of the dimension opening balances and one read of the year's
// lines that carry the dimension (the ledgers sum them by month, the
// detail books list them). Each line and opening is then added in memory to every pair it
// belongs to: a flagged account takes in every account whose code begins
// with its own, a department every department whose code begins with its
// own, a project only its own code.

#include "ledger/engine/balances.h"
#include "ledger/engine/bookrows.h"
#include "ledger/engine/ledgerengine.h"
#include "ledger/engine/linereader.h"

#include <QString>

#include <vector>

namespace db {
class Connection;
}

namespace ledger {

enum class DimensionKind { Department, Project };

// A department or project, or a flagged account: code and name.
struct DimensionMember {
    QString code;
    QString name;
};

struct FlaggedAccount {
    QString code;
    QString name;
    Direction direction = Direction::Credit;
};

// What a build runs over, read at the build: the members in code order and
// the accounts flagged for the dimension in code order.
struct DimensionLists {
    std::vector<DimensionMember> members;
    std::vector<FlaggedAccount> accounts;
};
DimensionLists readDimensionLists(db::Connection& connection, DimensionKind kind);

// One month of one pair of the ledger.
struct DimensionLedgerRow {
    int hh = 0; // ordinal of the account within its member, counting accounts that got rows
    QString itembm;
    QString member; // department or project code
    int month = 0;
    Money qcye, jfje, dfje, ye;
    QString jhdmc;
};

// The ledger rows of every pair, members in code order and within one the
// accounts in code order, each pair with one row per month of the range.
// A pair is left out when its opening balance is zero and no line of the
// year up to the last month matches it.
std::vector<DimensionLedgerRow> buildDimensionLedger(db::Connection& connection, DimensionKind kind,
                                                     const DimensionLists& lists,
                                                     const PeriodOptions& options);

// Where the rows of one pair's detail book lie in the row set.
struct DimensionPairRows {
    int member = 0;  // index into the members
    int account = 0; // index into the accounts
    int first = 0;
    int count = 0;
};

// The detail books of every pair in the same order, appended to `rows`
// (their `bmbm` or `xmbm` the member asked for); the same pairs are left
// out. Gives where each pair's rows lie.
std::vector<DimensionPairRows> buildDimensionDetail(db::Connection& connection, DimensionKind kind,
                                                    const DimensionLists& lists, const PeriodOptions& options,
                                                    BookRowSet& rows);

// One pair's detail book appended to `rows`: the opening row with the
// balance before the first month, then the lines (of the first month on, in
// book order) with the running balance, and a month total after each month
// that has lines (after the first month when none has). `base` carries the
// year, the account and the member code.
void appendDimensionBook(BookRowSet& rows, const BookRow& base, Direction direction, Money opening,
                         int firstMonth, const std::vector<const Line*>& lines);

} // namespace ledger
