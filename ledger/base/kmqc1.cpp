/*
 * A year dialog: the spin box starts on a marker year, which the first show replaces with the
 * current year. "确定" checks the year with ledger::opening_year_refusal. It then finds the one
 * Tkmqc or makes one and opens the year in it. The dialog closes only when the grid has opened
 * that year.
 */
#include "ledger/base/kmqc1.h"

#include "core/dm1pas.h"
#include "core/syspublic.h"
#include "ledger/base/kmqc.h"
#include "ledger/base/openings.h"
#include "platform/controls/editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tkmqc1::Tkmqc1(db::Connection& connection, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_connection(connection) {
    setWindowTitle(QStringLiteral("选择年份"));
    setAttribute(Qt::WA_DeleteOnClose);
    SpinEdit1 = new controls::SpinEdit(this);
    SpinEdit1->setYearRange();
    // The marker value that tells FormShow the year has not been set yet.
    SpinEdit1->setValue(controls::SpinEdit::kFirstYear);
    // Spun, never typed.
    if (auto* text = SpinEdit1->findChild<QLineEdit*>())
        text->setReadOnly(true);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);

    auto* layout = new QVBoxLayout(this);
    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("年   份："), this));
    year->addWidget(SpinEdit1);
    layout->addLayout(year);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, &Tkmqc1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tkmqc1::Tkmqc1(QWidget* parent) : Tkmqc1(dm1->ADOConnection1, parent) {}

void Tkmqc1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore by the window system, does not run FormShow again.
    if (!event->spontaneous())
        FormShow();
}

void Tkmqc1::FormShow() {
    // Only the marker is replaced, so a year already spun is kept.
    if (SpinEdit1->value() == controls::SpinEdit::kFirstYear)
        SpinEdit1->setValue(sys().cur_year);
}

void Tkmqc1::BitBtn1Click() {
    const int year = SpinEdit1->value();
    const QString refusal = ledger::opening_year_refusal(sys(), year);
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return;
    }
    Tkmqc* grid = Tkmqc::find();
    // An open grid window is reused; otherwise a new one is made, and it frees itself when closed.
    if (!grid)
        grid = new Tkmqc(m_connection);
    grid->show();
    grid->raise();
    grid->activateWindow();
    if (!grid->openYear(year))
        return;
    close();
}
