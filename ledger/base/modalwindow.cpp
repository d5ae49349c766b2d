#include "ledger/base/modalwindow.h"

#include "platform/controls/pushbuttons.h"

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
