#pragma once
// A fresh data folder per test with an open connection to a database in it.

#include "connection.h"
#include "query.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct DbFixture {
    QTemporaryDir dir;
    db::Connection conn;

    explicit DbFixture(const QString& database = QStringLiteral("KT"))
    {
        QVERIFY(dir.isValid());
        db::Connection master(base() + QStringLiteral("master"));
        master.open();
        if (database != QLatin1String("master"))
            master.engine().createDatabase(master, database);
        master.close();
        conn.setConnectionString(base() + database);
        conn.open();
        // The program syncs every commit to disk; the tests need not wait for it.
        conn.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }

    // The base string the program keeps, ending in "Initial Catalog=".
    QString base() const
    {
        return QStringLiteral("Provider=sqlite;Data Source=%1;Initial Catalog=").arg(dir.path());
    }

    qlonglong count(const QString& table)
    {
        return conn.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
    }

    std::unique_ptr<db::Query> query(const QString& sql, db::LockType lock = db::LockType::ReadOnly)
    {
        auto q = std::make_unique<db::Query>(&conn);
        q->setLockType(lock);
        q->setSql(sql);
        return q;
    }
};
