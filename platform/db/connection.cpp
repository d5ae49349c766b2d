/*
 * Wraps one QSqlDatabase per Connection under a Qt connection name unique to that object, parses a
 * semicolon-separated key=value connection string, and rewrites ":name" placeholders to "?" before
 * binding values. The Engine chosen by the string's provider configures the driver and supplies
 * the SQL for transactions, snapshots and savepoints. Transaction guards nest: the outermost
 * begins a real transaction, inner ones make savepoints named by depth, and a guard that never
 * finished rolls back when destroyed. OpenReads keeps a finish callback for each read still
 * running; finishOpenReads runs them all and then closes the reader connection that
 * readerConnection opens on demand with the same string and timeouts.
 */
#include "platform/db/connection.h"

#include "platform/db/postgres_rows.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

// --- connection string ----------------------------------------------------

void ConnectionString::parse(const QString& text) {
    // Pieces without '=' are kept as keys with an empty value and blank pieces are dropped:
    // "a=1;;b" gives (a,1) and (b,""). A value keeps everything after its first '=', so "k=x=y"
    // gives "x=y".
    m_text = text;
    m_pairs.clear();
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (!part.trimmed().isEmpty())
                m_pairs.append({part.trimmed(), QString()});
            continue;
        }
        m_pairs.append({part.left(eq).trimmed(), part.mid(eq + 1).trimmed()});
    }
}

QString ConnectionString::value(const QString& key) const {
    // With duplicate keys the first one wins; a missing key and a key with no value both give an
    // empty string, which contains() tells apart.
    for (const auto& [k, v] : m_pairs)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

bool ConnectionString::contains(const QString& key) const {
    for (const auto& pair : m_pairs)
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ConnectionString::withCatalog(const QString& name) const {
    // The text is rebuilt from the parsed pairs, so spaces around keys and values and blank pieces
    // are lost, every Initial Catalog pair takes the new name, and one is appended when there is
    // none: "Data Source=h;Initial Catalog=a" with "b" gives "Data Source=h;Initial Catalog=b".
    QStringList parts;
    bool found = false;
    for (const auto& [k, v] : m_pairs) {
        if (k.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0) {
            parts << k + QLatin1Char('=') + name;
            found = true;
        } else {
            parts << k + QLatin1Char('=') + v;
        }
    }
    if (!found)
        parts << QStringLiteral("Initial Catalog=") + name;
    return parts.join(QLatin1Char(';'));
}

// --- placeholders -----------------------------------------------------------

PreparedText prepareNamed(const QString& sql) {
    // Quoted text and "--" comments are copied unchanged, so a "?" or ":" inside them is no
    // placeholder. Each ":name" becomes "?" and its name is recorded at every occurrence: "a=:x or
    // b=:x and c='p:q'" becomes "a=? or b=? and c='p:q'" with names x, x.
    PreparedText out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier, with the quote doubled inside.
            out.sql += c;
            for (++i; i < n; ++i) {
                out.sql += sql[i];
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        out.sql += sql[++i];
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                out.sql += sql[i++];
            if (i < n)
                out.sql += sql[i];
            continue;
        }
        // A "?" is only counted here; it is copied as it stands at the end of the loop.
        if (c == QLatin1Char('?'))
            ++out.positional;
        if (c == QLatin1Char(':')) {
            // "::" is passed on whole, so in "v::int" the "int" is not read as a parameter name.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) { // a "::" cast
                out.sql += QStringLiteral("::");
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            // A colon followed by a digit, or by no name at all, stays literal, so "a:1" passes
            // unchanged.
            if (j > i + 1 && !sql[i + 1].isDigit()) {
                out.names << sql.mid(i + 1, j - i - 1);
                out.sql += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        out.sql += c;
    }
    return out;
}

// --- connection ---------------------------------------------------------------

namespace {
// The counter is atomic, so connections created on different threads still get distinct Qt
// connection names.
QAtomicInt g_connectionCounter;
}

Connection::Connection()
    : m_qtName(QStringLiteral("kestrel_db_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

Connection::Connection(const QString& connectionString) : Connection() {
    setConnectionString(connectionString);
}

Connection::~Connection() {
    close();
}

void Connection::setConnectionString(const QString& text) {
    // The old database is closed before the new text is parsed, so an open session never outlives
    // the string it was opened with.
    close();
    m_string.parse(text);
}

const Engine& Connection::engine() const {
    const Engine* e = Engine::forProvider(m_string.provider());
    if (!e)
        throw Error(QStringLiteral("unknown database provider: %1").arg(m_string.provider()));
    return *e;
}

void Connection::open() {
    // Any earlier session is closed first; a failure in configure, open or afterOpen closes again,
    // which also removes the registration under m_qtName, before the exception goes on.
    close();
    const Engine& e = engine();
    if (m_string.catalog().isEmpty())
        throw Error(QStringLiteral("the connection string names no database"));
    m_db = QSqlDatabase::addDatabase(e.qtDriver(), m_qtName);
    try {
        e.configure(m_db, m_string, m_connectTimeout, m_commandTimeout);
        if (!m_db.open())
            throw Error(QStringLiteral("cannot connect: %1").arg(m_db.lastError().text()),
                        m_db.lastError().nativeErrorCode());
        e.afterOpen(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close() {
    // The reader connection is dropped first. An open transaction is rolled back; only when none
    // is open does the engine's beforeClose hook run, and only for a known provider, since
    // forProvider returns null where engine() would throw.
    m_reader.reset();
    if (m_db.isValid()) {
        if (m_inTransaction && m_db.isOpen())
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        else if (m_db.isOpen())
            if (const Engine* e = Engine::forProvider(m_string.provider()))
                e->beforeClose(*this);
        m_db.close();
    }
    m_inTransaction = false;
    m_savepoints = 0;
    // m_db is reset before removeDatabase, because Qt warns about removing a connection that a
    // QSqlDatabase object still refers to.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
    m_sessionMark.reset();
}

int OpenReads::add(std::function<void()> finish) {
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    m_reads.insert(++m_next, std::move(finish));
    return m_next;
}

void OpenReads::remove(int id) {
    m_reads.remove(id);
}

void OpenReads::finishAll() {
    // A list withdraws itself when its last row is in, or when its read
    // breaks off; one that did neither is withdrawn all the same.
    while (!m_reads.isEmpty()) {
        const int id = m_reads.firstKey();
        // The callback is copied out before it runs, because it may remove its own entry; the
        // remove afterwards does nothing in that case.
        const std::function<void()> finish = m_reads.first();
        finish();
        m_reads.remove(id);
    }
}

void Connection::finishOpenReads() {
    m_openReads->finishAll();
    closeReaderConnection();
}

std::shared_ptr<Connection> Connection::readerConnection() {
    if (!isOpen())
        throw Error(QStringLiteral("no open connection"));
    // A reader that was closed is replaced with a new one rather than handed back.
    if (!m_reader || !m_reader->isOpen()) {
        auto reader = std::make_shared<Connection>(m_string.text());
        reader->setConnectTimeout(m_connectTimeout);
        reader->setCommandTimeout(m_commandTimeout);
        reader->open();
        m_reader = std::move(reader);
    }
    return m_reader;
}

bool Connection::isOpen() const {
    return m_db.isValid() && m_db.isOpen();
}

void Connection::beginTransaction() {
    if (!isOpen())
        throw Error(QStringLiteral("no open connection"));
    if (m_inTransaction)
        throw Error(QStringLiteral("a transaction is already running on this connection"));
    // The flag is set only after BEGIN succeeded, so a failed begin leaves the connection outside
    // a transaction.
    exec(engine().beginTransactionSql());
    m_inTransaction = true;
}

void Connection::beginReadSnapshot() {
    if (!isOpen())
        throw Error(QStringLiteral("no open connection"));
    if (m_inTransaction)
        throw Error(QStringLiteral("a transaction is already running on this connection"));
    exec(engine().beginReadSnapshotSql());
    m_inTransaction = true;
}

void Connection::commit() {
    if (!m_inTransaction)
        throw Error(QStringLiteral("no transaction to commit"));
    // A failed commit leaves the transaction open for the caller's rollback.
    exec(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    m_savepoints = 0;
}

void Connection::rollback() {
    if (!m_inTransaction)
        return;
    // The flags are cleared before ROLLBACK runs, so even when it throws the connection counts as
    // outside any transaction.
    m_inTransaction = false;
    m_savepoints = 0;
    exec(QStringLiteral("ROLLBACK"));
}

void Connection::check(bool ok, const QSqlQuery& query, const QString& what) {
    if (ok)
        return;
    const QSqlError e = query.lastError();
    throw Error(QStringLiteral("%1: %2").arg(what, e.text()), e.nativeErrorCode());
}

namespace {

// Binds one value per distinct name, in order of first appearance.
void bindList(QSqlQuery& q, const Engine& engine, const PreparedText& text, const QVariantList& values) {
    QStringList distinct;
    // Names are matched ignoring case, so ":Id" and ":id" share one value.
    for (const QString& n : text.names)
        if (!distinct.contains(n, Qt::CaseInsensitive))
            distinct << n;
    if (!text.names.isEmpty() && text.positional > 0)
        throw Error(QStringLiteral("a statement takes \":name\" or \"?\" placeholders, not both"));
    // Positional "?" texts carry no names: the values go in order.
    const qsizetype needed = text.names.isEmpty() ? text.positional : distinct.size();
    if (values.size() != needed)
        throw Error(QStringLiteral("statement takes %1 values, %2 given").arg(needed).arg(values.size()));
    if (text.names.isEmpty()) {
        for (const QVariant& v : values)
            q.addBindValue(engine.toEngine(toStored(v)));
        return;
    }
    // Every occurrence gets a bind, taken from its name's first appearance: names x, y, x with
    // values 1, 2 bind 1, 2, 1.
    for (const QString& n : text.names) {
        int index = 0;
        while (distinct[index].compare(n, Qt::CaseInsensitive) != 0)
            ++index;
        q.addBindValue(engine.toEngine(toStored(values[index])));
    }
}

} // namespace

int Connection::exec(const QString& sql, const QVariantList& values) {
    if (!isOpen())
        throw Error(QStringLiteral("no open connection"));
    const PreparedText text = prepareNamed(sql);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // A statement with no parameters and no values runs directly without a prepare.
    if (values.isEmpty() && text.names.isEmpty() && text.positional == 0) {
        check(q.exec(text.sql), q, sql);
    } else {
        check(q.prepare(text.sql), q, sql);
        bindList(q, engine(), text, values);
        check(q.exec(), q, sql);
    }
    return q.numRowsAffected();
}

int Connection::exec(const QString& sql, const QVariantMap& namedValues) {
    // Values are gathered in order of first appearance, the order bindList expects; map keys the
    // statement does not use are ignored, and a missing name throws.
    const PreparedText text = prepareNamed(sql);
    QVariantList values;
    QStringList seen;
    for (const QString& n : text.names) {
        if (seen.contains(n, Qt::CaseInsensitive))
            continue;
        seen << n;
        auto it = namedValues.constBegin();
        for (; it != namedValues.constEnd(); ++it)
            if (it.key().compare(n, Qt::CaseInsensitive) == 0)
                break;
        if (it == namedValues.constEnd())
            throw Error(QStringLiteral("no value for parameter :%1").arg(n));
        values << it.value();
    }
    return exec(sql, values);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& values) {
    if (!isOpen())
        throw Error(QStringLiteral("no open connection"));
    const PreparedText text = prepareNamed(sql);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Unlike exec, scalar always prepares, even without parameters.
    check(q.prepare(text.sql), q, sql);
    bindList(q, engine(), text, values);
    check(q.exec(), q, sql);
    if (!q.next()) {
        // A step that failed (a sum past 64 bits) is no empty result.
        check(q.lastError().type() == QSqlError::NoError, q, sql);
        return QVariant();
    }
    // Only the first column of the first row is returned, converted with the text-numeric flag
    // reported for that column.
    return PostgresRows::driverValue(q.value(0), PostgresRows::textNumerics(q).front());
}

Kind Connection::kindOf(const QString& column, const QString& table) const {
    // Kinds registered on this connection take precedence over the program-wide ones.
    if (const auto own = m_kinds.find(column, table))
        return *own;
    return ColumnKinds::global().kind(column, table);
}

// --- transaction guard ----------------------------------------------------------

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    if (!m_connection.inTransaction()) {
        m_connection.beginTransaction();
        return;
    }
    // Named by depth: a guard at the same depth starts only after the one
    // before it has ended.
    const QString name = QStringLiteral("kestrel_guard_%1").arg(m_connection.m_savepoints + 1);
    m_connection.exec(m_connection.engine().savepointSql(name));
    m_savepoint = name;
    ++m_connection.m_savepoints;
}

Transaction::~Transaction() {
    if (!m_done) {
        // Exceptions cannot leave a destructor here, so a failed rollback is dropped.
        try {
            rollback();
        } catch (...) {
            // Nothing more can be done on the way out of a failed save.
        }
    }
}

void Transaction::commit() {
    // Committing twice throws, while rollback after either end does nothing.
    if (m_done)
        throw Error(QStringLiteral("the transaction has already ended"));
    if (m_savepoint.isEmpty()) {
        m_connection.commit();
    } else {
        // Releasing a savepoint keeps its changes, which then stand or fall with the outer
        // transaction.
        m_connection.exec(m_connection.engine().releaseSavepointSql(m_savepoint));
        --m_connection.m_savepoints;
    }
    m_done = true;
}

void Transaction::rollback() {
    if (m_done)
        return;
    m_done = true;
    if (m_savepoint.isEmpty()) {
        m_connection.rollback();
        return;
    }
    // The outer transaction may have ended meanwhile; then so has the savepoint.
    if (!m_connection.inTransaction())
        return;
    // The depth goes down first, then the savepoint is rolled back to and released, so its name
    // can be used again at this depth.
    --m_connection.m_savepoints;
    const Engine& engine = m_connection.engine();
    m_connection.exec(engine.rollbackToSavepointSql(m_savepoint));
    m_connection.exec(engine.releaseSavepointSql(m_savepoint));
}

ReadSnapshot::ReadSnapshot(Connection& connection) : m_connection(connection) {
    // beginReadSnapshot throws when a transaction is already open; ConsistentRead avoids that by
    // starting a snapshot only when none is.
    m_connection.beginReadSnapshot();
}

ReadSnapshot::~ReadSnapshot() {
    try {
        m_connection.rollback(); // nothing was written: ending it is all
    } catch (...) {
    }
}

ConsistentRead::ConsistentRead(Connection& connection) {
    // Inside a running transaction the reads already share that transaction, so no snapshot is
    // started and nothing is ended later.
    if (!connection.inTransaction())
        m_snapshot.emplace(connection);
}

} // namespace db
