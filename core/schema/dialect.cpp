/*
 * Turns table definitions into CREATE TABLE and CREATE INDEX statements through a Dialect, which
 * supplies identifier quoting, type names, identity columns, literals and per-column checks.
 * SqliteDialect is the SQLite form. createTableSql emits one table statement followed by one
 * statement per index, and createTablesSql joins these for a list of tables, in order.
 */
#include "dialect.h"

namespace schema {

QString Dialect::columnConstraint(const ColumnDef&) const { return {}; }

// Strings are quoted with each single quote doubled, so O'Neil becomes 'O''Neil'; any other value
// is written as the integer from toLongLong.
QString Dialect::literal(const QVariant& value) const
{
    if (value.typeId() == QMetaType::QString) {
        QString s = value.toString();
        return u'\'' + s.replace(u'\'', QLatin1String("''")) + u'\'';
    }
    return QString::number(value.toLongLong());
}

QString SqliteDialect::quote(QStringView identifier) const
{
    QString s = identifier.toString();
    // An embedded double quote is doubled: a"b becomes "a""b".
    return u'"' + s.replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString SqliteDialect::typeName(const ColumnDef& column) const
{
    // Text and both date kinds become TEXT and Blob becomes BLOB; every numeric kind, Money and
    // Rate included, falls through to INTEGER.
    switch (column.kind) {
    case Kind::Text:
    case Kind::Date:
    case Kind::DateTime:
        return QStringLiteral("TEXT");
    case Kind::Blob:
        return QStringLiteral("BLOB");
    case Kind::Small:
    case Kind::Int:
    case Kind::BigInt:
    case Kind::Money:
    case Kind::Rate:
    case Kind::Identity:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString SqliteDialect::identityColumn(const ColumnDef&) const
{
    // The rowid alias; AUTOINCREMENT keeps ids of deleted rows from being
    // handed out again, as the server engines' identity columns do.
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteDialect::columnConstraint(const ColumnDef& column) const
{
    // SQLite keeps any length in TEXT; the check refuses what a varchar of the
    // other engines would refuse, so a width that is too small shows here too.
    if (column.kind == Kind::Text && column.width > 0)
        return QStringLiteral("CHECK (length(%1) <= %2)").arg(quote(column.name)).arg(column.width);
    return {};
}

QStringList createTableSql(const TableDef& table, const Dialect& dialect)
{
    QStringList parts;
    QStringList key;
    for (const ColumnDef& c : table.columns) {
        // An identity column takes the dialect's whole clause and skips NOT NULL, the default, the
        // check and the table's key list.
        if (c.kind == Kind::Identity) {
            parts << dialect.quote(c.name) + u' ' + dialect.identityColumn(c);
            continue;
        }
        QString def = dialect.quote(c.name) + u' ' + dialect.typeName(c);
        if (!c.nullable)
            def += QLatin1String(" NOT NULL");
        if (c.defaultValue.isValid())
            def += QLatin1String(" DEFAULT ") + dialect.literal(c.defaultValue);
        const QString check = dialect.columnConstraint(c);
        if (!check.isEmpty())
            def += u' ' + check;
        parts << def;
        // Key columns are collected in declared order and emitted once, as a table constraint
        // after all columns.
        if (c.primaryKey)
            key << dialect.quote(c.name);
    }
    if (!key.isEmpty())
        parts << QLatin1String("PRIMARY KEY (") + key.join(QLatin1String(", ")) + u')';

    QStringList out;
    out << QLatin1String("CREATE TABLE ") + dialect.quote(table.name) + QLatin1String(" (\n  ") +
               parts.join(QLatin1String(",\n  ")) + QLatin1String("\n)");
    for (const IndexDef& ix : table.indexes) {
        QStringList cols;
        for (const QString& c : ix.columns)
            cols << dialect.quote(c);
        // Index columns are quoted one by one and kept in the order the index lists them.
        out << QLatin1String(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + dialect.quote(ix.name) +
                   QLatin1String(" ON ") + dialect.quote(table.name) + QLatin1String(" (") +
                   cols.join(QLatin1String(", ")) + u')';
    }
    return out;
}

QStringList createTablesSql(const QList<TableDef>& tables, const Dialect& dialect)
{
    QStringList out;
    for (const TableDef& t : tables)
        out << createTableSql(t, dialect);
    return out;
}

} // namespace schema
