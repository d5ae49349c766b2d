// The rows a data set shows and its cursor: the moves over rows in the order
// they are shown (filtered and sorted, so not the order they were read), the
// place a rebuild keeps, a row the cursor leaves going as it leaves, and
// bookmarks that last only their opening.

#include "platform/db/row_cursor.h"

#include <QTest>

using namespace db;

namespace {

using Rows = std::vector<int>;

// The rows, current row, ends and what the hooks were told, as one line.
struct Seen {
    int position = -1;
    int handle = -1;
    bool bof = true;
    bool eof = true;
    bool operator==(const Seen&) const = default;
};

Seen seen(const RowCursor& c) {
    return Seen{c.position(), c.currentHandle(), c.bof(), c.eof()};
}

char* toString(const Seen& s) {
    return QTest::toString(QStringLiteral("position %1 handle %2 bof %3 eof %4")
                               .arg(s.position)
                               .arg(s.handle)
                               .arg(s.bof)
                               .arg(s.eof));
}

RowCursor opened(const Rows& rows) {
    RowCursor c;
    c.beginOpening();
    c.rebuild(false, [&](Rows& view) { view = rows; });
    c.opened();
    return c;
}

} // namespace

Q_DECLARE_METATYPE(Seen)

class TestRowCursor : public QObject {
    Q_OBJECT
private slots:
    // Rows sorted and filtered: handles 7 3 9 5 in that order.
    void movesWalkTheRowsShownAndSayWhereTheEndsAre_data() {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<Seen>("expected");
        QTest::addColumn<int>("movedCalls");
        QTest::addColumn<int>("leavingCalls");
        QTest::newRow("opened") << "" << Seen{0, 7, true, false} << 0 << 0;
        QTest::newRow("next") << "n" << Seen{1, 3, false, false} << 1 << 1;
        QTest::newRow("to the last and past it") << "nnnn" << Seen{3, 5, false, true} << 3 << 4;
        QTest::newRow("prior at the first") << "p" << Seen{0, 7, true, false} << 0 << 1;
        QTest::newRow("last then prior") << "lp" << Seen{2, 9, false, false} << 2 << 2;
        QTest::newRow("last") << "l" << Seen{3, 5, false, true} << 1 << 1;
        QTest::newRow("first after last") << "lf" << Seen{0, 7, true, false} << 2 << 2;
        QTest::newRow("go past the end is clamped") << "g9" << Seen{3, 5, false, false} << 1 << 1;
        QTest::newRow("go before the start is clamped") << "lg-" << Seen{0, 7, false, false} << 2 << 2;
    }
    void movesWalkTheRowsShownAndSayWhereTheEndsAre() {
        QFETCH(QString, moves);
        QFETCH(Seen, expected);
        QFETCH(int, movedCalls);
        QFETCH(int, leavingCalls);
        RowCursor c = opened({7, 3, 9, 5});
        int moved = 0;
        int leaving = 0;
        c.moved = [&](int position) {
            QCOMPARE(position, c.position());
            ++moved;
        };
        c.leaving = [&] { ++leaving; };
        for (qsizetype i = 0; i < moves.size(); ++i) {
            switch (moves[i].toLatin1()) {
            case 'n':
                c.next();
                break;
            case 'p':
                c.prior();
                break;
            case 'f':
                c.first();
                break;
            case 'l':
                c.last();
                break;
            case 'g':
                c.go(moves[++i] == QLatin1Char('-') ? -5 : moves[i].digitValue());
                break;
            }
        }
        QCOMPARE(seen(c), expected);
        QCOMPARE(moved, movedCalls);
        QCOMPARE(leaving, leavingCalls);
    }

    void noRowsShownIsBothEndsWhateverTheMove() {
        RowCursor c = opened({});
        int leaving = 0;
        c.leaving = [&] { ++leaving; };
        c.moved = [](int) { QFAIL("no row to move to"); };
        const Seen none{-1, -1, true, true};
        QCOMPARE(seen(c), none);
        c.next();
        c.prior();
        c.last();
        c.first();
        QCOMPARE(seen(c), none);
        QCOMPARE(leaving, 4);
        // A move to a place asks nothing of an empty set.
        c.go(0);
        QCOMPARE(leaving, 4);
        QVERIFY(!c.bookmark().isValid());
    }

    // The current row stays current where it is still shown, else the place
    // stays as near as the rows allow.
    void aRebuildKeepsTheCurrentRowOrItsPlace_data() {
        QTest::addColumn<Rows>("after");
        QTest::addColumn<bool>("keepCurrent");
        QTest::addColumn<Seen>("expected");
        // Before: 0 1 2 3 4, the cursor on the third (handle 2) after a move.
        QTest::newRow("sorted the other way") << Rows{4, 3, 2, 1, 0} << true << Seen{2, 2, false, false};
        QTest::newRow("filtered, row kept") << Rows{2, 4} << true << Seen{0, 2, false, false};
        QTest::newRow("filtered, row gone") << Rows{0, 1, 3, 4} << true << Seen{2, 3, false, false};
        QTest::newRow("filtered to fewer rows than the place") << Rows{4} << true << Seen{0, 4, false, false};
        QTest::newRow("filtered to none") << Rows{} << true << Seen{-1, -1, true, true};
        QTest::newRow("not kept") << Rows{4, 3, 2} << false << Seen{0, 4, false, false};
    }
    void aRebuildKeepsTheCurrentRowOrItsPlace() {
        QFETCH(Rows, after);
        QFETCH(bool, keepCurrent);
        QFETCH(Seen, expected);
        RowCursor c = opened({0, 1, 2, 3, 4});
        c.go(2);
        c.rebuild(keepCurrent, [&](Rows& view) {
            // Handed the rows emptied, so it may fill them in place.
            QVERIFY(view.empty());
            QCOMPARE(c.position(), -1);
            view = after;
        });
        QCOMPARE(c.rows(), after);
        QCOMPARE(seen(c), expected);
    }

    // The data set drops a new row nobody typed into while the cursor leaves
    // it: the move then goes over the rows that are left (a grid's blank row
    // below the last one, left by the up or down arrow).
    void aRowMayGoWhileTheCursorLeavesIt_data() {
        QTest::addColumn<char>("move");
        QTest::addColumn<Seen>("expected");
        QTest::newRow("up") << 'p' << Seen{2, 12, false, false};
        QTest::newRow("down") << 'n' << Seen{2, 12, false, true};
        QTest::newRow("first") << 'f' << Seen{0, 10, true, false};
    }
    void aRowMayGoWhileTheCursorLeavesIt() {
        QFETCH(char, move);
        QFETCH(Seen, expected);
        RowCursor c = opened({10, 11, 12});
        c.insert(c.count(), 99);
        QCOMPARE(seen(c), (Seen{3, 99, false, false}));
        c.leaving = [&] {
            if (c.currentHandle() == 99)
                QCOMPARE(c.remove(c.position()), 99);
        };
        move == 'p' ? c.prior() : move == 'n' ? c.next() : c.first();
        QCOMPARE(c.rows(), (Rows{10, 11, 12}));
        QCOMPARE(seen(c), expected);
    }

    void takingARowAwayMakesTheNextOneCurrent() {
        RowCursor c = opened({10, 11, 12});
        c.go(1);
        QCOMPARE(c.remove(1), 11);
        QCOMPARE(seen(c), (Seen{1, 12, false, false}));
        QCOMPARE(c.remove(1), 12);
        QCOMPARE(seen(c), (Seen{0, 10, false, false}));
        QCOMPARE(c.remove(0), 10);
        QCOMPARE(seen(c), (Seen{-1, -1, true, true}));
        c.insert(0, 20);
        c.append(21);
        QCOMPARE(seen(c), (Seen{0, 20, false, false}));
        QCOMPARE(c.indexOf(21), 1);
        QCOMPARE(c.indexOf(10), -1);
    }

    // A bookmark finds its row wherever a sort put it, never a row of
    // another opening that happens to have the same handle.
    void aBookmarkFindsItsRowInItsOpeningOnly() {
        RowCursor c = opened({0, 1, 2, 3});
        c.go(1);
        const Bookmark mark = c.bookmark();
        QVERIFY(mark.isValid());
        c.rebuild(false, [](Rows& view) { view = {3, 2, 1, 0}; });
        QCOMPARE(c.find(mark), 2);
        c.rebuild(false, [](Rows& view) { view = {3, 2, 0}; });
        QCOMPARE(c.find(mark), -1);
        c.rebuild(false, [](Rows& view) { view = {0, 1, 2, 3}; });
        QCOMPARE(c.find(mark), 1);
        c.clear();
        c.beginOpening();
        c.rebuild(false, [](Rows& view) { view = {0, 1, 2, 3}; });
        QCOMPARE(c.find(mark), -1);
        QCOMPARE(c.find(Bookmark{}), -1);
    }
};

QTEST_GUILESS_MAIN(TestRowCursor)
#include "test_row_cursor.moc"
