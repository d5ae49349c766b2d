#pragma once
// The rules of the operator list: the operators of the open set (table
// `czyxx`) in one cached list that is written in one batch, the guards that
// keep the administrator (the first operator) as it is, and the checks every
// change of a name or password passes. The windows Tczyxx and Tczyxx1 show
// the messages these rules return. Reading and writing the list need the
// right bz15 of the login state ("您没有使用授权！  " without it).

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QObject>
#include <QString>

#include <optional>

class OperatorList {
public:
    // Texts the operator sees (trailing blanks belong to them).
    static const QString kAdminNoChange; // "管理员不能修改。   "
    static const QString kAdminNoDelete; // "管理员不能删除。   "
    static const QString kAdminNoClear;  // "管理员密码不能取消。   "
    static const QString kNameRequired;  // "请输入姓名。   "
    static const QString kNameTooLong;
    static const QString kTooMany;         // "项目最多10000000个。  "
    static constexpr int kRightCount = 30; // bz1..bz30
    static constexpr int kRightBoxes = 17; // bz1..bz17 have a check box
    static constexpr int kMaxOperators = 10000000;

    explicit OperatorList(db::Connection* connection, const SysPublic& state = sys());

    db::Query& query() { return m_query; }

    // Opens the operators' ids, names and right flags (never the stored
    // password) in id order; an empty table gets the
    // administrator (id 1, "管理员", no password), written at once. Returns
    // the refusal text (the list then stays closed).
    QString open();
    void close() { m_query.close(); }

    // The first row of the list (lowest id) is the administrator.
    bool isAdministratorRow(int row) const { return row == 0 && !m_query.isEmpty(); }
    bool onAdministrator() const { return isAdministratorRow(m_query.currentIndex()); }

    // Each returns the refusal text, or an empty string when allowed.
    QString refuseChange() const { return onAdministrator() ? kAdminNoChange : QString(); }
    QString refuseDelete() const { return onAdministrator() ? kAdminNoDelete : QString(); }
    QString refuseClearPassword() const { return onAdministrator() ? kAdminNoClear : QString(); }

    // Appends a new operator (id = highest id + 1, every right 0), current
    // and not written; returns the refusal text when the list is full.
    QString add();
    // Puts the current row into edit for the dialog.
    void change();

    // 全选 / 全消: every flag bz1..bz30 of the current row.
    void setAllRights(bool granted);

    // "确定" of the dialog: checks the name, stores the password (hashed;
    // empty after trimming stores empty) when `setPassword`, writes the list.
    // Returns the refusal text; on a database error throws db::Error and the
    // changes stay pending.
    QString confirm(const QString& name, const QString& typedPassword, bool setPassword);
    // "取消" and any other close of the dialog: every unwritten change goes.
    void discard();

    // Delete the current row / clear its password, and write the list.
    // Both return the refusal text of a name edited in place that may not be
    // written (nothing is then changed); database errors throw.
    QString deleteCurrent();
    QString clearPassword();

    // An operator's name is not empty and fits the columns it is copied into
    // (zd, fh, jz of the vouchers, czy of the usage log).
    static QString checkName(const QString& name);

private:
    // The refusal text of the first pending row whose name may not be written.
    QString pendingNameProblem() const;
    QString write();
    // write() and the stored password of the current row in one transaction.
    QString writeWithPassword(const QString& stored);
    QString refuseWithoutRight() const;

    db::Connection* m_connection;
    const SysPublic& m_state;
    db::Query m_query;
};

// One operator as the login reads it: name and the right flags as stored.
struct OperatorRecord {
    int id = 0;
    QString name;
    QVariantMap flags; // "bz1" .. "bz17"
};
// The operator with this id, or nothing when there is none (its stored
// password is not read).
std::optional<OperatorRecord> find_operator(db::Connection& connection, int id);

// "id, name, bz1, ..., bz<rights>": what a list of operators reads.
QString operator_columns(int rights);
