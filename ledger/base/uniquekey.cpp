#include "ledger/base/uniquekey.h"

namespace ledger {

QString key_refusal(db::Connection& connection, const UniqueKey& key, const QString& typed,
                    const QString& oldKey) {
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return key.emptyText;
    // Table and column are the program's constants; the typed key is bound.
    QString sql = QStringLiteral("select count(*) from %1 where %2 = ?").arg(key.table, key.column);
    QVariantList values{name};
    if (!oldKey.isEmpty()) {
        sql += QStringLiteral(" and %1 <> ?").arg(key.column);
        values << oldKey;
    }
    return connection.scalar(sql, values).toLongLong() > 0 ? key.duplicateText : QString();
}

} // namespace ledger
