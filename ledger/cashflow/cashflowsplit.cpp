/*
 * Reads and writes the cash-flow split of a voucher and assembles the working paper. load lists
 * the detail items of xjll_code with zero amounts, adds the stored xjll_gzdg amounts onto the
 * matching codes, and keeps a sorted copy of what was stored in m_loaded. save checks the ranges,
 * then, in one locked transaction, compares the voucher's cash movement and the stored rows with
 * what the operator worked from. Only when both still match does it rewrite the rows and the
 * xjllcf mark of the voucher's lines. working_paper_lines groups the account lines by voucher and
 * numbers each voucher it keeps.
 */
#include "ledger/cashflow/cashflowsplit.h"

#include "ledger/engine/bookconditions.h"
#include "ledger/rules/ledgerdb.h"
#include "ledger/rules/splitrows.h"
#include "platform/db/prefixrange.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/money/displayformat.h"
#include "platform/money/moneysum.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace ledger {

namespace {

struct Item {
    QString bm;
    QString mc;
};

// The items in code order.
std::vector<Item> readItems(db::Connection& c) {
    db::Query q(&c);
    q.setSql(QStringLiteral("select bm, mc from xjll_code order by bm"));
    q.open();
    std::vector<Item> items;
    items.reserve(size_t(q.recordCount()));
    for (q.first(); !q.eof(); q.next())
        items.push_back({q.asString(QStringLiteral("bm")), q.asString(QStringLiteral("mc"))});
    // Sorted again in memory so the order follows QString comparison, which detailItems relies on
    // when it looks only at the next item.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.bm < b.bm; });
    return items;
}

// A detail item is one that no longer code starts with; in code order the
// codes that start with a code follow it directly.
std::vector<Item> detailItems(const std::vector<Item>& items) {
    std::vector<Item> out;
    for (size_t i = 0; i < items.size(); ++i) {
        // Only the next item is checked. With 01, 0101, 0102: 01 is followed by 0101, which lies
        // below it, so 01 is a summary item; 0101 is followed by 0102, which does not lie below
        // it, so 0101 is a detail item, and so is the last one, 0102.
        const bool hasChild = i + 1 < items.size() && db::isBelow(items[i + 1].bm, items[i].bm);
        // An item with an empty code is never a detail item.
        if (!items[i].bm.isEmpty() && !hasChild)
            out.push_back(items[i]);
    }
    return out;
}

QVariantList keyValues(const VoucherKey& key) {
    return {key.kjnf, key.kjyf, key.pzbh};
}

const QString kSplitOfKey = QStringLiteral(
    "select bm, lrje, lcje from xjll_gzdg where kjnf = :kjnf and kjyf = :kjyf and pzbh = :pzbh order by bm");

std::vector<SplitRow> readSplit(db::Connection& c, const VoucherKey& key) {
    db::Query q(&c);
    open_by_key(q, kSplitOfKey, key);
    std::vector<SplitRow> out;
    out.reserve(size_t(q.recordCount()));
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.asString(QStringLiteral("bm")), QString(), q.asMoney(QStringLiteral("lrje")),
                       q.asMoney(QStringLiteral("lcje"))});
    return out;
}

// Order-free comparison of what is stored.
std::vector<SplitRow> sortedStored(std::vector<SplitRow> rows) {
    // Names are cleared and the rows are sorted by code, then inflow, then outflow, so two reads
    // of the same table compare equal whatever the names or the read order.
    for (SplitRow& r : rows)
        r.mc.clear();
    std::sort(rows.begin(), rows.end(), [](const SplitRow& a, const SplitRow& b) {
        return std::tie(a.bm, a.lrje, a.lcje) < std::tie(b.bm, b.lrje, b.lcje);
    });
    return rows;
}

} // namespace

QString initial_values_refusal(const SysPublic& state) {
    // A set opened in month 1 gets the refusal text; any other opening month gets an empty text.
    return state.open_month == 1 ? cashflow_text::initialValuesNotNeeded : QString();
}

VoucherKey initial_values_key(const SysPublic& state) {
    // Number 0 marks this key as the initial values: isInitialValues tests only pzbh == 0.
    return {state.open_year, 1, 0};
}

QString balance_question(const SplitBalance& balance) {
    const QString plain = QStringLiteral("0.##");
    return QStringLiteral("凭证的借方、贷方差值为(") + formatMoney(plain, balance.voucher) +
           QStringLiteral("),与\n工作底稿的流入、流出差值(") + formatMoney(plain, balance.split) +
           QStringLiteral(")不等,是否继续?");
}

CashFlowSplit::CashFlowSplit(db::Connection& connection, const VoucherKey& key)
    : m_connection(connection), m_key(key) {}

void CashFlowSplit::load() {
    std::vector<SplitRow> shown;
    for (const Item& item : detailItems(readItems(m_connection)))
        shown.push_back({item.bm, item.mc, Money(), Money()});
    const std::vector<SplitRow> stored = storedRows();
    // Each stored row adds to the first shown row with the same code, compared case-insensitively.
    // A stored row whose code is no detail item adds nowhere and is not shown, though m_loaded
    // still holds it.
    for (const SplitRow& s : stored) {
        for (SplitRow& r : shown) {
            if (r.bm.compare(s.bm, Qt::CaseInsensitive) == 0) {
                r.lrje += s.lrje;
                r.lcje += s.lcje;
                break;
            }
        }
    }
    rows = std::move(shown);
    // m_loaded keeps the rows as stored, not the shown ones, so save can tell whether the table
    // changed since this load.
    m_loaded = stored;
}

std::vector<SplitRow> CashFlowSplit::storedRows() const {
    return sortedStored(readSplit(m_connection, m_key));
}

Money CashFlowSplit::voucherCashMovement(int* lines) const {
    const QSet<QString> cash = cash_flow_accounts(m_connection);
    db::Query q(&m_connection);
    open_by_key(
        q,
        QStringLiteral(
            "select itembm, jfje, dfje from account where kjnf = :kjnf and kjyf = :kjyf and pzbh = :pzbh"),
        m_key);
    Money v;
    for (q.first(); !q.eof(); q.next())
        if (cash.contains(q.asString(QStringLiteral("itembm")).trimmed().toUpper()))
            v += q.asMoney(QStringLiteral("jfje")) - q.asMoney(QStringLiteral("dfje"));
    // Counts every line of the voucher, cash or not, so save can tell a deleted voucher (0 lines)
    // from one without cash lines.
    if (lines)
        *lines = q.recordCount();
    return v;
}

QString CashFlowSplit::pastRange() const {
    for (const SplitRow& r : rows)
        for (const auto& [amount, field] : {std::pair{r.lrje, "流入金额"}, std::pair{r.lcje, "流出金额"}})
            if (!amount.inAmountRange())
                return QStringLiteral("%1 %2的").arg(r.bm, r.mc) +
                       amountPastRangeText(QString::fromUtf8(field));
    return QString();
}

SplitBalance CashFlowSplit::balance() const {
    SplitBalance b;
    b.voucher = voucherCashMovement(nullptr);
    for (const SplitRow& r : rows)
        b.split += r.lrje - r.lcje;
    return b;
}

CashFlowSplit::Saved CashFlowSplit::save(bool balanced, const SplitBalance& checked) {
    // Tested before the transaction, so nothing is locked or written for an amount out of range.
    if (!pastRange().isEmpty())
        return Saved::PastRange;
    std::vector<SplitRow> keep;
    // Rows with both amounts zero are not stored.
    for (const SplitRow& r : rows)
        if (!r.lrje.isZero() || !r.lcje.isZero())
            keep.push_back(r);
    // The mark is 1 when any non-zero row remains or the sums were found equal; all-zero rows with
    // balanced false give 0.
    const int mark = !keep.empty() || balanced ? 1 : 0;

    bool splitChanged = false;
    {
        // The early returns below leave this block without reaching commit, so nothing of this
        // save is committed on those paths.
        db::Transaction tx(m_connection);
        // The lock is taken before the checks, which read the voucher and the stored rows inside
        // the same transaction as the writes.
        lock_for_write(m_connection);
        // The initial values have no voucher to compare with, so both voucher checks are skipped
        // for them.
        if (!isInitialValues()) {
            int lines = 0;
            const Money now = voucherCashMovement(&lines);
            // No line at all under the key means the voucher was deleted after the split was
            // opened.
            if (lines == 0)
                return Saved::VoucherGone;
            // Compared with the V the operator saw at the balance check, not with a value from
            // load.
            if (now != checked.voucher)
                return Saved::VoucherChanged;
        }
        // Stored rows that differ from m_loaded mean this split was saved elsewhere after load;
        // nothing is written, and the rows are read again once the block has ended.
        if (storedRows() != m_loaded) {
            splitChanged = true;
        } else {
            // Delete and then insert: the key ends up holding exactly the non-zero rows.
            delete_split_rows(m_connection, m_key);
            db::PreparedStatement insert(m_connection,
                                         QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, "
                                                        "lrje, lcje) values (?, ?, ?, ?, ?, ?)"));
            for (const SplitRow& r : keep)
                insert.run(keyValues(m_key) +
                           QVariantList{r.bm, QVariant::fromValue(r.lrje), QVariant::fromValue(r.lcje)});
            // The mark is written only for a real voucher, never under the key of the initial
            // values.
            if (!isInitialValues())
                m_connection.exec(
                    QStringLiteral("update account set xjllcf = ? where kjnf = ? and kjyf = ? and pzbh = ?"),
                    QVariantList{mark} + keyValues(m_key));
            tx.commit();
        }
    }
    if (splitChanged) {
        load();
        return Saved::SplitChanged;
    }
    // m_loaded now matches what was written, nameless and sorted as storedRows returns it, so a
    // second save in a row sees no change made elsewhere.
    m_loaded = sortedStored(keep);
    return Saved::Yes;
}

QString working_paper_refusal(const SysPublic& state, int year, int startMonth) {
    // With the set opened in month 4 of year Y, a start in Y month 3 is refused, while a start in
    // Y month 4 or in Y+1 month 1 passes.
    if (year < state.open_year || (year == state.open_year && startMonth < state.open_month))
        return kStartBeforeOpening;
    return QString();
}

std::vector<PaperLine> working_paper_lines(db::Connection& connection, int year, int startMonth, int endMonth,
                                           bool includeSplit) {
    const QSet<QString> cash = cash_flow_accounts(connection);
    db::Query q(&connection);
    q.setSql(
        QStringLiteral("select kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, xjllcf from account "
                       "where kjnf = :kjnf and kjyf >= :first and kjyf <= :last and xjllcf <= :mark "
                       "order by kjnf, kjyf, pzbh, pzfl"));
    q.setParam(QStringLiteral("kjnf"), year);
    q.setParam(QStringLiteral("first"), startMonth);
    q.setParam(QStringLiteral("last"), endMonth);
    // Because the filter is xjllcf <= mark, includeSplit false reads only lines marked 0, and true
    // reads lines marked 0 or 1.
    q.setParam(QStringLiteral("mark"), includeSplit ? 1 : 0);
    q.open();

    std::vector<PaperLine> out;
    std::vector<PaperLine> voucher;
    bool keep = false;
    int hh = 0;
    // Moves the lines gathered for one voucher to out when any of them made it kept, numbering the
    // kept vouchers 1, 2, 3 in order; dropped vouchers take no number.
    auto flush = [&] {
        if (keep && !voucher.empty()) {
            ++hh;
            for (PaperLine& l : voucher) {
                l.hh = hh;
                out.push_back(std::move(l));
            }
        }
        voucher.clear();
        keep = false;
    };
    for (q.first(); !q.eof(); q.next()) {
        PaperLine l;
        l.key = {quint16(q.asInt(QStringLiteral("kjnf"))), quint16(q.asInt(QStringLiteral("kjyf"))),
                 quint16(q.asInt(QStringLiteral("pzbh")))};
        // Rows come ordered by key, so the first row with a new key closes the previous voucher.
        if (!voucher.empty() && !(voucher.front().key == l.key))
            flush();
        l.pzfl = q.asInt(QStringLiteral("pzfl"));
        l.rq = q.asDate(QStringLiteral("rq"));
        l.itembm = q.asString(QStringLiteral("itembm"));
        l.pzzy = q.asString(QStringLiteral("pzzy"));
        l.jfje = q.asMoney(QStringLiteral("jfje"));
        l.dfje = q.asMoney(QStringLiteral("dfje"));
        l.xjllcf = q.asInt(QStringLiteral("xjllcf"));
        // A voucher is listed when it was split or one of its lines is on a
        // cash-flow account.
        if (l.xjllcf == 1 || cash.contains(l.itembm.trimmed().toUpper()))
            keep = true;
        voucher.push_back(std::move(l));
    }
    // The last voucher has no following key to close it.
    flush();
    return out;
}

QHash<int, int> split_marks(db::Connection& connection, const VoucherKey& key) {
    db::Query q(&connection);
    open_by_key(q,
                QStringLiteral(
                    "select pzfl, xjllcf from account where kjnf = :kjnf and kjyf = :kjyf and pzbh = :pzbh"),
                key);
    QHash<int, int> marks;
    for (q.first(); !q.eof(); q.next())
        marks.insert(q.asInt(QStringLiteral("pzfl")), q.asInt(QStringLiteral("xjllcf")));
    return marks;
}

std::vector<SplitRow> stored_split(db::Connection& connection, const VoucherKey& key) {
    std::vector<SplitRow> rows = readSplit(connection, key);
    const std::vector<Item> items = readItems(connection);
    for (SplitRow& r : rows)
        for (const Item& item : items)
            if (item.bm == r.bm) {
                r.mc = item.mc;
                break;
            }
    return rows;
}

} // namespace ledger
