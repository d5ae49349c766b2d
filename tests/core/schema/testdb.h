#pragma once
// An SQLite connection of its own for one test, with a few query helpers.

#include "core/schema/setfile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

class TestDb : public schema::SqliteFile {
public:
    using SqliteFile::SqliteFile;

    // Runs a statement with positional values; returns an error text or "".
    QString exec(const QString& sql, const QVariantList& values = {}) const {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        return q.exec() ? QString() : q.lastError().text();
    }
    // The first column of every row of a query.
    QVariantList column(const QString& sql) const {
        QVariantList out;
        QSqlQuery q(db());
        if (q.exec(sql))
            while (q.next())
                out << q.value(0);
        return out;
    }
    QVariant scalar(const QString& sql) const { return column(sql).value(0); }
    QStringList columnsOf(const QString& table) const {
        QStringList out;
        for (const QVariant& v :
             column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
            out << v.toString();
        return out;
    }
};
