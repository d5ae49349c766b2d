/*
 * Decides which years and which kinds of figures may be written, and keeps the rows that are
 * written. OpeningRows reads a year's accountcount rows, with names, directions and flags looked
 * up from iteminfo. It remembers each code's six figures as read, so a write can tell which kinds
 * changed and check the rights again inside a locked transaction. OpeningBreakdown does the same
 * for one account's bmqc or xmqc rows and writes them with its own statements, first checking that
 * the stored rows still match what was read. open must come before write, check or save.
 */
#include "ledger/base/openings.h"

#include "ledger/base/chart.h"
#include "ledger/base/codedictionary.h"
#include "ledger/engine/balances.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

#include <QSet>

#include <algorithm>

namespace ledger {

namespace {

const QString kJhd = QStringLiteral("jhd");

QVariant money(Money m) {
    return QVariant::fromValue(m);
}

} // namespace

QString opening_year_refusal(const SysPublic& state, int year) {
    // Allowed years run from open_year to cur_year, both included.
    if (year < state.open_year)
        return opening_text::yearBeforeOpening;
    if (year > state.cur_year)
        return opening_text::yearAfterCurrent;
    return QString();
}

OpeningRights opening_rights(const SysPublic& state, int year) {
    // Any year other than the current one gets no rights at all.
    if (year != state.cur_year)
        return {};
    // If the current year is the opening year and the set opened in month 1, the result is {true,
    // false}: no months precede, so no accumulated figures. Opened in month 4, the result is
    // {true, true}.
    const bool openedInJanuary = state.cur_year == state.open_year && state.open_month == 1;
    return {true, !openedInJanuary};
}

QString opening_write_refusal(db::Connection& connection, const SysPublic& state, int year,
                              const OpeningRights& changed) {
    if (!state.hasRight(right_flag::baseData))
        return kNoRightText;
    // The period as it stands now, which the caller's lock holds still.
    SysPublic now = state;
    // The period is read again from ztxx under the caller's lock, because the cached state may be
    // stale.
    const QVariantList period = {
        connection.scalar(QStringLiteral("select kjnf from ztxx")),
        connection.scalar(QStringLiteral("select kjyf from ztxx")),
        connection.scalar(QStringLiteral("select qykjnf from ztxx")),
        connection.scalar(QStringLiteral("select qykjyf from ztxx")),
    };
    now.setCurrentPeriod(period[0].toInt(), period[1].toInt());
    now.open_year = quint16(period[2].toInt());
    now.open_month = quint16(period[3].toInt());
    const QString refusal = opening_year_refusal(now, year);
    if (!refusal.isEmpty())
        return refusal;
    const OpeningRights may = opening_rights(now, year);
    // For example, a changed ljjf in a set opened in January gives yearClosed, even though the
    // year itself is allowed.
    if ((changed.yearOpening && !may.yearOpening) || (changed.accumulated && !may.accumulated))
        return opening_text::yearClosed;
    return QString();
}

Money opening_balance(int jhd, Money start, Money debit, Money credit) {
    return applyMovement(directionOfJhd(jhd), start, debit, credit);
}

// --- the grid's rows -----------------------------------------------------------------------

OpeningRows::OpeningRows(db::Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_chart(new db::Query(&connection, this)),
      m_rows(new db::Query(&connection, this)) {
    m_chart->setSql(QStringLiteral("select itembm, itemmc, jhd, zl, wbhs, bmhs, xmhs from iteminfo"));
    m_rows->setSql(QStringLiteral("select kjnf,itembm,ncye,ljjf,ljdf,wbncye,wbljjf,wbljdf from accountcount "
                                  "where  kjnf=:kjnf  order by itembm"));
    // Edits are cached until applyUpdates in write.
    m_rows->setLockType(db::LockType::BatchOptimistic);
    const QString code = QStringLiteral("itembm");
    // The looked-up fields read m_chart by itembm, so open reads the chart before the rows.
    m_rows->addLookupField(QStringLiteral("kmmc"), code, m_chart, code, QStringLiteral("itemmc"));
    for (const char* column : {"jhd", "zl", "wbhs", "bmhs", "xmhs"})
        m_rows->addLookupField(QString::fromLatin1(column), code, m_chart, code, QString::fromLatin1(column));
    m_rows->addCalculatedField(QStringLiteral("jhdmc"), [](const db::Query& q) {
        return q.asInt(kJhd) == 1 ? QStringLiteral("借") : QStringLiteral("贷");
    });
    m_rows->addCalculatedField(
        QStringLiteral("qcye"),
        [](const db::Query& q) {
            // qcye is ncye moved by ljjf and ljdf in the account's direction; wbqcye does the same
            // for the foreign figures.
            return money(opening_balance(q.asInt(kJhd), q.asMoney(QStringLiteral("ncye")),
                                         q.asMoney(QStringLiteral("ljjf")),
                                         q.asMoney(QStringLiteral("ljdf"))));
        },
        db::Kind::Money);
    m_rows->addCalculatedField(
        QStringLiteral("wbqcye"),
        [](const db::Query& q) {
            return money(opening_balance(q.asInt(kJhd), q.asMoney(QStringLiteral("wbncye")),
                                         q.asMoney(QStringLiteral("wbljjf")),
                                         q.asMoney(QStringLiteral("wbljdf"))));
        },
        db::Kind::Money);
    m_rows->addCalculatedField(QStringLiteral("fzhsmc"), [](const db::Query& q) {
        return auxiliary_text(q.asInt(QStringLiteral("wbhs")), q.asInt(QStringLiteral("bmhs")),
                              q.asInt(QStringLiteral("xmhs")));
    });
}

namespace {

// The stored figures of a grid row: the year opening, the debit and credit
// before the first month, and their foreign twins.
const char* const kFigures[6] = {"ncye", "ljjf", "ljdf", "wbncye", "wbljjf", "wbljdf"};

// The six figures as the grid labels them.
const char* const kFigureLabels[6] = {"年初余额",     "累计借方金额", "累计贷方金额",
                                      "年初外币余额", "外币累计借方", "外币累计贷方"};

std::array<Money, 6> figuresAt(const db::Query& q, int row) {
    std::array<Money, 6> out;
    for (int f = 0; f < 6; ++f)
        out[size_t(f)] = q.valueAt(row, q.fieldIndex(QLatin1String(kFigures[f]))).value<Money>();
    return out;
}

} // namespace

void OpeningRows::open(int year) {
    m_rows->close();
    m_chart->close();
    m_chart->open();
    m_year = year;
    m_rows->setParam(QStringLiteral("kjnf"), year);
    m_rows->open();
    // The snapshot is keyed by the untrimmed code, the same key changedFigures and write use.
    m_read.clear();
    const int code = m_rows->fieldIndex(QStringLiteral("itembm"));
    for (int r = 0; r < m_rows->recordCount(); ++r)
        m_read.insert(m_rows->valueAt(r, code).toString(), figuresAt(*m_rows, r));
}

void OpeningRows::close() {
    m_rows->close();
    m_chart->close();
}

bool OpeningRows::isOpen() const {
    return m_rows->isOpen();
}

OpeningRights OpeningRows::changedFigures() const {
    OpeningRights changed;
    const db::Query& q = *m_rows;
    const int code = q.fieldIndex(QStringLiteral("itembm"));
    for (int r = 0; r < q.recordCount(); ++r) {
        // Only rows the grid has touched are compared.
        if (q.rowStateAt(r) == db::RowState::Unchanged)
            continue;
        const std::array<Money, 6> now = figuresAt(q, r);
        const auto read = m_read.constFind(q.valueAt(r, code).toString());
        for (int f = 0; f < 6; ++f) {
            // A row whose code was not in the snapshot counts as changed in all six figures.
            if (read != m_read.constEnd() && (*read)[size_t(f)] == now[size_t(f)])
                continue;
            // Columns 0 and 3 are year openings, the others the months before.
            (f % 3 == 0 ? changed.yearOpening : changed.accumulated) = true;
        }
    }
    return changed;
}

QString OpeningRows::pastRange() const {
    if (!m_rows->isOpen())
        return QString();
    const int code = m_rows->fieldIndex(QStringLiteral("itembm"));
    for (int r = 0; r < m_rows->recordCount(); ++r) {
        if (m_rows->rowStateAt(r) == db::RowState::Unchanged)
            continue;
        const std::array<Money, 6> figures = figuresAt(*m_rows, r);
        for (int f = 0; f < 6; ++f)
            if (!figures[size_t(f)].inAmountRange())
                return QStringLiteral("科目%1的").arg(m_rows->valueAt(r, code).toString().trimmed()) +
                       amountPastRangeText(QString::fromUtf8(kFigureLabels[f]));
    }
    return QString();
}

QString OpeningRows::write(const SysPublic& state) {
    if (!m_rows->isOpen())
        return QString();
    if (m_rows->state() == db::EditState::Edit || m_rows->state() == db::EditState::Insert)
        m_rows->post();
    if (!m_rows->isModified())
        return QString();
    // The range is checked before the transaction, so a figure that would be refused anyway takes
    // no lock.
    if (const QString past = pastRange(); !past.isEmpty())
        return past;
    db::Transaction transaction(m_connection);
    lock_for_write(m_connection);
    // The rights are judged on the kinds of figures that really changed, such as only ljdf,
    // against the period as stored now.
    const QString refusal = opening_write_refusal(m_connection, state, m_year, changedFigures());
    if (!refusal.isEmpty())
        return refusal;
    // What is about to be written becomes what was read.
    QHash<QString, std::array<Money, 6>> written = m_read;
    const int code = m_rows->fieldIndex(QStringLiteral("itembm"));
    for (int r = 0; r < m_rows->recordCount(); ++r)
        if (m_rows->rowStateAt(r) != db::RowState::Unchanged)
            written.insert(m_rows->valueAt(r, code).toString(), figuresAt(*m_rows, r));
    // m_read takes the new figures only after the commit; if applyUpdates or commit throws, the
    // old snapshot stays.
    m_rows->applyUpdates();
    transaction.commit();
    m_read = std::move(written);
    return QString();
}

OpeningCheck OpeningRows::check(const CodeLevels& levels) const {
    OpeningCheck out;
    const db::Query& q = *m_rows;
    if (!q.isOpen() || q.isEmpty())
        return out;
    // Class and direction by code, read once: a lookup per row would search
    // the whole chart for every account.
    QHash<QString, std::pair<int, int>> accounts;
    const db::Query& c = *m_chart;
    const int chartCode = c.fieldIndex(QStringLiteral("itembm"));
    const int chartZl = c.fieldIndex(QStringLiteral("zl"));
    const int chartJhd = c.fieldIndex(kJhd);
    for (int r = 0; r < c.recordCount(); ++r)
        accounts.insert(c.valueAt(r, chartCode).toString(),
                        {c.valueAt(r, chartZl).toInt(), c.valueAt(r, chartJhd).toInt()});
    const int code = q.fieldIndex(QStringLiteral("itembm"));
    const int ncye = q.fieldIndex(QStringLiteral("ncye"));
    const int ljjf = q.fieldIndex(QStringLiteral("ljjf"));
    const int ljdf = q.fieldIndex(QStringLiteral("ljdf"));
    std::vector<WalkRow> walk;
    walk.reserve(std::size_t(q.recordCount()));
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString itembm = q.valueAt(r, code).toString();
        // A code missing from the chart walks with class 0 and jhd 0.
        const auto [zl, jhd] = accounts.value(itembm, {0, 0});
        walk.push_back(
            {itembm.trimmed(), zl, directionOfJhd(jhd),
             opening_balance(jhd, q.valueAt(r, ncye).value<Money>(), q.valueAt(r, ljjf).value<Money>(),
                             q.valueAt(r, ljdf).value<Money>())});
    }
    const WalkResult w = walk_balances(walk, levels);
    out.kind = w.kind;
    switch (w.kind) {
    case WalkResult::ChildrenDiffer:
        out.row = w.row;
        // The text is the parent code, the childrenDiffer text, then the difference.
        out.text = w.code + opening_text::childrenDiffer + walk_amount_text(w.difference);
        break;
    case WalkResult::Unbalanced:
        out.text = opening_text::unbalanced + walk_amount_text(w.difference);
        break;
    case WalkResult::Balanced:
        out.text = opening_text::balanced;
        break;
    }
    return out;
}

// --- the department and project breakdowns ---------------------------------------------------

OpeningBreakdown::OpeningBreakdown(db::Connection& connection, Kind kind, int year, const QString& account,
                                   QObject* parent)
    : QObject(parent), m_connection(connection), m_kind(kind), m_year(year), m_account(account),
      m_rows(new db::Query(&connection, this)) {
    const QString table = kind == Departments ? QStringLiteral("bmqc") : QStringLiteral("xmqc");
    m_rows->setSql(QStringLiteral("select * from %1 where kjnf=:kjnf and itembm=:kmbm order by %2")
                       .arg(table, codeColumn()));
    // An editable copy; save() writes what changed by its own statements.
    m_rows->setLockType(db::LockType::BatchOptimistic);
    // The names come from m_names, which open fills; before that, mc is empty.
    m_rows->addCalculatedField(QStringLiteral("mc"), [this](const db::Query& q) {
        return m_names.value(q.asString(codeColumn()).trimmed());
    });
}

QString OpeningBreakdown::codeColumn() const {
    return m_kind == Departments ? QStringLiteral("bmbm") : QStringLiteral("xmbm");
}

void OpeningBreakdown::open() {
    const QString column = codeColumn();
    // Which departments (projects) take an opening balance, and their names.
    QStringList candidates;
    {
        // Scoped, so the name query is released before the rows are read.
        db::Query names(&m_connection);
        if (m_kind == Departments)
            names.setSql(QStringLiteral("select bmbm as code, bmmc as name from bmbm order by bmbm"));
        else
            names.setSql(QStringLiteral("select xmbm as code, xmmc as name from xmbm order by xmbm"));
        names.open();
        m_names.clear();
        for (names.first(); !names.eof(); names.next()) {
            const QString code = names.asString(QStringLiteral("code")).trimmed();
            candidates << code;
            m_names.insert(code, names.asString(QStringLiteral("name")));
        }
    }
    if (m_kind == Departments)
        candidates = detail_codes(candidates);

    m_rows->close();
    // The sort is cleared while rows are read and zero rows appended; the name sort is set
    // afterwards.
    m_rows->setSort(QString());
    m_rows->setParam(QStringLiteral("kjnf"), m_year);
    m_rows->setParam(QStringLiteral("kmbm"), m_account);
    m_rows->open();
    m_stored.clear();
    m_read.clear();
    QSet<QString> present;
    for (m_rows->first(); !m_rows->eof(); m_rows->next()) {
        const QString code = m_rows->asString(column).trimmed();
        const Money amount = m_rows->asMoney(QStringLiteral("qcye"));
        present.insert(code);
        // m_stored keeps the first amount read for a code. m_read keeps every amount in cents,
        // sorted: rows of 300 and 100 give [100, 300], so the comparison in save ignores the
        // order.
        if (!m_stored.contains(code))
            m_stored.insert(code, amount);
        m_read[code].append(amount.cents());
    }
    for (QList<qint64>& cents : m_read)
        std::sort(cents.begin(), cents.end());
    for (const QString& code : std::as_const(candidates)) {
        if (present.contains(code))
            continue;
        // A candidate without a stored row gets a zero row in the cache only; save writes nothing
        // for it while it stays zero.
        m_rows->append();
        m_rows->setValue(QStringLiteral("kjnf"), m_year);
        m_rows->setValue(QStringLiteral("itembm"), m_account);
        m_rows->setValue(column, code);
        m_rows->setValue(QStringLiteral("qcye"), money(Money()));
        m_rows->post();
    }
    m_rows->setSort(QStringLiteral("mc, ") + column);
    m_rows->first();
}

QString OpeningBreakdown::save(const SysPublic& state) {
    db::Query& q = *m_rows;
    if (!q.isOpen())
        return QString();
    // A pending edit is posted first, so it is counted.
    q.post();
    const QString column = codeColumn();
    const int codeField = q.fieldIndex(column);
    const int amountField = q.fieldIndex(QStringLiteral("qcye"));
    // The amount of every code as typed (the first row of a code counts).
    QList<std::pair<QString, Money>> typed;
    QSet<QString> seen;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString code = q.valueAt(r, codeField).toString().trimmed();
        // Rows without a code, and later rows of a code already seen, are skipped.
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        typed.append({code, q.valueAt(r, amountField).value<Money>()});
    }
    const QString table = m_kind == Departments ? QStringLiteral("bmqc") : QStringLiteral("xmqc");
    // A stored row of 0 goes as well: only amounts are kept.
    const auto unchanged = [this](const QString& code, Money amount) {
        // For a stored code, an unchanged amount must be equal and non-zero, so a stored 0 row is
        // deleted. For a code not stored, 0 is unchanged, so an untouched appended row writes
        // nothing.
        return m_stored.contains(code) ? amount == m_stored.value(code) && !amount.isZero() : amount.isZero();
    };
    bool anyChange = false;
    for (const auto& [code, amount] : std::as_const(typed)) {
        // The first amount out of range refuses the whole save before any lock is taken.
        if (!amount.inAmountRange())
            return (m_kind == Departments ? QStringLiteral("部门%1的") : QStringLiteral("项目%1的"))
                       .arg(code) +
                   amountPastRangeText(QStringLiteral("期初余额"));
        anyChange = anyChange || !unchanged(code, amount);
    }
    // Nothing changed, so no transaction is opened.
    if (!anyChange)
        return QString();
    db::Transaction transaction(m_connection);
    lock_for_write(m_connection);
    // The breakdowns open the year as its year openings do.
    const QString refusal = opening_write_refusal(m_connection, state, m_year, {true, false});
    if (!refusal.isEmpty())
        return refusal;
    // What was read of a code is what is stored now, or another desktop's
    // figure would be replaced unseen: the account's rows, read once.
    QHash<QString, QList<qint64>> now;
    db::Reader stored(
        m_connection,
        QStringLiteral("select %2, qcye from %1 where kjnf = ? and itembm = ?").arg(table, column),
        {m_year, m_account});
    // The now-stored amounts per code, sorted in cents, in the same form as m_read.
    while (stored.next())
        now[stored.text(0).trimmed()].append(stored.money(1).cents());
    for (QList<qint64>& cents : now)
        std::sort(cents.begin(), cents.end());
    for (const auto& [code, amount] : std::as_const(typed))
        if (!unchanged(code, amount) && now.value(code) != m_read.value(code))
            throw db::Error(
                QStringLiteral("the opening of %1 %2 was changed by someone else since it was read")
                    .arg(table, code),
                {}, db::Error::Reason::RowChanged);
    for (const auto& [code, amount] : std::as_const(typed)) {
        if (unchanged(code, amount))
            continue;
        // Every row of the code goes, and at most one comes back; an amount of 0 leaves no row.
        m_connection.exec(
            QStringLiteral("delete from %1 where kjnf = ? and itembm = ? and %2 = ?").arg(table, column),
            {m_year, m_account, code});
        if (!amount.isZero())
            m_connection.exec(QStringLiteral("insert into %1 (kjnf, itembm, %2, qcye) values (?, ?, ?, ?)")
                                  .arg(table, column),
                              {m_year, m_account, code, money(amount)});
    }
    transaction.commit();
    for (const auto& [code, amount] : std::as_const(typed)) {
        // After the commit, what was written becomes what was read; a code saved at 0 is
        // forgotten.
        if (amount.isZero()) {
            m_stored.remove(code);
            m_read.remove(code);
        } else {
            m_stored.insert(code, amount);
            m_read.insert(code, {amount.cents()});
        }
    }
    return QString();
}

} // namespace ledger
