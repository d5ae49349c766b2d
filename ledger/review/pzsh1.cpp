/*
 * Collects the year, month and "unreviewed only" choice for the review list and hands them to it.
 * The first showing proposes the current period from sys(). Later showings keep what was chosen,
 * because the year still equal to kFirstYear is the only sign of a first showing. OK refuses a
 * month before the opening period. Otherwise it finds the "pzsh" list window or makes one through
 * the form factory, shows it, opens the month in it and closes the dialog.
 */
#include "ledger/review/pzsh1.h"

#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/review/pzsh.h"
#include "ledger/rules/review.h"
#include "platform/dialogs/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Serves as both the spin box's lowest year and the sign that no period has been proposed yet, so
// changing it changes both. A user who picks 1900 gets the current period proposed again on the
// next showing.
constexpr int kFirstYear = 1900;
}

Tpzsh1::Tpzsh1(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择月份"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    SpinEdit1 = new QSpinBox(this);
    // QSpinBox clamps setValue to this range, so a current year outside 1900..2050 shows as the
    // nearest bound.
    SpinEdit1->setRange(kFirstYear, 2050);
    SpinEdit1->setValue(kFirstYear);
    // Spun, never typed: a typed year could be anything.
    if (auto* text = SpinEdit1->findChild<QLineEdit*>())
        text->setReadOnly(true);
    ComboBox1 = new QComboBox(this);
    // Item index m - 1 holds month m, which month() relies on; the leading blanks only indent the
    // text.
    for (int m = 1; m <= 12; ++m)
        ComboBox1->addItem(QStringLiteral("      ") + QString::number(m));
    CheckBox1 = new QCheckBox(QStringLiteral("仅包括未复核凭证"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("年份"), this), 0, 0);
    fields->addWidget(SpinEdit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("月份"), this), 1, 0);
    fields->addWidget(ComboBox1, 1, 1);
    fields->addWidget(CheckBox1, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &Tpzsh1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

int Tpzsh1::year() const {
    return SpinEdit1->value();
}
int Tpzsh1::month() const {
    // Index 0..11 maps to month 1..12; the combo is always filled, so the index is never -1.
    return ComboBox1->currentIndex() + 1;
}
bool Tpzsh1::unreviewedOnly() const {
    return CheckBox1->isChecked();
}

void Tpzsh1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only shows asked for by the program run FormShow.
    if (!event->spontaneous())
        FormShow();
}

void Tpzsh1::FormShow() {
    if (parentWidget() == nullptr)
        dialogs::centre(this);
    // Only the first showing proposes the current period.
    if (SpinEdit1->value() != kFirstYear)
        return;
    SpinEdit1->setValue(sys().cur_year);
    // The month is clamped before it becomes an index: 0 selects January (index 0), 13 selects
    // December (index 11).
    ComboBox1->setCurrentIndex(qBound(1, int(sys().cur_month), 12) - 1);
}

void Tpzsh1::BitBtn1Click() {
    // A refused month leaves the dialog open so the choice can be corrected.
    if (ledger::month_before_opening(sys(), year(), month())) {
        show_info(ledger::review_text::monthBeforeOpening);
        return;
    }
    // A window the factory made under another type casts to null, and the dialog then stays open.
    auto* list = find_or_make_form<Tpzsh>(QStringLiteral("pzsh"), [] {
        return qobject_cast<Tpzsh*>(formfactory::create(QStringLiteral("Tpzsh")));
    });
    if (!list)
        return;
    // On a new window, this first show runs the list's FormShow, which reads the account names
    // before openMonth fills the lines.
    list->show();
    list->raise();
    list->openMonth(year(), month(), unreviewedOnly());
    accept(); // hides the dialog, shown from the menu or modally alike
}
