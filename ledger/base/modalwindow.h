#pragma once
// What the base-data windows share: a modal window whose show and close
// steps run however it is opened (the menu's modal call through the dialog
// seam, or its own showModal()), and their rows of buttons. Their message
// boxes are the dialog seam's (dialogs.h).

#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QPushButton;

class ModalWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // FormShow, the modal loop through the dialog seam, FormClose.
    int showModal();
    // The menu opens a window with dialogs::exec(); that arrives here.
    int exec() override;

    virtual void FormShow() {}
    virtual void FormClose() {}

private:
    bool m_running = false;
};

// Buttons with these captions, in order, added to `into` (none of them
// takes Enter by default); a column ends with a stretch.
QList<QPushButton*> addButtons(QWidget* owner, QBoxLayout* into, const QStringList& captions);
