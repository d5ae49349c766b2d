#include "ledger/engine/ledgerengine.h"

#include "core/syspublic.h"
#include "ledger/engine/dimensionbooks.h"
#include "ledger/engine/linereader.h"
#include "platform/db/connection.h"
#include "platform/db/prefixrange.h"
#include "platform/db/textpool.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ledger {

namespace {

// The read range of a set of codes: every line of any of their books lies
// in [lo, hi); an empty hi has no upper bound.
struct CodeRange {
    QString lo, hi;
    bool empty = true;
};

CodeRange rangeOf(const QStringList& codes) {
    CodeRange r;
    for (const QString& c : codes) {
        const QString succ = db::prefixSuccessor(c);
        if (r.empty) {
            r = {c, succ, false};
            continue;
        }
        if (c < r.lo)
            r.lo = c;
        if (!r.hi.isEmpty() && (succ.isEmpty() || r.hi < succ))
            r.hi = succ;
    }
    return r;
}

QString rangeSql(const QString& column, const CodeRange& range, QVariantList& values) {
    return db::rangeCondition(column, range.lo, range.hi, values);
}

// The lines of a build, one after another in code order.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual bool next(Line& line) = 0;
};

// Straight from a read ordered by code.
class OrderedLines : public LineSource {
public:
    explicit OrderedLines(db::Reader& reader) : m_reader(reader) {}
    bool next(Line& line) override {
        if (!m_reader.next())
            return false;
        line = readLine(m_reader, m_lastCode);
        m_lastCode = line.itembm;
        return true;
    }

private:
    db::Reader& m_reader;
    QString m_lastCode; // of the line read last
};

// From a read that takes the lines in the order they lie: kept per account
// as they come (no engine sorts a year of lines, which takes a server's
// disk or the embedded engine's temporary tree), then handed out account by
// account in code order, each account's lines in the order read. 48 bytes a
// line, the summaries and contra accounts in a text pool; an account's lines
// are let go once handed out.
class LinesByAccount : public LineSource {
public:
    explicit LinesByAccount(db::Reader& reader) {
        // Codes looked up by their bytes, no string made for each line.
        std::unordered_map<std::string, std::size_t, BytesHash, std::equal_to<>> byCode;
        std::optional<std::size_t> nullCode;
        // The lines of a voucher come one after another and share their
        // summary, often their contra account.
        LastText code, pzzy, dfkm;
        Line l;
        while (reader.next()) {
            readLineFigures(reader, l);
            if (!code.same(reader, 4)) {
                const QByteArrayView bytes = code.bytes;
                auto add = [&] {
                    m_accounts.push_back({code.null ? QString() : QString::fromUtf8(bytes), {}});
                    return m_accounts.size() - 1;
                };
                if (code.null) {
                    if (!nullCode)
                        nullCode = add();
                    code.id = quint32(*nullCode);
                } else {
                    const std::string_view key(bytes.data(), std::size_t(bytes.size()));
                    auto it = byCode.find(key);
                    if (it == byCode.end())
                        it = byCode.emplace(std::string(key), add()).first;
                    code.id = quint32(it->second);
                }
            }
            if (!pzzy.same(reader, 5))
                pzzy.id = m_texts.add(pzzy.text());
            if (!dfkm.same(reader, 11))
                dfkm.id = m_texts.add(dfkm.text());
            m_accounts[code.id].lines.push_back(stored(l, pzzy.id, dfkm.id));
        }
        m_order.resize(m_accounts.size());
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        std::sort(m_order.begin(), m_order.end(),
                  [&](std::size_t a, std::size_t b) { return m_accounts[a].code < m_accounts[b].code; });
    }

    bool next(Line& line) override {
        while (m_at < m_order.size()) {
            Account& a = m_accounts[m_order[m_at]];
            if (m_line < a.lines.size()) {
                line = lineOf(a.code, a.lines[m_line++]);
                return true;
            }
            std::vector<Stored>().swap(a.lines);
            ++m_at;
            m_line = 0;
        }
        return false;
    }

private:
    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // A text column as the row before had it, and what it stands for.
    struct LastText {
        QByteArray bytes;
        bool null = false;
        bool read = false; // a row was read
        quint32 id = 0;
        // Whether the column holds the same text; if not, it is taken in.
        bool same(const db::Reader& reader, int column) {
            const QByteArrayView now = reader.utf8(column);
            const bool isNull = now.isEmpty() && reader.isNull(column);
            if (read && isNull == null && now == QByteArrayView(bytes))
                return true;
            bytes.resize(now.size());
            std::copy(now.begin(), now.end(), bytes.begin());
            null = isNull;
            read = true;
            return false;
        }
        QString text() const { return null ? QString() : QString::fromUtf8(bytes); }
    };
    static constexpr qint64 kDayMs = 86400000;
    // A line in 48 bytes; what few lines have (a foreign amount, a rate
    // that is not zero, a time of day) is kept aside.
    struct Stored {
        qint64 jfje, dfje;
        qint32 day; // the date's Julian day
        qint32 kjyf, pzbh, pzfl;
        quint32 pzzy, dfkm;
        quint32 extra; // 1 + its place in m_extras, 0 for none
        bool hasDate, hasTime, hasHl;
    };
    static_assert(sizeof(Stored) == 48);
    struct Extra {
        qint64 wb, hl;
        qint32 ms; // the order number's milliseconds in the day
    };
    struct Account {
        QString code;
        std::vector<Stored> lines;
    };

    Stored stored(const Line& l, quint32 pzzy, quint32 dfkm) {
        // The order number of a stored date is its day and milliseconds.
        const qint32 day = l.rq.isValid() ? qint32(l.rq.toJulianDay()) : 0;
        const bool hasTime = l.rqOrder != 0;
        const Extra extra{l.wb.cents(), l.hl ? l.hl->micros() : 0,
                          hasTime ? qint32(l.rqOrder - qint64(day) * kDayMs) : 0};
        quint32 at = 0;
        if (extra.wb != 0 || extra.hl != 0 || extra.ms != 0) {
            m_extras.push_back(extra);
            at = quint32(m_extras.size());
        }
        return {l.jfje.cents(), l.dfje.cents(), day, l.kjyf,         l.pzbh,  l.pzfl,
                pzzy,           dfkm,           at,  l.rq.isValid(), hasTime, l.hl.has_value()};
    }

    Line lineOf(const QString& code, const Stored& s) const {
        const Extra extra = s.extra ? m_extras[s.extra - 1] : Extra{0, 0, 0};
        Line l;
        l.kjyf = s.kjyf;
        l.pzbh = s.pzbh;
        l.pzfl = s.pzfl;
        if (s.hasDate)
            l.rq = QDate::fromJulianDay(s.day);
        l.rqOrder = s.hasTime ? qint64(s.day) * kDayMs + extra.ms : 0;
        l.itembm = code;
        l.pzzy = text(s.pzzy);
        l.jfje = Money::fromCents(s.jfje);
        l.dfje = Money::fromCents(s.dfje);
        l.wb = Money::fromCents(extra.wb);
        if (s.hasHl)
            l.hl = Rate::fromMicros(extra.hl);
        l.dfkm = text(s.dfkm);
        return l;
    }

    // The pool's text as one string however many lines show it.
    QString text(quint32 id) const {
        if (id >= m_shown.size())
            m_shown.resize(id + 1);
        QString& t = m_shown[id];
        if (t.isNull() && id != 0)
            t = m_texts.text(id);
        return t;
    }

    std::vector<Account> m_accounts; // in the order first read
    std::vector<Extra> m_extras;
    std::vector<std::size_t> m_order; // of m_accounts, by code
    std::size_t m_at = 0, m_line = 0;
    db::TextPool m_texts;
    mutable std::vector<QString> m_shown; // by text id, as first shown
};

// The lines of a build handed out per book: the lines of an account and all
// its sub-accounts, in book order. The books must be asked for in ascending
// code order; lines below the asked code are let go, so only the lines of
// one account's subtree are held at a time. The lines handed out stay valid
// until the next call.
class BookLines {
public:
    explicit BookLines(LineSource& source) : m_source(source) {}

    std::vector<const Line*> linesOf(const QString& code) {
        while (!m_held.empty() && m_held.front().itembm < code)
            m_held.pop_front();
        const QString hi = db::prefixSuccessor(code);
        auto below = [&](const Line& l) { return hi.isEmpty() || l.itembm < hi; };
        while (true) {
            if (!m_pending) {
                Line l;
                if (m_done || !m_source.next(l)) {
                    m_done = true;
                    break;
                }
                m_pending = std::move(l);
            }
            if (!below(*m_pending))
                break;
            if (!(m_pending->itembm < code))
                m_held.push_back(std::move(*m_pending));
            m_pending.reset();
        }
        std::vector<const Line*> out;
        bool ordered = true;
        for (const Line& l : m_held) {
            if (!below(l))
                break;
            if (!out.empty() && bookOrderLess(l, *out.back()))
                ordered = false;
            out.push_back(&l);
        }
        // One account's lines come in book order mostly; a summary account
        // merges those of its sub-accounts.
        if (!ordered)
            std::stable_sort(out.begin(), out.end(),
                             [](const Line* a, const Line* b) { return bookOrderLess(*a, *b); });
        return out;
    }

private:
    LineSource& m_source;
    std::deque<Line> m_held;
    std::optional<Line> m_pending;
    bool m_done = false;
};

// How a build reads its lines: the FROM item, and whether the read takes
// them in the order they lie (else it orders them by code).
struct LinesRead {
    QString from;
    bool storedOrder = false;
};

QString linesSql(const LinesRead& read, const QString& where) {
    return QStringLiteral("select ") + lineColumns() + QStringLiteral(" from ") + read.from +
           QStringLiteral(" where ") + where +
           (read.storedOrder ? QString() : QStringLiteral(" order by itembm"));
}

// The lines of a build in code order, from a read of `read`; a read in
// stored order is taken in whole before anything else runs.
class BuildLines {
public:
    BuildLines(db::Connection& connection, const LinesRead& read, const QString& where,
               const QVariantList& values)
        : m_reader(connection, linesSql(read, where), values,
                   read.storedOrder ? db::Reader::Rows::ReadAhead : db::Reader::Rows::Selected) {
        if (read.storedOrder)
            m_byAccount.emplace(m_reader);
        else
            m_ordered.emplace(m_reader);
    }
    LineSource& source() { return m_byAccount ? static_cast<LineSource&>(*m_byAccount) : *m_ordered; }

private:
    db::Reader m_reader;
    std::optional<OrderedLines> m_ordered;
    std::optional<LinesByAccount> m_byAccount;
};

// year, months, posting flag and code range of a line read.
QString lineSelection(const PeriodOptions& o, int firstMonth, const CodeRange& range, QVariantList& values) {
    values << o.year << firstMonth << o.lastMonth << o.minPosted;
    return QStringLiteral("kjnf = ? and kjyf >= ? and kjyf <= ? and jzbz >= ? and ") +
           rangeSql(QStringLiteral("itembm"), range, values);
}

// A build of this many accounts may read a good part of the year's lines.
constexpr int kManyAccounts = 200;

// How a build reads its lines. Followed account by account through the
// code index, a read fetches every line from its own place in the table; a
// read of a quarter of the year's lines or more is faster taking the lines
// in the order they lie (voucher order) and putting them by account after.
LinesRead linesRead(db::Connection& c, const PeriodOptions& o, int firstMonth, const CodeRange& range,
                    int accounts) {
    const QString table = QStringLiteral("account");
    const QString code = QStringLiteral("itembm");
    const LinesRead plain{table};
    if (accounts < kManyAccounts)
        return plain;
    const LinesRead stored{c.engine().storedOrder(table, QStringLiteral("account_voucher")), true};
    // A range that takes in the first and the last code of the year's lines
    // takes in all of them (two look-ups at the ends of the code index); it
    // is read whole when the months have a line.
    const QVariantList ofYear{o.year};
    const QString first =
        c.scalar(QStringLiteral("select min(itembm) from account where kjnf = ?"), ofYear).toString();
    const QString last =
        c.scalar(QStringLiteral("select max(itembm) from account where kjnf = ?"), ofYear).toString();
    if (!first.isEmpty() && first >= range.lo && (range.hi.isEmpty() || last < range.hi)) {
        const bool any =
            c.scalar(
                 QStringLiteral("select count(*) from (select 1 from account where kjnf = ? and kjyf >= ? "
                                "and kjyf <= ? limit 1) t"),
                 {o.year, firstMonth, o.lastMonth})
                .toLongLong() > 0;
        return any ? stored : plain;
    }
    // Counted from the index alone: the posting flag is left out.
    QVariantList values{o.year, firstMonth, o.lastMonth};
    const QString year =
        QStringLiteral("select count(*) from account where kjnf = ? and kjyf >= ? and kjyf <= ?");
    const qint64 inYear = c.scalar(year, values).toLongLong();
    const QString inRangeSql = year + QStringLiteral(" and ") + rangeSql(code, range, values);
    const qint64 inRange = c.scalar(inRangeSql, values).toLongLong();
    return inRange == 0 || inRange * 4 < inYear ? plain : stored;
}

// All lines of the vouchers that have a line in the range, by voucher.
using VoucherKey = quint32;
VoucherKey voucherKey(int month, int number) {
    return VoucherKey(month) << 16 | VoucherKey(quint16(number));
}
using VoucherLines = QHash<VoucherKey, std::vector<Line>>;

// How many voucher numbers one statement of readVouchers asks for.
constexpr int kVouchersAStatement = 500;

VoucherLines readVouchers(db::Connection& connection, const PeriodOptions& o, const CodeRange& range) {
    // The vouchers of the months that have a line in the range, by month,
    // found through the year and code index (a condition on the months would
    // lead the embedded engine to the voucher index and every line of them)...
    std::map<int, std::vector<int>> numbers;
    {
        QVariantList values{o.year, o.minPosted};
        const QString where =
            QStringLiteral("kjnf = ? and jzbz >= ? and ") + rangeSql(QStringLiteral("itembm"), range, values);
        db::Reader keys(connection, QStringLiteral("select distinct kjyf, pzbh from account where ") + where,
                        values);
        while (keys.next()) {
            const int month = keys.integer(0);
            if (month >= o.firstMonth && month <= o.lastMonth)
                numbers[month].push_back(keys.integer(1));
        }
    }
    // ... then read whole by their numbers, a month and a few hundred numbers
    // at a time, through the voucher index: joined in one statement a server
    // planner would rather scan every line of the year.
    VoucherLines out;
    for (auto& [month, list] : numbers) {
        std::sort(list.begin(), list.end());
        for (std::size_t from = 0; from < list.size(); from += kVouchersAStatement) {
            const std::size_t to = std::min(list.size(), from + kVouchersAStatement);
            QVariantList values{o.year, month};
            QStringList marks;
            for (std::size_t i = from; i < to; ++i) {
                values << list[i];
                marks << QStringLiteral("?");
            }
            db::Reader r(connection,
                         QStringLiteral("select ") + lineColumns() +
                             QStringLiteral(" from account where kjnf = ? and kjyf = ? and pzbh in (") +
                             marks.join(u',') + QStringLiteral(") order by pzbh, pzfl"),
                         values);
            while (r.next()) {
                Line l = readLine(r);
                out[voucherKey(l.kjyf, l.pzbh)].push_back(std::move(l));
            }
        }
    }
    return out;
}

// A row of the book's account with its kind, summary text and date.
BookRow bookRow(const BookRow& base, RowKind kind, const QString& pzzy, const QDate& rq) {
    BookRow row = base;
    row.kind = kind;
    row.pzzy = pzzy;
    row.rq = rq;
    return row;
}

// --- the detail book of one account ---------------------------------------

class DetailBook {
public:
    DetailBook(BookRowSet& out, const Account& account, const QString& fullName, const DetailOptions& options)
        : m_out(out), m_direction(account.direction), m_options(options) {
        m_head.kjnf = options.year;
        m_head.itembm = account.code;
        m_head.kmmc = account.name;
        m_head.kmmc_long = fullName;
    }

    bool build(const OpeningBalance& opening, const std::vector<const Line*>& lines,
               const VoucherLines* vouchers) {
        m_balance = opening.balance;
        m_foreignBalance = opening.foreignBalance;
        m_yearDebit = opening.debit;
        m_yearCredit = opening.credit;
        m_yearForeignDebit = opening.foreignDebit;
        m_yearForeignCredit = opening.foreignCredit;
        if (lines.empty() && !m_options.showAlways && m_balance.isZero())
            return false;

        BookRow first = bookRow(m_head, RowKind::Opening, kOpeningText,
                                period_first_day(m_options.year, m_options.firstMonth));
        first.ye = m_balance;
        first.wbye = m_foreignBalance;
        first.jhdmc = balanceText(m_direction, m_balance);
        m_out.append(first);

        m_month = m_options.firstMonth;
        for (const Line* line : lines) {
            const Line& l = *line;
            if (l.kjyf != m_month) {
                closeMonth();
                m_month = l.kjyf;
                m_monthDebit = m_monthCredit = m_monthForeignDebit = m_monthForeignCredit = MoneySum();
            }
            if (l.isDebit()) {
                m_monthDebit += l.jfje;
                m_yearDebit += l.jfje;
                m_monthForeignDebit += l.wb;
                m_yearForeignDebit += l.wb;
            } else {
                m_monthCredit += l.dfje;
                m_yearCredit += l.dfje;
                m_monthForeignCredit += l.wb;
                m_yearForeignCredit += l.wb;
            }
            if (m_options.expandContra && vouchers)
                expand(l, *vouchers);
            else
                appendLine(l, l.jfje, l.dfje, l.wb, l.hl, l.dfkm);
        }
        closeMonth();
        return true;
    }

private:
    void closeMonth() {
        const QDate last = period_last_day(m_options.year, m_month);
        BookRow month = bookRow(m_head, RowKind::MonthTotal, kMonthTotalText, last);
        month.ye = m_balance;
        month.wbye = m_foreignBalance;
        month.jfje = shownSum(m_monthDebit, kMonthTotalText);
        month.dfje = shownSum(m_monthCredit, kMonthTotalText);
        month.wbjf = shownSum(m_monthForeignDebit, kMonthTotalText);
        month.wbdf = shownSum(m_monthForeignCredit, kMonthTotalText);
        month.jhdmc = balanceText(m_direction, m_balance);
        m_out.append(month);

        BookRow year = bookRow(m_head, RowKind::YearTotal, kYearTotalText, last);
        year.jfje = shownSum(m_yearDebit, kYearTotalText);
        year.dfje = shownSum(m_yearCredit, kYearTotalText);
        year.wbjf = shownSum(m_yearForeignDebit, kYearTotalText);
        year.wbdf = shownSum(m_yearForeignCredit, kYearTotalText);
        m_out.append(year);
    }

    // The balance rule and one line row: a debit row (d not zero) moves the
    // balances by d and f on the debit side, any other row by c and f on the
    // credit side.
    void appendLine(const Line& l, Money d, Money c, std::optional<Money> f, std::optional<Rate> hl,
                    const QString& dfkm) {
        BookRow row = m_head;
        row.kind = RowKind::Line;
        row.kjyf = l.kjyf;
        row.pzbh = l.pzbh;
        row.pzzy = l.pzzy;
        row.rq = l.rq;
        row.dfkm = dfkm;
        row.hl = hl;
        const Money fx = f.value_or(Money());
        if (!d.isZero()) {
            m_balance = applyMovement(m_direction, m_balance, d, Money());
            m_foreignBalance = applyMovement(m_direction, m_foreignBalance, fx, Money());
            row.jfje = d;
            row.wbjf = f;
        } else {
            m_balance = applyMovement(m_direction, m_balance, Money(), c);
            m_foreignBalance = applyMovement(m_direction, m_foreignBalance, Money(), fx);
            row.dfje = c;
            row.wbdf = f;
        }
        row.ye = m_balance;
        row.wbye = m_foreignBalance;
        row.jhdmc = balanceText(m_direction, m_balance);
        m_out.append(row);
    }

    // A line that stands alone on its side of its voucher is shown once per
    // line of the other side, with that line's summary and account; the
    // amounts change sides so that the rows add up to the line. The foreign
    // amount and rate stay the line's own and go with the first row, so the
    // foreign balance moves as without expansion.
    void expand(const Line& l, const VoucherLines& vouchers) {
        const auto it = vouchers.constFind(voucherKey(l.kjyf, l.pzbh));
        std::vector<const Line*> others;
        bool alone = true;
        if (it != vouchers.constEnd()) {
            for (const Line& o : *it) {
                if (o.pzfl == l.pzfl)
                    continue;
                const bool sameSide = l.isDebit() ? o.dfje.isZero() : o.jfje.isZero();
                if (sameSide || o.itembm.startsWith(m_head.itembm))
                    alone = false;
                others.push_back(&o);
            }
        }
        if (!alone || others.empty()) {
            appendLine(l, l.jfje, l.dfje, l.wb, l.hl, l.dfkm);
            return;
        }
        bool first = true;
        for (const Line* o : others) {
            const Money d = o->jfje.isZero() ? o->dfje : Money();
            const Money c = o->jfje.isZero() ? Money() : o->jfje;
            std::optional<Money> f;
            std::optional<Rate> hl;
            if (first) {
                f = l.wb;
                hl = l.hl;
                first = false;
            }
            appendLine(*o, d, c, f, hl, o->itembm);
        }
    }

    BookRowSet& m_out;
    Direction m_direction;
    const DetailOptions& m_options;
    BookRow m_head; // the columns every row of the book shares
    Money m_balance, m_foreignBalance;
    // Exact however many lines: a total no amount holds is said, not wrapped.
    MoneySum m_yearDebit, m_yearCredit, m_yearForeignDebit, m_yearForeignCredit;
    MoneySum m_monthDebit, m_monthCredit, m_monthForeignDebit, m_monthForeignCredit;
    int m_month = 1; // the month being totalled
};

std::optional<Money> nonZero(Money m) {
    return m.isZero() ? std::nullopt : std::optional<Money>(m);
}

void addTo(std::optional<Money>& cell, Money amount) {
    cell = cell.value_or(Money()) + amount;
}

} // namespace

LedgerEngine::LedgerEngine(db::Connection& connection, const std::array<qint32, 6>& levelLengths)
    : m_connection(connection), m_levels(levelLengths) {}

QStringList LedgerEngine::build_detail_ledger(BookRowSet& rows, const QStringList& codes,
                                              const DetailOptions& o, const Progress& progress) {
    // The balance rows and the lines read as one state of the set.
    const db::ConsistentRead read(m_connection);
    QStringList built;
    const CodeRange range = rangeOf(codes);
    if (range.empty)
        return built;
    const Chart chart = Chart::read(m_connection, range.lo, range.hi, m_levels);
    const QHash<QString, BalanceRow> balances = readBalanceRows(m_connection, o.year, range.lo, range.hi);
    std::optional<VoucherLines> vouchers;
    if (o.expandContra)
        vouchers = readVouchers(m_connection, o, range);
    QVariantList values;
    const QString where = lineSelection(o, o.firstMonth, range, values);
    BuildLines lineRead(m_connection, linesRead(m_connection, o, o.firstMonth, range, int(codes.size())),
                        where, values);
    BookLines lines(lineRead.source());

    QStringList ordered = codes;
    std::sort(ordered.begin(), ordered.end());
    int done = 0;
    for (const QString& code : ordered) {
        Account account{code, QString(), Direction::Credit};
        if (const Account* a = chart.find(code))
            account = *a;
        DetailBook book(rows, account, chart.fullName(code), o);
        if (book.build(account_opening_balance_cached(balances, o.firstMonth, code, account.direction),
                       lines.linesOf(code), vouchers ? &*vouchers : nullptr))
            built << code;
        if (progress)
            progress(++done, int(ordered.size()));
    }
    return built;
}

bool LedgerEngine::build_detail_ledger(BookRowSet& rows, const QString& code, const DetailOptions& options) {
    return !build_detail_ledger(rows, QStringList{code}, options).isEmpty();
}

QStringList LedgerEngine::buildDimension(BookRowSet& rows, Dimension dimension,
                                         const std::vector<DimensionAccount>& accounts,
                                         const QString& dimCode, const PeriodOptions& o) {
    // The balance rows and the lines read as one state of the set.
    const db::ConsistentRead read(m_connection);
    QStringList codes;
    for (const DimensionAccount& a : accounts)
        codes << a.code;
    QStringList built;
    const CodeRange range = rangeOf(codes);
    if (range.empty)
        return built;

    const bool dept = dimension == Dimension::Department;
    // Departments match by prefix (an empty code: every line with one),
    // projects by equality.
    QVariantList dimValues;
    QString dimCondition;
    if (!dept) {
        dimCondition = QStringLiteral("xmbm = ?");
        dimValues << dimCode;
    } else if (dimCode.isEmpty()) {
        dimCondition = QStringLiteral("bmbm is not null and bmbm <> ''");
    } else {
        dimCondition = db::PrefixRange(dimCode).condition(QStringLiteral("bmbm"), dimValues);
    }

    // The year's opening balances of the dimension over the range.
    std::vector<std::pair<QString, Money>> openings;
    {
        QVariantList values{o.year};
        QString where = QStringLiteral("kjnf = ? and ") + rangeSql(QStringLiteral("itembm"), range, values);
        where += QStringLiteral(" and ") + dimCondition;
        values << dimValues;
        db::Reader r(m_connection,
                     QStringLiteral("select itembm, qcye from ") +
                         (dept ? QStringLiteral("bmqc") : QStringLiteral("xmqc")) +
                         QStringLiteral(" where ") + where,
                     values);
        while (r.next())
            openings.emplace_back(r.text(0), r.money(1));
    }

    // Lines from month 1: those before the first month move the opening
    // balance, and any line up to the last month gives the account a book.
    QVariantList values;
    QString where = lineSelection(o, 1, range, values) + QStringLiteral(" and ") + dimCondition;
    values << dimValues;
    BuildLines lineRead(m_connection, linesRead(m_connection, o, 1, range, int(codes.size())), where, values);
    BookLines bookLines(lineRead.source());

    std::vector<DimensionAccount> ordered = accounts;
    std::sort(ordered.begin(), ordered.end(),
              [](const DimensionAccount& a, const DimensionAccount& b) { return a.code < b.code; });
    for (const DimensionAccount& account : ordered) {
        const std::vector<const Line*> lines = bookLines.linesOf(account.code);
        MoneySum opening;
        for (const auto& [code, qcye] : openings)
            if (code.startsWith(account.code))
                opening += qcye;
        if (opening.isZero() && lines.empty())
            continue;
        MoneySum d0, c0;
        for (const Line* l : lines)
            if (l->kjyf < o.firstMonth) {
                d0 += l->jfje;
                c0 += l->dfje;
            }
        if (account.direction == Direction::Debit) {
            opening += d0;
            opening -= c0;
        } else {
            opening -= d0;
            opening += c0;
        }
        Money b = shownSum(opening, kOpeningText);

        BookRow base;
        base.kjnf = o.year;
        base.itembm = account.code;
        (dept ? base.bmbm : base.xmbm) = dimCode.isNull() ? QStringLiteral("") : dimCode;

        std::vector<const Line*> shown;
        for (const Line* l : lines)
            if (l->kjyf >= o.firstMonth)
                shown.push_back(l);
        appendDimensionBook(rows, base, account.direction, b, o.firstMonth, shown);
        built << account.code;
    }
    return built;
}

QStringList LedgerEngine::build_dept_detail_ledger(BookRowSet& rows,
                                                   const std::vector<DimensionAccount>& accounts,
                                                   const QString& dept, const PeriodOptions& options) {
    return buildDimension(rows, Dimension::Department, accounts, dept, options);
}

QStringList LedgerEngine::build_project_detail_ledger(BookRowSet& rows,
                                                      const std::vector<DimensionAccount>& accounts,
                                                      const QString& project, const PeriodOptions& options) {
    return buildDimension(rows, Dimension::Project, accounts, project, options);
}

bool LedgerEngine::build_dept_detail_ledger(BookRowSet& rows, const QString& code, Direction direction,
                                            const QString& dept, const PeriodOptions& options) {
    return !buildDimension(rows, Dimension::Department, {{code, direction}}, dept, options).isEmpty();
}

bool LedgerEngine::build_project_detail_ledger(BookRowSet& rows, const QString& code, Direction direction,
                                               const QString& project, const PeriodOptions& options) {
    return !buildDimension(rows, Dimension::Project, {{code, direction}}, project, options).isEmpty();
}

bool LedgerEngine::build_multicolumn_ledger(BookRowSet& rows, const std::vector<AnalysisColumn>& columns,
                                            const QString& code, const PeriodOptions& o) {
    // The balance rows and the lines read as one state of the set.
    const db::ConsistentRead read(m_connection);
    const Chart chart = Chart::readCodes(m_connection, {code}, m_levels);
    Account account{code, QString(), Direction::Credit};
    if (const Account* a = chart.find(code))
        account = *a;
    const Direction dir = account.direction;

    QStringList balanceCodes{code};
    for (const AnalysisColumn& c : columns)
        balanceCodes << c.columnbm;
    const QHash<QString, BalanceRow> balances = readBalanceRows(m_connection, o.year, balanceCodes);
    const std::size_t n = columns.size();
    const OpeningBalance ob = account_opening_balance_cached(balances, o.firstMonth, code, dir);
    Money b = ob.balance;
    // Exact however many lines: a total no amount holds is said, not wrapped.
    MoneySum yd(ob.debit), yc(ob.credit), md, mc;
    std::vector<MoneySum> yt(n), mt(n);
    std::vector<bool> debitColumn(n);
    for (std::size_t i = 0; i < n; ++i) {
        debitColumn[i] = columns[i].fx == kDebitText;
        const OpeningBalance c =
            account_opening_balance_cached(balances, o.firstMonth, columns[i].columnbm, Direction::Debit);
        yt[i] = debitColumn[i] ? c.debit : c.credit;
    }

    BookRow base;
    base.kjnf = o.year;
    base.itembm = code;
    base.kmmc = account.name;
    base.kmmc_long = chart.fullName(code);
    base.d.resize(n);

    BookRow opening = bookRow(base, RowKind::Opening, kOpeningText, period_first_day(o.year, o.firstMonth));
    opening.ye = nonZero(b);
    opening.jhdmc = balanceText(dir, b);
    rows.append(opening);

    int month = o.firstMonth;
    std::optional<BookRow> voucher; // the row of the voucher being read
    auto flushVoucher = [&] {
        if (voucher)
            rows.append(*voucher);
        voucher.reset();
    };
    auto closeMonth = [&] {
        flushVoucher();
        BookRow total = bookRow(base, RowKind::MonthTotal, kMonthTotalText, period_last_day(o.year, month));
        total.ye = nonZero(b);
        total.jfje = nonZero(shownSum(md, kMonthTotalText));
        total.dfje = nonZero(shownSum(mc, kMonthTotalText));
        total.jhdmc = balanceText(dir, b);
        for (std::size_t i = 0; i < n; ++i)
            total.d[i] = nonZero(shownSum(mt[i], kMonthTotalText));
        rows.append(total);

        BookRow year = bookRow(base, RowKind::YearTotal, kYearTotalText, period_last_day(o.year, month));
        year.jfje = nonZero(shownSum(yd, kYearTotalText));
        year.dfje = nonZero(shownSum(yc, kYearTotalText));
        for (std::size_t i = 0; i < n; ++i)
            year.d[i] = nonZero(shownSum(yt[i], kYearTotalText));
        rows.append(year);
    };

    QVariantList values;
    const QString where = lineSelection(o, o.firstMonth, rangeOf({code}), values);
    BuildLines lineRead(m_connection, {QStringLiteral("account")}, where, values);
    BookLines bookLines(lineRead.source());
    int lastVoucher = -1;
    for (const Line* line : bookLines.linesOf(code)) {
        const Line& l = *line;
        if (l.kjyf != month) {
            closeMonth();
            month = l.kjyf;
            lastVoucher = -1;
            md = mc = MoneySum();
            std::fill(mt.begin(), mt.end(), MoneySum());
        }
        if (l.pzbh != lastVoucher) {
            flushVoucher();
            lastVoucher = l.pzbh;
            voucher = base;
            voucher->kind = RowKind::Line;
            voucher->kjyf = l.kjyf;
            voucher->pzbh = l.pzbh;
            voucher->pzzy = l.pzzy;
            voucher->rq = l.rq;
        }
        const Money d = l.jfje, c = l.dfje;
        md += d;
        yd += d;
        mc += c;
        yc += c;
        b = applyMovement(dir, b, d, c);
        if (!c.isZero())
            addTo(voucher->dfje, c);
        if (!d.isZero())
            addTo(voucher->jfje, d);
        if (!b.isZero() || voucher->ye)
            voucher->ye = b;
        voucher->jhdmc = balanceText(dir, b);
        for (std::size_t i = 0; i < n; ++i) {
            if (!l.itembm.startsWith(columns[i].columnbm))
                continue;
            const Money amount = debitColumn[i] ? d : c;
            if (amount.isZero())
                continue;
            yt[i] += amount;
            mt[i] += amount;
            addTo(voucher->d[i], amount);
        }
    }
    closeMonth();
    return true;
}

} // namespace ledger
