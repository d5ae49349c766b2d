/*
 * Implements the multi-column ledger's definitions over dlzzd. read_definition turns a name's rows
 * into one Definition, and arrange_columns lists the accounts whose codes follow the account's
 * prefix. save_definition takes the write lock inside one transaction, runs its checks, and
 * compares a fresh read with the definition as loaded. It then replaces every row of the old name
 * and commits only after the last insert.
 */
#include "ledger/books/multicolumn.h"

#include "ledger/engine/balances.h"
#include "ledger/engine/linereader.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/db/prefixrange.h"

#include <algorithm>
#include <tuple>

namespace ledger {

namespace {

// Columns in a fixed order, so two reads of the same rows compare equal.
std::vector<DefinitionColumn> ordered(std::vector<DefinitionColumn> columns) {
    // Sorting on all three fields makes the comparison independent of row order. Equality then
    // uses DefinitionColumn's defaulted ==.
    std::sort(columns.begin(), columns.end(), [](const DefinitionColumn& a, const DefinitionColumn& b) {
        return std::tie(a.columnbm, a.columnmc, a.fx) < std::tie(b.columnbm, b.columnmc, b.fx);
    });
    return columns;
}

bool sameDefinition(const Definition& a, const Definition& b) {
    // Names are not compared: read_definition copies the name it was asked for, so only the
    // account and columns can differ.
    return a.itembm == b.itembm && ordered(a.columns) == ordered(b.columns);
}

} // namespace

Definition read_definition(db::Connection& connection, const QString& name) {
    Definition d;
    d.name = name;
    db::Reader r(
        connection,
        QStringLiteral("select itembm, columnbm, columnmc, fx from dlzzd where name = ? order by columnbm"),
        {name});
    while (r.next()) {
        if (d.columns.empty())
            d.itembm = r.text(0);
        d.columns.push_back({r.text(1), r.text(2), r.text(3)});
    }
    return d;
}

std::vector<AnalysisColumn> analysis_columns(const Definition& definition) {
    std::vector<AnalysisColumn> out;
    for (const DefinitionColumn& c : definition.columns)
        out.push_back({c.columnbm, c.fx});
    return out;
}

std::vector<DefinitionColumn> arrange_columns(db::Connection& connection, const QString& code) {
    std::vector<DefinitionColumn> out;
    if (code.isEmpty())
        return out;
    // Below the account: after it, and before the first code that no longer
    // begins with it.
    QString sql = QStringLiteral("select itembm, itemmc, jhd from iteminfo where itembm > ?");
    QVariantList values{code};
    const QString end = db::prefixSuccessor(code);
    // When no successor exists, no upper bound is added and the range runs to the last code.
    if (!end.isEmpty()) {
        sql += QStringLiteral(" and itembm < ?");
        values << end;
    }
    db::Reader r(connection, sql + QStringLiteral(" order by itembm"), values);
    while (r.next())
        out.push_back({r.text(0), r.text(1), directionText(directionOfJhd(r.integer(2)))});
    return out;
}

QString not_summary_text(const QString& code) {
    return code + multicolumn_text::notSummary;
}

QString save_definition(const CodeContext& context, const Definition& loaded, const Definition& edited) {
    using namespace multicolumn_text;
    db::Connection& connection = context.connection;
    const QString code = edited.itembm.trimmed();
    // The name is cut after trimming; a 35-character name is saved as its first 30.
    const QString name = edited.name.trimmed().left(kDefinitionNameLength);
    db::Transaction transaction(connection);
    // Locked before any check reads, so the checks and the writes see the same rows.
    lock_for_write(connection);
    is_detail_account(context, code);
    // An empty code is refused too; not_summary_text("") is just the notSummary text.
    if (code.isEmpty() || context.state.lookup_result != 2)
        return not_summary_text(code);
    if (name.isEmpty())
        return nameEmpty;
    if (edited.columns.empty())
        return noColumns;
    for (const DefinitionColumn& c : edited.columns)
        if (!c.columnbm.startsWith(code))
            return notBelow;
    // Counted only when the name changes, so keeping the name while changing a definition does not
    // trip on its own rows.
    if (name != loaded.name &&
        connection.scalar(QStringLiteral("select count(*) from dlzzd where name = ?"), {name}).toLongLong() >
            0)
        return nameTaken;
    // Read again under the lock. Any change since FormShow, including deletion, refuses the save.
    // A new definition skips this check.
    if (!loaded.name.isEmpty() && !sameDefinition(read_definition(connection, loaded.name), loaded))
        return changedMeanwhile;

    // The old rows go wholesale and the new ones are written under the new name and account, so a
    // rename moves the definition.
    if (!loaded.name.isEmpty())
        connection.exec(QStringLiteral("delete from dlzzd where name = ?"), {loaded.name});
    for (const DefinitionColumn& c : edited.columns)
        connection.exec(
            QStringLiteral("insert into dlzzd (name, itembm, columnbm, columnmc, fx) values (?, ?, ?, ?, ?)"),
            {name, code, c.columnbm, c.columnmc, c.fx});
    // Reached only after every check passed; each refusal returns before this commit.
    transaction.commit();
    return QString();
}

void delete_definition(db::Connection& connection, const QString& name) {
    connection.exec(QStringLiteral("delete from dlzzd where name = ?"), {name});
}

} // namespace ledger
