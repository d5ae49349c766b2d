/*
 * Guards writes to the project list: a code must be non-empty and free, and a code that an account
 * or a project opening balance names can be neither changed nor deleted. Both tests are made
 * inside apply_checked, so they run again in the locked transaction against the rows as they stand
 * then.
 */
#include "ledger/base/projects.h"

#include "ledger/base/batch.h"
#include "ledger/base/codedictionary.h"

namespace ledger {

namespace {

const QList<CodeUse>& projectUses() {
    static const QList<CodeUse> uses{
        {QStringLiteral("account"), QStringLiteral("xmbm"), QStringLiteral("已使用不能删除。")},
        {QStringLiteral("xmqc"), QStringLiteral("xmbm"), QStringLiteral("已使用不能删除。")},
    };
    return uses;
}

} // namespace

const UniqueKey& project_key() {
    static const UniqueKey key{QStringLiteral("xmbm"), QStringLiteral("xmbm"), QStringLiteral("请输入编码。"),
                               QStringLiteral("编码重复,请重新输入。")};
    return key;
}

QString project_use_refusal(db::Connection& connection, const QString& code) {
    return code_use_refusal(connection, projectUses(), code).text;
}

QString save_project(db::Connection& connection, db::Query& list, const QString& oldCode,
                     const QString& newCode) {
    return apply_checked(connection, {&list}, [&]() -> QString {
        const QString refusal = key_refusal(connection, project_key(), newCode, oldCode);
        if (!refusal.isEmpty())
            return refusal;
        // Only a renamed existing project is looked up: a new one (empty oldCode) or an unchanged
        // code skips the test, and a used code gives kCodeUsedNoChange instead of the use text.
        if (!oldCode.isEmpty() && oldCode != newCode && !project_use_refusal(connection, oldCode).isEmpty())
            return kCodeUsedNoChange;
        return QString();
    });
}

QString delete_project(db::Connection& connection, db::Query& list, const QString& code) {
    return apply_checked(connection, {&list}, [&] { return project_use_refusal(connection, code); });
}

} // namespace ledger
