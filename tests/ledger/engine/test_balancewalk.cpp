// The walk shared by the opening-balance check and closing.
#include "ledger/engine/balancewalk.h"

#include <QTest>

using namespace ledger;

// Checks walk_balances on small charts of accounts, where each row gives a code, a class, a jhd
// flag and an amount. Each case compares the verdict, the code it names and the difference as
// walk_amount_text renders it. The cases show three rules: a parent is compared with the signed
// sum of its direct children, the first mismatch in code order wins, and class 1 is weighed
// against classes 2, 4 and 5. walk_amount_text is also tested on its own.
Q_DECLARE_METATYPE(ledger::WalkResult::Kind)

namespace {

// The parse result is dereferenced unchecked, so every amount text in these tables must parse.
Money yuan(const char* text) {
    return *Money::parse(text);
}

// "code zl jhd amount" per row.
std::vector<WalkRow> rows(const QStringList& chartRows) {
    std::vector<WalkRow> out;
    for (const QString& line : chartRows) {
        // Fields are split on single spaces, so each row needs four of them: code, class, jhd flag
        // turned into a direction, and amount.
        const QStringList f = line.split(u' ');
        out.push_back({f[0], f[1].toInt(), directionOfJhd(f[2].toInt()), yuan(f[3].toUtf8().constData())});
    }
    return out;
}

} // namespace

class TestBalanceWalk : public QObject {
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void zeroLengthTrailingLevels();
    void amountText_data();
    void amountText();
};

void TestBalanceWalk::walk_data() {
    QTest::addColumn<QStringList>("chartRows");
    QTest::addColumn<WalkResult::Kind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("difference");

    // Assets 1001 against liabilities 2001 throughout.
    QTest::newRow("balanced with children")
        << QStringList{"1001 1 1 450", "100101 1 1 300", "100102 1 1 150", "2001 2 0 450"}
        << WalkResult::Balanced << QString() << "0";
    // The difference is the parent less its children: 500 - (300 + 150) = 50.
    QTest::newRow("parent differs from its children by 50")
        << QStringList{"1001 1 1 500", "100101 1 1 300", "100102 1 1 150", "2001 2 0 500"}
        << WalkResult::ChildrenDiffer << "1001"
        << "50";
    QTest::newRow("a child of the other direction counts negative")
        << QStringList{"1001 1 1 250", "100101 1 1 300", "100102 1 0 50", "2001 2 0 250"}
        << WalkResult::Balanced << QString() << "0";
    QTest::newRow("a parent without children is never compared")
        << QStringList{"1001 1 1 10", "1002 1 1 0", "2001 2 0 10"} << WalkResult::Balanced << QString()
        << "0";
    // 100101 holds 100 against 60 + 30 = 90 below it, so it is named with 10, while 1001 matches
    // its one child.
    QTest::newRow("a grandchild is compared with its parent only")
        << QStringList{"1001 1 1 100", "100101 1 1 100", "10010101 1 1 60", "10010102 1 1 30", "2001 2 0 100"}
        << WalkResult::ChildrenDiffer << "100101"
        << "10";
    // 1001 gives 1 - 2 = -1 and 1002 gives 5 - 3 = 2; the walk names 1001.
    QTest::newRow("the first difference in code order is the one named")
        << QStringList{"1001 1 1 1", "100101 1 1 2", "1002 1 1 5", "100201 1 1 3", "2001 2 0 6"}
        << WalkResult::ChildrenDiffer << "1001"
        << "-1";
    // Class 1 holds 10000 and classes 2 and 4 hold 6000 + 3999.5 = 9999.5, leaving 0.5 and no code
    // to name.
    QTest::newRow("level-1 sides differ by 0.5")
        << QStringList{"1001 1 1 10000", "2001 2 0 6000", "4001 4 0 3999.5"} << WalkResult::Unbalanced
        << QString() << "0.5";
    QTest::newRow("a credit asset and a debit liability count negative")
        << QStringList{"1001 1 1 100", "1502 1 0 20", "2001 2 0 90", "2201 2 1 10"} << WalkResult::Balanced
        << QString() << "0";
    QTest::newRow("an odd direction counts as credit on both sides")
        << QStringList{"1001 1 1 100", "1502 1 2 20", "2001 2 2 80"} << WalkResult::Balanced << QString()
        << "0";
    // Class 5 nets 30 credit less 10 debit = 20, which with 2001's 80 matches 1001's 100.
    QTest::newRow("profit and loss counts on the other side")
        << QStringList{"1001 1 1 100", "2001 2 0 80", "5001 5 0 30", "5401 5 1 10"} << WalkResult::Balanced
        << QString() << "0";
}

void TestBalanceWalk::walk() {
    QFETCH(QStringList, chartRows);
    QFETCH(WalkResult::Kind, kind);
    QFETCH(QString, code);
    QFETCH(QString, difference);
    const std::vector<WalkRow> r = rows(chartRows);
    // Levels 4, 2, 2 make 1001, 100101 and 10010101 three nested levels; the zeros are unused
    // levels.
    const WalkResult w = walk_balances(r, CodeLevels({4, 2, 2, 0, 0, 0}));
    QCOMPARE(w.kind, kind);
    QCOMPARE(w.code, code);
    if (kind != WalkResult::Balanced)
        QCOMPARE(walk_amount_text(w.difference), difference);
    // w.row must index the very row whose code the walk named.
    if (kind == WalkResult::ChildrenDiffer)
        QCOMPARE(r[std::size_t(w.row)].code, code);
}

void TestBalanceWalk::zeroLengthTrailingLevels() {
    // Levels 4, 2 and four unused ones: the last level has no sub-accounts
    // to compare with, the one above it still does.
    const WalkResult w =
        walk_balances(rows({"1001 1 1 7", "100101 1 1 5", "2001 2 0 7"}), CodeLevels({4, 2, 0, 0, 0, 0}));
    QCOMPARE(w.kind, WalkResult::ChildrenDiffer);
    QCOMPARE(w.code, QString("1001"));
    QCOMPARE(walk_amount_text(w.difference), QString("2"));
}

// walk_amount_text drops trailing zeros, and the point when nothing is left after it, but keeps
// the sign.
void TestBalanceWalk::amountText_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << "50.00"
                           << "50";
    QTest::newRow("one decimal") << "0.50"
                                 << "0.5";
    QTest::newRow("negative") << "-12.30"
                              << "-12.3";
    QTest::newRow("cents") << "-0.01"
                           << "-0.01";
    QTest::newRow("zero") << "0"
                          << "0";
}

void TestBalanceWalk::amountText() {
    QFETCH(QString, amount);
    QFETCH(QString, text);
    QCOMPARE(walk_amount_text(*Money::parse(amount)), text);
}

QTEST_GUILESS_MAIN(TestBalanceWalk)
#include "test_balancewalk.moc"
