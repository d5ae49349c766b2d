/*
 * Answers questions about account, cash-flow and project codes on a connection. Results go into
 * the last-lookup fields of a SysPublic that the caller reads afterwards. CodeLevels holds the
 * pure level arithmetic over the six level lengths. The database lookups use prefix ranges rather
 * than LIKE to find sub-codes. DetailAccounts answers the detail question for many codes from one
 * read. Each routine taking a CodeContext has an overload on CodeContext::program(), which needs
 * dm1.
 */
#include "ledger/rules/accountcode.h"

#include "core/dm1pas.h"
#include "platform/db/prefixrange.h"
#include "platform/db/statement.h"

namespace ledger {

namespace {

// Opens a read-only query on a statement with one ":code" parameter.
void openByCode(db::Query& q, const QString& sql, const QString& code) {
    q.setSql(sql);
    q.setParam(QStringLiteral("code"), code);
    q.open();
}

// Any row of `table` whose `column` starts with `code` and is longer: the
// code then has sub-codes. A range of texts, so "%" or "_" in a code mean
// themselves.
bool hasLongerCode(db::Connection& c, const QString& table, const QString& column, const QString& code) {
    QVariantList values;
    // The prefix range appends its own values first, and then the code is added for "> ?", so the
    // value order matches the placeholders. For "1001", a row "100101" is longer, greater and
    // inside the range, while the row "1001" itself fails ">".
    const QString range = db::PrefixRange(code).condition(column, values);
    values << code;
    const QString sql =
        QStringLiteral("select count(*) from %1 where %2 and %3 > ?").arg(table, range, column);
    return c.scalar(sql, values).toLongLong() > 0;
}

void copyAccount(SysPublic& s, const db::Query& row) {
    s.lookup_name = row.asString(QStringLiteral("itemmc"));
    s.lookup_class = quint8(row.asInt(QStringLiteral("zl")));
    s.lookup_direction = quint8(row.asInt(QStringLiteral("jhd")));
    s.lookup_dept_flag = quint8(row.asInt(QStringLiteral("bmhs")));
    s.lookup_project_flag = quint8(row.asInt(QStringLiteral("xmhs")));
    s.lookup_currency_flag = quint8(row.asInt(QStringLiteral("wbhs")));
    s.lookup_currency = row.asString(QStringLiteral("wbmc"));
    // Every flag and the level are cut to 8 bits by quint8.
    s.lookup_level = quint8(row.asInt(QStringLiteral("kmjc")));
}

} // namespace

// --- level arithmetic --------------------------------------------------------

CodeLevels::CodeLevels(const CodeLengths& lengths) : m_lengths(lengths) {}

int CodeLevels::length(int level) const {
    // With lengths {4,2,2,0,0,0}, length(2) is 2, and length(0) and length(7) are 0.
    return level >= 1 && level <= 6 ? m_lengths[level - 1] : 0;
}

int CodeLevels::sum(int level) const {
    int s = 0;
    // The k <= 6 bound caps the sum: with {4,2,2,0,0,0}, sum(0) is 0, sum(2) is 6 and sum(9) is 8.
    for (int k = 1; k <= level && k <= 6; ++k)
        s += m_lengths[k - 1];
    return s;
}

int CodeLevels::levelOf(int codeLength) const {
    for (int k = 1; k <= 6; ++k)
        if (sum(k) == codeLength)
            return k;
    return 0;
}

QString CodeLevels::parent(const QString& code) const {
    const int level = levelOf(int(code.size()));
    if (level <= 1)
        return QString();
    // With {4,2,2,0,0,0}, "100101" is level 2 and its parent is left(4), "1001". "1001" is level
    // 1, and "10010" is no level; both give an empty string.
    return code.left(sum(level - 1));
}

quint16 CodeLevels::nextLevelLength(quint16 codeLength) const {
    const int level = levelOf(codeLength);
    if (level == 0 || level == 6)
        return 0;
    // With {4,2,2,0,0,0}, length 6 is level 2, which gives 6 + 2 = 8.
    return quint16(codeLength + quint16(length(level + 1)));
}

DetailAccounts::DetailAccounts(db::Connection& connection) {
    QStringList codes;
    db::Reader r(connection, QStringLiteral("select itembm from iteminfo"));
    while (r.next())
        codes << r.text(0);
    // In sorted order the codes that start with a code follow it directly,
    // so a code is a detail account when the next different code does not
    // start with it.
    codes.sort();
    // For the sorted codes "1001", "100101", "100102", "1002": "1001" is followed by "100101",
    // which starts with it, so it is left out. "100101" and "1002" are kept, the latter because it
    // is last. The inner loop steps over duplicates, and i = next - 1 resumes at the next
    // different code.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        qsizetype next = i + 1;
        while (next < codes.size() && codes[next] == codes[i])
            ++next;
        // An empty code is never stored, which matches is_detail_account refusing an empty code.
        if (!codes[i].isEmpty() && (next == codes.size() || !codes[next].startsWith(codes[i])))
            m_codes.insert(codes[i]);
        i = next - 1;
    }
}

CodeContext CodeContext::program() {
    return CodeContext{dm1->ADOConnection1, sys()};
}

// --- routines ---------------------------------------------------------------

bool is_all_digits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

bool is_detail_account(const CodeContext& context, const QString& code) {
    SysPublic& s = context.state;
    // Set before any check, so an empty or unknown code returns with 3 and the other last-lookup
    // values untouched.
    s.lookup_result = 3;
    if (code.isEmpty())
        return false;
    db::Query q(&context.connection);
    openByCode(q,
               QStringLiteral(
                   "select itemmc, zl, jhd, kmjc, bmhs, xmhs, wbhs, wbmc from iteminfo where itembm = :code"),
               code);
    if (q.isEmpty())
        return false;
    copyAccount(s, q);
    q.close();
    // The attributes are copied before the sub-code test, so they are filled for detail and
    // non-detail accounts alike.
    const bool detail =
        !hasLongerCode(context.connection, QStringLiteral("iteminfo"), QStringLiteral("itembm"), code);
    s.lookup_result = detail ? 1 : 2;
    return detail;
}

bool is_detail_account(const QString& code) {
    return is_detail_account(CodeContext::program(), code);
}

void locate_account(SysPublic& state, db::Query& chart, const QString& code) {
    state.lookup_result = 3;
    // copyAccount reads the chart's current row, so it is trusted only after a successful locate.
    if (chart.locate(QStringLiteral("itembm"), code))
        copyAccount(state, chart);
}

void locate_account(const QString& code) {
    locate_account(sys(), *dm1->ADOQueryitembm, code);
}

bool is_detail_cashflow_code(const CodeContext& context, const QString& code) {
    context.state.lookup_result = 3;
    if (code.isEmpty())
        return false;
    // An unknown code returns with 3 before the sub-code count runs.
    if (context.connection.scalar(QStringLiteral("select count(*) from xjll_code where bm = ?"), {code})
            .toLongLong() == 0)
        return false;
    const bool detail =
        !hasLongerCode(context.connection, QStringLiteral("xjll_code"), QStringLiteral("bm"), code);
    context.state.lookup_result = detail ? 1 : 2;
    return detail;
}

bool is_detail_cashflow_code(const QString& code) {
    return is_detail_cashflow_code(CodeContext::program(), code);
}

void find_project(const CodeContext& context, const QString& code) {
    context.state.lookup_result = 3;
    if (code.isEmpty())
        return;
    db::Query q(&context.connection);
    openByCode(q, QStringLiteral("select xmmc from xmbm where xmbm = :code"), code);
    if (q.isEmpty())
        return;
    context.state.lookup_name = q.asString(QStringLiteral("xmmc"));
    context.state.lookup_result = 1;
}

void find_project(const QString& code) {
    find_project(CodeContext::program(), code);
}

QString next_child_account_code(const CodeContext& context, const QString& parent, int level,
                                int levelLength) {
    if (level <= 1)
        return QString();
    QVariantList values;
    const QString under = db::PrefixRange(parent).condition(QStringLiteral("itembm"), values);
    // This value fills the "kmjc = ?" placeholder after the range's own values.
    values << level;
    const QString highest = context.connection
                                .scalar(QStringLiteral("select max(itembm) from iteminfo where ") + under +
                                            QStringLiteral(" and kmjc = ?"),
                                        values)
                                .toString();
    // For parent "1001", levelLength 2 and highest "100107", the segment is "07", which gives 8
    // and then "08". With no child, max() gives an empty string, so the result is "1", padded to
    // "01". A segment that is not all digits, or one whose value does not fit toULongLong, also
    // restarts at "1".
    const QString segment = highest.mid(parent.size(), std::max(levelLength, 0));
    QString next = QStringLiteral("1");
    if (is_all_digits(segment)) {
        bool ok = false;
        const qulonglong value = segment.toULongLong(&ok);
        if (ok)
            next = QString::number(value + 1);
    }
    return next.rightJustified(levelLength, QLatin1Char('0'));
}

QString next_child_account_code(const QString& parent, int level, int levelLength) {
    return next_child_account_code(CodeContext::program(), parent, level, levelLength);
}

QString parent_account_code(const SysPublic& state, const QString& code) {
    return CodeLevels(state.code_len).parent(code);
}

QString parent_account_code(const QString& code) {
    return parent_account_code(sys(), code);
}

QString account_full_name(const CodeContext& context, const QString& code) {
    const CodeLevels levels = context.levels();
    QStringList names;
    // For "100101" with {4,2,2,0,0,0}, the loop visits "100101" and then "1001", and stops when
    // parent() gives an empty string. Prepending puts the top level first. A code that is no level
    // boundary gets only its own name, because its parent is empty.
    for (QString current = code; !current.isEmpty(); current = levels.parent(current)) {
        is_detail_account(context, current);
        // lookup_result 3 means lookup_name is stale, so that level is skipped.
        if (context.state.lookup_result != 3)
            names.prepend(context.state.lookup_name);
    }
    if (names.isEmpty())
        return QString();
    return code + QStringLiteral("  ") + names.join(QLatin1Char('/'));
}

QString account_full_name(const QString& code) {
    return account_full_name(CodeContext::program(), code);
}

quint16 next_level_length(const SysPublic& state, quint16 codeLength) {
    return CodeLevels(state.code_len).nextLevelLength(codeLength);
}

quint16 next_level_length(quint16 codeLength) {
    return next_level_length(sys(), codeLength);
}

} // namespace ledger
