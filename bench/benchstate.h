#pragma once
// The login state the rule benchmarks run under: an operator with every
// right, in the period given, over a chart of the given level lengths.

#include "core/syspublic.h"

#include <array>

inline SysPublic benchLoginState(const std::array<qint32, 6>& levels, int year, int month) {
    SysPublic state;
    state.code_len = levels;
    state.setCurrentPeriod(year, month);
    state.operator_name = QStringLiteral("张三");
    state.right_entry = QStringLiteral("1");
    state.rights = right_flag::all;
    return state;
}
