#pragma once
// The departments (`bmbm`): a code tree of two characters a level, at most
// three levels, named by voucher lines, department opening balances,
// employees, asset cards and depreciation records.

#include "ledger/base/codedictionary.h"

namespace ledger {

const CodeDictionary& department_codes();

} // namespace ledger
