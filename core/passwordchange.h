#pragma once
// The logged-in operator changes their own password: the stored value is
// read once when the dialog opens and the typed old password is checked
// against it by the login's rule.

#include "platform/db/connection.h"

#include <QString>

#include <optional>

struct PasswordChange {
    enum Result {
        Changed,        // "修该成功！     "
        ChangedQuietly, // all three boxes were empty: no message
        WrongOld,       // "原密码不对！   " (also: the operator's row is gone)
        Mismatch,       // "请重新输入新密码！   "
    };
    static const QString kChanged;
    static const QString kWrongOld;
    static const QString kMismatch;

    // The stored value of operator `operatorId`, or nothing when the row
    // does not exist.
    static std::optional<QString> readStored(db::Connection& connection, int operatorId);

    // Stores the stored form of `typed` (password::storedForm) as operator
    // `operatorId`'s password, one update with bound values: the change
    // below, and the login's replacement of a plain password that matched.
    // False when the row is gone. Database errors throw.
    static bool store(db::Connection& connection, int operatorId, const QString& typed);

    // Checks and writes through store(). Database errors throw.
    static Result change(db::Connection& connection, int operatorId, const std::optional<QString>& stored,
                         const QString& oldPassword, const QString& newPassword, const QString& confirmation);
    // The text to show for a result, empty for none.
    static QString message(Result result);
};
