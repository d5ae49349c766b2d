#include "modalwindow.h"

#include "errorbox.h"
#include "pushbuttons.h"
#include "syspublic.h"

#include <QBoxLayout>
#include <QPushButton>

int ModalWindow::showModal() {
    m_running = true;
    FormShow();
    const int result = dialogs::exec(this);
    FormClose();
    m_running = false;
    return result;
}

int ModalWindow::exec() {
    if (m_running)
        return QDialog::exec();
    // Run by the dialog seam itself (the menu's modal call): the show and
    // close steps around Qt's own loop, without a second round through it.
    m_running = true;
    FormShow();
    const int result = QDialog::exec();
    FormClose();
    m_running = false;
    return result;
}

QList<QPushButton*> addButtons(QWidget* owner, QBoxLayout* into, const QStringList& captions) {
    const QList<QPushButton*> out = controls::addButtons(owner, into, captions);
    for (QPushButton* b : out)
        b->setAutoDefault(false);
    if (into->direction() == QBoxLayout::TopToBottom)
        into->addStretch();
    return out;
}

namespace basemsg {

void refuse(QWidget* parent, const QString& text) {
    dialogs::tell(parent, QStringLiteral("提示"), text);
}

void warn(QWidget* parent, const QString& text) {
    dialogs::tell(parent, QStringLiteral("警告"), text, dialogs::Icon::Warning);
}

bool okCancel(QWidget* parent, const QString& caption, const QString& text) {
    return dialogs::ask(parent, caption, text, dialogs::Icon::Question,
                        {dialogs::Button::Ok, dialogs::Button::Cancel},
                        dialogs::Button::Ok) == dialogs::Button::Ok;
}

bool yesNoWarning(QWidget* parent, const QString& caption, const QString& text) {
    return dialogs::ask(parent, caption, text, dialogs::Icon::Warning,
                        {dialogs::Button::Yes, dialogs::Button::No},
                        dialogs::Button::Yes) == dialogs::Button::Yes;
}

void saveFailed(QWidget* parent, const db::Error& error) {
    show_save_error(error, parent);
}

} // namespace basemsg
