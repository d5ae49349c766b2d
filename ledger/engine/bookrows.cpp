/*
 * Holds a book's rows in compact form and reads them back. Each appended row is split in two: the
 * columns kept per account (code, year, names, bmbm, xmbm) go into a run of rows called a head,
 * and the rest go into a 40-byte record stored in chunks. Amounts that are not zero, after the
 * first two, and any analysis cells go into a pool of 64-bit values; texts become ids in a text
 * pool. Rows are read back in three ways: by column index (value), as a whole row (at), or through
 * each account's ranges of row indices (rowsOf). shownBookRows copies them into a db::RowSet for
 * display.
 */
#include "ledger/engine/bookrows.h"

#include "ledger/engine/balances.h"

#include <QSet>

#include <bit>
#include <climits>

namespace ledger {

namespace {

// An empty optional becomes a null QVariant, not a zero.
template <typename T> QVariant optionalValue(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

// A null text stays null, while an empty but non-null text stays an empty string.
QVariant textValue(const QString& s) {
    return s.isNull() ? QVariant() : QVariant(s);
}

// The columns in the order of bookColumns(); the analysis columns follow.
enum Column {
    Kjnf,
    Kjyf,
    Rq,
    Pzbh,
    Pzzy,
    Itembm,
    Dfkm,
    Jfje,
    Dfje,
    Wbjf,
    Wbdf,
    Hl,
    Kmmc,
    KmmcLong,
    Jhdmc,
    Ye,
    Wbye,
    Bmbm,
    Xmbm,
    ColumnCount
};

// The amount cells of a compact row, one bit each.
enum Cell { CellJfje, CellDfje, CellWbjf, CellWbdf, CellHl, CellYe, CellWbye, CellCount };

// Non-amount columns give -1, and value() then answers them through its switch.
int cellOfColumn(int column) {
    switch (column) {
    case Jfje:
        return CellJfje;
    case Dfje:
        return CellDfje;
    case Wbjf:
        return CellWbjf;
    case Wbdf:
        return CellWbdf;
    case Hl:
        return CellHl;
    case Ye:
        return CellYe;
    case Wbye:
        return CellWbye;
    default:
        return -1;
    }
}

// The direction column holds one of four texts; anything else is kept aside.
enum Side : quint8 { SideNone, SideDebit, SideCredit, SideFlat, SideOther };

// A non-null text that matches none of the three becomes SideOther, and append keeps its text per
// row in m_otherDirections.
Side sideOf(const QString& text) {
    if (text.isNull())
        return SideNone;
    if (text == kDebitText)
        return SideDebit;
    if (text == kCreditText)
        return SideCredit;
    if (text == kFlatText)
        return SideFlat;
    return SideOther;
}

// 80 KB a chunk: below the size the allocator maps fresh from the system,
// so a build's chunks take up again the memory its lines were held in.
constexpr int kRowsPerChunk = 2048;
// 8192 qint64 values, which is 64 KB per pool chunk.
constexpr std::size_t kPoolPerChunk = 8192;
// This also stands for any Julian day that does not fit in 32 bits.
constexpr qint32 kNoDate = INT_MIN;
// Marks an analysis cell without a value inside the pool.
constexpr qint64 kEmptyAnalysis = LLONG_MIN;

// A static empty list, so a RowIndices for an unknown code points at something that outlives it.
const std::vector<RowIndices::Range>& noRanges() {
    static const std::vector<RowIndices::Range> none;
    return none;
}

} // namespace

// 40 bytes a row: the first two amounts that are not zero inline, the rest
// in the set's amount pool; texts as ids of the set's text pool.
struct BookRowSet::Compact {
    // The values of the first two cells whose bits are set in `stored`, in cell order.
    qint64 inlineAmount[2];
    quint32 pool; // where the amounts after the first two, then the analysis cells, start
    qint32 rq;    // Julian day, kNoDate when empty
    quint32 pzzy; // text ids; 0 is a null text
    quint32 dfkm;
    qint32 pzbh;
    quint8 kjyf;
    // Two bits hold RowKind, and three bits hold Side (0..4).
    quint8 kind : 2;
    quint8 side : 3;
    quint8 hasKjyf : 1;
    quint8 hasPzbh : 1;
    quint8 hasAnalysis : 1;
    // A cell that is present but zero reads back as Money() and takes no place.
    quint8 present; // one bit per Cell that has a value
    quint8 stored;  // of those, the ones not zero, which take a place
};
static_assert(sizeof(BookRowSet::Compact) == 40);

// --- row indices -----------------------------------------------------------

RowIndices::RowIndices(const std::vector<Range>* ranges) : m_ranges(ranges) {
    for (const Range& r : *ranges)
        m_size += r.count;
}

// Walks the ranges in order. With ranges {0,3} and {10,2}, i = 4 maps to 11. Any index past the
// end gives -1.
int RowIndices::operator[](int i) const {
    for (const Range& r : *m_ranges) {
        if (i < r.count)
            return r.first + i;
        i -= r.count;
    }
    return -1;
}

// --- the row set -----------------------------------------------------------

BookRowSet::BookRowSet() = default;
BookRowSet::~BookRowSet() = default;
BookRowSet::BookRowSet(BookRowSet&&) noexcept = default;
BookRowSet& BookRowSet::operator=(BookRowSet&&) noexcept = default;

// m_lastHead is reset as well, so headOf never starts from a head that no longer exists.
void BookRowSet::clear() {
    m_chunks.clear();
    m_poolChunks.clear();
    m_poolUsed = 0;
    m_heads.clear();
    m_lastHead = 0;
    m_byAccount.clear();
    m_ranges = nullptr;
    m_accounts.clear();
    m_otherDirections.clear();
    m_texts.clear();
    m_size = 0;
    m_analysisColumns = 0;
}

// Rows must arrive grouped, because a head covers consecutive rows only.
void BookRowSet::append(const BookRow& row) {
    // A new head when the account or a column held per account changes.
    if (m_heads.empty() || m_heads.back().itembm != row.itembm || m_heads.back().kjnf != row.kjnf ||
        m_heads.back().kmmc != row.kmmc || m_heads.back().kmmc_long != row.kmmc_long ||
        m_heads.back().bmbm != row.bmbm || m_heads.back().xmbm != row.xmbm) {
        // A new head for the same code, such as a new kjnf, keeps extending the current range
        // instead of opening another one.
        const bool sameAccount = !m_heads.empty() && m_heads.back().itembm == row.itembm;
        m_heads.push_back({row.itembm, row.kmmc, row.kmmc_long, row.bmbm, row.xmbm, row.kjnf, m_size, 0});
        // An account met again after other accounts gets a second range. m_accounts keeps the
        // codes in the order they were first seen.
        if (!sameAccount) {
            auto it = m_byAccount.find(row.itembm);
            if (it == m_byAccount.end()) {
                it = m_byAccount.insert(row.itembm, {});
                m_accounts << row.itembm;
            }
            it->push_back({m_size, 0});
            m_ranges = &*it;
        }
    }
    ++m_heads.back().rowCount;
    ++m_ranges->back().count;

    // make_unique_for_overwrite leaves the chunk uninitialised, which is why the record is reset
    // to Compact{} next.
    if (m_size % kRowsPerChunk == 0)
        m_chunks.push_back(std::make_unique_for_overwrite<Compact[]>(kRowsPerChunk));
    Compact& c = m_chunks.back()[std::size_t(m_size % kRowsPerChunk)];
    c = Compact{};
    c.kind = quint8(row.kind);
    c.hasKjyf = row.kjyf.has_value();
    c.kjyf = quint8(row.kjyf.value_or(0));
    c.hasPzbh = row.pzbh.has_value();
    c.pzbh = row.pzbh.value_or(0);
    const qint64 day = row.rq.isValid() ? row.rq.toJulianDay() : qint64(kNoDate);
    // Dates outside the qint32 range are stored as no date.
    c.rq = day > INT_MIN && day <= INT_MAX ? qint32(day) : kNoDate;
    c.pzzy = m_texts.add(row.pzzy);
    c.dfkm = m_texts.add(row.dfkm);
    c.side = sideOf(row.jhdmc);
    if (c.side == SideOther)
        m_otherDirections.insert(m_size, row.jhdmc);

    // The amounts: a bit for each that has a value, a place for each that
    // is not zero.
    std::optional<qint64> cells[CellCount] = {
        row.jfje ? std::optional<qint64>(row.jfje->cents()) : std::nullopt,
        row.dfje ? std::optional<qint64>(row.dfje->cents()) : std::nullopt,
        row.wbjf ? std::optional<qint64>(row.wbjf->cents()) : std::nullopt,
        row.wbdf ? std::optional<qint64>(row.wbdf->cents()) : std::nullopt,
        row.hl ? std::optional<qint64>(row.hl->micros()) : std::nullopt,
        row.ye ? std::optional<qint64>(row.ye->cents()) : std::nullopt,
        row.wbye ? std::optional<qint64>(row.wbye->cents()) : std::nullopt,
    };
    // Example: jfje 500, dfje 0, ye 300 and wbye 20 set four present bits but only three stored
    // bits. 500 and 300 go inline, and 20 goes to the pool.
    std::vector<qint64> spill;
    int placed = 0;
    for (int i = 0; i < CellCount; ++i) {
        if (!cells[i])
            continue;
        c.present |= quint8(1u << i);
        if (*cells[i] == 0)
            continue;
        c.stored |= quint8(1u << i);
        if (placed < 2)
            c.inlineAmount[placed] = *cells[i];
        else
            spill.push_back(*cells[i]);
        ++placed;
    }
    // The analysis block is its cell count followed by each cell, with kEmptyAnalysis for a cell
    // without a value.
    if (!row.d.empty()) {
        c.hasAnalysis = 1;
        spill.push_back(qint64(row.d.size()));
        for (const std::optional<Money>& v : row.d)
            spill.push_back(v ? v->cents() : kEmptyAnalysis);
        m_analysisColumns = std::max(m_analysisColumns, int(row.d.size()));
    }
    // The start is recorded before anything is written. A row that spills nothing shares its start
    // with the next row, which is harmless because reads check the bits first.
    c.pool = quint32(m_poolUsed);
    for (qint64 v : spill) {
        if (m_poolUsed % kPoolPerChunk == 0)
            m_poolChunks.push_back(std::make_unique_for_overwrite<qint64[]>(kPoolPerChunk));
        m_poolChunks.back()[m_poolUsed % kPoolPerChunk] = v;
        ++m_poolUsed;
    }
    ++m_size;
}

const BookRowSet::Compact& BookRowSet::compact(int index) const {
    return m_chunks[std::size_t(index / kRowsPerChunk)][std::size_t(index % kRowsPerChunk)];
}

// Needs at least one head and a valid index. upper_bound finds the last head whose firstRow is not
// after the index, and the result is cached for the next call.
const BookRowSet::Head& BookRowSet::headOf(int index) const {
    // Rows are mostly read in order: the head of the last row read first.
    const Head* h = &m_heads[m_lastHead];
    if (index >= h->firstRow && index < h->firstRow + h->rowCount)
        return *h;
    const auto it = std::upper_bound(m_heads.begin(), m_heads.end(), index,
                                     [](int i, const Head& head) { return i < head.firstRow; });
    m_lastHead = std::size_t(it - m_heads.begin()) - 1;
    return m_heads[m_lastHead];
}

// A cell's place is the count of stored bits below it. Example: with jfje, ye and wbye stored,
// wbye has place 2, so it is the first pool value of the row.
std::optional<Money> BookRowSet::amount(const Compact& c, int cell) const {
    const quint8 bit = quint8(1u << cell);
    if (!(c.present & bit))
        return std::nullopt;
    if (!(c.stored & bit))
        return Money();
    const int place = std::popcount(quint8(c.stored & (bit - 1)));
    if (place < 2)
        return Money::fromCents(c.inlineAmount[place]);
    const std::size_t at = c.pool + std::size_t(place - 2);
    return Money::fromCents(m_poolChunks[at / kPoolPerChunk][at % kPoolPerChunk]);
}

std::optional<Money> BookRowSet::analysis(const Compact& c, int column) const {
    if (!c.hasAnalysis)
        return std::nullopt;
    // The analysis block starts after the amounts that spilled: the stored count minus two, and
    // never below zero.
    std::size_t at = c.pool + std::size_t(std::max(0, std::popcount(c.stored) - 2));
    auto poolAt = [this](std::size_t i) { return m_poolChunks[i / kPoolPerChunk][i % kPoolPerChunk]; };
    // A row may hold fewer cells than m_analysisColumns, so a column past the row's own count
    // reads as null.
    if (column < 0 || column >= poolAt(at))
        return std::nullopt;
    const qint64 v = poolAt(at + 1 + std::size_t(column));
    return v == kEmptyAnalysis ? std::nullopt : std::optional<Money>(Money::fromCents(v));
}

QVariant BookRowSet::value(int row, int column) const {
    if (row < 0 || row >= m_size)
        return QVariant();
    const Compact& c = compact(row);
    // Columns past the fixed ones are analysis columns, where ColumnCount is d1.
    if (column >= ColumnCount)
        return optionalValue(analysis(c, column - ColumnCount));
    if (const int cell = cellOfColumn(column); cell >= 0) {
        // The rate was stored as micros in an amount cell, so the raw number is unwrapped here
        // rather than read as cents.
        if (cell == CellHl) {
            const std::optional<Money> raw = amount(c, cell);
            return raw ? QVariant::fromValue(Rate::fromMicros(raw->cents())) : QVariant();
        }
        return optionalValue(amount(c, cell));
    }
    switch (column) {
    case Kjnf:
        // The year comes from the head, so it is never null here.
        return headOf(row).kjnf;
    case Kjyf:
        return c.hasKjyf ? QVariant(int(c.kjyf)) : QVariant();
    case Rq:
        return c.rq == kNoDate ? QVariant() : QVariant(QDate::fromJulianDay(c.rq));
    case Pzbh:
        return c.hasPzbh ? QVariant(c.pzbh) : QVariant();
    case Pzzy:
        return textValue(m_texts.text(c.pzzy));
    case Itembm:
        return textValue(headOf(row).itembm);
    case Dfkm:
        return textValue(m_texts.text(c.dfkm));
    case Kmmc:
        return textValue(headOf(row).kmmc);
    case KmmcLong:
        return textValue(headOf(row).kmmc_long);
    case Jhdmc:
        switch (c.side) {
        case SideDebit:
            return kDebitText;
        case SideCredit:
            return kCreditText;
        case SideFlat:
            return kFlatText;
        case SideOther:
            return m_otherDirections.value(row);
        default:
            return QVariant();
        }
    case Bmbm:
        return textValue(headOf(row).bmbm);
    case Xmbm:
        return textValue(headOf(row).xmbm);
    default:
        return QVariant();
    }
}

// Unlike value(), this method does not check the index, so callers must pass 0 <= index < size().
BookRow BookRowSet::at(int index) const {
    const Compact& c = compact(index);
    const Head& h = headOf(index);
    BookRow r;
    r.kind = RowKind(c.kind);
    r.kjnf = h.kjnf;
    if (c.hasKjyf)
        r.kjyf = c.kjyf;
    if (c.rq != kNoDate)
        r.rq = QDate::fromJulianDay(c.rq);
    if (c.hasPzbh)
        r.pzbh = c.pzbh;
    r.pzzy = m_texts.text(c.pzzy);
    r.itembm = h.itembm;
    r.dfkm = m_texts.text(c.dfkm);
    r.jfje = amount(c, CellJfje);
    r.dfje = amount(c, CellDfje);
    r.wbjf = amount(c, CellWbjf);
    r.wbdf = amount(c, CellWbdf);
    if (const std::optional<Money> raw = amount(c, CellHl))
        r.hl = Rate::fromMicros(raw->cents());
    r.kmmc = h.kmmc;
    r.kmmc_long = h.kmmc_long;
    r.ye = amount(c, CellYe);
    r.wbye = amount(c, CellWbye);
    // Takes the same text that value() would give. SideNone is then forced back to a null text.
    r.jhdmc = value(index, Jhdmc).toString();
    if (c.side == SideNone)
        r.jhdmc = QString();
    r.bmbm = h.bmbm;
    r.xmbm = h.xmbm;
    if (c.hasAnalysis) {
        const std::size_t at = c.pool + std::size_t(std::max(0, std::popcount(c.stored) - 2));
        const qint64 n = m_poolChunks[at / kPoolPerChunk][at % kPoolPerChunk];
        // Reads every cell the row holds, including those with no value, so the row's d keeps its
        // width.
        for (int i = 0; i < n; ++i)
            r.d.push_back(analysis(c, i));
    }
    return r;
}

// For an unknown code the result is an empty RowIndices, not an error.
RowIndices BookRowSet::rowsOf(const QString& code) const {
    const auto it = m_byAccount.constFind(code);
    return RowIndices(it == m_byAccount.constEnd() ? &noRanges() : &*it);
}

// --- columns ---------------------------------------------------------------

QStringList bookColumns() {
    return {
        QStringLiteral("kjnf"), QStringLiteral("kjyf"),      QStringLiteral("rq"),    QStringLiteral("pzbh"),
        QStringLiteral("pzzy"), QStringLiteral("itembm"),    QStringLiteral("dfkm"),  QStringLiteral("jfje"),
        QStringLiteral("dfje"), QStringLiteral("wbjf"),      QStringLiteral("wbdf"),  QStringLiteral("hl"),
        QStringLiteral("kmmc"), QStringLiteral("kmmc_long"), QStringLiteral("jhdmc"), QStringLiteral("ye"),
        QStringLiteral("wbye"), QStringLiteral("bmbm"),      QStringLiteral("xmbm")};
}

// The column name is compared case-insensitively. "d3" gives the third analysis cell, while "d0",
// "dx" and cells past the row's count give null.
QVariant cellValue(const BookRow& row, const QString& column) {
    const QString c = column.toLower();
    if (c == u"kjnf")
        return row.kjnf;
    if (c == u"kjyf")
        return optionalValue(row.kjyf);
    if (c == u"rq")
        return row.rq.isValid() ? QVariant(row.rq) : QVariant();
    if (c == u"pzbh")
        return optionalValue(row.pzbh);
    if (c == u"pzzy")
        return textValue(row.pzzy);
    if (c == u"itembm")
        return textValue(row.itembm);
    if (c == u"dfkm")
        return textValue(row.dfkm);
    if (c == u"jfje")
        return optionalValue(row.jfje);
    if (c == u"dfje")
        return optionalValue(row.dfje);
    if (c == u"wbjf")
        return optionalValue(row.wbjf);
    if (c == u"wbdf")
        return optionalValue(row.wbdf);
    if (c == u"hl")
        return optionalValue(row.hl);
    if (c == u"kmmc")
        return textValue(row.kmmc);
    if (c == u"kmmc_long")
        return textValue(row.kmmc_long);
    if (c == u"jhdmc")
        return textValue(row.jhdmc);
    if (c == u"ye")
        return optionalValue(row.ye);
    if (c == u"wbye")
        return optionalValue(row.wbye);
    if (c == u"bmbm")
        return textValue(row.bmbm);
    if (c == u"xmbm")
        return textValue(row.xmbm);
    if (c.size() > 1 && c.front() == u'd') {
        bool ok = false;
        const int i = c.mid(1).toInt(&ok);
        if (ok && i >= 1)
            return i <= int(row.d.size()) ? optionalValue(row.d[std::size_t(i - 1)]) : QVariant();
    }
    return QVariant();
}

db::RowSet shownBookRows(const BookRowSet& rows, int analysisColumns, const QString& code) {
    const QStringList names = bookColumns();
    const QSet<QString> amounts{QStringLiteral("jfje"), QStringLiteral("dfje"), QStringLiteral("wbjf"),
                                QStringLiteral("wbdf"), QStringLiteral("ye"),   QStringLiteral("wbye")};
    std::vector<db::FieldInfo> fields;
    // The field kinds follow bookColumns(). value() reads by position, so this order must match
    // the Column enum.
    for (const QString& name : names) {
        if (amounts.contains(name))
            fields.push_back(db::moneyField(name));
        else if (name == u"hl")
            fields.push_back(db::rateField(name));
        else if (name == u"rq")
            fields.push_back(db::dateField(name));
        else if (name == u"kjnf" || name == u"kjyf" || name == u"pzbh")
            fields.push_back(db::integerField(name));
        else
            fields.push_back(db::textField(name));
    }
    for (int i = 1; i <= analysisColumns; ++i)
        fields.push_back(db::moneyField(QStringLiteral("d%1").arg(i)));
    db::RowSet shown;
    shown.setFields(std::move(fields));
    const int columns = shown.fieldCount();
    // One buffer is reused for every row, and each of its cells is overwritten before appendRow.
    QVariantList values(columns);
    auto appendOne = [&](int row) {
        for (int c = 0; c < columns; ++c)
            values[c] = rows.value(row, c);
        shown.appendRow(values);
    };
    // A null code shows every row. Any other code shows only that account's rows, range by range
    // in row order.
    if (code.isNull()) {
        for (int i = 0; i < rows.size(); ++i)
            appendOne(i);
    } else {
        for (int i : rows.rowsOf(code))
            appendOne(i);
    }
    return shown;
}

} // namespace ledger
