/*
 * Drives backup and restore from the main window's menu. Each handler checks the operator's right,
 * asks for confirmation, offers a file in the "bak" folder beside the program (made if missing),
 * runs the work under the wait window, and reports the outcome in a message box and the usage log.
 * After a successful restore, reread_after_restore reloads the set settings and the operator's
 * rights from the restored tables, so the login state matches the new data.
 */
#include "core/setbackup_ui.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/jdt.h"
#include "core/login2.h"
#include "core/main.h"
#include "core/operators.h"
#include "core/setbackup.h"
#include "core/setsettings.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QPointer>

#include <memory>

namespace {

const QString kFilter = QString::fromUtf8(setbackup::kFilter);

// Runs `work` with the wait window up; the window goes before any message.
template <typename Work> bool whileWaiting(Work work) {
    // The window is owned here, so it closes as soon as `work` returns, before the caller shows
    // its message.
    auto wait = std::make_unique<Tjdt>(mainform);
    wait->showNow();
    return work();
}

} // namespace

void MenuItem63Click() {
    // Before any question: an operator without the right is told so at once.
    if (!setbackup::allowed()) {
        show_info(kNoRightText);
        return;
    }
    if (!ask_yes_no(QStringLiteral("确认进行帐套备份吗？  ")))
        return;
    const SysPublic& s = sys();
    const QString folder = setbackup::defaultFolder(s.exe_dir);
    QDir().mkpath(folder);
    const QString path = dialogs::saveFileName(
        mainform, QStringLiteral("数据备份"),
        QDir(folder).filePath(setbackup::defaultFileName(s.set_code, QDate::currentDate())), kFilter,
        QStringLiteral("bak"));
    if (path.isEmpty())
        return;
    // No error text is collected, so a failed backup shows only the general message.
    const bool ok =
        whileWaiting([&] { return setbackup::backup(dm1->ADOConnection1, path, s.set_code, nullptr); });
    if (!ok) {
        show_info(QStringLiteral("备份出错！   "));
        return;
    }
    show_info(QStringLiteral("备份完成！   "));
    write_usage_log(QStringLiteral("完成备份"));
}

void MenuItem64Click() {
    if (!setbackup::allowed()) {
        show_info(kNoRightText);
        return;
    }
    if (!ask_yes_no(QStringLiteral("确认进行帐套恢复吗？  ")))
        return;
    const QString folder = setbackup::defaultFolder(sys().exe_dir);
    QDir().mkpath(folder);
    const QString path = dialogs::openFileName(mainform, QStringLiteral("数据恢复"), folder, kFilter);
    if (path.isEmpty())
        return;
    QString error;
    const bool ok = whileWaiting([&] { return setbackup::restore(dm1->ADOConnection1, path, &error); });
    if (!ok) {
        // What was wrong with the file, below the message.
        show_info(QStringLiteral("恢复出错！   ") + (error.isEmpty() ? QString() : u'\n' + error));
        return;
    }
    // The restore is already committed here, so a failure while rereading is shown, but the
    // completion message and the log row still follow.
    try {
        reread_after_restore();
    } catch (const db::Error& e) {
        show_db_error(e, mainform);
    }
    show_info(QStringLiteral("恢复完成！   "));
    write_usage_log(QStringLiteral("完成恢复"));
}

void reread_after_restore() {
    SysPublic& s = sys();
    if (const auto settings = read_set_settings(dm1->ADOConnection1))
        apply_set_settings(*settings, s);
    // Rights are taken by flag name from the restored operator's flags; a flag it lacks gives a
    // default value.
    if (const auto op = find_operator(dm1->ADOConnection1, s.operator_id)) {
        s.operator_name = op->name;
        apply_operator_rights([&op](const QString& flag) { return op->flags.value(flag); });
    } else {
        // The operator is not in the restored set: nobody keeps their rights
        // until an operator of the restored set logs in.
        apply_operator_rights([](const QString&) { return QVariant(); });
        // The login window is offered only when the form factory knows it, and dialog_result is
        // reset to "0" before it runs.
        if (formfactory::hasWindow(QStringLiteral("Tlogin2"))) {
            s.dialog_result = QStringLiteral("0");
            QPointer<QWidget> w = formfactory::create(QStringLiteral("Tlogin2"));
            if (auto* d = qobject_cast<QDialog*>(w.data()))
                dialogs::exec(d);
            // The QPointer turns null if the window deleted itself, and deleting null does
            // nothing, so the window is freed at most once.
            delete w.data();
        }
    }
    refresh_status_bar();
}
