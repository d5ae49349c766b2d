// The read-only row set: what it reads is what the engine gave, value for
// value, however compactly it keeps it.

#include "platform/db/rowset.h"
#include "platform/db/rowsink.h"
#include "tests/platform/db/db_fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

using namespace db;

namespace {

// Wraps a parsed Money in a variant, so amounts are bound and compared as the data set's own type;
// every text passed here parses.
QVariant m(const char* text) {
    return QVariant::fromValue(*Money::parse(text));
}

// Every cell as the engine hands it over, turned into its kind as a data set
// turns it: what a row set must give back.
QList<QVariantList> engineRows(DbFixture& f, const QString& sql) {
    QList<QVariantList> out;
    // A plain forward-only driver query over the same statement gives one QVariant per cell, the
    // reference each RowSet read is checked against.
    QSqlQuery q(f.conn.database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << fromStored(q.value(i), f.conn.kindOf(q.record().fieldName(i), QStringLiteral("cells")));
        out << row;
    }
    return out;
}

// Puts the metatype name, the text or "null", and the validity into one string. A comparison then
// also fails when the type differs, for example "int:7:true" against "qlonglong:7:true", or when a
// null differs from an invalid variant.
QString shown(const QVariant& v) {
    return QStringLiteral("%1:%2:%3")
        .arg(QString::fromLatin1(v.metaType().name()), v.isNull() ? QStringLiteral("null") : plainText(v))
        .arg(v.isValid());
}

// Each cell as the sink was handed it.
class Cells : public RowSink {
public:
    // Each callback is recorded as a tagged string, and a "|" marks the end of each row. The
    // expected list thus shows which reader path each value took, as well as its value.
    QStringList names;
    QStringList cells;
    void columns(const QStringList& n, const QList<QMetaType::Type>&) override { names = n; }
    // Records the metatype name the engine reported with the integer, because that name differs
    // between engines in the test below.
    void integer(int, qint64 v, QMetaType::Type t) override {
        cells << QStringLiteral("%1:%2").arg(QString::fromLatin1(QMetaType(t).name())).arg(v);
    }
    void real(int, double v) override { cells << QStringLiteral("double:%1").arg(v); }
    void text(int, QStringView v) override { cells << QStringLiteral("text:") + v.toString(); }
    // Drops the time spec and always writes milliseconds, so the two engines' datetimes are
    // compared as plain texts.
    void dateTime(int, QDate d, QTime t, Qt::TimeSpec) override {
        cells << QStringLiteral("stamp:") + d.toString(Qt::ISODate) + u' ' +
                     t.toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    void value(int, const QVariant& v) override { cells << QStringLiteral("value:") + v.toString(); }
    void null(int, QMetaType::Type) override { cells << QStringLiteral("null"); }
    void endRow() override { cells << QStringLiteral("|"); }
};

} // namespace

class TestRowSet : public QObject {
    Q_OBJECT
private slots:
    void everyCellComesBackAsTheEngineGaveIt() {
        DbFixture f;
        // Money and Rate are set on je and hl before the read, so those bigint columns must come
        // back as amounts and rates, both here and in engineRows.
        f.conn.kinds().set(QStringLiteral("cells"), QStringLiteral("je"), Kind::Money);
        f.conn.kinds().set(QStringLiteral("cells"), QStringLiteral("hl"), Kind::Rate);
        f.conn.exec(testengine::ddl(
            QStringLiteral("create table cells (id integer primary key, big bigint, code varchar(20), "
                           "je bigint, hl bigint, rq datetime, x double precision)")));
        // Nulls before the first value, a value past 32 bits, negative and
        // empty amounts, a text that repeats and one that is empty.
        const QString insert =
            QStringLiteral("insert into cells (id, big, code, je, hl, rq, x) values (?, ?, ?, ?, ?, ?, ?)");
        f.conn.exec(insert, {1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // 5000000000 needs more than 32 bits. The code text "1001" comes again in row 3, and
        // Rate::one is the only rate that is not null or small.
        f.conn.exec(insert, {2, qlonglong(5000000000), QStringLiteral("1001"), m("-12.34"),
                             QVariant::fromValue(Rate::one()), QStringLiteral("2026-03-01 00:00:00"), 0.5});
        f.conn.exec(insert, {3, qlonglong(-7), QStringLiteral("1001"), m("98765432109.87"), QVariant(),
                             QStringLiteral("2026-12-31 23:59:58"), -2.25});
        // Row 4 holds a zero integer, an empty code, a zero amount, a small rate of 6500 micros, a
        // null datetime and 1e300.
        f.conn.exec(insert, {4, 0, QStringLiteral(""), m("0.00"), QVariant::fromValue(Rate::fromMicros(6500)),
                             QVariant(), 1e300});
        const QString sql = QStringLiteral("select * from cells order by id");
        RowSet rows;
        rows.read(f.conn, sql);
        const QList<QVariantList> expected = engineRows(f, sql);
        // The row count and the field names must match the driver's before the cells are compared
        // one by one.
        QCOMPARE(rows.rowCount(), int(expected.size()));
        QCOMPARE(rows.fieldNames(), (QStringList{"id", "big", "code", "je", "hl", "rq", "x"}));
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int c = 0; c < rows.fieldCount(); ++c)
                QCOMPARE(shown(rows.value(r, c)), shown(expected[r][c]));
        // The typed readers, without a variant.
        QCOMPARE(rows.integer(1, 1), qlonglong(5000000000));
        // Row 0's big is null, yet integer must give 0, and money on the null amount must give a
        // default Money. The typed readers return a zero value for a null cell.
        QCOMPARE(rows.integer(2, 1), qlonglong(-7));
        QCOMPARE(rows.integer(0, 1), qlonglong(0));
        QCOMPARE(rows.money(1, 3), *Money::parse("-12.34"));
        QCOMPARE(rows.money(2, 3), *Money::parse("98765432109.87"));
        QCOMPARE(rows.money(0, 3), Money());
        QCOMPARE(rows.rate(3, 4), Rate::fromMicros(6500));
        QCOMPARE(rows.text(1, 2), QStringLiteral("1001"));
        // text must keep a null cell (row 0) apart from an empty one (row 3): a null QString
        // against an empty but non-null one.
        QVERIFY(rows.text(0, 2).isNull());
        QVERIFY(!rows.text(3, 2).isNull());
        // date reads only the date part of a datetime column.
        QCOMPARE(rows.date(1, 5), QDate(2026, 3, 1));
        QCOMPARE(rows.dateTime(2, 5).date(), QDate(2026, 12, 31));
        QCOMPARE(rows.dateTime(2, 5).time(), QTime(23, 59, 58));
        // A null datetime gives an invalid date, not a default one.
        QVERIFY(!rows.date(3, 5).isValid());
        // A zero in row 3 is not a null, while row 0's missing value is.
        QVERIFY(rows.isNull(0, 1) && !rows.isNull(3, 1));
        // Field 3 is an amount, so reading it as a plain integer must throw Error: the typed
        // readers check the column's kind.
        QVERIFY_THROWS_EXCEPTION(Error, rows.integer(1, 3));
        // Out of range reads nothing.
        QVERIFY(!rows.value(4, 0).isValid());
        // Row 4 and column 7 are each one past the last (4 rows, 7 fields), and either read must
        // give an invalid variant.
        QVERIFY(!rows.value(0, 7).isValid());
    }

    void textsDatesAndSignsOfEveryKindComeBackAsTheEngineGaveThem() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table kinds (id integer primary key, name "
                                                   "varchar(20), big bigint, at datetime, flag smallint, "
                                                   "day date, bytes blob)")));
        const QString insert =
            QStringLiteral("insert into kinds (id, name, big, at, flag, day) values (?, ?, ?, ?, ?, ?)");
        // Row 1 has a multibyte text with a euro sign, a negative bigint and a datetime with
        // milliseconds. Row 3 is all nulls, and bytes is never inserted, so it is null in every
        // row.
        f.conn.exec(insert, {1, QStringLiteral("人民币 €"), qlonglong(-5),
                             QStringLiteral("2026-01-31 08:09:10.250"), 1, QStringLiteral("2026-01-31")});
        f.conn.exec(insert, {2, QStringLiteral("plain"), qlonglong(5), QStringLiteral("1999-12-31 23:59:59"),
                             0, QVariant()});
        f.conn.exec(insert, {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // The same rows are checked twice. The second time, a blob column sits between the others,
        // and the RowSet must still match the driver cell for cell.
        for (const QString& sql :
             {QStringLiteral("select id, name, big, at, flag, day from kinds order by id"),
              // A column read in no compact way, on any engine.
              QStringLiteral("select id, bytes, name from kinds order by id")}) {
            RowSet rows;
            rows.read(f.conn, sql);
            const QList<QVariantList> expected = engineRows(f, sql);
            QCOMPARE(rows.rowCount(), 3);
            for (int r = 0; r < rows.rowCount(); ++r)
                for (int c = 0; c < rows.fieldCount(); ++c)
                    QCOMPARE(shown(rows.value(r, c)), shown(expected[r][c]));
        }
        // A value the engine cannot type by itself, and a read inside a
        // transaction, which goes on afterwards.
        RowSet rows;
        // The named parameter appears only in the select list, where the engine has no column type
        // to go by; the bound 5 must come back as an integer.
        rows.read(f.conn, QStringLiteral("select :v as v"), {{QStringLiteral("v"), 5}});
        QCOMPARE(rows.integer(0, 0), 5);
        {
            Transaction t(f.conn);
            f.conn.exec(QStringLiteral("insert into kinds (id, name) values (4, 'in the transaction')"));
            // The read runs inside the open Transaction and must see the uncommitted id 4. Ids
            // greater than 2 are 3 and 4, so there are two rows, and row 1 is the new one.
            rows.read(f.conn, QStringLiteral("select name from kinds where id > :id order by id"),
                      {{QStringLiteral("id"), 2}});
            QCOMPARE(rows.rowCount(), 2);
            QCOMPARE(rows.text(1, 0), QStringLiteral("in the transaction"));
            // An insert after the read has to work in the same transaction, so the read must not
            // hold the connection.
            f.conn.exec(QStringLiteral("insert into kinds (id, name) values (5, 'after the read')"));
            t.commit();
        }
        // Ids 1 to 5 are all there after the commit: the two inserts inside the transaction count,
        // whether made before or after the read.
        QCOMPARE(f.count(QStringLiteral("kinds")), 5);
    }

    // Both engines read many rows their own way, not a variant a value
    // through the driver: a set of a year's lines depends on it.
    void eachEngineReadsManyRowsItsOwnWay() {
        DbFixture f;
        f.conn.exec(
            testengine::ddl(QStringLiteral("create table t (n integer, code varchar(10), at datetime)")));
        f.conn.exec(
            QStringLiteral("insert into t values (7, '现金', '2026-02-03 04:05:06'), (null, 'x', null)"));
        Cells cells;
        // readRows is called directly with a positional value for "?". It returns true once the
        // sink has been fed.
        QVERIFY(f.conn.engine().readRows(
            f.conn, QStringLiteral("select n, code, at from t where n = ? or n is null order by code desc"),
            {7}, cells));
        QCOMPARE(cells.names, (QStringList{"n", "code", "at"}));
        const QString at = testengine::onPostgres() ? QStringLiteral("stamp:2026-02-03 04:05:06.000")
                                                    : QStringLiteral("text:2026-02-03 04:05:06");
        // The rows arrive in the statement's order, and the null row gives "null" for both n and
        // at. The integer type name and the datetime path differ by engine: Postgres reports an
        // unsigned type and hands over a stamp, while the embedded engine hands over text.
        QCOMPARE(cells.cells, (QStringList{testengine::onPostgres() ? "qulonglong:7" : "qlonglong:7",
                                           "text:现金", at, "|", "null", "text:x", "null", "|"}));
        // A statement that returns no rows: refused, or left to the driver;
        // nothing is deleted.
        bool read = false;
        // A statement without rows may either throw Error or return false; both are accepted. The
        // row count after it shows the delete did not run.
        try {
            read = f.conn.engine().readRows(f.conn, QStringLiteral("delete from t"), {}, cells);
        } catch (const Error&) {
        }
        QVERIFY(!read);
        QCOMPARE(f.count(QStringLiteral("t")), 2);
    }

    void aSetReadAgainHoldsWhatTheEngineGivesNow() {
        // Each read fills the memory of the one before: a column that held
        // texts now holds numbers, whole numbers grow past one, two and four
        // bytes, and a read of fewer rows shows no row of the one before.
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral(
            "create table cells (id integer primary key, a bigint, b varchar(20), je bigint)")));
        f.conn.kinds().set(QStringLiteral("cells"), QStringLiteral("je"), Kind::Money);
        QVariantList ids, as, bs, jes;
        // Every fifth amount is negative. Row 200 gives 20000, row 328 gives 32800 and row 2000
        // gives -20000000000.
        for (int i = 1; i <= 3000; ++i) {
            // Past 8 bits at row 200, past 16 at row 328, past 32 at row 2000.
            const qlonglong a = i < 200    ? i % 100
                                : i < 1000 ? i * 100
                                : i < 2000 ? i * 1000000LL
                                           : -i * 10000000LL;
            ids << i;
            as << a;
            // Every seventh b is null; the others cycle through 13 texts, so values repeat.
            bs << (i % 7 ? QVariant(QStringLiteral("代码%1").arg(i % 13)) : QVariant());
            jes << QVariant::fromValue(Money::fromCents(i % 5 ? i * 37 : -i));
        }
        {
            // All 3000 inserts share one transaction.
            db::Transaction t(f.conn);
            for (int i = 0; i < ids.size(); ++i)
                f.conn.exec(QStringLiteral("insert into cells values (?, ?, ?, ?)"),
                            {ids[i], as[i], bs[i], jes[i]});
            t.commit();
        }
        RowSet rows;
        // A single RowSet is reused. The columns are reordered, a and b swap names and types, then
        // a read with fewer rows comes, then the first statement again, so nothing of an earlier
        // read may show through.
        for (const QString& sql :
             {QStringLiteral("select id, a, b, je from cells order by id"),
              QStringLiteral("select b, id, je, a from cells where id <= 150 order by id desc"),
              QStringLiteral("select a as b, b as a, id from cells where id > 2990 order by id"),
              QStringLiteral("select id, a, b, je from cells order by id")}) {
            rows.read(f.conn, sql);
            const QList<QVariantList> expected = engineRows(f, sql);
            QCOMPARE(rows.rowCount(), int(expected.size()));
            for (int r = 0; r < rows.rowCount(); ++r)
                for (int c = 0; c < rows.fieldCount(); ++c)
                    QCOMPARE(shown(rows.value(r, c)), shown(expected[r][c]));
        }
        // Row 2999 is id 3000, so a = -3000 * 10000000. Row 1500 is id 1501, so a = 1501 *
        // 1000000.
        QCOMPARE(rows.integer(2999, 1), -3000 * 10000000LL);
        QCOMPARE(rows.integer(1500, 1), 1501 * 1000000LL);
        // Row 3 is id 4, and 4 % 5 is not zero, so je = 4 * 37 = 148 cents. Row 4 is id 5, and 5 %
        // 5 is zero, so je = -5 cents.
        QCOMPARE(rows.money(3, 3), Money::fromCents(148));
        QCOMPARE(rows.money(4, 3), Money::fromCents(-5));
    }

    void manyRowsComeInBatchesAndLeaveTheConnectionFree() {
        // Row counts around the sizes of the batches a server's rows come in.
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table n (i integer primary key, t varchar(40))")));
        {
            db::Transaction t(f.conn);
            // The text of row i is repeated 1 + i % 3 times, so row lengths vary between batches.
            for (int i = 1; i <= 20000; ++i)
                f.conn.exec(QStringLiteral("insert into n values (?, ?)"),
                            {i, QStringLiteral("行 %1 ").arg(i).repeated(1 + i % 3)});
            t.commit();
        }
        // 255, 256 and 257 lie on each side of a batch size. Count 0 checks that an empty result
        // still reads cleanly.
        for (int count : {0, 1, 255, 256, 257, 1000, 8000, 20000}) {
            RowSet rows;
            rows.read(f.conn, QStringLiteral("select i, t from n where i <= :count order by i"),
                      {{QStringLiteral("count"), count}});
            QCOMPARE(rows.rowCount(), count);
            // The stride is count / 50 rows, but at least 1. With 1000 rows every 20th row is
            // checked; with 0 rows the loop does not run.
            for (int r = 0; r < count; r += std::max(1, count / 50)) {
                QCOMPARE(rows.integer(r, 0), r + 1);
                // Row r holds id r + 1, since the rows are ordered by i from 1.
                QCOMPARE(rows.text(r, 1), QStringLiteral("行 %1 ").arg(r + 1).repeated(1 + (r + 1) % 3));
            }
            if (count)
                QCOMPARE(rows.integer(count - 1, 0), count);
            // The next statement runs at once.
            QCOMPARE(f.count(QStringLiteral("n")), 20000);
        }
        // A sink that gives up half-way leaves the connection free too.
        struct Stop {};
        // Throws from endRow after 3000 rows, so the read is cut off partway through the result
        // set.
        class Stopping : public Cells {
        public:
            int rows = 0;
            void endRow() override {
                if (++rows == 3000)
                    throw Stop();
            }
        } stopping;
        // The exception must come out of readRows. The count and the new read after it show that
        // the connection can be used again.
        QVERIFY_THROWS_EXCEPTION(
            Stop,
            f.conn.engine().readRows(f.conn, QStringLiteral("select i, t from n order by i"), {}, stopping));
        QCOMPARE(f.count(QStringLiteral("n")), 20000);
        RowSet again;
        again.read(f.conn, QStringLiteral("select i from n where i > 19990"));
        // Ids 19991 to 20000 give 10 rows.
        QCOMPARE(again.rowCount(), 10);
    }

    void rowsSortAsAStableSortOfTheirValues_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QList<int>>("keys");  // field numbers
        QTest::addColumn<QList<bool>>("desc"); // per key
        // Fields: 0 id, 1 a (small, with ties), 2 b (wide), 3 t (text or null).
        QTest::newRow("in order") << "ordered" << QList<int>{1, 0} << QList<bool>{false, false};
        QTest::newRow("a few runs, with ties") << "runs" << QList<int>{1} << QList<bool>{false};
        QTest::newRow("many runs") << "random" << QList<int>{1} << QList<bool>{false};
        QTest::newRow("codes past 32 bits") << "random" << QList<int>{2, 1} << QList<bool>{false, true};
        QTest::newRow("texts and nulls, descending")
            << "random" << QList<int>{3, 1} << QList<bool>{true, false};
        QTest::newRow("a few runs, descending") << "runs" << QList<int>{1, 3} << QList<bool>{true, false};
        QTest::newRow("whole numbers and nulls, descending")
            << "nulls" << QList<int>{1, 2} << QList<bool>{true, false};
    }
    void rowsSortAsAStableSortOfTheirValues() {
        QFETCH(QString, shape);
        QFETCH(QList<int>, keys);
        QFETCH(QList<bool>, desc);
        RowSet rows;
        rows.setFields({{QStringLiteral("id"), QMetaType::Int, Kind::Plain},
                        {QStringLiteral("a"), QMetaType::Int, Kind::Plain},
                        {QStringLiteral("b"), QMetaType::LongLong, Kind::Plain},
                        {QStringLiteral("t"), QMetaType::QString, Kind::Plain}});
        // A fixed seed makes every run the same. Each draw drops the low 8 bits of the state.
        quint32 seed = 12345;
        const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        const int count = 5000;
        for (int i = 0; i < count; ++i) {
            int a = int(next() % 700);
            if (shape == QLatin1String("ordered"))
                a = i / 10;
            else if (shape == QLatin1String("runs"))
                // In order but for three blocks saved again later, and ties.
                a = (i >= 1200 && i < 1300) ? i - 1000 : (i >= 4000 && i < 4040) ? 7 : i / 3;
            // b is a multiple of 10^10 from -5 * 10^12 up to 4.99 * 10^12, so it is wide and
            // negative as often as positive.
            const qlonglong b = qlonglong(next() % 1000) * 10000000000LL - 5000000000000LL;
            const QVariant t = next() % 5 ? QVariant(QStringLiteral("码%1").arg(next() % 50)) : QVariant();
            // In the "nulls" shape about one row in seven has a null a, mixed with whole numbers
            // on the same key.
            const QVariant av = shape == QLatin1String("nulls") && next() % 7 == 0 ? QVariant() : QVariant(a);
            rows.appendRow({i, av, b, t});
        }
        std::vector<int> sorted(count);
        std::iota(sorted.begin(), sorted.end(), 0);
        // Keys are tried in turn with RowSet::compare, and desc flips the sign. When all keys are
        // equal it returns false, so std::stable_sort keeps the input order: this is the reference
        // that sortRows must match exactly.
        const auto before = [&](int x, int y) {
            for (int k = 0; k < keys.size(); ++k) {
                const int c = rows.compare(x, y, keys[k]);
                if (c != 0)
                    return desc[k] ? c > 0 : c < 0;
            }
            return false;
        };
        std::vector<int> expected = sorted;
        std::stable_sort(expected.begin(), expected.end(), before);
        QList<std::pair<int, bool>> order;
        for (int k = 0; k < keys.size(); ++k)
            order << std::pair<int, bool>(keys[k], desc[k]);
        // sortRows reorders the index vector in place and must return true for these key kinds.
        QVERIFY(rows.sortRows(sorted, order));
        QCOMPARE(sorted, expected);
        // A part of the rows sorts the same way.
        std::vector<int> part;
        // Every third row, from the last down, so the input starts in descending id order.
        // Stability is then checked against an order other than the stored one.
        for (int i = count - 1; i >= 0; i -= 3)
            part.push_back(i);
        std::vector<int> partExpected = part;
        std::stable_sort(partExpected.begin(), partExpected.end(), before);
        QVERIFY(rows.sortRows(part, order));
        QCOMPARE(part, partExpected);
    }

    void aColumnOfMixedValuesKeepsEachOne() {
        // The embedded engine types each value, not each column.
        DbFixture f;
        if (testengine::onPostgres())
            QSKIP("a server keeps one type a column");
        // The column has no declared type, which only the embedded engine allows.
        f.conn.exec(QStringLiteral("create table mixed (v)"));
        // Six values of different types are stored in one column: int, text, real, null, blob and
        // int again.
        f.conn.exec(QStringLiteral("insert into mixed values (1), ('one'), (2.5), (null), (x'00ff'), (3)"));
        RowSet rows;
        rows.read(f.conn, QStringLiteral("select v from mixed order by rowid"));
        const QList<QVariantList> expected =
            engineRows(f, QStringLiteral("select v from mixed order by rowid"));
        for (int r = 0; r < rows.rowCount(); ++r)
            QCOMPARE(shown(rows.value(r, 0)), shown(expected[r][0]));
        QCOMPARE(rows.text(1, 0), QStringLiteral("one"));
        // Row 5 is the last integer, 3, read after values of other types in the same column.
        QCOMPARE(rows.integer(5, 0), 3);
    }

    void parametersAreBoundByName() {
        DbFixture f;
        f.conn.exec(testengine::ddl(QStringLiteral("create table t (code varchar(10), n integer)")));
        f.conn.exec(QStringLiteral("insert into t values ('a', 1), ('b', 2), ('c'' or 1=1', 3)"));
        RowSet rows;
        // Names are matched without regard to case: "code" fills :Code and "N" fills :n. The
        // quoted text is bound as a value, so it matches only the row whose code is that text. No
        // n is above 5, so one row comes back, n = 3.
        rows.read(f.conn, QStringLiteral("select n from t where code = :Code or n > :n order by n"),
                  {{QStringLiteral("code"), QStringLiteral("c' or 1=1")}, {QStringLiteral("N"), 5}});
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.integer(0, 0), 3);
        QVERIFY_THROWS_EXCEPTION(Error,
                                 rows.read(f.conn, QStringLiteral("select n from t where n = :missing")));
        // A failed read leaves the set empty.
        QVERIFY(rows.isEmpty());
        QVERIFY_THROWS_EXCEPTION(Error, rows.read(f.conn, QStringLiteral("select nothing from nowhere")));
        // No rows: the columns are still there.
        rows.setFieldKind(QStringLiteral("n"), Kind::Money);
        rows.read(f.conn, QStringLiteral("select code, n from t where 1 = 2"));
        QCOMPARE(rows.fieldNames(), (QStringList{"code", "n"}));
        QCOMPARE(rows.field(1).kind, Kind::Money);
    }

    void rowsMadeInMemoryAreFound_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("found");
        QTest::newRow("whole key") << "n;code" << QVariantList{2, "abc"} << false << false << 1;
        // The int column must match a qlonglong 3, so the comparison goes by number, not by
        // variant type.
        QTest::newRow("an int meets a long") << "n" << QVariantList{qlonglong(3)} << false << false << 2;
        QTest::newRow("case matters") << "code" << QVariantList{"ABC"} << false << false << -1;
        QTest::newRow("case ignored") << "code" << QVariantList{"ABC"} << true << false << 1;
        // A partial search matches "abc" by its prefix. "a" in row 0 is shorter than the prefix
        // and does not match.
        QTest::newRow("a prefix") << "code" << QVariantList{"ab"} << false << true << 1;
        // Amounts compare as Money: 0.10 is in row 2, while row 1's amount is null.
        QTest::newRow("an amount") << "je" << QVariantList{m("0.10")} << false << false << 2;
        QTest::newRow("none") << "n" << QVariantList{9} << false << false << -1;
    }
    void rowsMadeInMemoryAreFound() {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, partial);
        QFETCH(int, found);
        RowSet rows;
        rows.setFields({{QStringLiteral("n"), QMetaType::Int, Kind::Plain},
                        {QStringLiteral("code"), QMetaType::QString, Kind::Plain},
                        {QStringLiteral("je"), QMetaType::LongLong, Kind::Money}});
        rows.appendRow({1, QStringLiteral("a"), m("0.01")});
        rows.appendRow({2, QStringLiteral("abc"), QVariant()});
        rows.appendRow({3, QString(), m("0.10")});
        QList<int> columns;
        for (const QString& name : fields.split(u';'))
            columns << rows.fieldIndex(name);
        QCOMPARE(rows.find(columns, values, {caseInsensitive, partial}), found);
        // The fourth argument starts the search at row 1, and the only 1 is in row 0, so nothing
        // is found.
        QCOMPARE(rows.find({0}, {1}, {}, 1), -1); // from a later row
        // A row with fewer values than there are fields must be refused with Error.
        QVERIFY_THROWS_EXCEPTION(Error, rows.appendRow({1}));
    }
};

QTEST_GUILESS_MAIN(TestRowSet)
#include "test_rowset.moc"
