#pragma once
// The currencies of a set (`moneyhl`): a name no two rows share and a
// default exchange rate with six exact decimals.

#include "ledger/base/uniquekey.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>

namespace ledger {

// The key test of the currency list with its refusal texts.
const UniqueKey& currency_key();

// True when an account names the currency.
bool currency_in_use(db::Connection& connection, const QString& name);

// Writes the pending rows of the cached currency list. A currency renamed
// from `oldName` to `newName` is renamed in the accounts that name it, in
// the same transaction, so none is left naming a currency that is gone. On
// failure nothing is written, the cached list is as before and db::Error is
// thrown.
void save_currency(db::Connection& connection, db::Query& currencies, const QString& oldName,
                   const QString& newName);

} // namespace ledger
