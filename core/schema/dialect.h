#pragma once
// Turns the schema's table definitions into DDL for one engine. Everything an
// engine spells its own way sits behind Dialect; createTableSql() above it is
// the same for all of them.

#include "schema.h"

#include <QString>
#include <QStringList>

namespace schema {

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual QString name() const = 0;
    // An identifier as the engine quotes it, inner quotes doubled.
    virtual QString quote(QStringView identifier) const = 0;
    // The column's type as the engine spells it (never called for Identity).
    virtual QString typeName(const ColumnDef& column) const = 0;
    // The whole definition after the quoted name of an Identity column,
    // primary key included.
    virtual QString identityColumn(const ColumnDef& column) const = 0;
    // Extra column constraints (a length check where the type has none), or empty.
    virtual QString columnConstraint(const ColumnDef& column) const;
    // A default value as a literal.
    virtual QString literal(const QVariant& value) const;
};

// SQLite: integers, money and rates as INTEGER (64-bit), text as TEXT with
// the default BINARY collation (codes compare and sort by their bytes) and a
// length check standing in for the width, dates as ISO 8601 text.
class SqliteDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QString quote(QStringView identifier) const override;
    QString typeName(const ColumnDef& column) const override;
    QString identityColumn(const ColumnDef& column) const override;
    QString columnConstraint(const ColumnDef& column) const override;
};

// CREATE TABLE followed by CREATE INDEX statements of one table.
QStringList createTableSql(const TableDef& table, const Dialect& dialect);
// The same for a list of tables, in order.
QStringList createTablesSql(const QList<TableDef>& tables, const Dialect& dialect);

} // namespace schema
