#pragma once
// A fresh "server" per test (a data folder, or the emptied PostgreSQL test
// server) with an open connection to a database on it.

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "tests/testengine.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct DbFixture {
    QTemporaryDir dir;
    db::Connection conn;

    explicit DbFixture(const QString& database = QStringLiteral("KT")) {
        QVERIFY(dir.isValid());
        m_base = testengine::freshServer(dir.path());
        db::Connection master(base() + QStringLiteral("master"));
        master.open();
        if (database != QLatin1String("master"))
            master.engine().createDatabase(master, database);
        master.close();
        conn.setConnectionString(base() + database);
        conn.open();
        testengine::fastCommits(conn);
    }

    // The base string the program keeps, ending in "Initial Catalog=".
    QString base() const { return m_base; }

    qlonglong count(const QString& table) {
        return conn.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
    }

    std::unique_ptr<db::Query> query(const QString& sql, db::LockType lock = db::LockType::ReadOnly) {
        auto q = std::make_unique<db::Query>(&conn);
        q->setLockType(lock);
        q->setSql(sql);
        return q;
    }

private:
    QString m_base;
};
