/*
 * Project dictionary window over the xmbm list with code and name columns. It edits rows in Txmzd1
 * and checks and writes deletes through the project functions. Back hands the current row's code
 * and name to the caller in the return_text fields of sys() and accepts. Both texts are empty when
 * the list is closed or empty.
 */
#include "ledger/base/xmzd.h"

#include "core/dm1pas.h"
#include "core/syspublic.h"
#include "ledger/base/projects.h"
#include "ledger/base/xmzd1.h"
#include "platform/controls/dbgrid.h"

#include <QKeyEvent>
#include <QPushButton>

Txmzd::Txmzd(db::Connection& connection, QWidget* parent)
    : KeyedListWindow(connection, QStringLiteral("xmbm"), QStringLiteral("xmbm"), parent) {
    setWindowTitle(QStringLiteral("项目字典"));
    for (const auto& [field, caption, width] :
         {std::tuple{"xmbm", "项目编码", 100}, std::tuple{"xmmc", "项目名称", 220}})
        grid()->addColumn(
            controls::textColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width));
    // The base window's handlers on the back button are removed first, so a click runs only
    // BackClick.
    disconnect(backButton, nullptr, this, nullptr);
    connect(backButton, &QPushButton::clicked, this, &Txmzd::BackClick);
    connect(grid(), &controls::DBGrid::rowDoubleClicked, this, &Txmzd::ChangeClick);
    resize(420, 320);
}

Txmzd::Txmzd(QWidget* parent) : Txmzd(dm1->ADOConnection1, parent) {}

void Txmzd::BackClick() {
    SysPublic& s = sys();
    const bool any = list()->isOpen() && !list()->isEmpty();
    s.return_text = any ? list()->asString(QStringLiteral("xmbm")) : QString();
    s.return_text2 = any ? list()->asString(QStringLiteral("xmmc")) : QString();
    accept();
}

void Txmzd::keyPressEvent(QKeyEvent* event) {
    // Escape acts as Back, so it also returns the current row instead of closing without a choice.
    if (event->key() == Qt::Key_Escape) {
        BackClick();
        return;
    }
    KeyedListWindow::keyPressEvent(event);
}

KeyedEditDialog* Txmzd::makeEditor() {
    return new Txmzd1(m_connection, *list(), this);
}

QString Txmzd::deleteRefusal() {
    // The code is trimmed before the use lookup.
    return ledger::project_use_refusal(m_connection, list()->asString(QStringLiteral("xmbm")).trimmed());
}

bool Txmzd::confirmDelete() {
    return dialogs::confirmWarning(this, dialogs::captions::confirmDelete, QStringLiteral("确实要删除吗?"));
}

QString Txmzd::writeDelete(const QString& key) {
    return ledger::delete_project(m_connection, *list(), key);
}
