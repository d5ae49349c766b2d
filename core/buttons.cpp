/*
 * Thin helpers over the platform's button functions: one button with a UTF-8 caption and an object
 * name, and an OK/Cancel row whose first button becomes the dialog's default.
 */
#include "core/buttons.h"

#include "platform/controls/pushbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton* add_button(QWidget* owner, QBoxLayout* row, const char* name, const char* caption) {
    return controls::addButton(owner, row, QString::fromUtf8(caption), QString::fromLatin1(name));
}

QHBoxLayout* ok_cancel_row(QDialog* dialog, QPushButton** ok) {
    QList<QPushButton*> made;
    QHBoxLayout* row = controls::buttonRow(dialog, {QStringLiteral("确定"), QStringLiteral("取消")}, &made,
                                           {QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2")});
    *ok = made[0];
    (*ok)->setDefault(true);
    // Only Cancel is wired here; the caller connects OK itself.
    QObject::connect(made[1], &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}
