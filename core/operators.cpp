/*
 * Implements OperatorList over a batch-optimistic query on czyxx. Rows are appended, edited or
 * deleted in the cache and reach the table only through write(), which posts a pending edit,
 * checks every new or changed name and applies all updates at once. Passwords never enter the
 * cache: writeWithPassword stores one with its own update, in the same transaction as the list.
 * Each of open, add, confirm, deleteCurrent and clearPassword first checks the operators right of
 * the login state. find_operator reads a single operator for the login.
 */
#include "core/operators.h"

#include "core/password.h"
#include "core/schema/schema.h"

const QString OperatorList::kAdminNoChange = QStringLiteral("管理员不能修改。   ");
const QString OperatorList::kAdminNoDelete = QStringLiteral("管理员不能删除。   ");
const QString OperatorList::kAdminNoClear = QStringLiteral("管理员密码不能取消。   ");
const QString OperatorList::kNameRequired = QStringLiteral("请输入姓名。   ");
// The number in the message is taken from the schema width, so the text follows
// kOperatorNameWidth.
const QString OperatorList::kNameTooLong =
    QStringLiteral("姓名最多%1个字。   ").arg(schema::kOperatorNameWidth);
const QString OperatorList::kTooMany = QStringLiteral("项目最多10000000个。  ");

namespace {
const QString kName = QStringLiteral("name");
// flagName(3) gives "bz3"; the flag columns are numbered from 1.
QString flagName(int n) {
    return QStringLiteral("bz%1").arg(n);
}
} // namespace

// The columns a list of operators shows and edits, the stored password
// never among them: it is read only to check a typed one.
QString operator_columns(int rights) {
    // A rights count of 0 or less leaves only "id, name".
    QStringList columns{QStringLiteral("id"), kName};
    for (int n = 1; n <= rights; ++n)
        columns << flagName(n);
    return columns.join(QStringLiteral(", "));
}

OperatorList::OperatorList(db::Connection* connection, const SysPublic& state)
    : m_connection(connection), m_state(state), m_query(connection) {
    // Batch-optimistic locking keeps appended, edited and deleted rows in the cache until
    // applyUpdates. This lets write() check every pending name before anything reaches the table.
    m_query.setLockType(db::LockType::BatchOptimistic);
    // All 30 flags are read, though only 17 have a check box, so that add and setAllRights can set
    // every one of them.
    m_query.setSql(QStringLiteral("select %1 from czyxx order by id").arg(operator_columns(kRightCount)));
}

QString OperatorList::refuseWithoutRight() const {
    return m_state.hasRight(right_flag::operators) ? QString() : kNoRightText;
}

QString OperatorList::open() {
    if (const QString refusal = refuseWithoutRight(); !refusal.isEmpty())
        return refusal;
    // A refusal above returns before this call, so the list then stays closed.
    m_query.open();
    if (!m_query.isEmpty())
        return {};
    // A set without operators gets its administrator back, without a
    // password and with no right granted (the flags are never null).
    m_query.append();
    m_query.setValue(QStringLiteral("id"), 1);
    m_query.setValue(kName, QStringLiteral("管理员"));
    setAllRights(false);
    m_query.post();
    m_query.applyUpdates();
    return {};
}

QString OperatorList::add() {
    if (const QString refusal = refuseWithoutRight(); !refusal.isEmpty())
        return refusal;
    if (m_query.recordCount() > kMaxOperators)
        return kTooMany;
    // The next id comes from the table: max(id) of an empty table is null, which gives 1, and with
    // stored ids 1 to 4 the new row gets 5.
    const QVariant highest = m_connection->scalar(QStringLiteral("select max(id) from czyxx"));
    m_query.append();
    m_query.setValue(QStringLiteral("id"), highest.isNull() ? 1 : highest.toInt() + 1);
    // Each flag is set to 0 explicitly, so that none is written as null.
    for (int n = 1; n <= kRightCount; ++n)
        m_query.setValue(flagName(n), 0);
    return {};
}

void OperatorList::change() {
    m_query.edit();
}

void OperatorList::setAllRights(bool granted) {
    // Only the current row changes; it reaches the table when confirm writes the list.
    for (int n = 1; n <= kRightCount; ++n)
        m_query.setValue(flagName(n), granted ? 1 : 0);
}

QString OperatorList::checkName(const QString& name) {
    // A name of blanks only is empty after trimming and is refused. The width check counts the
    // untrimmed text, blanks included.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return kNameRequired;
    if (name.size() > schema::kOperatorNameWidth)
        return kNameTooLong;
    return {};
}

QString OperatorList::confirm(const QString& name, const QString& typedPassword, bool setPassword) {
    if (const QString refusal = refuseWithoutRight(); !refusal.isEmpty())
        return refusal;
    if (const QString bad = checkName(name); !bad.isEmpty())
        return bad;
    // The name goes into the current row first, so the post inside write() carries it.
    m_query.setValue(kName, name);
    if (!setPassword)
        return write();
    // A password of blanks only stores the empty string, which password::check matches only
    // against an empty entry. Any other password is hashed as typed, untrimmed.
    return writeWithPassword(typedPassword.trimmed().isEmpty() ? QString(QLatin1String(""))
                                                               : password::hash(typedPassword));
}

void OperatorList::discard() {
    // A dialog closed before the list was opened has nothing to cancel.
    if (!m_query.isOpen())
        return;
    // cancel drops the row in edit or append; cancelUpdates then drops every cached change not yet
    // applied.
    m_query.cancel();
    m_query.cancelUpdates();
}

QString OperatorList::deleteCurrent() {
    if (const QString refusal = refuseWithoutRight(); !refusal.isEmpty())
        return refusal;
    // Checking pending names before deleting means a refusal leaves the cache unchanged, instead
    // of leaving a deletion pending in it.
    if (const QString bad = pendingNameProblem(); !bad.isEmpty())
        return bad;
    m_query.deleteRecord();
    return write();
}

QString OperatorList::clearPassword() {
    if (const QString refusal = refuseWithoutRight(); !refusal.isEmpty())
        return refusal;
    if (const QString bad = pendingNameProblem(); !bad.isEmpty())
        return bad;
    // QString(QLatin1String("")) is an empty but non-null QString.
    return writeWithPassword(QString(QLatin1String("")));
}

QString OperatorList::writeWithPassword(const QString& stored) {
    // The password is written by this id in a statement of its own, because mm is not among the
    // list's columns.
    const QVariant id = m_query.value(QStringLiteral("id"));
    db::Transaction transaction(*m_connection);
    bool listWritten = false;
    try {
        // A refusal returns before anything is applied, so the list's changes stay pending.
        if (const QString refusal = write(); !refusal.isEmpty())
            return refusal;
        listWritten = true;
        m_connection->exec(QStringLiteral("update czyxx set mm = ? where id = ?"), {stored, id});
        transaction.commit();
    } catch (const db::Error&) {
        transaction.rollback();
        // The list holds as written what the rollback took back: it is read
        // again, so that it shows what is stored. (A failed write of the
        // list itself keeps its changes pending.)
        if (listWritten) {
            m_query.close();
            m_query.open();
        }
        // The error goes on to the caller once the list is read again.
        throw;
    }
    return {};
}

QString OperatorList::pendingNameProblem() const {
    // Every cached row is scanned, not just the current one, because edits made in place on other
    // rows go out in the same batch. Unchanged and deleted rows are skipped.
    const int nameField = m_query.fieldIndex(kName);
    for (int row = 0; row < m_query.recordCount(); ++row) {
        const db::RowState state = m_query.rowStateAt(row);
        if (state != db::RowState::New && state != db::RowState::Changed)
            continue;
        if (const QString bad = checkName(m_query.valueAt(row, nameField).toString()); !bad.isEmpty())
            return bad;
    }
    return {};
}

QString OperatorList::write() {
    // Rights are those of the login: the ones held when the list opened may
    // have gone with a change of operator.
    if (const QString refusal = refuseWithoutRight(); !refusal.isEmpty())
        return refusal;
    // A row still in edit or append is posted first, so that its name is among the pending rows
    // checked below.
    if (m_query.state() != db::EditState::Browse && m_query.state() != db::EditState::Inactive)
        m_query.post();
    if (const QString bad = pendingNameProblem(); !bad.isEmpty())
        return bad;
    m_query.applyUpdates();
    return {};
}

std::optional<OperatorRecord> find_operator(db::Connection& connection, int id) {
    db::Query q(&connection);
    // Only the 17 flags that have a check box are read into the record.
    q.setSql(
        QStringLiteral("select %1 from czyxx where id=:id").arg(operator_columns(OperatorList::kRightBoxes)));
    q.setParam(QStringLiteral("id"), id);
    q.open();
    // An id without a row gives no value rather than an empty record.
    if (q.isEmpty())
        return std::nullopt;
    OperatorRecord r;
    r.id = id;
    r.name = q.asString(kName);
    for (int n = 1; n <= OperatorList::kRightBoxes; ++n)
        r.flags.insert(flagName(n), q.value(flagName(n)));
    return r;
}
