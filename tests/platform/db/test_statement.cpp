// The statement pieces outside a data set: a statement prepared once and run
// for many rows, and the forward-only reader that reads columns by position.

#include "db_fixture.h"
#include "prefixrange.h"
#include "statement.h"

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

    // A statement the engine refuses raises db::Error naming it, when it is
    // prepared or when it runs.
    void refusedStatementsThrow() {
        DbFixture f;
        makeLines(f);
        QVERIFY_THROWS_EXCEPTION(Error, Reader(f.conn, QStringLiteral("select nosuch from lines")));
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
