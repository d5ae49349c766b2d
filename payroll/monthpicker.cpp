#include "monthpicker.h"

#include "editors.h"
#include "salarydata.h"
#include "syspublic.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

SalaryMonthPicker::SalaryMonthPicker(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("选择月份"));
    setAttribute(Qt::WA_DeleteOnClose);
    SpinEdit1 = new controls::SpinEdit(this);
    SpinEdit1->setYearRange();
    if (auto* text = SpinEdit1->findChild<QLineEdit*>())
        text->setReadOnly(true);
    ComboBox1 = new QComboBox(this);
    for (int m = 1; m <= 12; ++m)
        ComboBox1->addItem(QStringLiteral("   %1").arg(m));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setAutoDefault(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("年    份："), SpinEdit1);
    form->addRow(QStringLiteral("月    份："), ComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, &SalaryMonthPicker::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void SalaryMonthPicker::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void SalaryMonthPicker::FormShow() {
    setMonth(sys().cur_year, sys().cur_month);
}

void SalaryMonthPicker::setMonth(int year, int month) {
    SpinEdit1->setValue(year);
    ComboBox1->setCurrentIndex(month - 1);
}

void SalaryMonthPicker::BitBtn1Click() {
    const int year = SpinEdit1->value();
    const int month = ComboBox1->currentText().trimmed().toInt();
    const QString refusal = payroll::salary_month_refusal(sys(), year, month);
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return;
    }
    openMonth(year, month);
    close();
}
