#pragma once
// The settings row `ztxx` of the open set, read into the login state when a
// set is opened again under the program (after a restore) and shown by the
// account-set information dialog.

#include "platform/db/connection.h"

#include <array>
#include <optional>

struct SysPublic;

struct SetSettings {
    int open_year = 0, open_month = 0; // qykjnf, qykjyf
    int cur_year = 0, cur_month = 0;   // kjnf, kjyf
    std::array<int, 6> code_len{};     // kmcd1..kmcd6
    int same_reviewer = 0;             // bz1
    int edit_others = 0;               // bz2
};

// The one row of `ztxx`, or nothing when the table holds no row.
std::optional<SetSettings> read_set_settings(db::Connection& connection);

// Periods, level lengths and both voucher options into the login state.
void apply_set_settings(const SetSettings& settings, SysPublic& state);

// An option flag as the login state keeps it: 1 when the stored value is not 0.
int option_flag(const QVariant& stored);
