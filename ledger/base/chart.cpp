/*
 * Rules and writes of the chart of accounts and its balance rows. Small helpers count the rows
 * that name a code and set every money field of a new balance row to zero. The refusal functions
 * run their checks in a fixed order and return the first text that applies. The insert and find
 * functions change only the cached sets. save_account and delete_account hand both sets to
 * apply_together, so the chart row, the balance row and the extra statements commit or roll back
 * together.
 */
#include "ledger/base/chart.h"

#include "ledger/base/batch.h"

namespace ledger {

namespace {

const QString kItembm = QStringLiteral("itembm");
const QString kKjnf = QStringLiteral("kjnf");

bool anyRow(db::Connection& connection, const QString& table, const QString& code) {
    // Only the fixed names account, iteminfo, bmqc and xmqc are spliced in as the table; the code
    // is always bound.
    return connection.scalar(QStringLiteral("select count(*) from %1 where itembm = ?").arg(table), {code})
               .toLongLong() > 0;
}

// Every amount of a balance row starts at zero, never empty: the books add
// them up without testing for null.
void zeroAmounts(db::Query& balances) {
    for (int i = 0; i < balances.fieldCount(); ++i)
        if (balances.field(i).kind == db::Kind::Money)
            balances.setValue(i, QVariant::fromValue(Money()));
}

} // namespace

QString account_class_name(int zl) {
    static const QStringList names{QStringLiteral("资产"), QStringLiteral("负债"), QStringLiteral("权益"),
                                   QStringLiteral("成本"), QStringLiteral("损益")};
    // For example, zl 2 gives names[1], "负债", while 0 or 6 gives an empty text.
    return zl >= 1 && zl <= kAccountClassCount ? names[zl - 1] : QString();
}

int default_direction(int zl) {
    // Classes 2 and 3 give 0; every other value, out-of-range ones included, gives 1.
    return zl == 2 || zl == 3 ? 0 : 1;
}

QString auxiliary_text(int wbhs, int bmhs, int xmhs) {
    QStringList parts;
    if (wbhs == 1)
        parts << QStringLiteral("外币核算");
    if (bmhs == 1)
        parts << QStringLiteral("部门核算");
    if (xmhs == 1)
        parts << QStringLiteral("项目核算");
    // For example, wbhs 1, bmhs 0 and xmhs 1 give "外币核算,项目核算". Only the value 1 counts, and no
    // flag set gives an empty text.
    return parts.join(QLatin1Char(','));
}

CodeSplit split_account_code(const CodeLevels& levels, int mode, const QString& code) {
    CodeSplit s;
    // The level comes from the code's length alone; each branch treats a level below 1 (below 2
    // for a sibling) as level 1.
    const int level = levels.levelOf(int(code.size()));
    switch (mode) {
    case edit_mode_add_sibling:
        // A sibling keeps the current account's level and takes as head the code's first
        // levels.sum(level - 1) characters; a level-1 account's sibling stays at level 1.
        s.level = level >= 2 ? level : 1;
        s.head = code.left(levels.sum(s.level - 1));
        s.tailLength = levels.length(s.level);
        break;
    case edit_mode_add_child:
        s.head = code;
        // A child's head is the whole current code and its level is one deeper; the limit of six
        // levels is checked in add_child_refusal, not here.
        s.level = level >= 1 ? level + 1 : 1;
        s.tailLength = levels.length(s.level);
        break;
    default:
        s.level = level >= 1 ? level : 1;
        s.head = code.left(levels.sum(s.level - 1));
        // The tail is everything after the head, so head + tail gives back the changed account's
        // code.
        s.tail = code.mid(s.head.size());
        s.tailLength = levels.length(s.level);
        break;
    }
    return s;
}

bool account_has_lines(db::Connection& connection, const QString& code) {
    return anyRow(connection, QStringLiteral("account"), code);
}

bool account_code_taken(db::Connection& connection, const QString& code, const QString& exceptCode) {
    if (exceptCode.isEmpty())
        return anyRow(connection, QStringLiteral("iteminfo"), code);
    return connection
               .scalar(QStringLiteral("select count(*) from iteminfo where itembm = ? and itembm <> ?"),
                       {code, exceptCode})
               .toLongLong() > 0;
}

QString add_child_refusal(db::Connection& connection, int level, const QString& code) {
    // `level` is the current account's, so at level 6 a child would be a seventh level.
    if (level >= 6)
        return QStringLiteral("科目最多6级。");
    if (account_has_lines(connection, code))
        return QStringLiteral("科目已使用不能增加下级科目。");
    return QString();
}

QString delete_refusal(db::Connection& connection, const QString& code, bool hasChildren) {
    // The checks run in order: sub-accounts, voucher lines, department openings, project openings.
    // The first one that applies gives the refusal.
    if (hasChildren)
        return QStringLiteral("不能删除汇总科目。");
    if (account_has_lines(connection, code))
        return QStringLiteral("科目已使用不能删除。");
    if (anyRow(connection, QStringLiteral("bmqc"), code))
        return QStringLiteral("部门核算中已使用不能删除。");
    if (anyRow(connection, QStringLiteral("xmqc"), code))
        return QStringLiteral("项目核算中已使用不能删除。");
    return QString();
}

void insert_account_rows(db::Query& chart, db::Query& balances, int zl, int level, const QVariant& parentId,
                         int year) {
    // The chart row is left unposted for the caller to fill in code and name; the balance row is
    // posted at once, without itembm.
    chart.append();
    chart.setValue(QStringLiteral("zl"), zl);
    chart.setValue(QStringLiteral("jhd"), default_direction(zl));
    for (const char* flag : {"bmhs", "xmhs", "wbhs", "xjyh", "xjll", "gdzc", "ljzj"})
        chart.setValue(QString::fromLatin1(flag), 0);
    chart.setValue(QStringLiteral("kmjc"), level);
    chart.setValue(QStringLiteral("parent"), parentId);

    balances.append();
    balances.setValue(kKjnf, year);
    zeroAmounts(balances);
    balances.post();
}

bool find_or_add_balance_row(db::Query& balances, const QString& code, int year) {
    // When the row is found, the cursor stays on it and nothing is appended.
    if (balances.locate(QStringLiteral("itembm;kjnf"), {code, year}))
        return true;
    balances.append();
    balances.setValue(kItembm, code);
    balances.setValue(kKjnf, year);
    zeroAmounts(balances);
    balances.post();
    return false;
}

void save_account(db::Connection& connection, db::Query& chart, db::Query& balances, const QString& oldCode,
                  const QString& newCode) {
    // An empty oldCode means a new account, which never counts as renamed.
    const bool renamed = !oldCode.isEmpty() && oldCode != newCode;
    apply_together(connection, {&chart, &balances}, [&] {
        if (!renamed)
            return;
        // The cached row of the current year moved already; these are the
        // other rows that name the account.
        for (const char* table : {"accountcount", "bmqc", "xmqc"})
            connection.exec(
                QStringLiteral("update %1 set itembm = ? where itembm = ?").arg(QLatin1String(table)),
                {newCode, oldCode});
    });
}

void delete_account(db::Connection& connection, db::Query& chart, db::Query& balances, const QString& code,
                    int year) {
    // Both deletes are made in the cache first, for apply_together to write; a year with no
    // balance row is not an error.
    chart.deleteRecord();
    if (balances.locate(QStringLiteral("itembm;kjnf"), {code, year}))
        balances.deleteRecord();
    try {
        apply_together(connection, {&chart, &balances}, [&] {
            // This runs after the cached deletes are written, so it removes the balance rows of
            // the other years.
            connection.exec(QStringLiteral("delete from accountcount where itembm = ?"), {code});
        });
    } catch (...) {
        // apply_together put back the pending deletes; the delete itself is
        // undone too, so the account is shown again as it is stored.
        chart.cancelUpdates();
        balances.cancelUpdates();
        // Locating again puts the cursor back on the restored account.
        chart.locate(kItembm, code);
        throw;
    }
}

} // namespace ledger
