/*
 * Runs the server connection dialog. The constructor lays the dialog out and fills it from the INI
 * file through FormShow. The radio buttons decide whether the login name and password boxes can be
 * used. On 下一步, BitBtn1Click builds a base connection string from the INI provider, the entries,
 * the data folder and the register, then opens `master` with it. Only when that open succeeds does
 * it store `base_conn_str`, write the entries back, set `dialog_result` to "1" and accept.
 * `loginframe::connectSet` later appends a set code to `base_conn_str`.
 */
#include "core/login.h"

#include "core/dm1pas.h"
#include "core/loginframe.h"
#include "core/serverlink.h"
#include "core/syspublic.h"
#include "platform/secret/secret.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// Shown both when no connection string can be built and when `master` fails to open.
const QString kConnectFailed = QStringLiteral("数据库连接失败！    ");
// Shown when writeIni throws; the connection itself has already succeeded by then.
const QString kNotKept =
    QStringLiteral("密码无法加密保存，本次的连接设置未写入配置文件，下次启动时请重新输入。");
// Our own: the INI file could not be written.
QString notWritten(const QString& path) {
    return QStringLiteral("连接设置无法写入配置文件") + QDir::toNativeSeparators(path) +
           QStringLiteral("，下次启动时请重新输入。");
}
} // namespace

// The INI path is fixed once, and both FormShow and BitBtn1Click read and write it.
Tlogin::Tlogin(QWidget* parent) : QDialog(parent), m_iniPath(serverlink::iniPath()) {
    setObjectName(QStringLiteral("login"));
    QVBoxLayout* column = loginframe::build(
        this, QStringLiteral("设置数据库链接"), QStringLiteral("选择服务器："),
        {QStringLiteral("请输入服务器的机器名称或IP地址，系统将登陆"),
         QStringLiteral("到您所指定的机器。在登录之前，请确认网络已"), QStringLiteral("经正确连接。")});
    column->addWidget(new QLabel(QStringLiteral("1.输入服务器名称："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    column->addWidget(Edit1);
    column->addWidget(new QLabel(QStringLiteral("2.输入登陆服务器的信息："), this));
    RadioButton1 = new QRadioButton(QStringLiteral("使用 WINDOWS NT 集成安全设置"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("使用指定的用户名称和密码"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    column->addWidget(RadioButton1);
    column->addWidget(RadioButton2);
    auto* grid = new QGridLayout;
    Edit2 = new QLineEdit(QStringLiteral("sa"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("用户名称："), this), 0, 0);
    grid->addWidget(Edit2, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密    码："), this), 1, 0);
    grid->addWidget(Edit3, 1, 1);
    column->addLayout(grid);
    const auto buttons =
        loginframe::buttons(this, column, {QStringLiteral("下一步"), QStringLiteral("取消")});
    BitBtn1 = buttons[0];
    BitBtn2 = buttons[1];

    // Only RadioButton1 is connected: the two buttons share a parent and are exclusive, so
    // checking either one toggles RadioButton1.
    connect(RadioButton1, &QRadioButton::toggled, this, &Tlogin::RadioButtonClick);
    // guarded reports any db::Error or std::exception as a message box, so a failure never leaves
    // the slot.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { loginframe::guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is shown right after it is made; its entries are ready then.
    FormShow();
}

void Tlogin::FormShow() {
    const serverlink::Entries e = serverlink::readIni(m_iniPath, secret::Protector());
    // A saved server equal to serverlink::kLocal is shown as this machine's name, not as the
    // marker itself.
    Edit1->setText(e.server == QLatin1String(serverlink::kLocal) ? serverlink::computerName() : e.server);
    Edit2->setText(e.user);
    Edit3->setText(e.password);
    (e.windowsAuth ? RadioButton1 : RadioButton2)->setChecked(true);
    // Called directly because setChecked on RadioButton2 does not toggle an already unchecked
    // RadioButton1, so no signal would enable the boxes.
    RadioButtonClick();
}

void Tlogin::RadioButtonClick() {
    // The name and password boxes are usable only with RadioButton2; their text is kept even while
    // they are disabled.
    const bool own = RadioButton2->isChecked();
    Edit2->setEnabled(own);
    Edit3->setEnabled(own);
}

void Tlogin::BitBtn1Click() {
    serverlink::Entries e;
    e.server = Edit1->text();
    e.user = Edit2->text();
    e.password = Edit3->text();
    e.windowsAuth = RadioButton1->isChecked();
    // Provider and register are reread from the INI file on every attempt.
    const QString provider = serverlink::readProvider(m_iniPath);
    const auto base = serverlink::baseConnectionString(provider, e, serverlink::dataFolder(sys().exe_dir),
                                                       serverlink::readRegister(m_iniPath));
    db::Connection& master = dm1->ADOConnection2;
    // The close comes first, so even a failed attempt leaves `master` closed.
    master.close();
    if (!base) {
        show_info(kConnectFailed);
        return;
    }
    // Appending a database name to the base gives a full string; here that name is `master`, and
    // later it is a set code.
    master.setConnectionString(*base + QStringLiteral("master"));
    master.setConnectTimeout(6);
    try {
        master.open();
    } catch (const db::Error&) {
        show_info(kConnectFailed);
        return;
    }
    // Set only after `master` has opened, so `connectSet` never appends to an unproven base.
    sys().base_conn_str = *base;
    try {
        // A false return and a thrown runtime_error get different messages; neither stops the
        // dialog from accepting.
        if (!serverlink::writeIni(m_iniPath, e, secret::Protector()))
            show_info(notWritten(m_iniPath));
    } catch (const std::runtime_error&) {
        // Without a key the password cannot be kept safely; the answers are
        // asked again at the next start rather than written in clear.
        show_info(kNotKept);
    }
    // "1" tells the caller the connection succeeded.
    sys().dialog_result = QStringLiteral("1");
    accept();
}
