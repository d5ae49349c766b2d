#pragma once
// What the base-data windows share: a modal window whose show and close
// steps run however it is opened (the menu's modal call through the dialog
// seam, or its own showModal()), and the message boxes they ask.

#include "dialogs.h"
#include "error.h"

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

namespace basemsg {

// "提示" with OK; the refusals of the dictionaries.
void refuse(QWidget* parent, const QString& text);
// A warning with OK; the refusals of a save.
void warn(QWidget* parent, const QString& text);
// OK and Cancel; true for OK.
bool okCancel(QWidget* parent, const QString& caption, const QString& text);
// Yes and No with a warning icon; true for Yes.
bool yesNoWarning(QWidget* parent, const QString& caption, const QString& text);
// The program's error box for a database failure; the save was undone.
void saveFailed(QWidget* parent, const db::Error& error);

} // namespace basemsg
