/*
 * Carries out an operator's own password change against the czyxx table. readStored fetches the
 * stored mm value, and the caller passes it back into change, so change never rereads the row.
 * change checks the typed old password with password::check, compares the new entry with its
 * confirmation, and writes through store, which saves password::storedForm of the typed text.
 * message turns each Result into the text to show.
 */
#include "core/passwordchange.h"

#include "core/password.h"
#include "platform/db/query.h"

const QString PasswordChange::kChanged = QStringLiteral("修该成功！     ");
const QString PasswordChange::kWrongOld = QStringLiteral("原密码不对！   ");
const QString PasswordChange::kMismatch = QStringLiteral("请重新输入新密码！   ");

// Only a missing row gives nullopt; a row whose mm is empty gives an empty string, which is the
// "no password" value and is kept distinct from a missing row.
std::optional<QString> PasswordChange::readStored(db::Connection& connection, int operatorId) {
    db::Query q(&connection);
    q.setSql(QStringLiteral("select mm from czyxx where id=:id"));
    q.setParam(QStringLiteral("id"), operatorId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.asString(QStringLiteral("mm"));
}

// True when exec reports at least one updated row; the typed text is hashed unless it is empty,
// which stays empty.
bool PasswordChange::store(db::Connection& connection, int operatorId, const QString& typed) {
    return connection.exec(QStringLiteral("update czyxx set mm=:mm where id=:id"),
                           QVariantMap{{QStringLiteral("mm"), password::storedForm(typed)},
                                       {QStringLiteral("id"), operatorId}}) > 0;
}

PasswordChange::Result PasswordChange::change(db::Connection& connection, int operatorId,
                                              const std::optional<QString>& stored,
                                              const QString& oldPassword, const QString& newPassword,
                                              const QString& confirmation) {
    // An operator whose row is gone has no password to change; counting the
    // missing row as an empty password would report a change nobody stored.
    if (!stored || !password::check(*stored, oldPassword).matches)
        return WrongOld;
    // The old password is checked first, so a wrong old password reports WrongOld even when the
    // new entry and its confirmation also differ.
    if (newPassword != confirmation)
        return Mismatch;
    if (!store(connection, operatorId, newPassword))
        return WrongOld; // the row went away while the dialog was open
    // Quiet only when all three boxes are empty: old "", new "", confirm "" gives no message,
    // while old "", new "a", confirm "a" gives Changed.
    return oldPassword.isEmpty() && newPassword.isEmpty() && confirmation.isEmpty() ? ChangedQuietly
                                                                                    : Changed;
}

QString PasswordChange::message(Result result) {
    switch (result) {
    case Changed:
        return kChanged;
    case ChangedQuietly:
        return {};
    case WrongOld:
        return kWrongOld;
    case Mismatch:
        return kMismatch;
    }
    // Reached only for a value outside the enum.
    return {};
}
