// The statement pieces outside a data set: a statement prepared once and run
// for many rows, and the forward-only reader that reads columns by position.

#include "platform/db/postgres_rows.h"
#include "platform/db/prefixrange.h"
#include "platform/db/statement.h"
#include "tests/platform/db/db_fixture.h"

#include <QSet>

#include <optional>

using namespace db;

namespace {

Money yuan(const char* text) {
    return *Money::parse(text);
}

// Lines with a code, a text, an amount, a rate and a date, the kinds the
// rules read; the amount and the rate are stored as integers.
void makeLines(DbFixture& f) {
    f.conn.exec(testengine::ddl(
        QStringLiteral("create table lines (id integer primary key, itembm varchar(20) not null, "
                       "pzzy varchar(100), jfje integer, hl integer, rq datetime)")));
}

} // namespace

class TestStatement : public QObject {
    Q_OBJECT
private slots:
    // Money and Rate go in as the integers they are stored as; the reader
    // gives them back by position, an empty amount as zero or as empty.
    void valuesGoInAsStoredAndComeOutByPosition() {
        DbFixture f;
        makeLines(f);
        PreparedStatement insert(f.conn,
                                 QStringLiteral("insert into lines (itembm, pzzy, jfje, hl, rq) values "
                                                "(:itembm, :pzzy, :jfje, :hl, :rq)"));
        QCOMPARE(insert.run({QStringLiteral("1001"), QStringLiteral("收款"),
                             QVariant::fromValue(yuan("98765432109876.54")),
                             QVariant::fromValue(*Rate::parse("7.123456")), QDate(2026, 2, 5)}),
                 1);
        QCOMPARE(insert.run({QStringLiteral("1002"), QVariant(), QVariant(), QVariant(), QVariant()}), 1);
        QCOMPARE(f.conn.scalar(QStringLiteral("select jfje from lines where itembm = '1001'")).toLongLong(),
                 9876543210987654LL);
        QCOMPARE(f.conn.scalar(QStringLiteral("select hl from lines where itembm = '1001'")).toLongLong(),
                 7123456LL);

        Reader r(f.conn, QStringLiteral("select itembm, pzzy, jfje, hl, rq from lines order by itembm"));
        QVERIFY(r.next());
        QCOMPARE(r.text(0), QStringLiteral("1001"));
        QCOMPARE(r.text(1), QStringLiteral("收款"));
        QCOMPARE(r.money(2), yuan("98765432109876.54"));
        QCOMPARE(r.rate(3), Rate::parse("7.123456"));
        QCOMPARE(r.dateTime(4).date(), QDate(2026, 2, 5));
        QCOMPARE(r.dateTime(4).time(), QTime(0, 0));
        QVERIFY(r.next());
        QVERIFY(r.text(1).isNull());
        QVERIFY(r.isNull(2));
        QCOMPARE(r.money(2), Money());
        QVERIFY(!r.moneyOrEmpty(2));
        QVERIFY(!r.rate(3));
        QVERIFY(!r.dateTime(4).isValid());
        QVERIFY(!r.next());
    }

    // One statement prepared once serves many rows and says how many each
    // run touched; the reader hands over every row once, in order.
    void oneStatementServesManyRows() {
        DbFixture f;
        makeLines(f);
        {
            Transaction tx(f.conn);
            PreparedStatement insert(f.conn,
                                     QStringLiteral("insert into lines (itembm, jfje) values (?, ?)"));
            for (int i = 0; i < 2000; ++i)
                insert.run({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                            QVariant::fromValue(Money::fromCents(i))});
            tx.commit();
        }
        PreparedStatement add(f.conn, QStringLiteral("update lines set jfje = jfje + ? where itembm >= ?"));
        QCOMPARE(add.run({QVariant::fromValue(yuan("1.00")), QStringLiteral("1990")}), 10);
        QCOMPARE(add.run({QVariant::fromValue(yuan("1.00")), QStringLiteral("9999")}), 0);

        Reader r(f.conn, QStringLiteral("select itembm, jfje from lines where itembm >= ? order by itembm"),
                 {QStringLiteral("1000")});
        int rows = 0;
        qint64 cents = 0;
        QString last;
        while (r.next()) {
            QVERIFY(r.text(0) > last);
            last = r.text(0);
            cents += r.money(1).cents();
            ++rows;
        }
        QCOMPARE(rows, 1000);
        QCOMPARE(cents, qint64(1000 + 1999) * 1000 / 2 + 10 * 100);
    }

    // Inside a transaction (where a server reads through a cursor of it) a
    // reader gives what it gives outside one: every kind of column, nulls,
    // sums, a "?" inside quoted text left alone, a time of day to the
    // millisecond.
    void readsTheSameInsideATransaction_data() {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside") << false;
        QTest::newRow("inside a read snapshot") << true;
    }
    void readsTheSameInsideATransaction() {
        QFETCH(bool, inTransaction);
        DbFixture f;
        makeLines(f);
        f.conn.exec(QStringLiteral("insert into lines (itembm, pzzy, jfje, hl, rq) values "
                                   "('1001', '现金 ?', -12345, 6500000, '2026-02-05 13:45:30.250'), "
                                   "('1002', null, 98765432109876, null, '2026-02-06 00:00:00'), "
                                   "('1003', '', 0, 0, null)"));
        std::optional<ReadSnapshot> snapshot;
        if (inTransaction)
            snapshot.emplace(f.conn);
        Reader r(f.conn,
                 QStringLiteral("select itembm, pzzy, jfje, hl, rq, '?' as mark from lines where itembm <> ? "
                                "order by itembm"),
                 {QStringLiteral("9999")});
        QVERIFY(r.next());
        QCOMPARE(r.text(0), QStringLiteral("1001"));
        QCOMPARE(r.text(1), QStringLiteral("现金 ?"));
        QCOMPARE(r.money(2), yuan("-123.45"));
        QCOMPARE(r.integer64(2), -12345LL);
        QCOMPARE(r.integer(2), -12345);
        QCOMPARE(r.rate(3), Rate::parse("6.5"));
        QCOMPARE(r.dateTime(4).date(), QDate(2026, 2, 5));
        QCOMPARE(r.dateTime(4).time(), QTime(13, 45, 30, 250));
        QCOMPARE(r.text(5), QStringLiteral("?"));
        // Given the text it holds, a reader of its own rows (the embedded
        // engine's, a server's cursor) gives back that very string, also
        // beyond plain ASCII; any other text is read as it is.
        const QString code = QString::fromUtf8("1001"), summary = QString::fromUtf8("现金 ?");
        const QString other = QString::fromUtf8("现金 !"), longer = QString::fromUtf8("现金 ??");
        const bool ownRows = inTransaction || f.conn.engine().runsInProcess();
        QCOMPARE(r.text(0, code).isSharedWith(code), ownRows);
        QCOMPARE(r.text(1, summary).isSharedWith(summary), ownRows);
        QCOMPARE(r.text(1, summary), summary);
        for (const QString& differs : {other, longer, QString()}) {
            QCOMPARE(r.text(1, differs), QStringLiteral("现金 ?"));
            QVERIFY(!r.text(1, differs).isSharedWith(differs));
        }
        // The bytes of a text, for a look-up.
        QCOMPARE(r.utf8(1), QByteArrayView("现金 ?"));
        QCOMPARE(r.utf8(0), QByteArrayView("1001"));
        QVERIFY(r.next());
        QVERIFY(r.isNull(1));
        QVERIFY(r.utf8(1).isEmpty());
        QVERIFY(r.text(1).isNull());
        QVERIFY(r.value(1).isNull());
        QCOMPARE(r.money(2), yuan("987654321098.76"));
        QVERIFY(!r.rate(3));
        QCOMPARE(r.dateTime(4), QDateTime(QDate(2026, 2, 6), QTime(0, 0), Qt::UTC));
        QVERIFY(r.next());
        QVERIFY(!r.isNull(1));
        QCOMPARE(r.text(1), QString(""));
        QVERIFY(!r.text(1).isNull());
        QCOMPARE(r.moneyOrEmpty(2), std::optional<Money>(Money()));
        QVERIFY(!r.dateTime(4).isValid());
        QVERIFY(!r.next());
        QVERIFY(!r.next());

        // Sums and counts, whatever type the engine gives them.
        Reader sums(f.conn, QStringLiteral("select count(*), sum(jfje), sum(hl), max(itembm) from lines"));
        QVERIFY(sums.next());
        QCOMPARE(sums.integer(0), 3);
        QCOMPARE(sums.money(1), yuan("987654321098.76") + yuan("-123.45"));
        QCOMPARE(sums.rate(2), Rate::parse("6.5"));
        QCOMPARE(sums.text(3), QStringLiteral("1003"));
        QVERIFY(!sums.next());
        Reader none(f.conn, QStringLiteral("select sum(jfje) from lines where itembm = 'none'"));
        QVERIFY(none.next());
        QVERIFY(none.isNull(0));
        QCOMPARE(none.money(0), Money());
    }

    // A statement that writes and returns rows is read like a select, inside
    // a transaction and outside one: every row it changed once, with its
    // values as written; the write is the transaction's, taken back with it,
    // and a refused statement throws.
    void returnedRowsAreReadOnce_data() {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside") << false;
        QTest::newRow("inside a transaction") << true;
    }
    void returnedRowsAreReadOnce() {
        QFETCH(bool, inTransaction);
        DbFixture f;
        makeLines(f);
        {
            BatchInsert rows(f.conn, QStringLiteral("insert into lines (itembm, pzzy, jfje)"), 3);
            for (int i = 0; i < 3000; ++i)
                rows.add({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                          i % 3 ? QVariant(QStringLiteral("行")) : QVariant(),
                          QVariant::fromValue(Money::fromCents(i))});
            QCOMPARE(rows.finish(), 3000);
        }
        std::optional<Transaction> tx;
        if (inTransaction)
            tx.emplace(f.conn);
        const QString update = QStringLiteral(
            "update lines set jfje = jfje + :add where itembm >= :from returning itembm, pzzy, jfje");
        {
            Reader r(f.conn, update, {QVariant::fromValue(yuan("1.00")), QStringLiteral("1000")},
                     Reader::Rows::Returned);
            QSet<QString> seen;
            qint64 cents = 0;
            int empty = 0;
            while (r.next()) {
                seen.insert(r.text(0));
                cents += r.money(2).cents();
                empty += r.text(1).isNull() ? 1 : 0;
            }
            QCOMPARE(seen.size(), 2000);
            QVERIFY(seen.contains(QStringLiteral("1000")) && seen.contains(QStringLiteral("2999")));
            QCOMPARE(cents, qint64(1000 + 2999) * 2000 / 2 + 2000 * 100);
            QCOMPARE(empty, 666);
        }
        QCOMPARE(f.conn.scalar(QStringLiteral("select sum(jfje) from lines")).toLongLong(),
                 qint64(2999) * 3000 / 2 + 2000 * 100);
        QVERIFY_THROWS_EXCEPTION(Error, Reader(f.conn, QStringLiteral("update nowhere set a = 1 returning a"),
                                               {}, Reader::Rows::Returned));
        if (!inTransaction)
            return;
        tx.reset();
        QCOMPARE(f.conn.scalar(QStringLiteral("select sum(jfje) from lines")).toLongLong(),
                 qint64(2999) * 3000 / 2);
    }

    // A long read inside a transaction comes in parts; between two rows the
    // connection takes other statements, reads and writes, and the read goes
    // on where it was.
    void otherStatementsRunWhileALongReadIsOpen() {
        DbFixture f;
        makeLines(f);
        f.conn.exec(testengine::ddl(QStringLiteral("create table marks (n integer)")));
        f.conn.exec(QStringLiteral("insert into marks (n) values (0)"));
        {
            Transaction tx(f.conn);
            PreparedStatement insert(f.conn,
                                     QStringLiteral("insert into lines (itembm, jfje) values (?, ?)"));
            for (int i = 0; i < 20000; ++i)
                insert.run({QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), i});
            tx.commit();
        }
        Transaction tx(f.conn);
        Reader r(f.conn, QStringLiteral("select itembm, jfje from lines order by itembm"));
        int rows = 0;
        qint64 sum = 0;
        while (r.next()) {
            QCOMPARE(r.text(0), QStringLiteral("%1").arg(rows, 5, 10, QLatin1Char('0')));
            sum += r.integer64(1);
            if (++rows % 3000 == 0) {
                f.conn.exec(QStringLiteral("update marks set n = n + 1"));
                Reader inner(f.conn, QStringLiteral("select n from marks where n > ?"), {0});
                QVERIFY(inner.next());
                QCOMPARE(inner.integer(0), rows / 3000);
            }
        }
        QCOMPARE(rows, 20000);
        QCOMPARE(sum, qint64(19999) * 20000 / 2);
        tx.commit();
        QCOMPARE(f.conn.scalar(QStringLiteral("select n from marks")).toInt(), 6);
    }

    // A read left before its last row takes nothing with it: not when the
    // transaction goes on, not when a savepoint it began in was rolled back,
    // not when it outlives its transaction.
    void aReadLeftBeforeItsLastRowSpoilsNothing() {
        DbFixture f;
        makeLines(f);
        {
            Transaction tx(f.conn);
            PreparedStatement insert(f.conn, QStringLiteral("insert into lines (itembm) values (?)"));
            for (int i = 0; i < 3000; ++i)
                insert.run({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))});
            tx.commit();
        }
        {
            Transaction outer(f.conn);
            {
                Reader r(f.conn, QStringLiteral("select itembm from lines order by itembm"));
                QVERIFY(r.next());
            }
            std::optional<Reader> left;
            {
                Transaction inner(f.conn);
                left.emplace(f.conn, QStringLiteral("select itembm from lines order by itembm"));
                QVERIFY(left->next());
                inner.rollback();
            }
            left.reset();
            f.conn.exec(QStringLiteral("insert into lines (itembm) values ('kept')"));
            outer.commit();
        }
        QCOMPARE(f.count(QStringLiteral("lines")), 3001);
        std::optional<Reader> outlived;
        {
            const ReadSnapshot snapshot(f.conn);
            outlived.emplace(f.conn, QStringLiteral("select itembm from lines order by itembm"));
            QVERIFY(outlived->next());
        }
        {
            Transaction tx(f.conn);
            outlived.reset();
            f.conn.exec(QStringLiteral("delete from lines where itembm = 'kept'"));
            tx.commit();
        }
        QCOMPARE(f.count(QStringLiteral("lines")), 3000);
    }

    // The server's whole numbers read by hand read as Qt reads them, and
    // what the hand does not read is Qt's.
    void wholeNumbersReadAsQtReadsThem() {
        for (const char* text : {"0",
                                 "7",
                                 "-12345",
                                 "123456789012345678",
                                 "-123456789012345678",
                                 "1234567890123456789",
                                 "9223372036854775807",
                                 "-9223372036854775808",
                                 "9223372036854775808",
                                 "00042",
                                 "-0",
                                 "+5",
                                 " 12",
                                 "12 ",
                                 "12.50",
                                 "1e3",
                                 "",
                                 "-",
                                 "--1",
                                 "12a"}) {
            bool ok = false, qtOk = false;
            const qint64 n = PostgresRows::wholeNumber(QByteArrayView(text), &ok);
            const qint64 qt = QByteArrayView(text).toLongLong(&qtOk);
            QVERIFY2(ok == qtOk && n == qt, text);
        }
    }

    // A statement the engine refuses raises db::Error naming it, when it is
    // prepared or when it runs.
    void refusedStatementsThrow() {
        DbFixture f;
        makeLines(f);
        QVERIFY_THROWS_EXCEPTION(Error, Reader(f.conn, QStringLiteral("select nosuch from lines")));
        {
            const ReadSnapshot snapshot(f.conn);
            try {
                Reader r(f.conn, QStringLiteral("select nosuch from lines where itembm = ?"), {1});
                QFAIL("a column that is not there was read");
            } catch (const Error& e) {
                QVERIFY(e.message().contains(QStringLiteral("select nosuch from lines")));
            }
        }
        QVERIFY_THROWS_EXCEPTION(Error, PreparedStatement(f.conn, QStringLiteral("update nosuch set a = 1")));
        PreparedStatement insert(f.conn, QStringLiteral("insert into lines (itembm) values (?)"));
        try {
            insert.run({QVariant()});
            QFAIL("a null code was stored");
        } catch (const Error& e) {
            QVERIFY(e.message().contains(QStringLiteral("insert into lines")));
        }
    }

    // A code and the codes under it: the range reads exactly the texts that
    // begin with the prefix, through a statement and through a data set, and
    // agrees with the C++ test; "%" and "_" in a code mean themselves.
    void aPrefixRangeHoldsTheCodesUnderACode() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table codes (bm varchar(20) not null)")));
        const QStringList codes{QStringLiteral("1"),      QStringLiteral("10"),   QStringLiteral("1001"),
                                QStringLiteral("100101"), QStringLiteral("1002"), QStringLiteral("101"),
                                QStringLiteral("1%"),     QStringLiteral("1_1"),  QStringLiteral("11"),
                                QStringLiteral("2"),      QStringLiteral("部门"), QStringLiteral("部门01")};
        for (const QString& c : codes)
            f.conn.exec(QStringLiteral("insert into codes (bm) values (?)"), {c});
        for (const QString& prefix :
             {QString(), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1001"),
              QStringLiteral("1%"), QStringLiteral("1_"), QStringLiteral("3"), QStringLiteral("部门")}) {
            const PrefixRange range(prefix);
            QStringList expected;
            for (const QString& c : codes)
                if (range.contains(c))
                    expected << c;
            expected.sort();

            QVariantList values;
            Reader r(f.conn,
                     QStringLiteral("select bm from codes where ") +
                         range.condition(QStringLiteral("bm"), values) + QStringLiteral(" order by bm"),
                     values);
            QStringList read;
            while (r.next())
                read << r.text(0);
            QCOMPARE(read, expected);

            auto q = f.query(QStringLiteral("select bm from codes where ") +
                             range.condition(QStringLiteral("bm"), QStringLiteral("p")) +
                             QStringLiteral(" order by bm"));
            range.bind(*q, QStringLiteral("p"));
            q->open();
            QStringList fromSet;
            for (q->first(); !q->eof(); q->next())
                fromSet << q->asString(QStringLiteral("bm"));
            QCOMPARE(fromSet, expected);
        }
        QVERIFY(PrefixRange(QStringLiteral("10")).containsBelow(QStringLiteral("1001")));
        QVERIFY(!PrefixRange(QStringLiteral("10")).containsBelow(QStringLiteral("10")));
        QVERIFY(PrefixRange(QStringLiteral("10")).contains(QStringLiteral("10")));
        QVERIFY(isBelow(QStringLiteral("1001"), QStringLiteral("10")));
        QVERIFY(!isBelow(QStringLiteral("10"), QStringLiteral("10")));
        QVERIFY(!isBelow(QStringLiteral("11"), QStringLiteral("10")));
        QCOMPARE(prefixSuccessor(QStringLiteral("10")), QStringLiteral("11"));
        QCOMPARE(prefixSuccessor(QString(QChar(0xFFFF))), QString());
    }
};

QTEST_MAIN(TestStatement)
#include "test_statement.moc"
