#include "buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton* add_button(QWidget* owner, QBoxLayout* row, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), owner);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

QHBoxLayout* ok_cancel_row(QDialog* dialog, QPushButton** ok)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    *ok = add_button(dialog, row, "BitBtn1", "确定");
    (*ok)->setDefault(true);
    QObject::connect(add_button(dialog, row, "BitBtn2", "取消"), &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}
