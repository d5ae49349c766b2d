/*
 * Edits one voucher (the account lines sharing a kjnf, kjyf, pzbh key) in memory and writes it
 * back. load reads the lines and keeps a snapshot: key, date, attachments, sorted line ids and
 * lines. is_pz_modified compares against that snapshot, and save, delete and review check it under
 * the write lock through linesChangedElsewhere, so a voucher changed on another desktop since
 * loading is refused, not overwritten. save_pz runs changeRefusal, delete_false_row and
 * input_vali_pz, then deletes the stored lines and inserts filledLines under the final number.
 * After each successful write the snapshot is refreshed.
 */
#include "ledger/rules/voucher.h"

#include "ledger/rules/accountcode.h"
#include "ledger/rules/generatedvouchers.h"
#include "ledger/rules/ledgerdb.h"
#include "ledger/rules/splitrows.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

#include <algorithm>

namespace ledger {

namespace {

// Empty grid rows a new voucher starts with.
constexpr int kBlankLines = 10;

// The columns a save writes, in the order of the insert's values.
const QString kInsertLine = QStringLiteral(
    "insert into account (kjnf, kjyf, pzbh, pzfl, rq, itembm, pzzy, jfje, dfje, wbjf, wbdf, hl, zd, fh, jz, "
    "fhbz, "
    "jzbz, dfkm, fjs, pzly, xjllcf, bmbm, xmbm, grwlbm, dwwlbm, total, linecount) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Its three placeholders take keyValues in the same order.
const QString kKeyCondition = QStringLiteral("kjnf = ? and kjyf = ? and pzbh = ?");

QVariantList keyValues(const VoucherKey& key) {
    return {key.kjnf, key.kjyf, key.pzbh};
}

VoucherKey keyOf(const QDate& date, quint16 number) {
    return {quint16(date.year()), quint16(date.month()), number};
}

// Reviewed and posted flags of a stored voucher as the database has them now.
struct Flags {
    int lines = 0;
    bool reviewed = false;
    bool posted = false;
    QString preparer;
};

// Aggregates over all lines of the key. count is 0 when none exist, and max makes one reviewed or
// posted line mark the whole voucher.
Flags readFlags(db::Connection& c, const VoucherKey& key) {
    db::Query q(&c);
    q.setSql(QStringLiteral(
        "select count(*) as n, max(fhbz) as fhbz, max(jzbz) as jzbz, max(zd) as zd from account "
        "where kjnf = :kjnf and kjyf = :kjyf and pzbh = :pzbh"));
    q.setParam(QStringLiteral("kjnf"), key.kjnf);
    q.setParam(QStringLiteral("kjyf"), key.kjyf);
    q.setParam(QStringLiteral("pzbh"), key.pzbh);
    q.open();
    Flags f;
    f.lines = q.asInt(QStringLiteral("n"));
    f.reviewed = q.asInt(QStringLiteral("fhbz")) == 1;
    f.posted = q.asInt(QStringLiteral("jzbz")) == 1;
    f.preparer = q.asString(QStringLiteral("zd"));
    return f;
}

bool numberInUse(db::Connection& c, const VoucherKey& key) {
    return c.scalar(QStringLiteral("select count(*) from account where ") + kKeyCondition, keyValues(key))
               .toLongLong() > 0;
}

// aggregate and extra are spliced into the SQL text, and every call in this file passes fixed
// fragments. extraValues bind after year and month. A month with no lines gives null, hence
// nullopt.
std::optional<quint16> numberWhere(db::Connection& c, const QString& aggregate, int year, int month,
                                   const QString& extra = {}, const QVariantList& extraValues = {}) {
    const QVariant v = c.scalar(
        QStringLiteral("select %1(pzbh) from account where kjnf = ? and kjyf = ?%2").arg(aggregate, extra),
        QVariantList{year, month} + extraValues);
    if (v.isNull())
        return std::nullopt;
    return quint16(v.toInt());
}

} // namespace

VoucherOutcome VoucherOutcome::success(bool written) {
    VoucherOutcome o;
    o.written = written;
    return o;
}

VoucherOutcome VoucherOutcome::refused(const QString& text, VoucherFocus focus, int line) {
    VoucherOutcome o;
    o.ok = false;
    o.message = text;
    o.focus = focus;
    o.line = line;
    return o;
}

QString voucher_text::lineMessage(int line, const QString& text) {
    return QStringLiteral("第") + QString::number(line) + text;
}

Voucher::Voucher(db::Connection& connection, SysPublic& state) : m_connection(connection), m_sys(state) {}

// With current period Y/5, dates in Y/5, Y/12 or Y+1/1 pass, while Y/4 and an invalid date fail.
bool Voucher::inOrAfterCurrentPeriod(const QDate& date) const {
    return date.isValid() && (date.year() > m_sys.cur_year ||
                              (date.year() == m_sys.cur_year && date.month() >= m_sys.cur_month));
}

void Voucher::blankLines(int count) {
    lines.assign(size_t(count), VoucherLine());
}

void Voucher::startNew(const QDate& today) {
    // A date in or after the period is kept. Otherwise today is used when it falls in the current
    // month, else the last-but-one day: for a 31-day month, first day plus one month minus two
    // days gives the 30th.
    if (!inOrAfterCurrentPeriod(header.date)) {
        if (today.year() == m_sys.cur_year && today.month() == m_sys.cur_month)
            header.date = today;
        else
            // The last-but-one day of the current month.
            header.date = period_first_day(m_sys.cur_year, m_sys.cur_month).addMonths(1).addDays(-2);
    }
    // With wanted 0, max_pzbh proposes one past the month's highest number, or 1 for an empty
    // month.
    header.number = max_pzbh(m_connection, 0, header.date);
    header.attachments = 0;
    blankLines(kBlankLines);
    // Clearing the snapshot makes is_pz_modified report the new voucher as modified.
    m_loadedKey = VoucherKey();
    m_loadedDate = QDate();
    m_loadedAttachments = 0;
    m_loadedIds.clear();
    m_reviewed = m_posted = m_linesRemoved = false;
    m_storedLines.clear();
    m_state = New;
}

bool Voucher::proposeNumber() {
    // Only new vouchers whose date is in or after the period get a fresh proposal; stored ones
    // keep their number.
    if (m_state != New || !inOrAfterCurrentPeriod(header.date))
        return false;
    header.number = max_pzbh(m_connection, 0, header.date);
    return true;
}

bool Voucher::load(const VoucherKey& key) {
    db::Query q(&m_connection);
    // Lines come in pzfl order, with id breaking ties.
    q.setSql(QStringLiteral(
        "select * from account where kjnf = :kjnf and kjyf = :kjyf and pzbh = :pzbh order by pzfl, id"));
    q.setParam(QStringLiteral("kjnf"), key.kjnf);
    q.setParam(QStringLiteral("kjyf"), key.kjyf);
    q.setParam(QStringLiteral("pzbh"), key.pzbh);
    q.open();
    // No rows: the voucher and its snapshot stay as they were.
    if (q.isEmpty())
        return false;
    std::vector<VoucherLine> read;
    read.reserve(size_t(q.recordCount()));
    std::vector<qint64> ids;
    for (q.first(); !q.eof(); q.next()) {
        VoucherLine l;
        l.itembm = q.asString(QStringLiteral("itembm"));
        l.pzzy = q.asString(QStringLiteral("pzzy"));
        l.jfje = q.asMoney(QStringLiteral("jfje"));
        l.dfje = q.asMoney(QStringLiteral("dfje"));
        l.wbjf = q.asMoney(QStringLiteral("wbjf"));
        l.wbdf = q.asMoney(QStringLiteral("wbdf"));
        l.hl = q.asRate(QStringLiteral("hl"));
        l.bmbm = q.asString(QStringLiteral("bmbm"));
        l.xmbm = q.asString(QStringLiteral("xmbm"));
        l.grwlbm = q.asString(QStringLiteral("grwlbm"));
        l.dwwlbm = q.asString(QStringLiteral("dwwlbm"));
        l.pzly = q.asString(QStringLiteral("pzly"));
        l.xjllcf = quint8(q.asInt(QStringLiteral("xjllcf")));
        l.zd = q.asString(QStringLiteral("zd"));
        l.fh = q.asString(QStringLiteral("fh"));
        l.jz = q.asString(QStringLiteral("jz"));
        l.fhbz = quint8(q.asInt(QStringLiteral("fhbz")));
        l.jzbz = quint8(q.asInt(QStringLiteral("jzbz")));
        l.pzfl = qint16(q.asInt(QStringLiteral("pzfl")));
        l.dfkm = q.asString(QStringLiteral("dfkm"));
        l.stored = true;
        read.push_back(std::move(l));
        ids.push_back(q.value(QStringLiteral("id")).toLongLong());
    }
    // Sorted because storedIds orders by id, so linesChangedElsewhere can compare the two vectors
    // directly.
    std::sort(ids.begin(), ids.end());
    m_loadedIds = std::move(ids);
    // Date and attachments are taken from the first row, since writeLines gives every line the
    // same rq and fjs.
    q.first();
    lines = std::move(read);
    m_loadedKey = key;
    m_loadedDate = q.asDate(QStringLiteral("rq"));
    m_loadedAttachments = qint16(q.asInt(QStringLiteral("fjs")));
    // Flags of the first line stand for the voucher, as each save writes them alike on all lines.
    m_reviewed = lines.front().fhbz == 1;
    m_posted = lines.front().jzbz == 1;
    header.number = key.pzbh;
    header.date = m_loadedDate;
    header.attachments = m_loadedAttachments;
    m_state = Stored;
    m_linesRemoved = false;
    // The copy is the baseline is_pz_modified compares the grid against.
    m_storedLines = lines;
    return true;
}

bool Voucher::is_pz_modified() const {
    // Header differences or a removed stored line decide at once, before any line is compared.
    if (m_state == New || m_linesRemoved || header.number != m_loadedKey.pzbh ||
        header.attachments != m_loadedAttachments || header.date != m_loadedDate)
        return true;
    // Without a removal the stored lines are still there, in their order.
    size_t next = 0;
    for (const VoucherLine& l : lines) {
        if (!l.stored)
            return true;
        // Example: stored A, B and grid A, B' (B edited) gives true at the second line; grid A
        // alone gives true below.
        if (next >= m_storedLines.size() || !(l == m_storedLines[next++]))
            return true;
    }
    // True when the grid ended before the snapshot did.
    return next != m_storedLines.size();
}

void Voucher::removeLine(int index) {
    if (index < 0 || size_t(index) >= lines.size())
        return;
    // Only removing a stored line counts as a change; dropping new blank rows does not.
    if (lines[size_t(index)].stored)
        m_linesRemoved = true;
    lines.erase(lines.begin() + index);
}

bool Voucher::delete_false_row() {
    if (lines.empty())
        return false;
    // Walking backwards keeps the indices still to visit valid after each erase.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[size_t(i)].isBlank())
            removeLine(i);
    // False when every line was blank; callers treat that as nothing to save or review.
    return !lines.empty();
}

// The zd of the first stored line that has one; empty when none does.
QString Voucher::preparer() const {
    for (const VoucherLine& l : lines)
        if (l.stored && !l.zd.isEmpty())
            return l.zd;
    return QString();
}

std::optional<VoucherOutcome> Voucher::othersVoucherRefusal() const {
    // Refuses only a stored voucher prepared by someone else while opt_edit_others is 0; a voucher
    // without a stored zd passes.
    if (m_state != Stored || lines.empty() || m_sys.opt_edit_others != 0)
        return std::nullopt;
    const QString who = preparer();
    if (!who.isEmpty() && who != m_sys.operator_name)
        return VoucherOutcome::refused(voucher_text::othersVoucher);
    return std::nullopt;
}

std::optional<VoucherOutcome> Voucher::changeRefusal() const {
    // The entry right must be exactly "1"; any other text refuses before the preparer check.
    if (m_sys.right_entry != QLatin1String("1"))
        return VoucherOutcome::refused(voucher_text::noRight);
    return othersVoucherRefusal();
}

// Checks line by line in grid order and stops at the first failure, with the 1-based line number
// and the column to focus. The header and balance are checked after the lines. On success it
// leaves the sums and first accounts that filledLines and writeLines use.
VoucherOutcome Voucher::input_vali_pz(const Question& askForeign) {
    using namespace voucher_text;
    m_debitSum = m_creditSum = Money();
    // The totals are stored with the lines: each within the range too.
    MoneySum debits, credits;
    m_firstDebit.clear();
    m_firstCredit.clear();
    // One read of the chart for all lines, however many there are.
    const DetailAccounts details(m_connection);
    for (size_t i = 0; i < lines.size(); ++i) {
        const VoucherLine& l = lines[i];
        const int n = int(i) + 1;
        if (!details.contains(l.itembm.trimmed()))
            return VoucherOutcome::refused(lineMessage(n, notDetail), VoucherFocus::AccountColumn, n);
        // Debit, credit and foreign debit must each lie within the amount range.
        for (const auto& [amount, field] :
             {std::pair{l.jfje, debitField}, std::pair{l.dfje, creditField}, std::pair{l.wbjf, foreignField}})
            if (!amount.inAmountRange())
                return VoucherOutcome::refused(
                    lineMessage(n, QStringLiteral("行 ") + amountPastRangeText(field)),
                    VoucherFocus::DebitColumn, n);
        if (!l.jfje.isZero() && !l.dfje.isZero())
            return VoucherOutcome::refused(lineMessage(n, bothSides), VoucherFocus::DebitColumn, n);
        // Runs when a rate or foreign amount is given. Example: wbjf 100.00 at rate 6.5 must equal
        // jfje plus dfje, 650.00. askForeign may accept a mismatch; without it the line is refused
        // with an empty message.
        if (!l.hl.isZero() || !l.wbjf.isZero()) {
            // Foreign amount times rate, to the cent, against the line's amount.
            if (l.wbjf * l.hl != l.jfje + l.dfje &&
                !(askForeign && askForeign(lineMessage(n, foreignMismatch))))
                return VoucherOutcome::refused(QString(), VoucherFocus::DebitColumn, n);
        }
        if (l.jfje.isZero() && l.dfje.isZero())
            return VoucherOutcome::refused(lineMessage(n, neitherSide), VoucherFocus::DebitColumn, n);
        if (l.pzzy.trimmed().isEmpty())
            return VoucherOutcome::refused(lineMessage(n, noSummary), VoucherFocus::SummaryColumn, n);
        // A line with a debit goes to the debit sum, any other to the credit sum; both sides set
        // was refused above.
        if (!l.jfje.isZero())
            debits += l.jfje;
        else
            credits += l.dfje;
        // A positive debit or negative credit is a debit entry, and the opposite signs a credit
        // entry. The first account of each kind is kept for dfkm.
        if (m_firstDebit.isEmpty() && (l.jfje.cents() > 0 || l.dfje.cents() < 0))
            m_firstDebit = l.itembm.trimmed();
        if (m_firstCredit.isEmpty() && (l.jfje.cents() < 0 || l.dfje.cents() > 0))
            m_firstCredit = l.itembm.trimmed();
    }
    // The sums are range-checked before toMoney is dereferenced.
    if (!debits.inAmountRange())
        return VoucherOutcome::refused(amountPastRangeText(debitTotalField));
    if (!credits.inAmountRange())
        return VoucherOutcome::refused(amountPastRangeText(creditTotalField));
    m_debitSum = *debits.toMoney();
    m_creditSum = *credits.toMoney();
    if (!header.date.isValid())
        return VoucherOutcome::refused(noDate, VoucherFocus::Date);
    if (!inOrAfterCurrentPeriod(header.date))
        return VoucherOutcome::refused(beforePeriod, VoucherFocus::Date);
    if (header.number == 0)
        return VoucherOutcome::refused(numberZero, VoucherFocus::Number);
    // Exact cents: the same verdict as comparing the two sums shown with "0.##".
    if (m_debitSum != m_creditSum)
        return VoucherOutcome::refused(unbalanced);
    // Flags as loaded; save_pz reads them again under the lock.
    if (m_reviewed || m_posted)
        return VoucherOutcome::refused(reviewedOrPosted);
    if (m_state == Stored) {
        // A stored voucher moving to another key is refused when that key is taken; a new one gets
        // a free number at save instead.
        const VoucherKey wanted = keyOf(header.date, header.number);
        if (wanted != m_loadedKey && numberInUse(m_connection, wanted))
            return VoucherOutcome::refused(numberUsed, VoucherFocus::Number);
    }
    return VoucherOutcome::success();
}

std::vector<VoucherLine> Voucher::filledLines() const {
    std::vector<VoucherLine> out = lines;
    // The first line's pzly is copied onto every line, so the voucher keeps one source.
    const QString source = lines.empty() ? QString() : lines.front().pzly;
    for (size_t i = 0; i < out.size(); ++i) {
        VoucherLine& l = out[i];
        // pzfl becomes the grid position, 1..n.
        l.pzfl = qint16(i + 1);
        // The code as it was checked; a stray blank would part it from its
        // balance row when posting.
        l.itembm = l.itembm.trimmed();
        // The saver becomes preparer, and review and posting marks are cleared, so a saved voucher
        // is always unreviewed.
        l.zd = m_sys.operator_name;
        l.fh.clear();
        l.jz.clear();
        l.fhbz = l.jzbz = 0;
        l.pzly = source;
        // The contra account: the first account of the other side.
        if (l.jfje.cents() > 0)
            l.dfkm = m_firstCredit;
        else if (l.jfje.cents() < 0)
            l.dfkm = m_firstDebit;
        else if (l.dfje.cents() > 0)
            l.dfkm = m_firstDebit;
        else if (l.dfje.cents() < 0)
            l.dfkm = m_firstCredit;
        else
            l.dfkm.clear();
    }
    return out;
}

void Voucher::writeLines(const std::vector<VoucherLine>& filled, quint16 number) {
    const VoucherKey key = keyOf(header.date, number);
    // The voucher date at midnight; every line shares it.
    const QDateTime rq(header.date, QTime(0, 0));
    const int count = int(filled.size());
    db::PreparedStatement insert(m_connection, kInsertLine);
    // Each line also stores the voucher's debit sum as total and the line count as linecount.
    for (const VoucherLine& l : filled) {
        insert.run({key.kjnf,
                    key.kjyf,
                    key.pzbh,
                    l.pzfl,
                    rq,
                    l.itembm,
                    l.pzzy,
                    QVariant::fromValue(l.jfje),
                    QVariant::fromValue(l.dfje),
                    QVariant::fromValue(l.wbjf),
                    QVariant::fromValue(l.wbdf),
                    QVariant::fromValue(l.hl),
                    l.zd,
                    l.fh,
                    l.jz,
                    l.fhbz,
                    l.jzbz,
                    l.dfkm,
                    header.attachments,
                    l.pzly,
                    l.xjllcf,
                    l.bmbm,
                    l.xmbm,
                    l.grwlbm,
                    l.dwwlbm,
                    QVariant::fromValue(m_debitSum),
                    count});
    }
}

VoucherOutcome Voucher::save_pz(const Question& askForeign) {
    using namespace voucher_text;
    // Order: right and preparer, blank-row removal, validation, then the locked transaction.
    if (auto refusal = changeRefusal())
        return *refusal;
    // A grid with only blank rows returns success with nothing written.
    if (!delete_false_row())
        return VoucherOutcome::success();
    VoucherOutcome checked = input_vali_pz(askForeign);
    if (!checked.ok)
        return checked;

    quint16 number = header.number;
    std::vector<VoucherLine> filled;
    std::vector<qint64> savedIds;
    // A refusal returned inside the try leaves the transaction uncommitted, so nothing is written.
    try {
        db::Transaction tx(m_connection);
        lock_for_write(m_connection);
        // The period checks above used this desktop's period.
        if (period_moved(m_connection, m_sys))
            return VoucherOutcome::refused(kPeriodMoved);
        // One generated voucher of a kind per month, its own loaded key aside.
        if (const GeneratedVoucher* made = generated_voucher(lines.front().pzly);
            made && generated_voucher_exists(m_connection, made->tag, header.date.year(), header.date.month(),
                                             m_state == Stored ? m_loadedKey : VoucherKey()))
            return VoucherOutcome::refused(made->alreadyMade);
        // A stored voucher is checked again under the lock, then its old lines are deleted and its
        // split rows moved. A new voucher takes max_pzbh's number, so a requested number already
        // taken becomes one past the month's highest.
        if (m_state == Stored) {
            if (linesChangedElsewhere())
                return VoucherOutcome::refused(voucher_text::changedElsewhere, VoucherFocus::Grid);
            // Someone may have reviewed or posted it since it was loaded.
            const Flags now = readFlags(m_connection, m_loadedKey);
            if (now.reviewed || now.posted)
                return VoucherOutcome::refused(reviewedOrPosted);
            const VoucherKey wanted = keyOf(header.date, number);
            if (wanted != m_loadedKey && numberInUse(m_connection, wanted))
                return VoucherOutcome::refused(numberUsed, VoucherFocus::Number);
            m_connection.exec(QStringLiteral("delete from account where ") + kKeyCondition,
                              keyValues(m_loadedKey));
            // The cash-flow split goes with the voucher to its new key.
            move_split_rows(m_connection, m_loadedKey, keyOf(header.date, number));
        } else {
            // Taken under the lock, so two savers never share a number.
            number = max_pzbh(m_connection, header.number, header.date);
            // A free number has no split; rows left under it belong to no one.
            delete_split_rows(m_connection, keyOf(header.date, number));
        }
        filled = filledLines();
        writeLines(filled, number);
        // Ids are read back inside the transaction and become the snapshot later checks compare
        // against.
        savedIds = storedIds(keyOf(header.date, number));
        tx.commit();
    } catch (const db::Error&) {
        return VoucherOutcome::refused(saveFailed, VoucherFocus::Grid);
    }

    // Memory now mirrors the rows just written: lines are stored and the snapshot refreshed.
    for (VoucherLine& l : filled)
        l.stored = true;
    lines = std::move(filled);
    m_storedLines = lines;
    header.number = number;
    m_sys.return_text = modified;
    m_loadedKey = keyOf(header.date, number);
    m_loadedDate = header.date;
    m_loadedAttachments = header.attachments;
    m_loadedIds = std::move(savedIds);
    m_reviewed = m_posted = m_linesRemoved = false;
    m_state = Stored;
    return VoucherOutcome::success(true);
}

VoucherOutcome Voucher::delete_pz(const Question& confirm) {
    using namespace voucher_text;
    if (auto refusal = changeRefusal())
        return *refusal;
    if (m_reviewed || m_posted)
        return VoucherOutcome::refused(deleteReviewedOrPosted, VoucherFocus::Grid);
    // No callback, or a declined question, refuses with an empty message.
    if (!confirm || !confirm(confirmDelete))
        return VoucherOutcome::refused(QString());
    // A voucher never saved is just cleared; nothing is deleted in the database.
    if (m_state == New) {
        startNew();
        return VoucherOutcome::success();
    }
    try {
        db::Transaction tx(m_connection);
        lock_for_write(m_connection);
        // Deleting by the key alone would take another desktop's voucher
        // saved under it since.
        if (linesChangedElsewhere())
            return VoucherOutcome::refused(voucher_text::changedElsewhere, VoucherFocus::Grid);
        const Flags now = readFlags(m_connection, m_loadedKey);
        if (now.reviewed || now.posted)
            return VoucherOutcome::refused(deleteReviewedOrPosted, VoucherFocus::Grid);
        m_connection.exec(QStringLiteral("delete from account where ") + kKeyCondition,
                          keyValues(m_loadedKey));
        // Split rows are deleted in the same transaction as the lines.
        delete_split_rows(m_connection, m_loadedKey);
        tx.commit();
    } catch (const db::Error&) {
        return VoucherOutcome::refused(deleteFailed, VoucherFocus::Grid);
    }
    m_sys.return_text = modified;
    // Shows the previous voucher, else the next, else a new one.
    showAfterDelete();
    VoucherOutcome done = VoucherOutcome::success(true);
    done.focus = VoucherFocus::Grid;
    return done;
}

std::vector<qint64> Voucher::storedIds(const VoucherKey& key) const {
    db::Reader r(m_connection,
                 QStringLiteral("select id from account where ") + kKeyCondition +
                     QStringLiteral(" order by id"),
                 keyValues(key));
    std::vector<qint64> ids;
    while (r.next())
        ids.push_back(r.integer64(0));
    return ids;
}

bool Voucher::linesChangedElsewhere() const {
    return storedIds(m_loadedKey) != m_loadedIds;
}

void Voucher::showAfterDelete() {
    const VoucherKey gone = m_loadedKey;
    for (SearchKind kind : {Previous, Next}) {
        // Previous and Next each also look into the adjacent month, so deleting a month's only
        // voucher can show one from the month before.
        if (auto key = searth_one_pz(m_connection, gone.kjnf, gone.kjyf, kind, gone.pzbh); key && load(*key))
            return;
    }
    startNew();
}

VoucherOutcome Voucher::review_pz(bool modified) {
    using namespace voucher_text;
    if (!m_sys.hasRight(right_flag::review))
        return VoucherOutcome::refused(kNoRightText);
    // A voucher with only blank rows is refused with an empty message.
    if (!delete_false_row())
        return VoucherOutcome::refused(QString());
    if (modified || m_state != Stored)
        return VoucherOutcome::refused(reviewSaveFirst);
    if (m_posted)
        return VoucherOutcome::refused(reviewPosted, VoucherFocus::Grid);
    if (m_reviewed)
        return VoucherOutcome::refused(reviewDone, VoucherFocus::Grid);
    const QString op = m_sys.operator_name;
    // Checked first from memory, then again below from the database under the lock.
    if (m_sys.opt_same_reviewer == 0 && preparer() == op)
        return VoucherOutcome::refused(reviewOwn);
    try {
        db::Transaction tx(m_connection);
        lock_for_write(m_connection);
        // The voucher as it is now, not as it was loaded.
        if (linesChangedElsewhere())
            return VoucherOutcome::refused(voucher_text::changedElsewhere, VoucherFocus::Grid);
        const Flags now = readFlags(m_connection, m_loadedKey);
        if (now.posted)
            return VoucherOutcome::refused(reviewPosted, VoucherFocus::Grid);
        if (now.reviewed)
            return VoucherOutcome::refused(reviewDone, VoucherFocus::Grid);
        if (m_sys.opt_same_reviewer == 0 && now.preparer == op)
            return VoucherOutcome::refused(reviewOwn);
        // Conditions repeat the checks inside the update itself.
        m_connection.exec(QStringLiteral("update account set fhbz = 1, fh = ? where ") + kKeyCondition +
                              QStringLiteral(" and fhbz = 0 and jzbz = 0"),
                          QVariantList{op} + keyValues(m_loadedKey));
        tx.commit();
    } catch (const db::Error&) {
        return VoucherOutcome::refused(reviewFailed, VoucherFocus::Grid);
    }
    // Memory mirrors the update, so is_pz_modified stays false after a review.
    for (VoucherLine& l : lines) {
        l.fhbz = 1;
        l.fh = op;
    }
    m_storedLines = lines;
    m_reviewed = true;
    // Qualified because the parameter `modified` hides the text of that name here.
    m_sys.return_text = voucher_text::modified;
    return VoucherOutcome::success(true);
}

quint16 Voucher::max_pzbh(db::Connection& connection, quint16 wanted, const QDate& date) {
    // Example: wanted 7 and free gives 7; wanted 7 and taken with month maximum 12 gives 13;
    // wanted 0 in an empty month gives 1.
    if (wanted != 0 && !numberInUse(connection, keyOf(date, wanted)))
        return wanted;
    return quint16(numberWhere(connection, QStringLiteral("max"), date.year(), date.month()).value_or(0) + 1);
}

std::optional<VoucherKey> Voucher::searth_one_pz(db::Connection& connection, int year, int month,
                                                 SearchKind kind, quint16 current) {
    // Last takes the month's maximum; Previous the largest number below `current`; Next the
    // smallest above it. When nothing is found, the adjacent month's max (min for Next) is tried,
    // e.g. Previous from the first voucher of month 1 looks in month 12 of the year before.
    const bool forward = kind == Next;
    const QString aggregate = forward ? QStringLiteral("min") : QStringLiteral("max");
    std::optional<quint16> found;
    if (kind == Last)
        found = numberWhere(connection, aggregate, year, month);
    else
        found = numberWhere(connection, aggregate, year, month,
                            forward ? QStringLiteral(" and pzbh > ?") : QStringLiteral(" and pzbh < ?"),
                            {current});
    if (found)
        return VoucherKey{quint16(year), quint16(month), *found};
    // One month back (forward for Next), across the turn of the year.
    QDate other = QDate(year, month, 1).addMonths(forward ? 1 : -1);
    found = numberWhere(connection, aggregate, other.year(), other.month());
    if (found)
        return VoucherKey{quint16(other.year()), quint16(other.month()), *found};
    return std::nullopt;
}

} // namespace ledger
