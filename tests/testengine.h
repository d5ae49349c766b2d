#pragma once
// Which engine a database test runs on. CTest registers every database test
// twice: plainly for the embedded engine, and as NAME_pg with
// KESTREL_TEST_ENGINE=postgresql for the server named by KESTREL_TEST_PG (a
// base connection string ending in "Initial Catalog="; scripts/kestrel.sh
// test starts a throw-away cluster and sets it). Each test program drops the
// databases its earlier runs left (those with its tag): never point it at a
// server that holds anything else.
//
// Without a reachable server a PostgreSQL run says so on stderr and exits
// with 77 (CTest shows it as skipped), or fails when CI=true.

#include "platform/db/connection.h"
#include "platform/db/engine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace testengine {

inline bool onPostgres() {
    return qEnvironmentVariable("KESTREL_TEST_ENGINE")
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

inline QString engineName() {
    return onPostgres() ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

[[noreturn]] inline void noServer(const QString& why) {
    const bool ci = qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    std::fprintf(stderr,
                 "\n*** POSTGRESQL TESTS %s: %s\n*** Set KESTREL_TEST_PG (see scripts/kestrel.sh test).\n\n",
                 ci ? "FAILED" : "SKIPPED", qPrintable(why));
    std::fflush(stderr);
    std::exit(ci ? 1 : 77);
}

// The test server's base string (ending in "Initial Catalog=").
inline QString postgresBase() {
    const QString base = qEnvironmentVariable("KESTREL_TEST_PG");
    if (base.isEmpty())
        noServer(QStringLiteral("KESTREL_TEST_PG is not set"));
    if (!base.endsWith(QLatin1String("Initial Catalog=")))
        noServer(QStringLiteral("KESTREL_TEST_PG does not end in \"Initial Catalog=\""));
    return base;
}

// The databases of one test program carry a tag of its own (from the
// program's name), so that the programs run side by side on one server and
// each clears only what it made, left-overs of an earlier run included.
inline QString programTag() {
    static const QString tag = [] {
        const QByteArray name =
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUtf8();
        return QStringLiteral("t%1_").arg(
            QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8)));
    }();
    return tag;
}

// Drops this program's databases from the test server: at its first fixture
// (what an earlier, aborted run left) and again when the program ends, so
// that a whole suite never holds more than the programs running at once
// (a database of the server takes megabytes of disk even when empty).
inline void dropOwnDatabases(db::Connection& server) {
    QStringList names;
    {
        QSqlQuery q(server.database());
        q.prepare(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate AND "
                                 "substr(datname, 1, char_length(?)) = ?"));
        q.addBindValue(programTag());
        q.addBindValue(programTag());
        q.exec();
        while (q.next())
            names << q.value(0).toString();
    }
    for (const QString& name : names)
        server.exec(
            QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(server.engine().quoteIdentifier(name)));
}

inline void aimAtMaintenance(db::Connection& server, const QString& base) {
    server.setConnectionString(base + QStringLiteral("postgres"));
    server.setConnectTimeout(6);
}

inline void clearPostgres(const QString& base) {
    db::Connection server;
    aimAtMaintenance(server, base);
    try {
        server.open();
    } catch (const db::Error& e) {
        noServer(e.message());
    }
    dropOwnDatabases(server);
}

// Run as the application ends: what cannot be dropped now the next run drops.
inline void clearPostgresAtExit() {
    try {
        db::Connection server;
        aimAtMaintenance(server, postgresBase());
        server.open();
        dropOwnDatabases(server);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "test databases left on the server: %s\n", qPrintable(e.message()));
    }
}

// The base string of a fresh "server" for one fixture: on SQLite the given
// (empty) data folder; on PostgreSQL the test server with a database prefix
// of this fixture's own, so that fixtures alive at once never meet.
inline QString freshServer(const QString& sqliteFolder) {
    if (!onPostgres())
        return QStringLiteral("Provider=sqlite;Data Source=%1;Initial Catalog=").arg(sqliteFolder);
    static int fixtures = 0;
    QString base = postgresBase();
    if (fixtures == 0) {
        clearPostgres(base);
        qAddPostRoutine(clearPostgresAtExit);
    }
    base.insert(base.lastIndexOf(QLatin1String("Initial Catalog=")),
                QStringLiteral("Database Prefix=%1f%2_;").arg(programTag()).arg(++fixtures));
    return base;
}

// A test's own CREATE TABLE in the types of the engine under test: the
// statements are written for the embedded engine's loose type names.
inline QString ddl(QString sql) {
    if (!onPostgres())
        return sql;
    static const QList<std::pair<QRegularExpression, QString>> types{
        // SQLite's rowid: the engine assigns it when the insert leaves it out.
        {QRegularExpression(QStringLiteral("\\binteger primary key\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("bigint generated by default as identity primary key")},
        {QRegularExpression(QStringLiteral("\\bdatetime\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("timestamp")},
        {QRegularExpression(QStringLiteral("\\bblob\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("bytea")},
        {QRegularExpression(QStringLiteral("\\binteger\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("bigint")},
    };
    for (const auto& [pattern, type] : types)
        sql.replace(pattern, type);
    return sql;
}

// Whether the server of `base` has the database `name`.
inline bool databaseExists(const QString& base, const QString& name) {
    db::Connection master(base + QStringLiteral("master"));
    master.open();
    return master.engine().databaseExists(master, name);
}

// Makes a fresh connection fast where the engine allows: the embedded
// engine's sync to disk after every commit is not what a test measures.
inline void fastCommits(db::Connection& connection) {
    if (!onPostgres())
        connection.exec(QStringLiteral("PRAGMA synchronous = OFF"));
}

// The first column of every row of `sql`, as text in the query's order: a
// test's stand-in for SQLite's group_concat, which PostgreSQL lacks.
inline QStringList column(db::Connection& connection, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    db::Connection::check(q.prepare(sql), q, sql);
    for (const QVariant& value : values)
        q.addBindValue(value);
    db::Connection::check(q.exec(), q, sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Makes every `event` ("insert", "update", "update of fhbz", "delete") on
// `table` fail with `message` where `when` holds (a condition on the row's
// new./old. columns; empty for every row), through a trigger named `name` in
// the engine under test. A test injects a failed write with it.
inline void failWrites(db::Connection& connection, const QString& name, const QString& table,
                       const QString& event, const QString& when = {},
                       const QString& message = QStringLiteral("injected")) {
    if (!onPostgres()) {
        connection.exec(
            QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("when ") + when,
                     message));
        return;
    }
    connection.exec(QStringLiteral("create function %1() returns trigger language plpgsql as "
                                   "$body$ begin raise exception '%2'; end $body$")
                        .arg(name, message));
    connection.exec(
        QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function %1()")
            .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(when)));
}

// Removes a failure made by failWrites.
inline void stopFailing(db::Connection& connection, const QString& name, const QString& table) {
    if (!onPostgres()) {
        connection.exec(QStringLiteral("drop trigger %1").arg(name));
        return;
    }
    connection.exec(QStringLiteral("drop trigger %1 on %2").arg(name, table));
    connection.exec(QStringLiteral("drop function %1()").arg(name));
}

} // namespace testengine
