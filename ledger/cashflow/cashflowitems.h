#pragma once
// The cash-flow items (`xjll_code`): a code tree of two characters a level,
// at most four levels, each item an inflow or an outflow. Voucher splits
// name detail items; an item a split uses keeps its code and gets no
// sub-items.

#include "ledger/base/codedictionary.h"

namespace ledger {

inline const QString kInflowDirection = QStringLiteral("流入");
inline const QString kOutflowDirection = QStringLiteral("流出");

const CodeDictionary& cashflow_codes();

} // namespace ledger
