#include "baobiao4.h"

#include "reportbook.h"
#include "syspublic.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Tbaobiao4::Tbaobiao4(QWidget* parent) : ModalWindow(parent) {
    setWindowTitle(QStringLiteral("选择期间"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    yearEdit = new QSpinBox(this);
    yearEdit->setRange(1900, 2050);
    if (auto* line = yearEdit->findChild<QLineEdit*>()) // changed by its arrows only
        line->setReadOnly(true);
    periodBox = new QComboBox(this);
    // The month items carry a leading blank, as the list always showed them.
    for (const QString& item : ledger::reports::period_items())
        periodBox->addItem(item.endsWith(QStringLiteral("月")) ? QLatin1Char(' ') + item : item);
    form->addRow(QStringLiteral("年    份："), yearEdit);
    form->addRow(QStringLiteral("期    间："), periodBox);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Tbaobiao4::OkClick);
    connect(cancel, &QPushButton::clicked, this, &Tbaobiao4::CancelClick);
}

void Tbaobiao4::FormShow() {
    yearEdit->setValue(sys().cur_year ? sys().cur_year : 2000);
    periodBox->setCurrentIndex(qBound(1, int(sys().cur_month), 12) - 1);
    // Closing the window any other way counts as 取消.
    sys().return_number = 0;
    sys().return_text.clear();
}

void Tbaobiao4::OkClick() {
    sys().return_number = yearEdit->value();
    sys().return_text = periodBox->currentText();
    accept();
}

void Tbaobiao4::CancelClick() {
    sys().return_number = 0;
    sys().return_text.clear();
    reject();
}
