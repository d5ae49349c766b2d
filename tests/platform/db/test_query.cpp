/*
 * Exercises Query, a data set over a statement run through a DbFixture connection. It covers
 * batched reading as rows are shown, money and rate kinds, named parameters, navigation, batch and
 * per-row optimistic writing, conflicts with a second connection, and sorting, locating and
 * filtering of cached rows. It also covers lookup and calculated fields and XML and blob round
 * trips. Most tests build their own tables with makeLines or makeManyLines; the locate and filter
 * tests share one accounts database built once in initTestCase. Each change is checked twice: in
 * the Query, through row states and pendingCount, and in the table, through the fixture's own
 * connection, so what is written and when is seen from outside.
 */
#include "platform/db/dataset_model.h"
#include "tests/platform/db/db_fixture.h"

#include <QElapsedTimer>
#include <QFile>

using namespace db;

namespace {

// Dereferences the parse result as it comes, so every caller passes a literal amount that parses.
Money yuan(const char* text) {
    return *Money::parse(text);
}

// Money wrapped in a QVariant for setValue and parameter binding, since money fields take Money or
// text.
QVariant m(const char* text) {
    return QVariant::fromValue(yuan(text));
}

// Voucher-like lines: a key, a code, an amount and a rate.
void makeLines(DbFixture& f, int rows = 5) {
    // The kinds are registered before any query reads the table, so jfje reads as Money and hl as
    // Rate.
    f.conn.kinds().set(QStringLiteral("jfje"), Kind::Money);
    f.conn.kinds().set(QStringLiteral("hl"), Kind::Rate);
    f.conn.exec(testengine::ddl(
        QStringLiteral("create table lines (id integer primary key, itembm varchar(20) not null unique, "
                       "pzzy varchar(100), jfje integer not null default 0, hl integer, rq datetime)")));
    for (int i = 1; i <= rows; ++i)
        // The engine numbers the rows 1..n.
        f.conn.exec(QStringLiteral("insert into lines (itembm, pzzy, jfje, hl) values (?, ?, ?, ?)"),
                    {QStringLiteral("10%1").arg(i), QStringLiteral("line %1").arg(i),
                     QVariant::fromValue(Money::fromCents(i * 100 + 1)), QVariant::fromValue(Rate::one())});
}

// Every visible row as text, fields joined by "|".
QStringList visibleRows(Query& q) {
    // Cells go through plainText, so two lists compare the text shown, not the kinds behind it.
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << plainText(q.valueAt(r, c));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList column(Query& q, const QString& field) {
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << plainText(q.valueAt(r, q.fieldIndex(field)));
    return out;
}

// `rows` numbered lines (id 1..rows, name "line <id>", an amount of id
// cents), made by the engine in one statement.
void makeManyLines(DbFixture& f, int rows) {
    // The recursive statement makes all rows in one round trip: row i has id i, name "line i" and
    // je of i cents.
    f.conn.kinds().set(QStringLiteral("je"), Kind::Money);
    f.conn.exec(
        testengine::ddl(QStringLiteral("create table many (id integer primary key, name text, je integer)")));
    f.conn.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                               "insert into many (id, name, je) select i, 'line ' || i, i from n")
                    .arg(rows));
}

std::unique_ptr<Query> shownAsRead(DbFixture& f) {
    auto q = f.query(QStringLiteral("select id, name, je from many order by id"));
    // With this set, open reads only a first batch and leaves the rest to be fetched later.
    q->setFetchAsShown(true);
    return q;
}

// Whether row r of the set holds line r + 1, for every row.
bool linesInOrder(const Query& q) {
    // Any lost, repeated or changed row, including a later write seen by the read, makes this
    // false at the first row out of place.
    for (int r = 0; r < q.recordCount(); ++r)
        if (q.integerAt(r, 0) != r + 1 || q.textAt(r, 1) != QStringLiteral("line %1").arg(r + 1) ||
            q.moneyAt(r, 2) != Money::fromCents(r + 1))
            return false;
    return true;
}

// Whether `count` connections of this database other than the fixture's
// are inside a transaction (a read under way holds one open). Only the
// server shows it; taken as so on the embedded engine.
bool readsUnderWay(DbFixture& f, int count) {
    // The embedded engine has no activity view, so the count is not checked there.
    if (!testengine::onPostgres())
        return true;
    // Counts backends of this database, other than the fixture's own pid, that have a transaction
    // open.
    return f.conn
               .scalar(
                   QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                  "and pid <> pg_backend_pid() and xact_start is not null"))
               .toInt() == count;
}

} // namespace

// Query tests; most build a fixture of their own, and the locate and filter tests share m_shared.
class TestQuery : public QObject {
    Q_OBJECT
private slots:
    // A long list read as it is shown: its first rows are there at once and
    // the rest come in batches from the event loop, from the snapshot of the
    // moment it opened, while the connection stays free to write; the list
    // ends with every row in order, and a model on it shows every row.
    void aListReadAsItIsShownEndsWithEveryRowOfItsSnapshot() {
        DbFixture f;
        makeManyLines(f, 10000);
        auto q = shownAsRead(f);
        DatasetModel model(q.get());
        // appended counts the rows signalled after the first batch. Each signal must start right
        // after the rows already in, so the batches arrive contiguous and in order.
        int appended = 0;
        connect(q.get(), &Query::rowsAppended, [&](int first, int last) {
            // The first 256 rows come with open itself and are never signalled.
            QCOMPARE(first, appended + 256);
            appended += last - first + 1;
        });
        q->open();
        // After open only the first batch of 256 is in, and the reader holds the one open
        // transaction.
        QVERIFY(q->moreToFetch());
        QCOMPARE(q->recordCount(), 256);
        QCOMPARE(model.rowCount(), 256);
        QCOMPARE(q->currentIndex(), 0);
        QVERIFY(readsUnderWay(f, 1));
        // The connection writes meanwhile; the list keeps its snapshot.
        Transaction t(f.conn);
        f.conn.exec(QStringLiteral("insert into many values (10001, 'line 10001', 10001)"));
        f.conn.exec(QStringLiteral("update many set name = 'changed' where id = 9000"));
        t.commit();
        // Waits up to 10 s while the event loop brings in the rest.
        QVERIFY(QTest::qWaitFor([&] { return !q->moreToFetch(); }, 10000));
        // 10000 - 256 = 9744 rows signalled. The reader's transaction has ended with the last
        // batch.
        QCOMPARE(appended, 10000 - 256);
        QVERIFY(readsUnderWay(f, 0));
        QCOMPARE(q->recordCount(), 10000);
        QCOMPARE(model.rowCount(), 10000);
        QVERIFY(linesInOrder(*q));
        // The background fetching leaves the cursor on row 0.
        QCOMPARE(q->currentIndex(), 0);
    }

    // What needs rows not yet in takes them in first, as far as it needs.
    void aMoveOrSearchPastTheRowsInTakesInWhatItNeeds_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("current"); // 0-based row the cursor stands on after
        QTest::addColumn<bool>("all");    // every row in after
        // A locate of id 5000 reads up to row 4999 only. A locate that finds nothing has to read
        // every row, and leaves the cursor at 0. next from recNo 256 (row 255) needs row 256, one
        // past the first batch. recNo 7000 is row 6999. last, sort and filter need every row; sort
        // keeps the cursor on id 1, which is row 9999 under id desc.
        QTest::newRow("locate") << "locate" << 4999 << false;
        QTest::newRow("locate none") << "locate none" << 0 << true;
        QTest::newRow("next") << "next" << 256 << false;
        QTest::newRow("record number") << "recno" << 6999 << false;
        QTest::newRow("last") << "last" << 9999 << true;
        QTest::newRow("sort") << "sort" << 9999 << true; // on the row it stood on
        QTest::newRow("filter") << "filter" << 0 << true;
        QTest::newRow("count every row") << "total" << 0 << true;
    }
    void aMoveOrSearchPastTheRowsInTakesInWhatItNeeds() {
        QFETCH(QString, action);
        QFETCH(int, current);
        QFETCH(bool, all);
        DbFixture f;
        makeManyLines(f, 10000);
        auto q = shownAsRead(f);
        q->open();
        if (action == QLatin1String("locate")) {
            QVERIFY(q->locate(QStringLiteral("id"), 5000));
        } else if (action == QLatin1String("locate none")) {
            QVERIFY(!q->locate(QStringLiteral("id"), 20000));
        } else if (action == QLatin1String("next")) {
            // recNo counts from 1, so 256 is the last row of the first batch.
            q->setRecNo(256);
            q->next();
            QVERIFY(!q->eof());
        } else if (action == QLatin1String("recno")) {
            q->setRecNo(7000);
        } else if (action == QLatin1String("last")) {
            q->last();
        } else if (action == QLatin1String("sort")) {
            q->setSort(QStringLiteral("id desc"));
            // Sorting brings in all 10000 rows: id desc puts 10000 first and 1 last.
            QCOMPARE(q->integerAt(0, 0), 10000);
            QCOMPARE(q->integerAt(9999, 0), 1);
        } else if (action == QLatin1String("total")) {
            // recordCount counts only the rows in so far; totalRecordCount reads the rest, after
            // which recordCount agrees.
            QCOMPARE(q->recordCount(), 256); // the rows in so far
            QCOMPARE(q->totalRecordCount(), 10000);
            QCOMPARE(q->recordCount(), 10000);
        } else {
            // ids 9991 to 10000 pass, 10 rows, and the cursor stands on the first.
            q->setFilter(QStringLiteral("id > 9990"));
            q->setFiltered(true);
            QCOMPARE(q->recordCount(), 10);
        }
        QCOMPARE(q->currentIndex(), current);
        QCOMPARE(q->integerAt(current, 0), q->integerAt(current, 0)); // in range
        // After a sort or filter, the cursor's row no longer holds id current + 1.
        if (action != QLatin1String("sort") && action != QLatin1String("filter"))
            QCOMPARE(q->asInt(QStringLiteral("id")), current + 1);
        if (all) {
            QVERIFY(!q->moreToFetch());
            QVERIFY(readsUnderWay(f, 0));
        } else {
            QVERIFY(q->moreToFetch());
            // Rows past the cursor were read, but not all 10000.
            QVERIFY(q->recordCount() > current && q->recordCount() < 10000);
        }
    }

    // A read under way ends with its list: closed, opened again or gone, it
    // leaves no snapshot open, and the next list reads as it is shown again.
    // A second list while one is under way reads all at once.
    void aReadUnderWayEndsWithItsList() {
        DbFixture f;
        makeManyLines(f, 10000);
        auto q = shownAsRead(f);
        q->open();
        // other opens while q's read is under way, so it reads all its rows at once.
        auto other = shownAsRead(f);
        other->open();
        QVERIFY(!other->moreToFetch());
        QCOMPARE(other->recordCount(), 10000);
        // Only q's reader holds a transaction; other's read is already complete.
        QVERIFY(readsUnderWay(f, 1));
        // Closing ends the read together with its snapshot.
        q->close();
        QVERIFY(readsUnderWay(f, 0));
        q->open();
        QVERIFY(q->moreToFetch());
        // Opening again while a read is under way starts a new read in place of the old one, so
        // there is still one reader.
        q->open();
        QVERIFY(q->moreToFetch());
        QVERIFY(readsUnderWay(f, 1));
        // Destroying the query ends its read as well.
        q.reset();
        QVERIFY(readsUnderWay(f, 0));
        // Inside a transaction the list reads that transaction's own rows.
        Transaction t(f.conn);
        f.conn.exec(QStringLiteral("delete from many where id > 300"));
        other->open();
        QVERIFY(!other->moreToFetch());
        // Opened inside the fixture's transaction, other reads all at once and sees that
        // transaction's uncommitted delete, which leaves ids 1 to 300.
        QCOMPARE(other->recordCount(), 300);
    }

    // A read that breaks off is told, not taken for the whole list: the rows
    // in stay and no more are asked for.
    void aReadThatBreaksOffIsReportedAndKeepsItsRows() {
        // The break comes from ending backends on the server, which only the Postgres run can do.
        if (!testengine::onPostgres())
            QSKIP("a file's connection cannot be broken from outside");
        DbFixture f;
        makeManyLines(f, 40000);
        auto q = shownAsRead(f);
        QStringList failures;
        connect(q.get(), &Query::fetchFailed, [&](const QString& m) { failures << m; });
        q->open();
        QVERIFY(q->moreToFetch());
        // Ends every other backend of this database, the reader among them.
        f.conn.scalar(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = "
                                     "current_database() and pid <> pg_backend_pid()"));
        // fetchAll stops at the failure, signals fetchFailed once and keeps what was already read.
        q->fetchAll();
        QCOMPARE(failures.size(), 1);
        QVERIFY(!q->moreToFetch());
        // At least the first batch and fewer than all rows are kept; linesInOrder shows those rows
        // are whole and in order.
        QVERIFY(q->recordCount() >= 256 && q->recordCount() < 40000);
        QVERIFY(linesInOrder(*q));
        // The next list takes a new reader connection.
        q->open();
        q->fetchAll();
        QCOMPARE(q->recordCount(), 40000);
        // The second read completes with no new failure, so the count stays at one.
        QCOMPARE(failures.size(), 1);
    }

    void initTestCase() {
        // The locate and filter tables only read one database; it is made once.
        m_shared = std::make_unique<DbFixture>();
        makeAccounts(*m_shared);
    }
    void cleanupTestCase() { m_shared.reset(); }

    // --- money at the boundary ---------------------------------------------------
    void moneyRoundTripsExactly_data() {
        QTest::addColumn<QString>("amount");
        // As cents these are 10, -1, 9876543210987654 and 0.
        QTest::newRow("ten cents") << "0.10";
        QTest::newRow("negative") << "-0.01";
        QTest::newRow("large") << "98765432109876.54";
        QTest::newRow("zero") << "0.00";
    }
    void moneyRoundTripsExactly() {
        QFETCH(QString, amount);
        DbFixture f;
        makeLines(f, 0);
        const Money value = *Money::parse(amount);
        auto q = f.query(QStringLiteral("select * from lines"), LockType::BatchOptimistic);
        q->open();
        q->append();
        // itembm is set because the column is not null; applyUpdates then writes the appended row.
        q->setValue(QStringLiteral("itembm"), QStringLiteral("1001"));
        q->setValue(QStringLiteral("jfje"), QVariant::fromValue(value));
        q->applyUpdates();
        // Stored as whole cents ...
        QCOMPARE(f.conn.scalar(QStringLiteral("select jfje from lines")).toLongLong(), value.cents());
        // ... and read back as Money, never as a double.
        auto r = f.query(QStringLiteral("select jfje from lines"));
        r->open();
        // Read back through a fresh query that takes the kind from the registry.
        QCOMPARE(r->value(QStringLiteral("jfje")).typeId(), qMetaTypeId<Money>());
        QCOMPARE(r->asMoney(QStringLiteral("jfje")).cents(), value.cents());
    }

    void sumOverManyRowsIsExact() {
        DbFixture f;
        makeLines(f, 0);
        // 50,000 lines of 0.10 and 50,000 of 0.20, which a binary sum gets wrong.
        f.conn.exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                           "insert into lines (itembm, jfje) select i, case when i % 2 = 1 then cast(:a as "
                           "bigint) else cast(:b as bigint) end from n"),
            {m("0.10"), m("0.20")});
        auto q = f.query(QStringLiteral("select sum(jfje) as je, count(*) as n from lines"));
        // The alias je is no table column, so its kind is set on the query itself.
        q->setFieldKind(QStringLiteral("je"), Kind::Money);
        q->open();
        // 50000 × 10 + 50000 × 20 = 1500000 cents, exactly 15000.00.
        QCOMPARE(q->asMoney(QStringLiteral("je")), yuan("15000.00"));
        QCOMPARE(q->asMoney(QStringLiteral("je")).toString(), QStringLiteral("15000.00"));
    }

    void aggregateOverNoRowsIsOneNullRow() {
        DbFixture f;
        makeLines(f, 0);
        // Over an empty table the aggregates still give one row, with every value null.
        auto q = f.query(QStringLiteral("select max(id) as dd, sum(jfje) as je from lines where id > :id"));
        q->setFieldKind(QStringLiteral("je"), Kind::Money);
        q->setParam(QStringLiteral("id"), 0);
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QVERIFY(q->isNull(QStringLiteral("dd")));
        QVERIFY(q->isNull(QStringLiteral("je")));
        // A null money value reads as Money().
        QCOMPARE(q->asMoney(QStringLiteral("je")), Money());
    }

    void moneyFieldRefusesPlainNumbers() {
        DbFixture f;
        makeLines(f, 1);
        auto q = f.query(QStringLiteral("select * from lines"), LockType::BatchOptimistic);
        q->open();
        // 5 could mean yuan or cents: refused rather than guessed.
        QVERIFY_THROWS_EXCEPTION(Error, q->setValue(QStringLiteral("jfje"), 5));
        QVERIFY_THROWS_EXCEPTION(Error, q->setValue(QStringLiteral("jfje"), 5.5));
        // Money put into a text column is refused as well.
        QVERIFY_THROWS_EXCEPTION(Error, q->setValue(QStringLiteral("pzzy"), m("1.00")));
        q->setValue(QStringLiteral("jfje"), QStringLiteral("12.34")); // typed text is parsed exactly
        QCOMPARE(q->asMoney(QStringLiteral("jfje")), yuan("12.34"));
        // hl was never touched and still reads as the rate of one it was inserted with.
        QCOMPARE(q->asRate(QStringLiteral("hl")), Rate::one());
    }

    void kindsByTableThenNameThenResolver() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table rates (hl integer)")));
        f.conn.exec(testengine::ddl(QStringLiteral("create table counts (hl integer, amt integer)")));
        f.conn.exec(QStringLiteral("insert into rates values (7250000)"));
        f.conn.exec(QStringLiteral("insert into counts values (3, 150)"));
        // The kind is set for rates.hl only, so counts.hl stays plain.
        f.conn.kinds().set(QStringLiteral("rates"), QStringLiteral("hl"), Kind::Rate);
        // The resolver is asked only about columns that neither the table rule nor a name rule
        // covers; nullopt leaves the column plain.
        f.conn.kinds().setResolver([](const QString& table, const QString& column) -> std::optional<Kind> {
            if (table == QLatin1String("counts") && column == QLatin1String("amt"))
                return Kind::Money;
            return std::nullopt;
        });
        auto r = f.query(QStringLiteral("select * from rates"));
        r->open();
        // The stored 7250000 reads as the rate 7.25.
        QCOMPARE(r->asRate(QStringLiteral("hl")), *Rate::parse("7.25"));
        auto c = f.query(QStringLiteral("select * from counts"));
        c->open();
        QCOMPARE(c->value(QStringLiteral("hl")).toInt(), 3); // the same name, plain here
        // 150 reads as Money 1.50, by way of the resolver.
        QCOMPARE(c->value(QStringLiteral("amt")).value<Money>(), yuan("1.50"));
    }

    // --- parameters and statement text ----------------------------------------------
    void parametersAreBoundByName() {
        DbFixture f;
        makeLines(f, 5);
        // Lines are split at \n, so setSqlLine can address them one by one.
        auto q = f.query(QStringLiteral("select * from lines\nwhere id >= :lo\nand id <= :hi\norder by id"));
        // Names are listed in order of first appearance, each once.
        QCOMPARE(q->paramNames(), (QStringList{QStringLiteral("lo"), QStringLiteral("hi")}));
        q->setParam(QStringLiteral("lo"), 2);
        // Parameter names match regardless of case.
        q->setParam(QStringLiteral("HI"), 4);
        q->open();
        QCOMPARE(column(*q, QStringLiteral("id")), (QStringList{"2", "3", "4"}));
        q->setSqlLine(2, QStringLiteral("and id < :hi"));
        q->open();
        QCOMPARE(q->recordCount(), 2);
        q->clearParams();
        // Once the values are cleared, an unbound parameter makes open throw.
        QVERIFY_THROWS_EXCEPTION(Error, q->open());
        // A new statement does not inherit the last one's values.
        q->setParam(QStringLiteral("lo"), 1);
        // setSql drops the value set for lo just before it.
        q->setSql(QStringLiteral("select * from lines where id >= :lo"));
        QVERIFY_THROWS_EXCEPTION(Error, q->open());
    }

    void quotedValueIsStoredVerbatim() {
        DbFixture f;
        makeLines(f, 0);
        const QString text = QStringLiteral("it's '; delete from lines; --");
        auto ins = f.query(QStringLiteral("insert into lines (itembm, pzzy) values (:code, :zy)"));
        ins->setParam(QStringLiteral("code"), QStringLiteral("1001"));
        ins->setParam(QStringLiteral("zy"), text);
        // Bound as parameters, the quotes and semicolons are stored as data: exec reports one row,
        // and the select matches the text exactly.
        QCOMPARE(ins->exec(), 1);
        auto q = f.query(QStringLiteral("select pzzy from lines where pzzy = :zy"));
        q->setParam(QStringLiteral("zy"), text);
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->asString(QStringLiteral("pzzy")), text);
    }

    // --- navigation ---------------------------------------------------------------------
    void navigationWalksTheRows() {
        DbFixture f;
        makeLines(f, 5);
        auto q = f.query(QStringLiteral("select * from lines order by id"));
        q->open();
        // A freshly opened set stands on its first row with bof set.
        QVERIFY(q->bof());
        QVERIFY(!q->eof());
        QStringList seen;
        while (!q->eof()) {
            seen << q->asString(QStringLiteral("id"));
            q->next();
        }
        QCOMPARE(seen, (QStringList{"1", "2", "3", "4", "5"}));
        // After next past the last row, eof is set and recNo stays 5.
        QCOMPARE(q->recNo(), 5);
        q->prior();
        QCOMPARE(q->recNo(), 4);
        q->first();
        // first sets bof again.
        QVERIFY(q->bof());
        QCOMPARE(q->recNo(), 1);
        q->setRecNo(3);
        // Field names match regardless of case.
        QCOMPARE(q->asInt(QStringLiteral("ID")), 3);
        const Bookmark mark = q->bookmark();
        q->last();
        // last sets eof while standing on row 5.
        QVERIFY(q->eof());
        QCOMPARE(q->recNo(), 5);
        // The bookmark taken at id 3 returns there after the move to the end.
        q->gotoBookmark(mark);
        QCOMPARE(q->asInt(QStringLiteral("id")), 3);
        q->setRecNo(2);
        QCOMPARE(q->asInt(QStringLiteral("id")), 2);
        // An unknown field name throws.
        QVERIFY_THROWS_EXCEPTION(Error, q->value(QStringLiteral("nosuch")));

        auto empty = f.query(QStringLiteral("select * from lines where 1=2"));
        empty->open();
        QVERIFY(empty->isEmpty() && empty->bof() && empty->eof());
        // An empty set has recNo 0, bof and eof both set, and every field reads as null.
        QCOMPARE(empty->recNo(), 0);
        QVERIFY(empty->isNull(QStringLiteral("id")));
    }

    // --- batch-optimistic writing ---------------------------------------------------------
    void batchChangesStayPendingUntilApplied() {
        DbFixture f;
        makeLines(f, 3);
        auto q = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        q->open();
        q->append();
        // A new row starts with the table's defaults.
        QCOMPARE(q->value(QStringLiteral("jfje")).value<Money>(), Money());
        QVERIFY(q->isNull(QStringLiteral("pzzy")));
        q->setValue(QStringLiteral("itembm"), QStringLiteral("2001"));
        q->setValue(QStringLiteral("jfje"), m("0.30"));
        q->post();
        // Under the batch lock, post marks the row New and writes nothing.
        QCOMPARE(q->rowState(), RowState::New);
        QVERIFY(q->locate(QStringLiteral("id"), 1));
        q->setValue(QStringLiteral("pzzy"), QStringLiteral("changed"));
        q->post();
        QCOMPARE(q->rowState(), RowState::Changed);
        QVERIFY(q->locate(QStringLiteral("id"), 2));
        q->deleteRecord();
        // 3 rows read, id 2 deleted and 1 new leave 3 rows visible and 3 changes pending.
        QCOMPARE(q->recordCount(), 3); // 1, 3 and the new one
        QCOMPARE(q->pendingCount(), 3);
        QVERIFY(q->isModified());
        // Nothing has reached the table yet.
        QCOMPARE(f.count(QStringLiteral("lines")), 3);
        QCOMPARE(f.conn.scalar(QStringLiteral("select pzzy from lines where id = 1")).toString(),
                 QStringLiteral("line 1"));

        q->applyUpdates();
        QVERIFY(!q->isModified());
        QCOMPARE(q->pendingCount(), 0);
        // 3 - 1 + 1 keeps 3 rows in the table; 0.30 is stored as 30 cents.
        QCOMPARE(f.count(QStringLiteral("lines")), 3);
        QCOMPARE(f.conn.scalar(QStringLiteral("select pzzy from lines where id = 1")).toString(),
                 QStringLiteral("changed"));
        QCOMPARE(f.conn.scalar(QStringLiteral("select count(*) from lines where id = 2")).toInt(), 0);
        QCOMPARE(f.conn.scalar(QStringLiteral("select jfje from lines where itembm = '2001'")).toLongLong(),
                 30);
        // The identity the engine gave the new row is visible in the set.
        QVERIFY(q->locate(QStringLiteral("itembm"), QStringLiteral("2001")));
        QCOMPARE(q->value(QStringLiteral("id")).toLongLong(),
                 f.conn.scalar(QStringLiteral("select id from lines where itembm = '2001'")).toLongLong());
    }

    void cancelUpdatesDropsEveryPendingChange() {
        DbFixture f;
        makeLines(f, 3);
        auto q = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        q->open();
        // The rows as text before any change, compared again after the cancel.
        const QStringList before = visibleRows(*q);
        q->first();
        q->setValue(QStringLiteral("jfje"), m("9.99"));
        q->next();
        q->deleteRecord();
        q->append();
        q->setValue(QStringLiteral("itembm"), QStringLiteral("9"));
        // cancelUpdates drops the pending edit, the delete and the unposted append alike.
        q->cancelUpdates();
        QVERIFY(!q->isModified());
        QCOMPARE(visibleRows(*q), before);
        // With nothing pending nothing is written, and id 1 keeps its 101 cents.
        q->applyUpdates(); // nothing left to write
        QCOMPARE(f.count(QStringLiteral("lines")), 3);
        QCOMPARE(f.conn.scalar(QStringLiteral("select jfje from lines where id = 1")).toLongLong(), 101);
    }

    void blankNewRowIsDroppedWhenTheCursorLeaves() {
        DbFixture f;
        makeLines(f, 2);
        auto q = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        // afterInsert fills pzzy in each new row, yet a row holding only that value still counts
        // as blank.
        q->afterInsert = [](Query& s) { s.setValue(QStringLiteral("pzzy"), QStringLiteral("default")); };
        q->open();
        q->append(); // a grid's blank row: nothing typed
        QCOMPARE(q->recordCount(), 3);
        // Leaving the untouched row drops it: the count is back to 2 and nothing is modified.
        q->first();
        QCOMPARE(q->recordCount(), 2);
        QVERIFY(!q->isModified());
        q->append();
        q->setValue(QStringLiteral("itembm"), QStringLiteral("typed"));
        // A row with a typed value is kept when the cursor leaves it.
        q->first();
        QCOMPARE(q->recordCount(), 3);
        q->append();
        q->post(); // posting on purpose keeps it
        q->first();
        QCOMPARE(q->recordCount(), 4);
        // 2 read, plus the typed row and the posted blank one, gives 4 rows, 2 of them pending.
        QCOMPARE(q->pendingCount(), 2);
    }

    void failedApplyLeavesTableAndPendingChanges() {
        DbFixture f;
        makeLines(f, 3);
        auto q = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        q->open();
        q->first();
        q->setValue(QStringLiteral("pzzy"), QStringLiteral("edited"));
        q->next();
        q->deleteRecord();
        q->append();
        q->setValue(QStringLiteral("itembm"), QStringLiteral("3001"));
        q->append();
        q->setValue(QStringLiteral("itembm"), QStringLiteral("101")); // clashes with row 1: unique
        q->post();
        const int pending = q->pendingCount();
        // The 4 changes are row 1 edited, row 2 deleted and two new rows.
        QCOMPARE(pending, 4);
        // The second new row clashes on unique itembm, so the whole apply throws.
        QVERIFY_THROWS_EXCEPTION(Error, q->applyUpdates());
        // The table is as it was ...
        QCOMPARE(f.count(QStringLiteral("lines")), 3);
        QCOMPARE(f.conn.scalar(QStringLiteral("select pzzy from lines where id = 1")).toString(),
                 QStringLiteral("line 1"));
        QCOMPARE(f.conn.scalar(QStringLiteral("select count(*) from lines where itembm = '3001'")).toInt(),
                 0);
        // The failed apply leaves no transaction open on the connection.
        QVERIFY(!f.conn.inTransaction());
        // ... and every change is still pending, so it can be corrected and written.
        QCOMPARE(q->pendingCount(), pending);
        QVERIFY(q->isModified());
        QVERIFY(q->locate(QStringLiteral("itembm"), QStringLiteral("101")));
        QCOMPARE(q->rowState(), RowState::Changed); // row 1, edited
        q->last();
        QCOMPARE(q->rowState(), RowState::New);
        // The new row was never written, so it still has no id.
        QVERIFY(q->isNull(QStringLiteral("id")));
        q->setValue(QStringLiteral("itembm"), QStringLiteral("3002"));
        // 3 - 1 + 2 gives 4 rows after the corrected apply.
        q->applyUpdates();
        QCOMPARE(f.count(QStringLiteral("lines")), 4);
        QCOMPARE(q->pendingCount(), 0);
    }

    void applyInsideOuterTransactionRollsBackWithIt() {
        DbFixture f;
        makeLines(f, 1);
        auto q = f.query(QStringLiteral("select * from lines"), LockType::BatchOptimistic);
        q->open();
        q->append();
        q->setValue(QStringLiteral("itembm"), QStringLiteral("2"));
        {
            // applyUpdates runs inside the caller's transaction rather than committing on its own.
            Transaction t(f.conn);
            f.conn.exec(QStringLiteral("update lines set pzzy = 'outer'"));
            q->applyUpdates();
            QCOMPARE(f.count(QStringLiteral("lines")), 2);
            // a failing save of the same transaction
        }
        // t is destroyed without a commit, so both the outer update and the applied insert roll
        // back.
        QCOMPARE(f.count(QStringLiteral("lines")), 1);
        QCOMPARE(f.conn.scalar(QStringLiteral("select pzzy from lines")).toString(),
                 QStringLiteral("line 1"));
    }

    void writesWithoutKeyUseOriginalValues() {
        DbFixture f;
        // nokey has no primary key, so rows are found by their values as read.
        f.conn.exec(testengine::ddl(QStringLiteral("create table nokey (code text, name text)")));
        f.conn.exec(QStringLiteral("insert into nokey values ('a', 'x'), ('b', null), ('c', 'z')"));
        auto q = f.query(QStringLiteral("select * from nokey order by code"), LockType::BatchOptimistic);
        q->open();
        // recNo 2 is code b, whose name was null.
        q->setRecNo(2);
        q->setValue(QStringLiteral("name"), QStringLiteral("y")); // original null matched as null
        q->last();
        q->deleteRecord();
        q->applyUpdates();
        QCOMPARE(f.conn.scalar(QStringLiteral("select name from nokey where code = 'b'")).toString(),
                 QStringLiteral("y"));
        // Deleting code c leaves 3 - 1 = 2 rows.
        QCOMPARE(f.count(QStringLiteral("nokey")), 2);
    }

    void optimisticPostWritesAtOnce() {
        DbFixture f;
        makeLines(f, 1);
        // Under the optimistic lock, post writes at once.
        auto q = f.query(QStringLiteral("select * from lines"), LockType::Optimistic);
        q->open();
        q->append();
        q->setValue(QStringLiteral("itembm"), QStringLiteral("5001"));
        q->setValue(QStringLiteral("jfje"), m("1.05"));
        q->post();
        // After the write the row is Unchanged and holds the id the engine gave it.
        QCOMPARE(q->rowState(), RowState::Unchanged);
        QVERIFY(!q->isModified());
        QCOMPARE(f.count(QStringLiteral("lines")), 2);
        const qlonglong id =
            f.conn.scalar(QStringLiteral("select id from lines where itembm = '5001'")).toLongLong();
        QCOMPARE(q->value(QStringLiteral("id")).toLongLong(), id);
        // Moving the cursor posts the edit under way.
        q->setValue(QStringLiteral("pzzy"), QStringLiteral("moved"));
        q->first();
        QCOMPARE(f.conn.scalar(QStringLiteral("select pzzy from lines where id = ?"), {id}).toString(),
                 QStringLiteral("moved"));
        // A row someone else deleted is not reported as written.
        f.conn.exec(QStringLiteral("delete from lines where id = 1"));
        q->setValue(QStringLiteral("pzzy"), QStringLiteral("gone"));
        // The update matches no row, so post throws and the edit stays under way.
        QVERIFY_THROWS_EXCEPTION(Error, q->post());
        QCOMPARE(q->state(), EditState::Edit);
        q->cancel();
        // cancel restores the value as read.
        QCOMPARE(q->asString(QStringLiteral("pzzy")), QStringLiteral("line 1"));
        q->last();
        q->deleteRecord();
        // deleteRecord writes at once too; with id 1 already gone and 5001 deleted, no row is
        // left.
        QCOMPARE(f.count(QStringLiteral("lines")), 0);
    }

    // --- two desktops on one row -------------------------------------------------------
    // Desktop A reads the lines; desktop B (a second connection) writes
    // between A's read and A's save, as another operator would.
    void anUpdateSendsOnlyTheChangedColumns_data() {
        QTest::addColumn<int>("lock");
        // Each case runs under both locks.
        QTest::newRow("batch") << int(LockType::BatchOptimistic);
        QTest::newRow("each row") << int(LockType::Optimistic);
    }
    void anUpdateSendsOnlyTheChangedColumns() {
        QFETCH(int, lock);
        DbFixture f;
        makeLines(f, 2);
        auto a = f.query(QStringLiteral("select * from lines order by id"), LockType(lock));
        a->open();
        // A second connection to the same database; its write commits before A saves.
        Connection b(f.base() + QStringLiteral("KT"));
        b.open();
        b.exec(QStringLiteral("update lines set pzzy = 'by B', hl = null where id = 1"));
        // A changes the amount only: B's summary and rate stay.
        a->setValue(QStringLiteral("jfje"), m("9999.00"));
        // The batch lock needs applyUpdates to write; the optimistic post has already written.
        a->post();
        if (LockType(lock) == LockType::BatchOptimistic)
            a->applyUpdates();
        QCOMPARE(f.conn.scalar(QStringLiteral("select pzzy from lines where id = 1")).toString(),
                 QStringLiteral("by B"));
        QVERIFY(f.conn.scalar(QStringLiteral("select hl from lines where id = 1")).isNull());
        // 9999.00 is stored as 999900, while pzzy 'by B' and the null hl stay, so the update named
        // jfje alone.
        QCOMPARE(f.conn.scalar(QStringLiteral("select jfje from lines where id = 1")).toLongLong(), 999900);
        // A's next change of the amount is compared with what A wrote.
        a->first();
        a->setValue(QStringLiteral("jfje"), m("1.00"));
        a->post();
        if (LockType(lock) == LockType::BatchOptimistic)
            a->applyUpdates();
        // The second update compares jfje with 999900, A's own write, so it passes: 100 cents.
        QCOMPARE(f.conn.scalar(QStringLiteral("select jfje from lines where id = 1")).toLongLong(), 100);
    }

    void aColumnAnotherDesktopChangedIsNotOverwritten_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("byB");
        QTest::addColumn<QString>("column");
        // B sets 555 where A read 201 cents; B fills a rate A read as null; B empties the rate of
        // one A read; B deletes the row A edits.
        QTest::newRow("the same amount") << ""
                                         << "update lines set jfje = 555 where id = 2"
                                         << "jfje";
        QTest::newRow("an empty rate filled") << "update lines set hl = null where id = 2"
                                              << "update lines set hl = 7 where id = 2"
                                              << "hl";
        QTest::newRow("a rate emptied") << ""
                                        << "update lines set hl = null where id = 2"
                                        << "hl";
        QTest::newRow("the row deleted") << ""
                                         << "delete from lines where id = 2"
                                         << "pzzy";
    }
    void aColumnAnotherDesktopChangedIsNotOverwritten() {
        QFETCH(QString, before);
        QFETCH(QString, byB);
        QFETCH(QString, column);
        DbFixture f;
        makeLines(f, 3);
        if (!before.isEmpty())
            f.conn.exec(before);
        auto a = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        a->open();
        Connection b(f.base() + QStringLiteral("KT"));
        b.open();
        b.exec(byB);
        // Each row as text, with a null rate shown as -1, so the table can be shown unchanged
        // after the refused save.
        const QString rows =
            QStringLiteral("select pzzy || '/' || jfje || '/' || coalesce(hl, -1) from lines order by id");
        const QStringList stored = testengine::column(f.conn, rows);
        // A's save: another row first, then the row B wrote, and a new one.
        a->setValue(QStringLiteral("pzzy"), QStringLiteral("also by A"));
        a->next();
        // A value of the column's kind: text for pzzy, a rate of 2000000 micros for hl, and 2.00
        // for jfje.
        const QVariant typed = column == QLatin1String("pzzy") ? QVariant(QStringLiteral("by A"))
                               : column == QLatin1String("hl")
                                   ? QVariant::fromValue(Rate::fromMicros(2000000))
                                   : m("2.00");
        a->setValue(column, typed);
        a->append();
        a->setValue(QStringLiteral("itembm"), QStringLiteral("4001"));
        try {
            // One stale column fails the whole save. rowChanged marks the error as a conflict, and
            // the message names the table.
            a->applyUpdates();
            QFAIL("the save went through");
        } catch (const Error& e) {
            QVERIFY2(e.rowChanged(), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("lines")));
        }
        // Nothing of A's save is written, B's change stays ...
        QCOMPARE(testengine::column(f.conn, rows), stored);
        QVERIFY(!f.conn.inTransaction());
        // ... and what A typed is still there, pending.
        QCOMPARE(a->pendingCount(), 3);
        a->setRecNo(2);
        QCOMPARE(a->rowState(), RowState::Changed);
        QCOMPARE(a->value(column), typed);
    }

    void aRowAnotherDesktopChangedIsRefusedWhenPosted() {
        DbFixture f;
        makeLines(f, 2);
        auto a = f.query(QStringLiteral("select * from lines order by id"), LockType::Optimistic);
        a->open();
        // B writes the same summary through a data set of its own.
        Connection b(f.base() + QStringLiteral("KT"));
        b.open();
        // B's own Query, optimistic, so its post writes at once.
        Query other(&b);
        other.setLockType(LockType::Optimistic);
        other.setSql(QStringLiteral("select * from lines where id = 1"));
        other.open();
        other.setValue(QStringLiteral("pzzy"), QStringLiteral("by B"));
        other.post();
        a->setValue(QStringLiteral("pzzy"), QStringLiteral("by A"));
        try {
            a->post();
            QFAIL("the post went through");
        } catch (const Error& e) {
            QVERIFY(e.rowChanged());
        }
        // The edit stays under way with A's value, while the table keeps B's.
        QCOMPARE(a->state(), EditState::Edit);
        QCOMPARE(a->asString(QStringLiteral("pzzy")), QStringLiteral("by A"));
        QCOMPARE(f.conn.scalar(QStringLiteral("select pzzy from lines where id = 1")).toString(),
                 QStringLiteral("by B"));
        // A table without a key compares every column it read.
        f.conn.exec(testengine::ddl(QStringLiteral("create table nokey (code text, name text)")));
        f.conn.exec(QStringLiteral("insert into nokey values ('a', 'x')"));
        auto n = f.query(QStringLiteral("select * from nokey"), LockType::BatchOptimistic);
        n->open();
        b.exec(QStringLiteral("update nokey set name = 'by B'"));
        // A changes code only, yet name as read is compared too, and B changed it.
        n->setValue(QStringLiteral("code"), QStringLiteral("b"));
        try {
            n->applyUpdates();
            QFAIL("the save went through");
        } catch (const Error& e) {
            QVERIFY(e.rowChanged());
        }
        // 'a' followed by 'by B': nothing of A's change was written.
        QCOMPARE(f.conn.scalar(QStringLiteral("select code || name from nokey")).toString(),
                 QStringLiteral("aby B"));
    }

    // A delete is refused as an update is: B's change since A read the row
    // stays, and the row stays pending in A's list.
    void aDeleteOfARowAnotherDesktopChangedIsRefused_data() {
        QTest::addColumn<int>("lock");
        QTest::addColumn<QString>("byB");
        QTest::addColumn<bool>("refused");
        // Every case runs under both locks; refused tells whether deleting row 2 must fail.
        for (const auto& [name, lock] :
             {std::pair{"batch", LockType::BatchOptimistic}, std::pair{"each row", LockType::Optimistic}}) {
            // Starts a data row named after the lock and the case, with the lock already filled
            // in.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", name, what) << int(lock);
            };
            row("the summary changed") << "update lines set pzzy = 'by B' where id = 2" << true;
            row("the amount changed") << "update lines set jfje = 555 where id = 2" << true;
            row("the rate emptied") << "update lines set hl = null where id = 2" << true;
            // Any change B makes to row 2, in any column or by deleting it, refuses A's delete; a
            // change to row 1 does not. With no B, A edits row 2 first, so the delete compares
            // with A's own write.
            row("the date moved") << "update lines set rq = '2026-03-04 00:00:00' where id = 2" << true;
            row("the row deleted") << "delete from lines where id = 2" << true;
            row("another row changed") << "update lines set pzzy = 'by B' where id = 1" << false;
            row("A wrote the row itself") << "" << false;
        }
    }
    void aDeleteOfARowAnotherDesktopChangedIsRefused() {
        QFETCH(int, lock);
        QFETCH(QString, byB);
        QFETCH(bool, refused);
        DbFixture f;
        makeLines(f, 3);
        // A date and an empty summary compare as read.
        f.conn.exec(QStringLiteral("update lines set rq = '2026-02-03 00:00:00', pzzy = null where id = 2"));
        auto a = f.query(QStringLiteral("select * from lines order by id"), LockType(lock));
        a->open();
        // Only the batch lock needs apply; the optimistic delete writes inside deleteRecord.
        const auto apply = [&] {
            if (LockType(lock) == LockType::BatchOptimistic)
                a->applyUpdates();
        };
        a->setRecNo(2);
        if (byB.isEmpty()) {
            // What A wrote is what A's delete compares with.
            a->setValue(QStringLiteral("pzzy"), QStringLiteral("by A"));
            a->post();
            apply();
        } else {
            Connection b(f.base() + QStringLiteral("KT"));
            b.open();
            b.exec(byB);
        }
        const QString rows =
            QStringLiteral("select id || '/' || coalesce(pzzy, '-') || '/' || jfje from lines order by id");
        const QStringList stored = testengine::column(f.conn, rows);
        try {
            // The refusal throws here under the optimistic lock, and from apply under the batch
            // lock.
            a->deleteRecord();
            apply();
            QVERIFY2(!refused, "the delete went through");
            // The delete went through and row 2 is gone.
            QCOMPARE(f.count(QStringLiteral("lines where id = 2")), 0);
        } catch (const Error& e) {
            QVERIFY2(refused, qPrintable(e.message()));
            QVERIFY2(e.rowChanged(), qPrintable(e.message()));
            QCOMPARE(testengine::column(f.conn, rows), stored);
            // Under the batch lock the refused delete stays as the one pending change.
            if (LockType(lock) == LockType::BatchOptimistic)
                QCOMPARE(a->pendingCount(), 1);
        }
    }

    // The typed reads of a long list see a row as read and a row edited alike.
    void typedReadsOfAnyRowSeeItsEdits() {
        DbFixture f;
        makeLines(f, 3);
        f.conn.exec(QStringLiteral("update lines set rq = '2026-02-03 00:00:00' where id = 2"));
        auto q = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        q->open();
        // Indices are looked up once for the typed reads by row and column.
        const int id = q->fieldIndex(QStringLiteral("id")), code = q->fieldIndex(QStringLiteral("itembm"));
        const int amount = q->fieldIndex(QStringLiteral("jfje")), day = q->fieldIndex(QStringLiteral("rq"));
        q->setRecNo(3);
        q->setValue(QStringLiteral("itembm"), QStringLiteral("edited"));
        q->setValue(QStringLiteral("jfje"), m("7.00"));
        q->append();
        q->setValue(QStringLiteral("id"), 9);
        q->setValue(QStringLiteral("itembm"), QStringLiteral("new"));
        QStringList seen;
        for (int r = 0; r < q->recordCount(); ++r)
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(q->integerAt(r, id))
                        .arg(q->textAt(r, code), q->moneyAt(r, amount).toString(),
                             q->dateAt(r, day).toString(Qt::ISODate));
        // Row 3 shows its edits, and the new row its id 9 with the default 0.00; an unset date
        // reads as empty text.
        QCOMPARE(seen,
                 (QStringList{"1 101 1.01 ", "2 102 2.01 2026-02-03", "3 edited 7.00 ", "9 new 0.00 "}));
        // Reading the money column as an integer throws.
        QVERIFY_THROWS_EXCEPTION(Error, q->integerAt(0, amount));
    }

    void readOnlySetRefusesEdits() {
        DbFixture f;
        makeLines(f, 1);
        // Opened without a lock type, the query refuses setValue, append and deleteRecord.
        auto q = f.query(QStringLiteral("select * from lines"));
        q->open();
        QVERIFY_THROWS_EXCEPTION(Error, q->setValue(QStringLiteral("pzzy"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(Error, q->append());
        QVERIFY_THROWS_EXCEPTION(Error, q->deleteRecord());
    }

    // --- in-memory row set --------------------------------------------------------------
    void emptyStatementGivesAnInMemoryRowSet() {
        DbFixture f;
        makeLines(f, 2);
        // where 1=2 reads no rows but still yields the fields and their kinds, so the set can be
        // filled in memory.
        auto q = f.query(QStringLiteral("select * from lines where 1=2"), LockType::BatchOptimistic);
        q->open();
        QVERIFY(q->isEmpty());
        // Fields come in table order.
        QCOMPARE(q->fieldNames(), (QStringList{"id", "itembm", "pzzy", "jfje", "hl", "rq"}));
        QCOMPARE(q->field(q->fieldIndex(QStringLiteral("jfje"))).kind, Kind::Money);
        QElapsedTimer timer;
        timer.start();
        // Controls are disabled across the loop so no notice goes out per row; they come back
        // after the last post.
        q->disableControls();
        for (int i = 0; i < 100000; ++i) {
            q->append();
            // By index: 0 is id, 1 is itembm and 3 is jfje.
            q->setValue(0, i);
            q->setValue(1, QStringLiteral("c%1").arg(i % 7));
            q->setValue(3, QVariant::fromValue(Money::fromCents(i)));
        }
        q->post();
        q->enableControls();
        const qint64 ms = timer.elapsed();
        qInfo("100000 appended rows: %lld ms", ms);
        // A guard against appends that grow quadratically, not a timing: the
        // machine may be busy, so the bound is far above the usual figure.
        QVERIFY2(ms < 10000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(q->recordCount(), 100000);
        // jfje holds i cents, so >= 999.00 means i >= 99900.
        q->setFilter(QStringLiteral("itembm = 'c3' and jfje >= 999.00"));
        q->setFiltered(true);
        // 99900 leaves 3 after dividing by 7, so the matches step by 7 from 99900 to 99998, which
        // gives 15.
        QCOMPARE(q->recordCount(), 15); // i % 7 == 3 among 99900..99999
        q->setFiltered(false);
        QCOMPARE(q->recordCount(), 100000);
        // The rows were only batch-pending and never applied.
        QCOMPARE(f.count(QStringLiteral("lines")), 2); // never written
    }

    // Rows made elsewhere are shown as they are: typed, an amount never set
    // is empty (no column default), and nothing of them is ever written,
    // even on a query whose statement names a table and whose lock writes.
    void rowsMadeElsewhereAreNeverWritten() {
        DbFixture f;
        makeLines(f, 2);
        RowSet made;
        // Three fields, text then two money. The first row has both amounts null; the second has
        // ye at 250 cents.
        made.setFields({textField(QStringLiteral("itembm")), moneyField(QStringLiteral("jfje")),
                        moneyField(QStringLiteral("ye"))});
        made.appendRow({QStringLiteral("9001"), QVariant(), QVariant()});
        made.appendRow({QStringLiteral("9002"), QVariant(), QVariant::fromValue(Money::fromCents(250))});
        for (const LockType lock : {LockType::ReadOnly, LockType::Optimistic, LockType::BatchOptimistic}) {
            auto q = f.query(QStringLiteral("select itembm, jfje, jfje as ye from lines"), lock);
            // A fresh RowSet each pass, since open takes it by move.
            RowSet rows;
            rows.setFields(made.fields());
            for (int r = 0; r < made.rowCount(); ++r)
                rows.appendRow({made.value(r, 0), made.value(r, 1), made.value(r, 2)});
            // Opening with a RowSet shows those rows instead of running the statement.
            q->open(std::move(rows));
            QCOMPARE(q->fieldNames(), (QStringList{"itembm", "jfje", "ye"}));
            QCOMPARE(q->field(2).kind, Kind::Money);
            QCOMPARE(q->recordCount(), 2);
            // A money field never set stays null; no column default is filled in.
            QVERIFY(q->isNull(QStringLiteral("jfje")));
            QCOMPARE(q->value(QStringLiteral("jfje")), QVariant());
            q->next();
            QCOMPARE(q->asMoney(QStringLiteral("ye")), Money::fromCents(250));
            QCOMPARE(q->moneyAt(1, 2), Money::fromCents(250));
            if (lock == LockType::ReadOnly) {
                QVERIFY_THROWS_EXCEPTION(Error, q->setValue(QStringLiteral("itembm"), QStringLiteral("x")));
                QVERIFY_THROWS_EXCEPTION(Error, q->applyUpdates());
            } else if (lock == LockType::Optimistic) {
                q->setValue(QStringLiteral("itembm"), QStringLiteral("x"));
                // Under the optimistic lock the post fails at once.
                QVERIFY_THROWS_EXCEPTION(Error, q->post());
            } else {
                q->setValue(QStringLiteral("itembm"), QStringLiteral("x"));
                q->append();
                q->setValue(QStringLiteral("itembm"), QStringLiteral("9003"));
                q->post();
                q->first();
                q->deleteRecord();
                // 2 made + 1 new - 1 deleted leaves 2 rows, all in memory; applyUpdates then
                // throws.
                QCOMPARE(q->recordCount(), 2);
                QVERIFY_THROWS_EXCEPTION(Error, q->applyUpdates());
            }
            // Checked after each lock: the table keeps its 2 rows, and neither 'x' nor '9003'
            // appears.
            QCOMPARE(f.count(QStringLiteral("lines")), 2);
            QCOMPARE(f.conn.scalar(QStringLiteral("select count(*) from lines where itembm in ('x', '9003')"))
                         .toInt(),
                     0);
        }
    }

    void sortOrdersCachedRows() {
        DbFixture f;
        makeLines(f, 4);
        auto q = f.query(QStringLiteral("select * from lines"), LockType::BatchOptimistic);
        q->open();
        // recNo 2 is id 2.
        q->setRecNo(2);
        q->setSort(QStringLiteral("jfje desc"));
        // jfje grows with id (i*100+1 cents), so desc gives 4, 3, 2, 1.
        QCOMPARE(column(*q, QStringLiteral("id")), (QStringList{"4", "3", "2", "1"}));
        QCOMPARE(q->asInt(QStringLiteral("id")), 2); // cursor stays on its row
        // An empty sort restores the order as read.
        q->setSort(QString());
        QCOMPARE(column(*q, QStringLiteral("id")), (QStringList{"1", "2", "3", "4"}));
        // An unknown sort field throws.
        QVERIFY_THROWS_EXCEPTION(Error, q->setSort(QStringLiteral("nosuch")));
    }

    // --- locate and filter --------------------------------------------------------------
    void locate_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("expectedId"); // 0: not found

        QTest::newRow("integer key") << "id" << QVariantList{3} << false << false << 3;
        QTest::newRow("integer as text") << "id" << QVariantList{QStringLiteral("4")} << false << false << 4;
        QTest::newRow("code") << "itembm" << QVariantList{QStringLiteral("1002")} << false << false << 2;
        // Several fields are named with ';' and take one value each, in order.
        QTest::newRow("two fields") << "itembm;name"
                                    << QVariantList{QStringLiteral("1002"), QStringLiteral("Bank")} << false
                                    << false << 2;
        QTest::newRow("two fields, one differs")
            << "itembm;name" << QVariantList{QStringLiteral("1002"), QStringLiteral("Cash")} << false << false
            << 0;
        QTest::newRow("case differs")
            << "name" << QVariantList{QStringLiteral("bank")} << false << false << 0;
        QTest::newRow("case ignored") << "name" << QVariantList{QStringLiteral("bank")} << true << false << 2;
        QTest::newRow("partial key") << "itembm" << QVariantList{QStringLiteral("1003")} << false << true
                                     << 3;
        // The cursor stands on id 6, whose '2002' also starts with 20, yet id 5 is found: the
        // search runs from the first row.
        QTest::newRow("partial prefix")
            << "itembm" << QVariantList{QStringLiteral("20")} << false << true << 5;
        QTest::newRow("partial, case ignored")
            << "name" << QVariantList{QStringLiteral("PET")} << true << true << 4;
        // Without partial, the value must match the whole field.
        QTest::newRow("whole key is not partial")
            << "itembm" << QVariantList{QStringLiteral("20")} << false << false << 0;
        // je is Money, so 3.00 matches 300 cents, and the typed "3" parses to the same amount.
        QTest::newRow("amount") << "je" << QVariantList{m("3.00")} << false << false << 3;
        QTest::newRow("amount typed") << "je" << QVariantList{QStringLiteral("3")} << false << false << 3;
        // A null value finds the row whose name is null.
        QTest::newRow("null") << "name" << QVariantList{QVariant()} << false << false << 6;
        QTest::newRow("missing") << "itembm" << QVariantList{QStringLiteral("9")} << false << false << 0;
    }
    void locate() {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, partial);
        QFETCH(int, expectedId);
        auto q = openAccounts();
        // The cursor starts on id 6, so a cursor that did not move shows as 6.
        q->setRecNo(6);
        const bool found = q->locate(fields, values, LocateOptions{caseInsensitive, partial});
        QCOMPARE(found, expectedId != 0);
        QCOMPARE(q->asInt(QStringLiteral("id")), expectedId ? expectedId : 6); // unmoved when not found
    }

    void filter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("equals") << "id = 1" << QStringList{"1"};
        QTest::newRow("greater") << "id > 3" << QStringList{"4", "5", "6"};
        QTest::newRow("text") << "name = 'Bank'" << QStringList{"2"};
        QTest::newRow("quote in text") << "name = 'O''Neil'" << QStringList{"5"};
        QTest::newRow("and") << "id > 1 and id <= 3" << QStringList{"2", "3"};
        // je >= 3.5 keeps 400, 500 and 600 cents.
        QTest::newRow("amount") << "je >= 3.5" << QStringList{"4", "5", "6"};
        QTest::newRow("negative amount") << "je > -1" << QStringList{"1", "2", "3", "4", "5", "6"};
        // Id 6's null name fails <> as well, leaving ids 2 to 5.
        QTest::newRow("null matches no comparison") << "name <> 'Cash'" << QStringList{"2", "3", "4", "5"};
        QTest::newRow("case of keywords") << "ID = 2 AND NAME = 'Bank'" << QStringList{"2"};
        QTest::newRow("empty text shows all") << "" << QStringList{"1", "2", "3", "4", "5", "6"};
    }
    void filter() {
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        auto q = openAccounts();
        q->setFilter(filter);
        q->setFiltered(true);
        QCOMPARE(column(*q, QStringLiteral("id")), ids);
        q->setFiltered(false);
        // Lifting the filter shows all 6 rows again.
        QCOMPARE(q->recordCount(), 6); // no row lost
    }

    void badFilterTextIsRefused_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unknown field") << "nosuch = 1";
        QTest::newRow("sql") << "id = 1; drop table t";
        QTest::newRow("open text") << "name = 'abc";
        QTest::newRow("no value") << "id =";
        QTest::newRow("bad amount") << "je = 'abc'";
        QTest::newRow("only and joins") << "id = 1 or id = 2";
    }
    void badFilterTextIsRefused() {
        QFETCH(QString, filter);
        auto q = openAccounts();
        // id > 4 leaves ids 5 and 6.
        q->setFilter(QStringLiteral("id > 4"));
        q->setFiltered(true);
        // setFilter throws on bad text itself, before any setFiltered.
        QVERIFY_THROWS_EXCEPTION(Error, q->setFilter(filter));
        QCOMPARE(q->recordCount(), 2); // the previous filter still holds
    }

    void filterKeepsEditsAndPendingRows() {
        // Nothing is applied, so the shared database stays as made.
        auto q = openAccounts();
        q->setFilter(QStringLiteral("id <= 2"));
        q->setFiltered(true);
        q->first();
        q->setValue(QStringLiteral("name"), QStringLiteral("edited"));
        // An edit made under a filter stays with its row once the filter is lifted.
        q->setFiltered(false);
        QVERIFY(q->locate(QStringLiteral("id"), 1));
        QCOMPARE(q->asString(QStringLiteral("name")), QStringLiteral("edited"));
        QCOMPARE(q->rowState(), RowState::Changed);
    }

    // --- lookup, calculated fields and events ------------------------------------------
    void lookupAndCalculatedFields() {
        DbFixture f;
        makeLines(f, 3);
        f.conn.exec(
            testengine::ddl(QStringLiteral("create table names (code text primary key, title text)")));
        f.conn.exec(QStringLiteral("insert into names values ('101', '现金'), ('102', '银行存款')"));
        auto names = f.query(QStringLiteral("select * from names"));
        names->open();
        auto q = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        // title is looked up in names: itembm is matched with code, and title is taken.
        q->addLookupField(QStringLiteral("title"), QStringLiteral("itembm"), names.get(),
                          QStringLiteral("code"), QStringLiteral("title"));
        // double_je is computed from jfje for each row asked for, with the kind Money.
        q->addCalculatedField(
            QStringLiteral("double_je"),
            [](const Query& row) { return QVariant::fromValue(row.asMoney(QStringLiteral("jfje")) * 2); },
            Kind::Money);
        int opened = 0, inserted = 0;
        q->afterOpen = [&](Query&) { ++opened; };
        q->afterInsert = [&](Query& s) {
            ++inserted;
            s.setValue(QStringLiteral("jfje"), m("0.50")); // a default for new lines
        };
        q->open();
        QCOMPARE(opened, 1);
        QCOMPARE(q->asString(QStringLiteral("title")), QStringLiteral("现金"));
        // 1.01 × 2 = 2.02.
        QCOMPARE(q->asMoney(QStringLiteral("double_je")), yuan("2.02"));
        q->next();
        QCOMPARE(q->asString(QStringLiteral("title")), QStringLiteral("银行存款"));
        q->next();
        // Row 3's itembm '103' has no entry in names.
        QVERIFY(q->isNull(QStringLiteral("title")));
        // Calculated values of another row without moving there.
        QCOMPARE(q->valueAt(0, q->fieldIndex(QStringLiteral("double_je"))).value<Money>(), yuan("2.02"));
        QVERIFY_THROWS_EXCEPTION(Error, q->setValue(QStringLiteral("title"), QStringLiteral("x")));
        q->append();
        QCOMPARE(inserted, 1);
        // afterInsert's 0.50, doubled, is 1.00.
        QCOMPARE(q->asMoney(QStringLiteral("double_je")), yuan("1.00"));
        q->setFilter(QStringLiteral("double_je > 3.00"));
        q->setFiltered(true);
        // The doubles are 2.02, 4.02, 6.02 and the new row's 1.00; only ids 2 and 3 are above
        // 3.00.
        QCOMPARE(column(*q, QStringLiteral("id")), (QStringList{"2", "3"}));
        q->setFiltered(false);
        q->first();
        names.reset(); // the dictionary window closed
        // With the names query destroyed, the lookup yields null.
        QVERIFY(q->isNull(QStringLiteral("title")));
    }

    // --- XML and blobs --------------------------------------------------------------------
    void xmlRoundTripKeepsValuesKindsAndStates() {
        DbFixture f;
        makeLines(f, 3);
        f.conn.exec(testengine::ddl(QStringLiteral("alter table lines add column pic blob")));
        auto q = f.query(QStringLiteral("select * from lines order by id"), LockType::BatchOptimistic);
        q->open();
        q->first();
        // Text with markup characters, a newline, a tab and a control character; bytes with 0 and
        // 0xff; a leap-day date.
        q->setValue(QStringLiteral("pzzy"), QStringLiteral("<a & 'b'>\n第二行\t\x01"));
        q->setValue(QStringLiteral("pic"), QByteArray("\0\1\2\xff", 4));
        q->setValue(QStringLiteral("rq"), QDateTime(QDate(2024, 2, 29), QTime(13, 45)));
        q->next();
        q->deleteRecord();
        q->append();
        q->setValue(QStringLiteral("itembm"), QStringLiteral("4001"));
        q->setValue(QStringLiteral("jfje"), m("-0.07"));
        q->post();
        const QString path = f.dir.filePath(QStringLiteral("set.xml"));
        // Saves the fields, kinds, values and row states, pending changes included.
        q->saveToXml(path);

        // An empty statement: the loaded set takes everything from the file.
        auto loaded = f.query(QString(), LockType::BatchOptimistic);
        loaded->loadFromXml(path);
        QCOMPARE(loaded->fieldNames(), q->fieldNames());
        QCOMPARE(loaded->field(loaded->fieldIndex(QStringLiteral("jfje"))).kind, Kind::Money);
        QCOMPARE(loaded->field(loaded->fieldIndex(QStringLiteral("hl"))).kind, Kind::Rate);
        QCOMPARE(loaded->recordCount(), q->recordCount());
        // Row 1 changed, row 2 deleted and one new row.
        QCOMPARE(loaded->pendingCount(), 3);
        for (int r = 0; r < q->recordCount(); ++r) {
            QCOMPARE(loaded->rowStateAt(r), q->rowStateAt(r));
            for (int c = 0; c < q->fieldCount(); ++c)
                QVERIFY2(valuesEqualForTest(loaded->valueAt(r, c), q->valueAt(r, c)),
                         qPrintable(QStringLiteral("row %1 field %2").arg(r).arg(q->fieldName(c))));
        }
        // The loaded set still knows its table and writes what was pending.
        loaded->applyUpdates();
        QCOMPARE(f.count(QStringLiteral("lines")), 3);
        QCOMPARE(f.conn.scalar(QStringLiteral("select jfje from lines where itembm = '4001'")).toLongLong(),
                 -7);
        auto back = f.query(QStringLiteral("select * from lines where id = 1"));
        back->open();
        QCOMPARE(back->asBytes(QStringLiteral("pic")), QByteArray("\0\1\2\xff", 4));
        QCOMPARE(back->asDateTime(QStringLiteral("rq")), QDateTime(QDate(2024, 2, 29), QTime(13, 45)));
        QCOMPARE(back->asString(QStringLiteral("pzzy")), QStringLiteral("<a & 'b'>\n第二行\t\x01"));

        QFile junk(f.dir.filePath(QStringLiteral("junk.xml")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("<other/>");
        junk.close();
        // A file of another shape is refused, and the loaded set is kept.
        QVERIFY_THROWS_EXCEPTION(Error, loaded->loadFromXml(junk.fileName()));
        QCOMPARE(loaded->recordCount(), 3); // the set is kept when the file is refused
    }

    void blobRoundTrip() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral(
            "create table report (form text, id integer, report blob, primary key (form, id))")));
        QByteArray data;
        // 70000 bytes; 31 is odd, so i*31 % 256 runs through all 256 byte values, zero included.
        for (int i = 0; i < 70000; ++i)
            data.append(char(i * 31 % 256));
        auto q =
            f.query(QStringLiteral("select * from report where form = :form"), LockType::BatchOptimistic);
        // The form parameter also selects the rows read back after reopening.
        q->setParam(QStringLiteral("form"), QStringLiteral("mxz"));
        q->open();
        q->append();
        q->setValue(QStringLiteral("form"), QStringLiteral("mxz"));
        q->setValue(QStringLiteral("id"), 1);
        q->setValue(QStringLiteral("report"), data);
        q->applyUpdates();
        // Closing and reopening reads the blob from the table, not from memory.
        q->close();
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->asBytes(QStringLiteral("report")), data);
    }

private:
    static bool valuesEqualForTest(const QVariant& a, const QVariant& b) {
        // Null equals only null. Money and Rate must match in type as well as value, bytes compare
        // raw, and anything else compares by its plain text.
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull();
        if (a.typeId() == qMetaTypeId<Money>() || b.typeId() == qMetaTypeId<Money>())
            return a.typeId() == b.typeId() && a.value<Money>() == b.value<Money>();
        if (a.typeId() == qMetaTypeId<Rate>() || b.typeId() == qMetaTypeId<Rate>())
            return a.typeId() == b.typeId() && a.value<Rate>() == b.value<Rate>();
        if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
            return a.toByteArray() == b.toByteArray();
        return plainText(a) == plainText(b);
    }

    // id, itembm, name, je: six rows, one with a null name.
    static void makeAccounts(DbFixture& f) {
        f.conn.kinds().set(QStringLiteral("je"), Kind::Money);
        f.conn.exec(testengine::ddl(
            QStringLiteral("create table acc (id integer primary key, itembm text, name text, je integer)")));
        // Six rows: itembm 1001 to 1004, 2001 and 2002; je 1.00 to 6.00 by id; id 6 has a null
        // name.
        f.conn.exec(
            QStringLiteral("insert into acc values (1, '1001', 'Cash', 100), (2, '1002', 'Bank', 200), "
                           "(3, '1003', 'Stock', 300), (4, '1004', 'Petty', 400), "
                           "(5, '2001', 'O''Neil', 500), (6, '2002', null, 600)"));
    }
    std::unique_ptr<Query> openAccounts() {
        // A new query on the shared database for each caller, batch-optimistic so edits never
        // reach the table unless applied.
        auto q = m_shared->query(QStringLiteral("select * from acc order by id"), LockType::BatchOptimistic);
        q->open();
        return q;
    }

    // The shared fixture for the locate and filter tests, alive from initTestCase to
    // cleanupTestCase.
    std::unique_ptr<DbFixture> m_shared;
};

// Runs the tests under a QCoreApplication, whose event loop qWaitFor turns while batches arrive.
QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
