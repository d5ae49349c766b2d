/*
 * Supplies the currency list's key test, plus the account check and the write that depend on a
 * currency's name.
 */
#include "ledger/base/currency.h"

#include "ledger/base/batch.h"

namespace ledger {

const UniqueKey& currency_key() {
    static const UniqueKey key{QStringLiteral("moneyhl"), QStringLiteral("name"),
                               QStringLiteral("请输入币种名称。"),
                               QStringLiteral("币种名称重复,请重新输入。")};
    return key;
}

bool currency_in_use(db::Connection& connection, const QString& name) {
    // Any account row whose wbmc equals the name counts as a use.
    return connection.scalar(QStringLiteral("select count(*) from iteminfo where wbmc = ?"), {name})
               .toLongLong() > 0;
}

void save_currency(db::Connection& connection, db::Query& currencies, const QString& oldName,
                   const QString& newName) {
    apply_together(connection, {&currencies}, [&] {
        // Only a rename moves accounts. Adding (empty oldName) or saving an unchanged name writes
        // the currency list alone.
        if (!oldName.isEmpty() && oldName != newName)
            connection.exec(QStringLiteral("update iteminfo set wbmc = ? where wbmc = ?"),
                            {newName, oldName});
    });
}

} // namespace ledger
