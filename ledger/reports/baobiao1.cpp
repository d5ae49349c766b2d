/*
 * Runs the report-management window: a read-only grid over the bbmc codes and names, with six
 * buttons that act on the current row. The row's code becomes a workbook path under the report
 * folder through currentPath. The period dialog and the name dialog pass their results through
 * fields of sys(). Workbooks are opened through a replaceable opener that tries the desktop first
 * and then a spreadsheet program; when both fail, cannotOpenReason says which is missing. The list
 * query opens when the window is shown and closes when it closes.
 */
#include "ledger/reports/baobiao1.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/serverlink.h"
#include "core/syspublic.h"
#include "ledger/base/batch.h"
#include "ledger/base/modalwindow.h"
#include "ledger/reports/baobiao2.h"
#include "ledger/reports/baobiao3.h"
#include "ledger/reports/baobiao4.h"
#include "ledger/reports/reportbook.h"
#include "ledger/reports/reportlist.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/dialogs.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace reports_ui {
namespace {

// LibreOffice Calc by the names Debian installs it under.
QString spreadsheetProgram() {
    // The names are tried in order, and the first one found on PATH is used.
    for (const char* name : {"libreoffice", "soffice", "localc"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

QString desktopOpener() {
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

Opener& opener() {
    // A single shared opener is built on first use. It tries the desktop association first and
    // then starts the spreadsheet program detached, so the window never waits for it.
    static Opener o = [](const QString& path) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            return true;
        const QString program = spreadsheetProgram();
        return !program.isEmpty() && QProcess::startDetached(program, {path});
    };
    return o;
}

} // namespace

void setOpener(Opener o) {
    // Every later opener() call, and so every later 编辑, uses the replacement.
    opener() = std::move(o);
}

QString cannotOpenReason(const QString& path) {
    const QString start =
        QStringLiteral("报表 ") + QDir::toNativeSeparators(path) + QStringLiteral(" 无法打开：");
    const QString program = spreadsheetProgram();
    const bool hasOpener = !desktopOpener().isEmpty();
    // With a spreadsheet program present, the message says it failed to start, adding that the
    // desktop opener failed when one exists. Otherwise the message depends on whether xdg-open
    // exists.
    if (!program.isEmpty())
        return start + (hasOpener ? QStringLiteral("桌面的打开程序没有打开它，") : QString()) +
               QStringLiteral("电子表格程序 ") + program + QStringLiteral(" 没能启动。");
    if (hasOpener)
        return start +
               QStringLiteral("桌面没有能打开 .xlsx 文件的电子表格程序。请安装 LibreOffice Calc（软件包 "
                              "libreoffice-calc），或在桌面上为 .xlsx 文件指定打开程序。");
    return start +
           QStringLiteral("本机既没有桌面的文件打开程序 xdg-open（软件包 xdg-utils），也没有电子表格程序 "
                          "LibreOffice Calc（软件包 libreoffice-calc）。请安装其中之一。");
}

} // namespace reports_ui

// Without a connection this uses dm1->ADOConnection1 by reference. Without a folder it uses the
// folder from the installed INI file and the executable's directory.
Tbaobiao1::Tbaobiao1(db::Connection* connection, const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      m_connection(connection ? *connection : dm1->ADOConnection1),
      m_folder(folder.isEmpty()
                   ? ledger::reports::report_folder(serverlink::installedIniPath(), sys().exe_dir)
                   : folder),
      m_list(new db::Query(&m_connection, this)), m_model(new db::DatasetModel(m_list, this)),
      m_grid(new controls::DBGrid(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("报表管理"));
    m_list->setSql(QStringLiteral("select  bm,name from  bbmc order by bm"));
    // Batch-optimistic locking keeps a deletion in the query until it is applied, so a refused or
    // failed delete can be undone with cancelUpdates.
    m_list->setLockType(db::LockType::BatchOptimistic);
    m_grid->setModel(m_model);
    m_grid->clearColumns();
    // The code is changed through 修改名称 only, where it is checked.
    for (const auto& [field, caption, width] :
         {std::tuple{"bm", "报表编码", 120}, std::tuple{"name", "报表名称", 260}})
        m_grid->addColumn(
            controls::textColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto* side = new QVBoxLayout;
    const QList<QPushButton*> b =
        addButtons(this, side,
                   {QStringLiteral("帐转表"), QStringLiteral("删除"), QStringLiteral("新建"),
                    QStringLiteral("编辑"), QStringLiteral("公式说明"), QStringLiteral("修改名称")});
    Button1 = b[0];
    Button2 = b[1];
    Button3 = b[2];
    Button4 = b[3];
    Button5 = b[4];
    Button6 = b[5];
    for (int i = 0; i < b.size(); ++i)
        b[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    layout->addLayout(side);
    connect(Button1, &QPushButton::clicked, this, &Tbaobiao1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tbaobiao1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tbaobiao1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tbaobiao1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tbaobiao1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Tbaobiao1::Button6Click);
    resize(560, 380);
}

void Tbaobiao1::showEvent(QShowEvent* event) {
    // The list opens on each show after a close, because closeEvent closes it.
    if (!m_list->isOpen())
        m_list->open();
    // In the middle of the screen, not where the window manager would put it.
    if (!event->spontaneous() && !testAttribute(Qt::WA_Moved))
        dialogs::centre(this);
    QWidget::showEvent(event);
}

void Tbaobiao1::closeEvent(QCloseEvent* event) {
    m_list->close();
    QWidget::closeEvent(event);
}

QString Tbaobiao1::currentPath() const {
    return ledger::reports::workbook_path(m_folder, m_list->asString(QStringLiteral("bm")));
}

void Tbaobiao1::Button1Click() {
    if (m_list->isEmpty())
        return;
    Tbaobiao4 period(this);
    period.showModal();
    // The period dialog leaves the year and the item in sys(). A year of 0 or an empty item ends
    // the run without doing anything.
    const int year = sys().return_number;
    const QString item = sys().return_text.trimmed();
    if (year == 0 || item.isEmpty())
        return;
    ledger::reports::RunOutcome o;
    try {
        // Database errors are shown as save errors. Any other outcome's message is shown as
        // information.
        o = ledger::reports::run_report(m_connection, currentPath(), sys().set_name, year, item);
    } catch (const db::Error& e) {
        show_save_error(e, this);
        return;
    }
    show_info(o.message);
}

void Tbaobiao1::Button2Click() {
    if (m_list->isEmpty() || !ask_confirm(QStringLiteral("确实要删除吗?    ")))
        return;
    // The row is marked deleted first and then written by apply_checked, which checks the report
    // right. A refusal or a database error restores the row. The workbook file is left as it is.
    m_list->deleteRecord();
    try {
        const QString refusal = ledger::apply_checked(
            m_connection, {m_list}, [] { return ledger::reports::report_right_refusal(sys()); });
        if (!refusal.isEmpty()) {
            m_list->cancelUpdates();
            show_info(refusal);
        }
    } catch (const db::Error& e) {
        m_list->cancelUpdates();
        show_save_error(e, this);
    }
}

// Mode 1 is used for a new row and mode 2 for a rename. sys().dialog_result becomes "1" only when
// a new row's dialog is accepted.
int Tbaobiao1::editName(int mode) {
    sys().open_mode = quint16(mode);
    sys().dialog_result = QStringLiteral("0");
    Tbaobiao2 dialog(m_connection, *m_list, m_folder, this);
    const int result = dialog.showModal();
    if (mode == 1 && result == QDialog::Accepted)
        sys().dialog_result = QStringLiteral("1");
    return result;
}

void Tbaobiao1::Button3Click() {
    // The new row is appended before the dialog, so the dialog edits it as the current row.
    m_list->append();
    if (editName(1) != QDialog::Accepted)
        return;
    QString error;
    // The workbook is created only after the row was accepted, under the code the row now has.
    if (!ledger::reports::create_workbook(currentPath(), &error))
        show_info(QStringLiteral("报表文件无法建立：") + error);
}

void Tbaobiao1::Button4Click() {
    if (m_list->isEmpty())
        return;
    const QString path = currentPath();
    // A missing workbook is reported before any program is started.
    if (!QFileInfo::exists(path)) {
        show_info(QDir::toNativeSeparators(path) + QStringLiteral("报表不存在！"));
        return;
    }
    if (!reports_ui::opener()(path))
        show_info(reports_ui::cannotOpenReason(path));
}

void Tbaobiao1::Button5Click() {
    // The help window is found by object name and made without a parent, so at most one is shown
    // and it is reused.
    QWidget* help = find_form(QStringLiteral("baobiao3"));
    if (!help) {
        help = new Tbaobiao3;
        help->setObjectName(QStringLiteral("baobiao3"));
    }
    help->show();
    help->raise();
}

void Tbaobiao1::Button6Click() {
    if (m_list->isEmpty())
        return;
    editName(2);
}
