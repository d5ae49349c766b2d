#pragma once
// The rules of the account sets: the register `zwcl_ztmc` in `master`, the
// first-run set-up with the sample set, a new set made from the prepared
// template, and the drop of a set. Every server operation goes through the
// data layer's engine seam; set codes never become part of SQL text.

#include <QString>

#include <array>

namespace db {
class Connection;
}

namespace accountsets {

inline constexpr char kRegister[] = "zwcl_ztmc";
inline constexpr char kSampleCode[] = "test";
inline constexpr int kMaxCodeLength = 20;

// What the code box holds: trimmed and in upper case.
QString normaliseCode(const QString& typed);
// A code usable as a database name: 1..20 of A–Z, 0–9 and "_", first not a digit.
bool isValidCode(const QString& code);
bool startsWithDigit(const QString& code);

// The prepared backup `name` ("template", "test") beside the program.
QString preparedSet(const QString& exeDir, const QString& name);

// The register's presence in `master`.
bool registerExists(db::Connection& master);
// The first-run set-up: creates the register, restores the sample set from
// `exeDir`/data/test and registers it as id 1 "test" / "实验帐套". False
// when the register or the restore failed (nothing is registered then).
bool firstRunSetup(db::Connection& master, const QString& exeDir);

// True when a registered set has this code; codes compare without regard to
// case, as database names do, so "TEST" cannot overwrite the sample "test".
bool codeInUse(db::Connection& master, const QString& code);
// Highest id + 1 (1 for an empty register).
int nextId(db::Connection& master);
void registerSet(db::Connection& master, const QString& code, const QString& name);

// Makes the set `code` from a container file (a prepared set or a backup) on
// the engine behind `master`: an empty database of that name, filled with the
// container's tables. A left-over database of that name is replaced; on
// failure none is left. Throws db::Error.
void restoreSet(db::Connection& master, const QString& code, const QString& file);

// Replaces (or makes) the set `code` from the prepared template. Throws db::Error.
void restoreTemplate(db::Connection& master, const QString& code, const QString& exeDir);

struct Opening {
    int year = 0;
    int month = 1;
    std::array<int, 6> lengths{4, 3, 2, 2, 2, 2};
    bool sameReviewer = false;
    bool editOthers = false;
};
// Writes the opening period, the level lengths and the options into the one
// `ztxx` row and moves every `accountcount` row to the opening year, in one
// transaction.
void writeOpening(db::Connection& set, const Opening& opening);

// Drops the set's database and then its register row; the row stays when the
// drop fails (db::Error thrown).
void dropSet(db::Connection& master, const QString& code);

} // namespace accountsets
