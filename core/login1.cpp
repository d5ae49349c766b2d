/*
 * Runs the account-set chooser over the `master` connection. FormShow creates the register on the
 * first run, binds the register query to an editable model and opens the list. Grid selection
 * moves the model's current row, and the button handlers read the code and name from the query's
 * current record. Pending name edits are posted before every action and when the dialog closes.
 * 下一步 connects to the set and runs the operator login. New runs the new-set dialog and rereads the
 * list. Delete asks for confirmation and the administrator's login before it drops the set.
 */
#include "core/login1.h"

#include "core/accountsets.h"
#include "core/dm1pas.h"
#include "core/login2.h"
#include "core/login3.h"
#include "core/loginframe.h"
#include "core/schema/schema.h"
#include "core/syspublic.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The register as the chooser shows it: only the set name is edited in place.
class RegisterModel : public db::DatasetModel {
public:
    using db::DatasetModel::DatasetModel;
    // Every column except `ztmc` loses the editable flag, so only set names can be typed over.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = db::DatasetModel::flags(index);
        if (index.column() != columnOf(QStringLiteral("ztmc")))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    // A name longer than the register holds is not taken.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override {
        // Only edits are checked; a longer name returns false and the old value stays.
        if (role == Qt::EditRole && index.column() == columnOf(QStringLiteral("ztmc")) &&
            value.toString().size() > schema::kSetNameWidth)
            return false;
        return db::DatasetModel::setData(index, value, role);
    }
};

} // namespace

Tlogin1::Tlogin1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("login1"));
    QVBoxLayout* column = loginframe::build(
        this, QStringLiteral("选择帐套"), QStringLiteral("选择帐套："),
        {QStringLiteral("成功登陆服务器。请在帐套列表中用光标选择"),
         QStringLiteral("您要管理的帐套，如果您没有选择，系统默认"), QStringLiteral("为选择第一套。"),
         QStringLiteral("同时，您可以创建新的帐套或删除不再需要的"), QStringLiteral("帐套。")});
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->horizontalHeader()->setSectionsClickable(true);
    cxGrid1->setMinimumSize(300, 160);
    column->addWidget(cxGrid1);
    const auto buttons = loginframe::buttons(
        this, column,
        {QStringLiteral("下一步"), QStringLiteral("取消"), QStringLiteral("新建"), QStringLiteral("删除")});
    BitBtn1 = buttons[0];
    BitBtn2 = buttons[1];
    BitBtn3 = buttons[2];
    BitBtn4 = buttons[3];
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { loginframe::guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { loginframe::guarded([this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this,
            [this] { loginframe::guarded([this] { BitBtn4Click(); }); });
    // A double-click opens the set; a name is edited by typing over it.
    cxGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::AnyKeyPressed);
    // A double-click outside any row opens nothing.
    connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            loginframe::guarded([this] { BitBtn1Click(); });
    });
    // The field comes from the header's UserRole. If the sort is exactly "field asc", it flips to
    // desc; otherwise it becomes asc. Example: "code asc" then a click on code gives "code desc",
    // and another click gives asc again.
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QString field = m_model->headerData(section, Qt::Horizontal, Qt::UserRole).toString();
        const bool ascending =
            m_register->sort().compare(field + QStringLiteral(" asc"), Qt::CaseInsensitive) != 0;
        // A pending edit is posted before the reorder; if posting fails the error is shown and the
        // sort still changes.
        loginframe::guarded([this] { m_model->post(); });
        m_register->setSort(field + (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc")));
        cxGrid1->horizontalHeader()->setSortIndicator(section,
                                                      ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        cxGrid1->horizontalHeader()->setSortIndicatorShown(true);
        setCurrentRow(0);
    });
    loginframe::guarded([this] { FormShow(); });
}

Tlogin1::~Tlogin1() = default;

void Tlogin1::FormShow() {
    // The query runs on the `master` connection, and the dialog owns both the query and the model.
    m_register = new db::Query(&dm1->ADOConnection2, this);
    m_model = new RegisterModel(m_register, this);
    db::Connection& master = dm1->ADOConnection2;
    // firstRunSetup runs only when the register is missing. Its failure is reported, and openList
    // then leaves the list closed.
    if (!accountsets::registerExists(master) && !accountsets::firstRunSetup(master, sys().exe_dir))
        show_info(QStringLiteral("初始化帐套出现错误。   "));
    // Unlike the operator list, this query is opened updatable, so renamed sets can be posted.
    m_register->setLockType(db::LockType::Optimistic);
    m_register->setSql(QStringLiteral("select * from zwcl_ztmc order by id"));
    m_model->setCaption(QStringLiteral("code"), QStringLiteral("帐套代码"));
    m_model->setCaption(QStringLiteral("ztmc"), QStringLiteral("帐套名称"));
    cxGrid1->setModel(m_model);
    // Connected after setModel because setModel replaces the selection model.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_model->setCurrentRow(current.row());
            });
    openList();
}

void Tlogin1::openList() {
    // Closing first lets openList reread the list after a set is made or dropped.
    m_register->close();
    if (accountsets::registerExists(dm1->ADOConnection2))
        m_register->open();
    if (m_register->isOpen()) {
        const int id = m_model->columnOf(QStringLiteral("id"));
        // columnOf gives a negative value when the column is missing, so nothing is hidden then.
        if (id >= 0)
            cxGrid1->setColumnHidden(id, true);
    }
    // Ignored when the list is closed or empty.
    setCurrentRow(0);
}

void Tlogin1::setCurrentRow(int row) {
    // Rows outside 0..rowCount-1 are ignored; for example, BitBtn3Click passes -1 when the list is
    // empty.
    if (!m_register->isOpen() || row < 0 || row >= m_model->rowCount())
        return;
    // The code column gets the cursor, or column 0 when there is no code column.
    const int column = std::max(0, m_model->columnOf(QStringLiteral("code")));
    cxGrid1->setCurrentIndex(m_model->index(row, column));
    // Setting the model row as well keeps the query's record in step even if the view's signal
    // does not fire.
    m_model->setCurrentRow(row);
}

// done covers accept, reject and closing the window alike.
void Tlogin1::done(int result) {
    // A name still being edited is written when the chooser closes.
    if (m_register->isOpen())
        loginframe::guarded([this] { m_model->post(); });
    QDialog::done(result);
}

void Tlogin1::BitBtn1Click() {
    if (!m_register->isOpen() || m_register->isEmpty())
        return;
    // Posting first means an edited name is saved before it is read.
    m_model->post();
    const QString code = m_register->asString(QStringLiteral("code"));
    const QString name = m_register->asString(QStringLiteral("ztmc"));
    // connectSet has already shown its message on failure.
    if (!loginframe::connectSet(code))
        return;
    SysPublic& s = sys();
    // Tlogin2 sets "1" only on success, so a cancel leaves this "0".
    s.dialog_result = QStringLiteral("0");
    {
        // The block ends the login dialog's life before its result is read.
        Tlogin2 login(this);
        dialogs::exec(&login);
    }
    // The login read the set's period and options.
    if (s.dialog_result == QLatin1String("0"))
        return;

    // The set becomes the open one only after an operator has logged in; BitBtn4Click compares
    // against this code.
    s.set_code = code;
    s.set_name = name;
    refresh_status_bar();
    s.dialog_result = QStringLiteral("1");
    accept();
}

void Tlogin1::BitBtn3Click() {
    m_model->post();
    Tlogin3 dialog(this);
    const bool made = dialogs::exec(&dialog) == QDialog::Accepted;
    // Reread also when the new set was registered but could not be connected.
    openList();
    // Selects the last row of the id-ordered list.
    if (made && m_register->isOpen())
        setCurrentRow(m_model->rowCount() - 1);
}

void Tlogin1::BitBtn4Click() {
    if (!m_register->isOpen() || m_register->isEmpty())
        return;
    m_model->post();
    const QString code = m_register->asString(QStringLiteral("code"));
    SysPublic& s = sys();
    // The comparison ignores case, and an empty `set_code` means no set is open.
    if (!s.set_code.isEmpty() && code.compare(s.set_code, Qt::CaseInsensitive) == 0) {
        show_info(QStringLiteral("正在打开的帐套不能在这里删除！    "));
        return;
    }
    if (!ask_confirm(QStringLiteral("确实要删除吗?    ")))
        return;
    // The set must be connected first, because Tlogin2 lists the operators of the set connection.
    if (!loginframe::connectSet(code))
        return;
    s.dialog_result = QStringLiteral("0");
    {
        // Confirm mode lists only the operator with id 1, and on success changes nothing but
        // `dialog_result`.
        Tlogin2 confirm(this, Tlogin2::Mode::Confirm);
        dialogs::exec(&confirm);
    }
    if (s.dialog_result == QLatin1String("0"))
        return;
    // Reset so the confirmation's "1" is not left behind while the chooser stays open.
    s.dialog_result = QStringLiteral("0");
    // The set's own connection lets go of the database before it is dropped.
    dm1->ADOConnection1.close();
    try {
        accountsets::dropSet(dm1->ADOConnection2, code);
    } catch (const db::Error&) {
        show_info(QStringLiteral("删除出错！    "));
        // On failure the list is not reread.
        return;
    }
    openList();
}
