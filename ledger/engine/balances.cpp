/*
 * Reads an account set's stored figures: balance rows from accountcount, department and project
 * openings, voucher line totals from account and the chart from iteminfo. Each statement's where
 * text and its bound values are built side by side, so the values must follow the order of the ?
 * marks. An opening balance comes from one balance row: the year's opening moved by the entered
 * totals and the months before the asked one, by the account's direction. Sums run in MoneySum and
 * become Money through shownSum, which throws db::Error rather than wrap.
 */
#include "ledger/engine/balances.h"

#include "ledger/rules/accountcode.h"
#include "platform/db/error.h"

#include "ledger/engine/linereader.h"
#include "platform/db/prefixrange.h"

#include <QSet>

#include <algorithm>

namespace ledger {

namespace {

// Cap in characters on fullName's result, applied with left() after the code and names are joined.
constexpr int kFullNameLength = 100;

// One ? per value, comma-joined: 3 gives "?,?,?". Callers skip the statement when the list is
// empty, since "in ()" is not valid SQL.
QString placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(u',');
}

QHash<QString, BalanceRow> readBalances(db::Connection& connection, const QString& where,
                                        const QVariantList& values, bool foreign = true) {
    // Built once per process. Column 0 is itembm, so the figures start at column 1, which is the
    // first index passed to readBalanceRow below.
    static const QString withForeign = QStringLiteral("itembm, ") + balanceRowColumns({}, true);
    static const QString without = QStringLiteral("itembm, ") + balanceRowColumns({}, false);
    QHash<QString, BalanceRow> out;
    db::Reader r(connection,
                 QStringLiteral("select ") + (foreign ? withForeign : without) +
                     QStringLiteral(" from accountcount where ") + where,
                 values);
    // Keyed by code; a second row with the same code replaces the first.
    while (r.next())
        out.insert(r.text(0), readBalanceRow(r, 1, foreign));
    return out;
}

Money sumOpening(db::Connection& connection, const QString& table, const QString& dimColumn, bool dimIsPrefix,
                 const QString& code, const QString& dim, int year) {
    QVariantList values{year};
    // Values go year first, then whatever PrefixRange adds for the code, then the dimension's
    // values, matching the order of the marks in the text.
    QString where =
        QStringLiteral("kjnf = ? and ") + db::PrefixRange(code).condition(QStringLiteral("itembm"), values);
    // Department codes match by prefix, so a parent department takes in its children; project
    // codes must match exactly.
    if (dimIsPrefix) {
        where += QStringLiteral(" and ") + db::PrefixRange(dim).condition(dimColumn, values);
    } else {
        where += QStringLiteral(" and ") + dimColumn + QStringLiteral(" = ?");
        values << dim;
    }
    db::Reader r(connection,
                 QStringLiteral("select sum(qcye) from ") + table + QStringLiteral(" where ") + where,
                 values);
    // No result row gives zero.
    return r.next() ? r.money(0) : Money();
}

PeriodTotals sumLines(db::Connection& connection, const QString& dimCondition, const QVariantList& dimValues,
                      const QString& code, int year, int firstMonth, int lastMonth, int minPosted) {
    // The four leading marks take these values in this order; the code range's values and then
    // dimValues follow, because dimCondition ends the where text.
    QVariantList values{year, firstMonth, lastMonth, minPosted};
    QString where = QStringLiteral("kjnf = ? and kjyf >= ? and kjyf <= ? and jzbz >= ? and ") +
                    db::PrefixRange(code).condition(QStringLiteral("itembm"), values) +
                    QStringLiteral(" and ") + dimCondition;
    values << dimValues;
    db::Reader r(connection,
                 QStringLiteral("select count(*), sum(jfje), sum(dfje) from account where ") + where, values);
    PeriodTotals t;
    // count(*) decides found, so a month range with no matching lines reports not found and zero
    // totals rather than whatever the sums return.
    if (r.next() && r.integer(0) > 0) {
        t.found = true;
        t.debit = r.money(1);
        t.credit = r.money(2);
    }
    return t;
}

} // namespace

Direction directionOfJhd(int jhd) {
    return jhd == 1 ? Direction::Debit : Direction::Credit;
}

Direction directionOfText(const QString& text) {
    return text == kDebitText ? Direction::Debit : Direction::Credit;
}

QString directionText(Direction direction) {
    return direction == Direction::Debit ? kDebitText : kCreditText;
}

QString balanceText(Direction direction, Money balance) {
    return balance.isZero() ? kFlatText : directionText(direction);
}

Money shownSum(const MoneySum& sum, const QString& what) {
    const std::optional<Money> m = sum.toMoney();
    if (!m)
        throw db::Error(sumPastRangeText(what));
    return *m;
}

// Worked in MoneySum so only the final balance must fit an amount. A credit account at 100 with
// debit 30 and credit 50 ends at 100 − 30 + 50 = 120; a debit account would end at 80.
Money applyMovement(Direction direction, Money balance, Money debit, Money credit) {
    MoneySum b(balance);
    if (direction == Direction::Debit) {
        b += debit;
        b -= credit;
    } else {
        b -= debit;
        b += credit;
    }
    return shownSum(b, QStringLiteral("余额"));
}

QString balanceRowColumns(const QString& alias, bool foreign) {
    const QString p = alias.isEmpty() ? QString() : alias + u'.';
    // Order: the three totals, the three foreign totals, then jf1..jf12, df1..df12, wbjf1..12,
    // wbdf1..12. That is 54 columns, or 27 without foreign. readBalanceRow depends on exactly this
    // order.
    QStringList c{p + QStringLiteral("ncye"), p + QStringLiteral("ljjf"), p + QStringLiteral("ljdf")};
    if (foreign)
        c << p + QStringLiteral("wbncye") << p + QStringLiteral("wbljjf") << p + QStringLiteral("wbljdf");
    for (const char* column : {"jf", "df", "wbjf", "wbdf"}) {
        // Only the foreign month columns start with 'w'.
        if (!foreign && column[0] == 'w')
            continue;
        for (int m = 1; m <= 12; ++m)
            c << p + QString::fromLatin1(column) + QString::number(m);
    }
    return c.join(QStringLiteral(", "));
}

BalanceRow readBalanceRow(const db::Reader& r, int first, bool foreign) {
    BalanceRow b;
    b.ncye = r.money(first);
    b.ljjf = r.money(first + 1);
    b.ljdf = r.money(first + 2);
    // Month columns start after 6 totals, or 3 without foreign. With first 1 and foreign, March's
    // jf is column 1 + 6 + 2 = 9 and its df is column 21.
    const int months = first + (foreign ? 6 : 3);
    if (foreign) {
        b.wbncye = r.money(first + 3);
        b.wbljjf = r.money(first + 4);
        b.wbljdf = r.money(first + 5);
    }
    for (int m = 0; m < 12; ++m) {
        b.jf[std::size_t(m)] = r.money(months + m);
        b.df[std::size_t(m)] = r.money(months + 12 + m);
        if (foreign) {
            b.wbjf[std::size_t(m)] = r.money(months + 24 + m);
            b.wbdf[std::size_t(m)] = r.money(months + 36 + m);
        }
    }
    return b;
}

OpeningBalance openingFromRow(const BalanceRow* row, int month, Direction direction) {
    OpeningBalance o;
    if (!row)
        return o;
    o.found = true;
    MoneySum debit(row->ljjf), credit(row->ljdf), foreignDebit(row->wbljjf), foreignCredit(row->wbljdf);
    // Adds the months before `month`, capped at 12. Month 1 adds none and keeps only ljjf/ljdf;
    // month 4 adds months 3, 2 and 1; 13 or more adds all twelve.
    for (int m = std::min(month - 1, 12); m >= 1; --m) {
        const std::size_t i = std::size_t(m - 1);
        debit += row->jf[i];
        foreignDebit += row->wbjf[i];
        credit += row->df[i];
        foreignCredit += row->wbdf[i];
    }
    o.debit = shownSum(debit, QStringLiteral("累计借方金额"));
    o.credit = shownSum(credit, QStringLiteral("累计贷方金额"));
    o.foreignDebit = shownSum(foreignDebit, QStringLiteral("外币累计借方"));
    o.foreignCredit = shownSum(foreignCredit, QStringLiteral("外币累计贷方"));
    // Each total is checked against the amount range before the movement is applied.
    o.balance = applyMovement(direction, row->ncye, o.debit, o.credit);
    o.foreignBalance = applyMovement(direction, row->wbncye, o.foreignDebit, o.foreignCredit);
    return o;
}

QHash<QString, BalanceRow> readBalanceRows(db::Connection& connection, int year, const QString& lo,
                                           const QString& hi, bool foreign) {
    QVariantList values{year};
    const QString where =
        QStringLiteral("kjnf = ? and ") + db::rangeCondition(QStringLiteral("itembm"), lo, hi, values);
    return readBalances(connection, where, values, foreign);
}

QHash<QString, BalanceRow> readBalanceRows(db::Connection& connection, int year, const QStringList& codes) {
    // Returns without reading, so no statement carries an empty in-list.
    if (codes.isEmpty())
        return {};
    QVariantList values{year};
    for (const QString& c : codes)
        values << c;
    // Always reads the foreign figures.
    return readBalances(connection,
                        QStringLiteral("kjnf = ? and itembm in (") + placeholders(int(codes.size())) + u')',
                        values);
}

OpeningBalance account_opening_balance_cached(const QHash<QString, BalanceRow>& yearRows, int month,
                                              const QString& code, Direction direction) {
    const auto it = yearRows.constFind(code);
    return openingFromRow(it == yearRows.constEnd() ? nullptr : &*it, month, direction);
}

OpeningBalance account_opening_balance(db::Connection& connection, int year, int month, const QString& code,
                                       Direction direction) {
    return account_opening_balance_cached(readBalanceRows(connection, year, QStringList{code}), month, code,
                                          direction);
}

PeriodTotals account_cumulative_totals(db::Connection& connection, int year, int month, const QString& code) {
    // The direction only shapes the balance, which is dropped here; the debit and credit totals
    // come out the same either way.
    const OpeningBalance o = account_opening_balance(connection, year, month, code, Direction::Debit);
    return {o.found, o.debit, o.credit};
}

Money dept_opening_balance(db::Connection& connection, const QString& code, const QString& dept, int year) {
    return sumOpening(connection, QStringLiteral("bmqc"), QStringLiteral("bmbm"), true, code, dept, year);
}

Money project_opening_balance(db::Connection& connection, const QString& code, const QString& project,
                              int year) {
    return sumOpening(connection, QStringLiteral("xmqc"), QStringLiteral("xmbm"), false, code, project, year);
}

PeriodTotals dept_period_totals(db::Connection& connection, const QString& code, const QString& dept,
                                int year, int firstMonth, int lastMonth, int minPosted) {
    QVariantList dimValues;
    // Adds no bound value, so dimValues stays empty; the prefix branch fills dimValues through
    // condition().
    const QString cond = dept.isEmpty() ? QStringLiteral("bmbm is not null and bmbm <> ''")
                                        : db::PrefixRange(dept).condition(QStringLiteral("bmbm"), dimValues);
    return sumLines(connection, cond, dimValues, code, year, firstMonth, lastMonth, minPosted);
}

PeriodTotals project_period_totals(db::Connection& connection, const QString& code, const QString& project,
                                   int year, int firstMonth, int lastMonth, int minPosted) {
    return sumLines(connection, QStringLiteral("xmbm = ?"), {project}, code, year, firstMonth, lastMonth,
                    minPosted);
}

QString parentCode(const QString& code, const std::array<qint32, 6>& levelLengths) {
    return CodeLevels(levelLengths).parent(code);
}

Chart Chart::load(db::Connection& connection, const QString& where, const QVariantList& values,
                  const std::array<qint32, 6>& levelLengths) {
    Chart c;
    // Kept so that fullName can walk parents without being given the level lengths again.
    c.m_levels = levelLengths;
    db::Reader r(connection,
                 QStringLiteral("select itembm, itemmc, jhd from iteminfo where ") + where +
                     QStringLiteral(" order by itembm"),
                 values);
    while (r.next()) {
        // Index into m_accounts; since the rows come in code order, accounts() stays sorted.
        c.m_index.insert(r.text(0), int(c.m_accounts.size()));
        c.m_accounts.push_back({r.text(0), r.text(1), directionOfJhd(r.integer(2))});
    }
    return c;
}

Chart Chart::read(db::Connection& connection, const QString& lo, const QString& hi,
                  const std::array<qint32, 6>& levelLengths) {
    QVariantList values;
    // Parenthesised so that the or below joins the whole range condition, not its last term.
    QString where = u'(' + db::rangeCondition(QStringLiteral("itembm"), lo, hi, values) + u')';
    QStringList ancestors;
    // Walks up from lo until parentCode gives empty text, collecting lo's parent, grandparent and
    // so on.
    for (QString p = parentCode(lo, levelLengths); !p.isEmpty(); p = parentCode(p, levelLengths))
        ancestors << p;
    if (!ancestors.isEmpty()) {
        where += QStringLiteral(" or itembm in (") + placeholders(int(ancestors.size())) + u')';
        // Appended after the range's values, matching the mark order in the text.
        for (const QString& a : ancestors)
            values << a;
    }
    return load(connection, where, values, levelLengths);
}

Chart Chart::readCodes(db::Connection& connection, const QStringList& codes,
                       const std::array<qint32, 6>& levelLengths) {
    // A set, so ancestors shared by several codes are asked for once.
    QSet<QString> wanted;
    for (const QString& code : codes)
        for (QString p = code; !p.isEmpty(); p = parentCode(p, levelLengths))
            wanted.insert(p);
    // No codes gives an empty chart without a query, with all level lengths zero.
    if (wanted.isEmpty())
        return Chart();
    QVariantList values;
    for (const QString& w : wanted)
        values << w;
    return load(connection, QStringLiteral("itembm in (") + placeholders(int(values.size())) + u')', values,
                levelLengths);
}

const Account* Chart::find(const QString& code) const {
    const auto it = m_index.constFind(code);
    // The pointer points into m_accounts, so it stays valid only while this Chart lives.
    return it == m_index.constEnd() ? nullptr : &m_accounts[std::size_t(*it)];
}

QString Chart::fullName(const QString& code) const {
    QString names;
    // Prepends each level's name and a slash, walking up. With "100201" under "1002", named "Bank"
    // and "Current": "Current/", then "Bank/Current/", chopped to "Bank/Current", giving "100201
    // Bank/Current". An account not in the chart adds an empty name.
    for (QString current = code; !current.isEmpty(); current = parentCode(current, m_levels)) {
        const Account* a = find(current);
        names = (a ? a->name : QString()) + u'/' + names;
    }
    // Only an empty code leaves nothing, because every pass adds at least a slash.
    if (names.isEmpty())
        return QString();
    names.chop(1);
    return (code + QStringLiteral("  ") + names).left(kFullNameLength);
}

} // namespace ledger
