/*
 * Builds the dialog in which the logged-in operator changes their own password: three masked edits
 * for the old, new and confirmed password above an OK/Cancel row. The stored password is read
 * once, when the dialog is built, and kept in m_stored. okClick hands it, together with the three
 * typed texts, to PasswordChange::change, shows the message of the result and closes the dialog
 * only when the password was changed.
 */
#include "core/mmxg.h"

#include "core/buttons.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/passwordchange.h"
#include "core/syspublic.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tmmxg::Tmmxg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("密码修改"));
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_old = makeEdit("Edit1");
    m_new = makeEdit("Edit2");
    m_confirm = makeEdit("Edit3");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("新密码确认："), m_confirm);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = ok_cancel_row(this, &ok);
    connect(ok, &QPushButton::clicked, this, &Tmmxg::okClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // On a database error the error box is shown and m_stored stays without a value, and the
    // dialog opens anyway.
    try {
        m_stored = PasswordChange::readStored(dm1->ADOConnection1, sys().operator_id);
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
}

void Tmmxg::okClick() {
    PasswordChange::Result result;
    // A database error returns before accept(), so the dialog stays open with the typed texts and
    // the operator can try again.
    try {
        result = PasswordChange::change(dm1->ADOConnection1, sys().operator_id, m_stored, m_old->text(),
                                        m_new->text(), m_confirm->text());
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return;
    }
    if (const QString text = PasswordChange::message(result); !text.isEmpty())
        show_info(text);
    // Both kinds of change close the dialog. Any other result leaves it open, with its message
    // already shown.
    if (result == PasswordChange::Changed || result == PasswordChange::ChangedQuietly)
        accept();
}
