/*
 * Rules and writes of a code dictionary with fixed-length levels. Each check is a count query on
 * the dictionary table or on a use table: table and column names come from the dictionary
 * description, and the values are bound. The refusal functions combine these checks in a fixed
 * order. save_code and delete_code hand the cached set to apply_checked, so the checks run again
 * under the write lock. delete_code cancels its cached delete when it is refused or fails.
 */
#include "ledger/base/codedictionary.h"

#include "ledger/base/batch.h"
#include "platform/db/prefixrange.h"

#include <QSet>

namespace ledger {

namespace {

qint64 count(db::Connection& connection, const QString& sql, const QVariantList& values) {
    return connection.scalar(sql, values).toLongLong();
}

} // namespace

CodeLevels CodeDictionary::levels() const {
    CodeLengths lengths{};
    // Each of the first maxLevels levels gets levelLength and the rest stay zero; maxLevels is
    // capped at the array's size. For example, 2 and 3 give 2, 2, 2 and then zeros.
    for (int k = 0; k < maxLevels && k < int(lengths.size()); ++k)
        lengths[std::size_t(k)] = levelLength;
    return CodeLevels(lengths);
}

bool code_has_children(db::Connection& connection, const CodeDictionary& d, const QString& code) {
    if (code.isEmpty())
        return false;
    // Table and column are the program's own; the code is bound.
    QVariantList values;
    const QString under = db::PrefixRange(code).condition(d.codeColumn, values);
    // The code falls within its own range, so the extra "<> ?" leaves it out: "01" counts "0101"
    // but not "01" itself.
    values << code;
    return count(connection,
                 QStringLiteral("select count(*) from %1 where %2 and %3 <> ?")
                     .arg(d.table, under, d.codeColumn),
                 values) > 0;
}

CodeRefusal code_use_refusal(db::Connection& connection, const QList<CodeUse>& uses, const QString& code,
                             bool blockingOnly) {
    for (const CodeUse& use : uses) {
        // With blockingOnly set, only uses flagged blocksChildren are queried.
        if (blockingOnly && !use.blocksChildren)
            continue;
        if (count(connection,
                  QStringLiteral("select count(*) from %1 where %2 = ?").arg(use.table, use.column),
                  {code}) > 0)
            return {use.refusal, use.information};
    }
    return {};
}

bool code_taken(db::Connection& connection, const CodeDictionary& d, const QString& code,
                const QString& exceptCode) {
    QString sql = QStringLiteral("select count(*) from %1 where %2 = ?").arg(d.table, d.codeColumn);
    QVariantList values{code};
    if (!exceptCode.isEmpty()) {
        sql += QStringLiteral(" and %1 <> ?").arg(d.codeColumn);
        values << exceptCode;
    }
    return count(connection, sql, values) > 0;
}

bool code_changeable(db::Connection& connection, const CodeDictionary& d, const QString& code) {
    return !code_has_children(connection, d, code) && code_use_refusal(connection, d.uses, code).isEmpty();
}

QString code_add_child_refusal(db::Connection& connection, const CodeDictionary& d, const QString& code) {
    // With 2 characters and 3 levels, a code of 6 characters is at the last level and gets
    // tooDeep.
    if (code.size() >= d.maxCodeLength())
        return d.tooDeep;
    // Only blocking uses keep a code from getting sub-codes.
    if (!code_use_refusal(connection, d.uses, code, true).isEmpty())
        return d.usedNoChild;
    return QString();
}

CodeRefusal code_delete_refusal(db::Connection& connection, const CodeDictionary& d, const QString& code,
                                bool hasChildren) {
    // A hasChildren flag already true skips the query; this refusal never goes to the information
    // box.
    if (hasChildren || code_has_children(connection, d, code))
        return {d.summaryDelete};
    return code_use_refusal(connection, d.uses, code);
}

QString save_code(db::Connection& connection, const CodeDictionary& d, db::Query& rows,
                  const QString& oldCode, const QString& newCode, const QVariant& parentId,
                  const QString& head) {
    const bool adding = oldCode.isEmpty();
    return apply_checked(connection, {&rows}, [&]() -> QString {
        if (code_taken(connection, d, newCode, oldCode))
            return d.taken;
        // A new top-level row has an empty head and skips the parent checks. A new row under a
        // parent needs that parent to still exist with the same id and code, and no blocking use
        // may name it.
        if (adding && !head.isEmpty()) {
            if (count(connection,
                      QStringLiteral("select count(*) from %1 where id = ? and %2 = ?")
                          .arg(d.table, d.codeColumn),
                      {parentId, head}) == 0)
                return kParentCodeGone;
            if (!code_use_refusal(connection, d.uses, head, true).isEmpty())
                return d.usedNoChild;
        }
        // Only an existing row whose code changed is checked again: the old code may have no
        // stored sub-codes and no use may name it.
        if (!adding && oldCode != newCode && !code_changeable(connection, d, oldCode))
            return kCodeUsedNoChange;
        return QString();
    });
}

CodeRefusal delete_code(db::Connection& connection, const CodeDictionary& d, db::Query& rows,
                        const QString& code) {
    CodeRefusal refusal;
    // Not deleted after all: the row is shown again as it is stored.
    const auto showAgain = [&] {
        rows.cancelUpdates();
        rows.locate(d.codeColumn, code);
    };
    // The row is deleted in the cache first, so apply_checked writes the delete; the check passes
    // hasChildren false, so only stored sub-codes count.
    rows.deleteRecord();
    try {
        apply_checked(connection, {&rows}, [&] {
            refusal = code_delete_refusal(connection, d, code, false);
            return refusal.text;
        });
    } catch (...) {
        // The snapshot was taken after the cached delete, so restoring leaves the delete pending;
        // cancelling it shows the row again.
        showAgain();
        throw;
    }
    // A refusal returns without any restore, so the cached delete is still pending and must be
    // cancelled here.
    if (!refusal.isEmpty())
        showAgain();
    return refusal;
}

QStringList detail_codes(const QStringList& codes) {
    // Every proper prefix of every code is collected as a parent. For example, "01", "0101" and
    // "02" give "0101" and "02". Empty codes are dropped and repeated codes stay repeated.
    QSet<QString> parents;
    for (const QString& code : codes)
        for (qsizetype n = 1; n < code.size(); ++n)
            parents.insert(code.left(n));
    QStringList out;
    for (const QString& code : codes)
        if (!code.isEmpty() && !parents.contains(code))
            out << code;
    return out;
}

} // namespace ledger
