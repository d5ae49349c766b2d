// Sums of many amounts at the edge of the range, read on every path of the
// data layer: past 2^53, which no double holds exactly, they come out to the
// cent; past 64 bits they are refused, never a wrong figure.

#include "platform/db/rowset.h"
#include "platform/db/statement.h"
#include "tests/platform/db/db_fixture.h"

using namespace db;

namespace {

// `count` lines, each debit the highest amount and each credit the lowest.
void makeLines(DbFixture& f, int count, qint64 each) {
    f.conn.exec(testengine::ddl(
        QStringLiteral("create table lines (id integer primary key, jfje integer, dfje integer)")));
    Transaction tx(f.conn);
    PreparedStatement insert(f.conn, QStringLiteral("insert into lines (jfje, dfje) values (?, ?)"));
    for (int i = 0; i < count; ++i)
        insert.run(
            {QVariant::fromValue(Money::fromCents(each)), QVariant::fromValue(Money::fromCents(-each))});
    tx.commit();
}

const QString kSums =
    QStringLiteral("select sum(jfje) as jfje, sum(dfje) as dfje, sum(jfje) + sum(dfje) as ye "
                   "from lines");

// The three sums through each way a rule, a book or a window reads them.
QList<std::pair<QString, std::function<QList<Money>(Connection&)>>> paths() {
    const auto byReader = [](Connection& c) {
        Reader r(c, kSums);
        if (!r.next())
            throw Error(QStringLiteral("no row"));
        return QList<Money>{r.money(0), r.money(1), r.money(2)};
    };
    return {
        {QStringLiteral("reader"), byReader},
        {QStringLiteral("reader in a snapshot"),
         [byReader](Connection& c) {
             ConsistentRead reading(c);
             return byReader(c);
         }},
        {QStringLiteral("reader in a transaction"),
         [byReader](Connection& c) {
             Transaction tx(c);
             return byReader(c);
         }},
        {QStringLiteral("row set"),
         [](Connection& c) {
             RowSet rows;
             rows.read(c, kSums);
             return QList<Money>{rows.money(0, 0), rows.money(0, 1), rows.money(0, 2)};
         }},
        {QStringLiteral("data set"),
         [](Connection& c) {
             Query q(&c);
             q.setSql(kSums);
             q.open();
             return QList<Money>{q.asMoney(QStringLiteral("jfje")), q.asMoney(QStringLiteral("dfje")),
                                 q.asMoney(QStringLiteral("ye"))};
         }},
        {QStringLiteral("scalar"),
         [](Connection& c) {
             QList<Money> out;
             for (const char* sum : {"sum(jfje)", "sum(dfje)", "sum(jfje) + sum(dfje)"})
                 out << fromStored(c.scalar(QStringLiteral("select %1 from lines").arg(QLatin1String(sum))),
                                   Kind::Money)
                            .value<Money>();
             return out;
         }},
    };
}

} // namespace

class TestSums : public QObject {
    Q_OBJECT
private slots:
    // 10,001 lines at 9,999,999,999.99 each way: 100,009,999,999,899.99,
    // an odd number of cents past 2^53.
    void sumsPastWhatADoubleHoldsReadToTheCent() {
        DbFixture f;
        makeLines(f, 10001, kAmountLimitCents);
        const qint64 total = 10001 * kAmountLimitCents;
        QVERIFY(total > (qint64(1) << 53) && total % 2 == 1);
        const QList<Money> expected{Money::fromCents(total), Money::fromCents(-total), Money()};
        for (const auto& [name, read] : paths())
            QVERIFY2(read(f.conn) == expected, qPrintable(name));
    }

    // Twenty lines of 2^62 cents: their sum passes 64 bits. Every path
    // refuses it with an error (the server's exact sum by name); none gives
    // a figure.
    void sumsPast64BitsAreRefused() {
        DbFixture f;
        makeLines(f, 20, qint64(1) << 62);
        for (const auto& [name, read] : paths()) {
            try {
                const QList<Money> got = read(f.conn);
                QFAIL(qPrintable(name + QStringLiteral(": ") + got.front().toString()));
            } catch (const Error& e) {
                if (testengine::onPostgres())
                    QVERIFY2(e.message() == QStringLiteral("合计金额超出可以显示的范围"), qPrintable(name));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSums)
#include "test_sums.moc"
