/*
 * Builds the update window and connects its two buttons. The constructor reads update.ini into the
 * UpdateRun and the list file into the delete and update lists, then sizes the progress bar to the
 * steps a run will emit. The update button hands both lists to the run and turns its report into
 * one message. The run button starts the program beside the updater and closes the window.
 */
#include "updater/u_update.h"

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Gives an absolute folder with exactly one trailing slash so file names can be appended directly,
// e.g. "/opt/app" becomes "/opt/app/".
QString withSlash(const QString& folder) {
    const QString f = QDir(folder).absolutePath();
    return f.endsWith(u'/') ? f : f + u'/';
}

const QString kCaption = QStringLiteral("软件提示");

} // namespace

TF_Update::TF_Update(const QString& folder, const QString& selfName, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_folder(withSlash(folder)), m_run(m_folder, selfName, updater::read_settings(m_folder)) {
    setObjectName(QStringLiteral("F_Update"));
    setWindowTitle(QStringLiteral("在线升级"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    auto* title = new QLabel(QStringLiteral("Quorvane在线升级！"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    auto* hint = new QLabel(QStringLiteral("请授权用户定期更新软件"), this);
    auto* progressLabel = new QLabel(QStringLiteral("下载进度："), this);
    ProBar = new QProgressBar(this);
    ProBar->setObjectName(QStringLiteral("ProBar"));
    // A placeholder range until the lists are loaded at the end of the constructor.
    ProBar->setRange(0, 1);
    ProBar->setValue(0);
    bbtnUpdate = new QPushButton(QStringLiteral("开始升级"), this);
    bbtnUpdate->setObjectName(QStringLiteral("bbtnUpdate"));
    bbtnRunSoft = new QPushButton(QStringLiteral("运行软件"), this);
    bbtnRunSoft->setObjectName(QStringLiteral("bbtnRunSoft"));

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(hint);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(texts, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(progressLabel);
    bar->addWidget(ProBar, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbtnUpdate);
    buttons->addWidget(bbtnRunSoft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bar);
    layout->addLayout(buttons);

    connect(bbtnUpdate, &QPushButton::clicked, this, &TF_Update::bbtnUpdateClick);
    connect(bbtnRunSoft, &QPushButton::clicked, this, &TF_Update::bbtnRunSoftClick);
    // Steps past the end leave the bar at its maximum, so a second run ends there too.
    connect(&m_run, &updater::UpdateRun::stepped, this,
            [this] { ProBar->setValue(qMin(ProBar->value() + 1, ProBar->maximum())); });

    load_update_lists();
    // One more than the update names because the run emits once before the deletions and once per
    // update name: "a,b,c" gives a maximum of 4, and four steps fill it.
    ProBar->setMaximum(int(m_updateList.size()) + 1);
}

// Only a missing or unreadable file raises the dialog; a file without the key yields an empty
// string silently, and either way the list comes out empty.
QString TF_Update::read_config_value(const QString& fileName, const QString& section, const QString& key) {
    if (const auto value = updater::read_ini_value(m_folder + fileName, section, key))
        return *value;
    dialogs::ask(this, QStringLiteral("错误信息"),
                 QStringLiteral("读配置文件") + m_folder + fileName + QStringLiteral("不存在"),
                 dialogs::Icon::Critical, {dialogs::Button::Yes}, dialogs::Button::Yes);
    return QString();
}

void TF_Update::load_update_lists() {
    m_deleteList.clear();
    m_updateList.clear();
    // Both keys come from the same file, so a missing list file shows the error dialog twice.
    const QString deletes = read_config_value(updater::kListFile, updater::kListSection, updater::kDeleteKey);
    const QString updates = read_config_value(updater::kListFile, updater::kListSection, updater::kUpdateKey);
    m_deleteList = updater::split_list(deletes);
    m_updateList = updater::split_list(updates);
}

void TF_Update::bbtnUpdateClick() {
    // Both buttons stay disabled until run returns its report.
    bbtnUpdate->setEnabled(false);
    bbtnRunSoft->setEnabled(false);
    const updater::RunReport report = m_run.run(m_deleteList, m_updateList);
    bbtnUpdate->setEnabled(true);
    bbtnRunSoft->setEnabled(true);
    // The result message appears only once the bar has reached its end.
    if (ProBar->value() != ProBar->maximum())
        return;
    if (report.problems.isEmpty()) {
        dialogs::inform(this,
                        QStringLiteral("恭喜你! 升级完成! 软件共更新 ") + QString::number(report.renewed) +
                            QStringLiteral(" 个文件! :)"),
                        kCaption);
        return;
    }
    // A run that refused anything is no success: the refusal comes first, then what was renewed anyway.
    QString text = QStringLiteral("升级没有完成！下列文件没有更新或删除，原有文件保持不变：\n") +
                   report.problems.join(u'\n');
    if (report.renewed > 0)
        text += QStringLiteral("\n其余文件已更新，软件共更新 ") + QString::number(report.renewed) +
                QStringLiteral(" 个文件。");
    dialogs::warn(this, text, kCaption);
}

void TF_Update::bbtnRunSoftClick() {
    const QString program = m_folder + QStringLiteral("kestrel");
    const QFileInfo info(program);
    // A missing or non-executable program file makes the click do nothing, with no message.
    if (!info.isFile() || !info.isExecutable())
        return;
    // Started directly, never through a shell, and independent of the updater.
    if (QProcess::startDetached(program, {}, m_folder))
        close();
}
