// The department and project books: which pairs of a member and a flagged
// account get rows, and every figure of the ledgers and detail books
// against a computation written pair by pair from their definitions.

#include "core/syspublic.h"
#include "ledger/engine/dimensionbooks.h"
#include "tests/ledger/engine/setdata.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <tuple>

using namespace ledger;

namespace {

// Tests the department and project books. readDimensionLists picks the members and flagged
// accounts, buildDimensionLedger gives month rows per member and account pair, and
// buildDimensionDetail gives line rows between an opening row and month totals. The Dimensions
// fixture writes accounts, members, lines and openings to the set and keeps the lines and openings
// in memory. expectedLedger and expectedDetail recompute both books from those copies one pair at
// a time, and the built and expected rows are rendered to the same text so QCOMPARE shows the
// first row that differs. Two small cases pin single rules, and a randomised one covers both kinds
// over several month ranges and posting filters.
struct Opening {
    // Holds the account code, member code and amount of one opening as the fixture wrote it.
    QString itembm, member;
    Money qcye;
};

// The defaults make a posted line at place 1 of voucher 1 in January; each test sets only the
// fields its case needs.
struct FixtureLine {
    int kjyf = 1, pzbh = 1, pzfl = 1;
    QDate rq{};
    QString itembm{}, bmbm{}, xmbm{}, pzzy{};
    Money jfje{}, dfje{};
    int jzbz = 1;
};

// A set of flagged and unflagged accounts, departments on two levels and
// projects, with lines and dimension openings, kept beside the set so a
// test can compute from them directly.
class Dimensions : public SetData {
public:
    Dimensions() {
        // Department books use the accounts with bmhs 1 and project books those with xmhs 1, so
        // 1001 and 600101 appear in neither.
        for (const auto& [code, name, jhd, bmhs, xmhs] : {std::tuple{"1001", "现金", 1, 0, 0},
                                                          {"5501", "管理费用", 1, 1, 1},
                                                          {"550101", "工资", 1, 1, 0},
                                                          {"550102", "差旅费", 1, 1, 1},
                                                          {"6001", "收入", 0, 1, 1},
                                                          {"600101", "产品收入", 0, 0, 0}}) {
            account(code, name, jhd);
            conn().exec(QStringLiteral("update iteminfo set bmhs = ?, xmhs = ? where itembm = ?"),
                        {bmhs, xmhs, QString::fromUtf8(code)});
        }
        // Department codes nest by prefix, 0101 under 01, which is how takesIn groups them; every
        // row is inserted with parent -1.
        for (const auto& [code, name] : {std::pair{"01", "行政部"},
                                         {"0101", "办公室"},
                                         {"0102", "人事处"},
                                         {"02", "销售部"},
                                         {"0201", "一组"},
                                         {"03", "仓库"}})
            conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, ?, ?)"),
                        {QString::fromUtf8(code), QString::fromUtf8(name)});
        for (const auto& [code, name] : {std::pair{"P01", "厂房"}, {"P02", "研发"}, {"P03", "展会"}})
            conn().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"),
                        {QString::fromUtf8(code), QString::fromUtf8(name)});
    }

    // Writes the line to the set and keeps a copy for the computation from the definitions.
    void add(FixtureLine l) {
        line(2026, {.kjyf = l.kjyf,
                    .pzbh = l.pzbh,
                    .pzfl = l.pzfl,
                    .rq = l.rq,
                    .itembm = l.itembm,
                    .jfje = text(l.jfje),
                    .dfje = text(l.dfje),
                    .jzbz = l.jzbz,
                    .pzzy = l.pzzy,
                    .bmbm = l.bmbm,
                    .xmbm = l.xmbm});
        lines.push_back(std::move(l));
    }
    // The amount text goes to the set as given and is parsed again for the in-memory copy.
    void opening(DimensionKind kind, const QString& code, const QString& member, const char* amount) {
        if (kind == DimensionKind::Department)
            deptOpening(2026, code, member, amount);
        else
            projectOpening(2026, code, member, amount);
        (kind == DimensionKind::Department ? deptOpenings : projectOpenings)
            .push_back({code, member, yuan(amount)});
    }

    std::vector<FixtureLine> lines;
    std::vector<Opening> deptOpenings, projectOpenings;

private:
    // The pointer must stay valid while line() uses it; push_back on a std::deque never moves
    // existing elements, so every text handed out keeps its place.
    const char* text(Money m) {
        m_texts.push_back(m.toString().toLatin1());
        return m_texts.back().constData();
    }
    std::deque<QByteArray> m_texts;
};

// --- the computation from the definitions ---------------------------------------

bool takesIn(DimensionKind kind, const QString& member, const QString& lineMember) {
    // A line with no member code is in no book; a department takes in every code starting with its
    // own, so 01 takes in 0101, while a project takes in only its exact code.
    if (lineMember.isEmpty())
        return false;
    return kind == DimensionKind::Department ? lineMember.startsWith(member) : lineMember == member;
}

struct Totals {
    // found is set by any matching line, even one of zero amount, and decides whether a pair gets
    // rows.
    bool found = false;
    Money debit, credit;
};

Totals periodTotals(const Dimensions& set, DimensionKind kind, const QString& code, const QString& member,
                    int first, int last, int minPosted) {
    Totals t;
    // Lines of the account and its sub-accounts, matched by code prefix, within months
    // first..last; minPosted 1 keeps posted lines only, and 0 keeps all.
    for (const FixtureLine& l : set.lines) {
        const QString& lm = kind == DimensionKind::Department ? l.bmbm : l.xmbm;
        if (l.itembm.startsWith(code) && takesIn(kind, member, lm) && l.kjyf >= first && l.kjyf <= last &&
            l.jzbz >= minPosted) {
            t.found = true;
            t.debit += l.jfje;
            t.credit += l.dfje;
        }
    }
    return t;
}

Money openingBalance(const Dimensions& set, DimensionKind kind, const QString& code, const QString& member) {
    Money b;
    // Openings of sub-accounts add in, and for departments those of sub-departments too; a project
    // counts only its exact code.
    for (const Opening& o : kind == DimensionKind::Department ? set.deptOpenings : set.projectOpenings)
        if (o.itembm.startsWith(code) &&
            (kind == DimensionKind::Department ? o.member.startsWith(member) : o.member == member))
            b += o.qcye;
    return b;
}

// A debit account rises by debits and falls by credits, a credit account the reverse: balance 100,
// debit 30 and credit 10 give 120 on a debit account.
Money move(Direction d, Money b, Money debit, Money credit) {
    return d == Direction::Debit ? b + debit - credit : b - debit + credit;
}

// Only a zero balance is 平; any other balance takes its account's direction, whatever its sign.
QString side(Direction d, Money b) {
    return b.isZero()              ? QStringLiteral("平")
           : d == Direction::Debit ? QStringLiteral("借")
                                   : QStringLiteral("贷");
}

QString ledgerText(const QString& member, const QString& code, int month, Money qcye, Money debit,
                   Money credit, Money ye, const QString& jhdmc, int hh) {
    return QStringLiteral("%1 %2 %3月 %4 %5 %6 %7 %8 hh%9")
        .arg(member, code)
        .arg(month)
        .arg(qcye.toString(), debit.toString(), credit.toString(), ye.toString(), jhdmc)
        .arg(hh);
}

QStringList expectedLedger(const Dimensions& set, DimensionKind kind, const DimensionLists& lists, int year,
                           int s, int e, int p) {
    // Ledger rows carry no dates, so the year is not needed here.
    Q_UNUSED(year);
    QStringList out;
    for (const DimensionMember& x : lists.members) {
        // n counts this member's kept pairs from 0 and is the expected hh, so skipped accounts
        // leave no gap.
        int n = 0;
        for (const FlaggedAccount& a : lists.accounts) {
            Money b = openingBalance(set, kind, a.code, x.code);
            // A pair gets rows only with a nonzero opening or at least one line up to month e,
            // even one of zero amount; this is how 03 gets a June row from a zero line in May.
            if (b.isZero() && !periodTotals(set, kind, a.code, x.code, 1, e, p).found)
                continue;
            // Months before s move the opening: 100 posted in January makes 01's March opening
            // 100.
            if (s > 1) {
                const Totals before = periodTotals(set, kind, a.code, x.code, 1, s - 1, p);
                b = move(a.direction, b, before.debit, before.credit);
            }
            for (int m = s; m <= e; ++m) {
                const Totals t = periodTotals(set, kind, a.code, x.code, m, m, p);
                const Money q = b;
                b = move(a.direction, b, t.debit, t.credit);
                // q is the month's opening; every month gets a row, even one without lines.
                out << ledgerText(x.code, a.code, m, q, t.debit, t.credit, b, side(a.direction, b), n);
            }
            ++n;
        }
    }
    return out;
}

QString detailText(const QString& member, const QString& code, const QString& pzzy, QDate rq,
                   std::optional<int> pzbh, std::optional<Money> debit, std::optional<Money> credit, Money ye,
                   const QString& jhdmc) {
    // Absent values print as -, so an opening row reads "- - -" where a line row has number and
    // amounts.
    auto amount = [](const std::optional<Money>& m) { return m ? m->toString() : QStringLiteral("-"); };
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(member, code, pzzy, rq.toString(Qt::ISODate),
             pzbh ? QString::number(*pzbh) : QStringLiteral("-"), amount(debit), amount(credit),
             ye.toString(), jhdmc);
}

QStringList expectedDetail(const Dimensions& set, DimensionKind kind, const DimensionLists& lists, int year,
                           int s, int e, int p) {
    QStringList out;
    for (const DimensionMember& x : lists.members) {
        for (const FlaggedAccount& a : lists.accounts) {
            Money b = openingBalance(set, kind, a.code, x.code);
            if (b.isZero() && !periodTotals(set, kind, a.code, x.code, 1, e, p).found)
                continue;
            if (s >= 2) {
                const Totals before = periodTotals(set, kind, a.code, x.code, 1, s - 1, p);
                b = move(a.direction, b, before.debit, before.credit);
            }
            // Each kept pair starts with an opening row dated the first day of month s, with no
            // number or amounts.
            out << detailText(x.code, a.code, QStringLiteral("期初余额"), period_first_day(year, s), {}, {},
                              {}, b, side(a.direction, b));
            std::vector<FixtureLine> mine;
            for (const FixtureLine& l : set.lines)
                if (l.itembm.startsWith(a.code) &&
                    takesIn(kind, x.code, kind == DimensionKind::Department ? l.bmbm : l.xmbm) &&
                    l.kjyf >= s && l.kjyf <= e && l.jzbz >= p)
                    mine.push_back(l);
            // Lines run by date, then number, then place; every fixture date lies inside its own
            // month, so months come in order.
            std::sort(mine.begin(), mine.end(), [](const FixtureLine& l, const FixtureLine& r) {
                return std::tie(l.rq, l.pzbh, l.pzfl) < std::tie(r.rq, r.pzbh, r.pzfl);
            });
            int m = s;
            Money md, mc;
            for (const FixtureLine& l : mine) {
                // A month's total is written when a line of a later month arrives, even if that
                // month had no lines: with lines only in April and s = 1, January gets a zero
                // total and February and March get none.
                if (l.kjyf != m) {
                    out << detailText(x.code, a.code, QStringLiteral("本月合计"), period_last_day(year, m),
                                      {}, md, mc, b, side(a.direction, b));
                    m = l.kjyf;
                    md = mc = Money();
                }
                b = move(a.direction, b, l.jfje, l.dfje);
                md += l.jfje;
                mc += l.dfje;
                out << detailText(x.code, a.code, l.pzzy, l.rq, l.pzbh, l.jfje, l.dfje, b,
                                  side(a.direction, b));
            }
            // The last month with lines, or month s when there are none, closes with its total.
            out << detailText(x.code, a.code, QStringLiteral("本月合计"), period_last_day(year, m), {}, md,
                              mc, b, side(a.direction, b));
        }
    }
    return out;
}

// --- what the engine built, as the same texts -------------------------------------

QStringList builtLedger(const std::vector<DimensionLedgerRow>& rows) {
    QStringList out;
    for (const DimensionLedgerRow& r : rows)
        out << ledgerText(r.member, r.itembm, r.month, r.qcye, r.jfje, r.dfje, r.ye, r.jhdmc, r.hh);
    return out;
}

QStringList builtDetail(const BookRowSet& rows, DimensionKind kind) {
    QStringList out;
    // A row without a balance renders it as zero, and the member column is bmbm or xmbm by kind.
    for (int i = 0; i < rows.size(); ++i) {
        const BookRow r = rows.at(i);
        out << detailText(kind == DimensionKind::Department ? r.bmbm : r.xmbm, r.itembm, r.pzzy, r.rq, r.pzbh,
                          r.jfje, r.dfje, r.ye.value_or(Money()), r.jhdmc);
    }
    return out;
}

PeriodOptions period(int s, int e, int minPosted) {
    PeriodOptions o;
    // The year is 2026, the year every fixture line and opening is filed under.
    o.year = 2026;
    o.firstMonth = s;
    o.lastMonth = e;
    o.minPosted = minPosted;
    return o;
}

Money cents(QRandomGenerator& g, int most) {
    // bounded(1, most) draws from 1 to most - 1 cents, so no random amount is zero.
    return Money::fromCents(qint64(g.bounded(1, most)));
}

} // namespace

// Lets DimensionKind be a QTest data column.
Q_DECLARE_METATYPE(ledger::DimensionKind)

class TestDimensionBooks : public QObject {
    Q_OBJECT

private slots:
    void init() { resetSys(); }

    void theListsAreTheMembersAndTheFlaggedAccountsInCodeOrder() {
        Dimensions set;
        // Members come in code order, with sub-departments right after their parent, and each
        // account takes its direction from jhd.
        const DimensionLists depts = readDimensionLists(set.conn(), DimensionKind::Department);
        QStringList codes;
        for (const DimensionMember& m : depts.members)
            codes << m.code + u'-' + m.name;
        QCOMPARE(codes, QStringList({"01-行政部", "0101-办公室", "0102-人事处", "02-销售部", "0201-一组",
                                     "03-仓库"}));
        codes.clear();
        for (const FlaggedAccount& a : depts.accounts)
            codes << a.code + u'-' + a.name + (a.direction == Direction::Debit ? "借" : "贷");
        QCOMPARE(codes, QStringList({"5501-管理费用借", "550101-工资借", "550102-差旅费借", "6001-收入贷"}));
        const DimensionLists projects = readDimensionLists(set.conn(), DimensionKind::Project);
        codes.clear();
        for (const FlaggedAccount& a : projects.accounts)
            codes << a.code;
        // 550101 has bmhs but not xmhs, so the project list leaves it out.
        QCOMPARE(codes, QStringList({"5501", "550102", "6001"}));
        QCOMPARE(int(projects.members.size()), 3);
    }

    // Which pairs get rows, on a small set where each rule shows.
    void pairsAndTheirFigures_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("minPosted");
        QTest::addColumn<QStringList>("rows");
        // 0101 takes 100 of 550101 in January and 0102 30 in March (unposted);
        // 02 has an opening of 500 on 550102 and no line; 03 only a line in
        // May; the line of department 99 belongs to no member.
        QTest::newRow("January to March, posted only: a parent takes in its sub-departments")
            << 1 << 3 << 1 << QStringList{"01 5501 1月 0.00 100.00 0.00 100.00 借 hh0",
                                          "01 5501 2月 100.00 0.00 0.00 100.00 借 hh0",
                                          "01 5501 3月 100.00 0.00 0.00 100.00 借 hh0",
                                          "01 550101 1月 0.00 100.00 0.00 100.00 借 hh1",
                                          "01 550101 2月 100.00 0.00 0.00 100.00 借 hh1",
                                          "01 550101 3月 100.00 0.00 0.00 100.00 借 hh1",
                                          "0101 5501 1月 0.00 100.00 0.00 100.00 借 hh0",
                                          "0101 5501 2月 100.00 0.00 0.00 100.00 借 hh0",
                                          "0101 5501 3月 100.00 0.00 0.00 100.00 借 hh0",
                                          "0101 550101 1月 0.00 100.00 0.00 100.00 借 hh1",
                                          "0101 550101 2月 100.00 0.00 0.00 100.00 借 hh1",
                                          "0101 550101 3月 100.00 0.00 0.00 100.00 借 hh1",
                                          "02 5501 1月 500.00 0.00 0.00 500.00 借 hh0",
                                          "02 5501 2月 500.00 0.00 0.00 500.00 借 hh0",
                                          "02 5501 3月 500.00 0.00 0.00 500.00 借 hh0",
                                          "02 550102 1月 500.00 0.00 0.00 500.00 借 hh1",
                                          "02 550102 2月 500.00 0.00 0.00 500.00 借 hh1",
                                          "02 550102 3月 500.00 0.00 0.00 500.00 借 hh1"};
        // minPosted 0 lets 0102's unposted 30 in, and 01 takes it in too: 100 + 30 = 130.
        QTest::newRow("March, with unposted lines: January moves the opening")
            << 3 << 3 << 0 << QStringList{"01 5501 3月 100.00 30.00 0.00 130.00 借 hh0",
                                          "01 550101 3月 100.00 30.00 0.00 130.00 借 hh1",
                                          "0101 5501 3月 100.00 0.00 0.00 100.00 借 hh0",
                                          "0101 550101 3月 100.00 0.00 0.00 100.00 借 hh1",
                                          "0102 5501 3月 0.00 30.00 0.00 30.00 借 hh0",
                                          "0102 550101 3月 0.00 30.00 0.00 30.00 借 hh1",
                                          "02 5501 3月 500.00 0.00 0.00 500.00 借 hh0",
                                          "02 550102 3月 500.00 0.00 0.00 500.00 借 hh1"};
        QTest::newRow("June: the line of May gives 03 its pair")
            << 6 << 6 << 1 << QStringList{"01 5501 6月 100.00 0.00 0.00 100.00 借 hh0",
                                          "01 550101 6月 100.00 0.00 0.00 100.00 借 hh1",
                                          "0101 5501 6月 100.00 0.00 0.00 100.00 借 hh0",
                                          "0101 550101 6月 100.00 0.00 0.00 100.00 借 hh1",
                                          "02 5501 6月 500.00 0.00 0.00 500.00 借 hh0",
                                          "02 550102 6月 500.00 0.00 0.00 500.00 借 hh1",
                                          "03 6001 6月 0.00 0.00 0.00 0.00 平 hh0"};
    }

    void pairsAndTheirFigures() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, minPosted);
        QFETCH(QStringList, rows);
        Dimensions set;
        set.add({.kjyf = 1,
                 .pzbh = 1,
                 .rq = QDate(2026, 1, 5),
                 .itembm = "550101",
                 .bmbm = "0101",
                 .jfje = yuan("100")});
        set.add({.kjyf = 3,
                 .pzbh = 1,
                 .rq = QDate(2026, 3, 5),
                 .itembm = "550101",
                 .bmbm = "0102",
                 .jfje = yuan("30"),
                 .jzbz = 0});
        // A credit of zero still counts as a line, which gives 03 its pair.
        set.add({.kjyf = 5,
                 .pzbh = 1,
                 .rq = QDate(2026, 5, 5),
                 .itembm = "6001",
                 .bmbm = "03",
                 .dfje = yuan("0")});
        set.add({.kjyf = 2,
                 .pzbh = 1,
                 .rq = QDate(2026, 2, 5),
                 .itembm = "550101",
                 .bmbm = "99",
                 .jfje = yuan("7")});
        // 1001 carries neither flag, so this line of 01 gives no pair.
        set.add({.kjyf = 2,
                 .pzbh = 2,
                 .rq = QDate(2026, 2, 6),
                 .itembm = "1001",
                 .bmbm = "01",
                 .jfje = yuan("9")});
        set.opening(DimensionKind::Department, "550102", "02", "500");
        const DimensionLists lists = readDimensionLists(set.conn(), DimensionKind::Department);
        QCOMPARE(builtLedger(buildDimensionLedger(set.conn(), DimensionKind::Department, lists,
                                                  period(start, end, minPosted))),
                 rows);
    }

    void aProjectTakesInOnlyItsOwnCode() {
        Dimensions set;
        // P011 and P0 are not P01, so only the 10 reaches P01's rows, and the opening on P011
        // reaches no member.
        set.add({.kjyf = 1,
                 .pzbh = 1,
                 .rq = QDate(2026, 1, 5),
                 .itembm = "550102",
                 .xmbm = "P01",
                 .jfje = yuan("10")});
        set.add({.kjyf = 1,
                 .pzbh = 2,
                 .rq = QDate(2026, 1, 6),
                 .itembm = "550102",
                 .xmbm = "P011",
                 .jfje = yuan("20")});
        set.add({.kjyf = 1,
                 .pzbh = 3,
                 .rq = QDate(2026, 1, 7),
                 .itembm = "550102",
                 .xmbm = "P0",
                 .jfje = yuan("40")});
        set.opening(DimensionKind::Project, "550102", "P011", "1");
        const DimensionLists lists = readDimensionLists(set.conn(), DimensionKind::Project);
        // The detail rows go into rows, and the returned list says where each pair's rows lie; the
        // line rows have an empty summary, hence the two spaces.
        BookRowSet rows;
        const std::vector<DimensionPairRows> pairs =
            buildDimensionDetail(set.conn(), DimensionKind::Project, lists, period(1, 1, 1), rows);
        QCOMPARE(builtDetail(rows, DimensionKind::Project),
                 QStringList({"P01 5501 期初余额 2026-01-01 - - - 0.00 平",
                              "P01 5501  2026-01-05 1 10.00 0.00 10.00 借",
                              "P01 5501 本月合计 2026-01-31 - 10.00 0.00 10.00 借",
                              "P01 550102 期初余额 2026-01-01 - - - 0.00 平",
                              "P01 550102  2026-01-05 1 10.00 0.00 10.00 借",
                              "P01 550102 本月合计 2026-01-31 - 10.00 0.00 10.00 借"}));
        QCOMPARE(int(pairs.size()), 2);
        // The second pair, 550102, starts at row 3 and spans 3 rows.
        QCOMPARE(pairs[1].first, 3);
        QCOMPARE(pairs[1].count, 3);
    }

    // Every figure of both books of both dimensions on a random set, against
    // the definitions computed pair by pair.
    void everyFigureAgreesWithThePairByPairDefinition_data() {
        QTest::addColumn<DimensionKind>("kind");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("minPosted");
        // Both kinds get five ranges each, including a single month and the year's last month,
        // with and without unposted lines.
        for (const auto& [name, kind] :
             {std::pair{"departments", DimensionKind::Department}, {"projects", DimensionKind::Project}}) {
            for (const auto& [s, e, p] :
                 {std::tuple{1, 12, 0}, {1, 12, 1}, {4, 6, 1}, {7, 7, 0}, {12, 12, 1}})
                QTest::addRow("%s, months %d-%d, posted %d", name, s, e, p) << kind << s << e << p;
        }
    }

    void everyFigureAgreesWithThePairByPairDefinition() {
        QFETCH(DimensionKind, kind);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, minPosted);
        Dimensions set;
        // A fixed seed gives the same set on every run.
        QRandomGenerator g(20260315);
        const QStringList codes{"1001", "5501", "550101", "550102", "6001", "600101"};
        // The empty code and 99 for departments, or P04 for projects, are not members, so some
        // lines reach no book.
        const QStringList depts{"", "01", "0101", "0102", "02", "0201", "03", "99"};
        const QStringList projects{"", "P01", "P02", "P03", "P04"};
        for (int month = 1; month <= 12; ++month) {
            for (int number = 1; number <= 12; ++number) {
                // bounded(27) keeps every date within days 1 to 27 of its month.
                const QDate rq(2026, month, 1 + g.bounded(27));
                for (int place = 1; place <= 3; ++place) {
                    FixtureLine l;
                    l.kjyf = month;
                    l.pzbh = number;
                    l.pzfl = place;
                    l.rq = rq;
                    l.itembm = codes[g.bounded(int(codes.size()))];
                    l.bmbm = depts[g.bounded(int(depts.size()))];
                    l.xmbm = projects[g.bounded(int(projects.size()))];
                    l.pzzy = QStringLiteral("L%1-%2-%3").arg(month).arg(number).arg(place);
                    (g.bounded(2) ? l.jfje : l.dfje) = cents(g, 100000);
                    // About two lines in three are posted.
                    l.jzbz = g.bounded(3) ? 1 : 0;
                    set.add(l);
                }
            }
        }
        for (int i = 0; i < 12; ++i) {
            // Openings run from -500.00 to 499.99 and never use the empty member, and each amount
            // goes to both a department and a project.
            const QByteArray amount =
                Money::fromCents(qint64(g.bounded(-50000, 50000))).toString().toLatin1();
            set.opening(DimensionKind::Department, codes[g.bounded(int(codes.size()))],
                        depts[1 + g.bounded(int(depts.size()) - 1)], amount.constData());
            set.opening(DimensionKind::Project, codes[g.bounded(int(codes.size()))],
                        projects[1 + g.bounded(int(projects.size()) - 1)], amount.constData());
        }

        const DimensionLists lists = readDimensionLists(set.conn(), kind);
        const QStringList ledger =
            builtLedger(buildDimensionLedger(set.conn(), kind, lists, period(start, end, minPosted)));
        QCOMPARE(ledger, expectedLedger(set, kind, lists, 2026, start, end, minPosted));
        // At least nine rows keep the comparison from passing on a nearly empty book.
        QVERIFY(ledger.size() >= 9);
        // A month closes on the balance the next one opens with.
        const std::vector<DimensionLedgerRow> built =
            buildDimensionLedger(set.conn(), kind, lists, period(start, end, minPosted));
        // A pair's rows run month by month, so each row after month start opens on the previous
        // row's balance, while a row of month start begins a new pair; with a single month nothing
        // is compared.
        for (std::size_t i = 1; i < built.size(); ++i)
            if (built[i].month > start)
                QCOMPARE(built[i].qcye, built[i - 1].ye);

        BookRowSet rows;
        buildDimensionDetail(set.conn(), kind, lists, period(start, end, minPosted), rows);
        const QStringList detail = builtDetail(rows, kind);
        QCOMPARE(detail, expectedDetail(set, kind, lists, 2026, start, end, minPosted));
        QVERIFY(detail.size() > ledger.size());
    }
};

QTEST_MAIN(TestDimensionBooks)
#include "test_dimensionbooks.moc"
