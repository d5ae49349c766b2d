/*
 * Runs the operator login for the open set. FormShow opens a read-only query of ids and names on
 * the set connection and shows the name column; moving the selection moves the query's record.
 * BitBtn1Click checks the typed password against the stored one for the current id. It loads the
 * operator record only on a match and rewrites the stored password when the check asks for that.
 * In Normal mode it then records the operator, applies the rights and rereads the set settings.
 * The free functions turn the `bz` flags into a rights bitmask and enable main-menu items.
 */
#include "core/login2.h"

#include "core/dm1pas.h"
#include "core/functions.h"
#include "core/loginframe.h"
#include "core/main.h"
#include "core/operators.h"
#include "core/password.h"
#include "core/passwordchange.h"
#include "core/setsettings.h"
#include "core/syspublic.h"
#include "platform/db/dataset_model.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

// The menu loop follows this order, so when one item is reached through several rights, the last
// right here decides its state.
const QStringList& operator_rights() {
    static const QStringList order = {
        "bz1", "bz2", "bz3",  "bz4",  "bz5",  "bz12", "bz17", "bz6",  "bz7",
        "bz8", "bz9", "bz10", "bz11", "bz13", "bz14", "bz15", "bz16",
    };
    return order;
}

// Examples: 1 or "1" grants the right; null, 0, 2 or "x" does not.
bool right_granted(const QVariant& flag) {
    bool ok = false;
    const int v = flag.toInt(&ok);
    return !flag.isNull() && ok && v == 1;
}

void apply_operator_rights(const std::function<QVariant(const QString&)>& flagOf) {
    // `right_entry` follows `bz1` alone, as "1" or "0".
    sys().right_entry =
        right_granted(flagOf(QStringLiteral("bz1"))) ? QStringLiteral("1") : QStringLiteral("0");
    // The rules test these, not the menu: they hold until the next login.
    std::uint32_t held = 0;
    // The bit is the number after "bz" minus one: "bz1" sets bit 0 and "bz17" sets bit 16, so all
    // seventeen fit in 32 bits.
    for (const QString& right : operator_rights())
        if (right_granted(flagOf(right)))
            held |= 1u << (QStringView(right).mid(2).toInt() - 1);
    sys().rights = held;
    // Bumped each time rights are applied, so each login gets a new count.
    ++sys().login_serial;
    // Without a main window only the login state is updated.
    if (!mainform)
        return;
    for (const QString& right : operator_rights()) {
        const bool granted = right_granted(flagOf(right));
        // Only menu items reached through a function with this right change; all other items keep
        // their state.
        for (const functions::Function& f : functions::table())
            if (f.right == right)
                if (QAction* a = mainform->menuItem(f.component))
                    a->setEnabled(granted);
    }
}

Tlogin2::Tlogin2(QWidget* parent, Mode mode) : QDialog(parent), m_mode(mode) {
    setObjectName(QStringLiteral("login2"));
    QVBoxLayout* column =
        loginframe::build(this, QStringLiteral("选择操作员"), QStringLiteral("选择操作员："),
                          {QStringLiteral("请在下面列表中用光标选择要登录本系统"),
                           QStringLiteral("的操作员名称。 管理员默认密码为空。")});
    ListBox1 = new QListView(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The list is for choosing only, never editing.
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(ListBox1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输入密码："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    row->addWidget(Edit1);
    column->addLayout(row);
    const auto buttons =
        loginframe::buttons(this, column, {QStringLiteral("进入系统"), QStringLiteral("取消")});
    BitBtn1 = buttons[0];
    BitBtn2 = buttons[1];
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { loginframe::guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    loginframe::guarded([this] { FormShow(); });
}

Tlogin2::~Tlogin2() = default;

void Tlogin2::FormShow() {
    // The model starts with no query; the query is attached once it is open.
    m_model = new db::DatasetModel(nullptr, this);
    m_operators = new db::Query(&dm1->ADOConnection1, this);
    m_operators->setLockType(db::LockType::ReadOnly);
    // The confirmation before a set is deleted proves the administrator only.
    // Ids and names only: the stored password is read for the check alone,
    // and the rights after it.
    m_operators->setSql(m_mode == Mode::Confirm
                            ? QStringLiteral("select id, name from czyxx where id = 1 order by id")
                            : QStringLiteral("select id, name from czyxx order by id"));
    // Read-only twice over: the query lock type and the model both forbid edits.
    m_model->setReadOnly(true);
    ListBox1->setModel(m_model);
    m_operators->open();
    m_model->setQuery(m_operators);
    // The list shows the name column only.
    ListBox1->setModelColumn(m_model->columnOf(QStringLiteral("name")));
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_operators->setRecNo(current.row() + 1);
            });
    // Does nothing when the list is empty; the password box always starts empty.
    setCurrentOperator(0);
    Edit1->clear();
}

void Tlogin2::setCurrentOperator(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    ListBox1->setCurrentIndex(m_model->index(row, ListBox1->modelColumn()));
    m_operators->setRecNo(row + 1);
}

void Tlogin2::BitBtn1Click() {
    // An empty list gets the same answer as a wrong password.
    if (!m_operators->isOpen() || m_operators->isEmpty()) {
        // Nobody to log in as: no password matches.
        show_info(QStringLiteral("请重新输入密码！   "));
        return;
    }
    const int id = m_operators->asInt(QStringLiteral("id"));
    // An operator deleted on another desktop meanwhile has no password that matches.
    const std::optional<QString> stored = PasswordChange::readStored(dm1->ADOConnection1, id);
    // A missing operator is checked against an empty string. Even so, `stored &&` keeps `record`
    // empty, so an empty password never logs in a deleted operator.
    const password::Check check = password::check(stored.value_or(QString()), Edit1->text());
    const std::optional<OperatorRecord> record =
        stored && check.matches ? find_operator(dm1->ADOConnection1, id) : std::nullopt;
    if (!record) {
        show_info(QStringLiteral("请重新输入密码！   "));
        return;
    }
    // The password is rewritten only after it has matched, and it is rewritten from the text
    // typed.
    if (check.replaceByHash)
        PasswordChange::store(dm1->ADOConnection1, id, Edit1->text());
    // Confirm mode skips the login state entirely; when the settings cannot be read, the old ones
    // stay.
    if (m_mode == Mode::Normal) {
        sys().operator_name = record->name;
        sys().operator_id = id;
        // Each flag is looked up by name in the record just loaded.
        apply_operator_rights([&record](const QString& flag) { return record->flags.value(flag); });
        // Another desktop may have closed a month, or changed the options,
        // since the set was opened: the operator who logs in works in the
        // set's period as it is now.
        if (const auto settings = read_set_settings(dm1->ADOConnection1))
            apply_set_settings(*settings, sys());
    }
    // "1" tells the caller the login succeeded.
    sys().dialog_result = QStringLiteral("1");
    accept();
}
