/*
 * Runs the new-set dialog. The constructor builds the code, name, level, period and option groups;
 * FormShow then replaces the marker year with today's year and month 1. The code box is
 * upper-cased as the user types and checked for a leading digit when it loses focus. BitBtn1Click
 * validates the code and name and refuses a code already in use. It then restores the template
 * into a database of that code, registers the set and connects to it. Finally it writes the
 * opening settings to the new set. Any failure after the restore rejects the dialog.
 */
#include "core/login3.h"

#include "core/accountsets.h"
#include "core/dm1pas.h"
#include "core/loginframe.h"
#include "core/schema/schema.h"
#include "core/syspublic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Marker year: FormShow replaces it with the current year while the spin box still holds it.
constexpr int kDesignYear = 1900;

// The code box turns letters to upper case as they are typed.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Always Acceptable; it only changes case, so "ab1" becomes "AB1".
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

Tlogin3::Tlogin3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("login3"));
    QVBoxLayout* column = loginframe::build(this, QStringLiteral("帐套基本信息"), QString(), {});
    auto* names = new QGroupBox(QStringLiteral("1.填写帐套代号及名称（帐套代号不能用汉字）"), this);
    auto* ng = new QGridLayout(names);
    Edit1 = new QLineEdit(names);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new UpperCase(Edit1));
    // The dialog filters the code box's events to catch its loss of focus.
    Edit1->installEventFilter(this);
    Edit2 = new QLineEdit(names);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(50);
    ng->addWidget(new QLabel(QStringLiteral("帐套代码："), names), 0, 0);
    ng->addWidget(Edit1, 0, 1);
    ng->addWidget(new QLabel(QStringLiteral("帐套名称："), names), 1, 0);
    ng->addWidget(Edit2, 1, 1);
    column->addWidget(names);

    auto* levels = new QGroupBox(QStringLiteral("2.选择各级科目长度"), this);
    auto* lg = new QHBoxLayout(levels);
    for (int i = 0; i < 6; ++i) {
        auto* s = new QSpinBox(levels);
        s->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
        // Equal bounds mean a fixed length, so the spin box is disabled at that value. Other boxes
        // start at 2, clamped into their range by QSpinBox.
        const auto [lowest, highest] = schema::kCodeLevelLengths[size_t(i)];
        s->setRange(lowest, highest);
        if (lowest == highest)
            s->setEnabled(false);
        else
            s->setValue(2);
        SpinEdit[size_t(i)] = s;
        lg->addWidget(s);
    }
    column->addWidget(levels);

    auto* period = new QGroupBox(QStringLiteral("3.选择开帐会计期间"), this);
    auto* pg = new QHBoxLayout(period);
    SpinEdit7 = new QSpinBox(period);
    SpinEdit7->setObjectName(QStringLiteral("SpinEdit7"));
    // The year range is 1900..2050; the marker is the lowest year allowed.
    SpinEdit7->setRange(1900, 2050);
    SpinEdit7->setValue(kDesignYear);
    ComboBox1 = new QComboBox(period);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Each item carries the month number as data, and BitBtn1Click reads the data, not the text.
    for (int m = 1; m <= 12; ++m)
        ComboBox1->addItem(QString::number(m), m);
    pg->addWidget(new QLabel(QStringLiteral("会计年度："), period));
    pg->addWidget(SpinEdit7);
    pg->addWidget(new QLabel(QStringLiteral("会计月份："), period));
    pg->addWidget(ComboBox1);
    column->addWidget(period);

    CheckBox1 = new QCheckBox(QStringLiteral("凭证复核和制单可以是同一个人"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("可以修改别人制的凭证"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    column->addWidget(CheckBox1);
    column->addWidget(CheckBox2);

    const auto buttons = loginframe::buttons(this, column, {QStringLiteral("确定"), QStringLiteral("取消")});
    BitBtn1 = buttons[0];
    BitBtn2 = buttons[1];
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { loginframe::guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

void Tlogin3::FormShow() {
    // The constructor always sets the marker, so this gives today's year unless that year falls
    // outside the range.
    if (SpinEdit7->value() == kDesignYear) {
        SpinEdit7->setValue(QDate::currentDate().year());
        ComboBox1->setCurrentIndex(0);
    }
}

bool Tlogin3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::FocusOut)
        Edit1Exit();
    // The base result is returned, so the focus event still reaches the box.
    return QDialog::eventFilter(watched, event);
}

void Tlogin3::Edit1Exit() {
    // A code is tested after normalising; one that starts with a digit is cleared and gets the
    // focus back.
    if (accountsets::startsWithDigit(accountsets::normaliseCode(Edit1->text()))) {
        show_info(QStringLiteral("帐套代号第一位不能用数字"));
        Edit1->clear();
        Edit1->setFocus();
    }
}

void Tlogin3::BitBtn1Click() {
    // The code is normalised and the name trimmed before either is checked.
    const QString code = accountsets::normaliseCode(Edit1->text());
    const QString name = Edit2->text().trimmed();
    if (!accountsets::isValidCode(code)) {
        show_info(QStringLiteral("请输入帐套代号。   "));
        Edit1->setFocus();
        return;
    }
    if (name.isEmpty()) {
        show_info(QStringLiteral("请输入帐套名称。   "));
        Edit2->setFocus();
        return;
    }
    db::Connection& master = dm1->ADOConnection2;
    // Duplicates are checked against the register on `master`.
    if (accountsets::codeInUse(master, code)) {
        show_info(QStringLiteral("帐套代号已经使用。   "));
        return;
    }
    // The set's own connection must not hold the database being replaced.
    if (dm1->ADOConnection1.databaseName().compare(code, Qt::CaseInsensitive) == 0)
        dm1->ADOConnection1.close();
    try {
        accountsets::restoreTemplate(master, code, sys().exe_dir);
    } catch (const db::Error&) {
        show_info(QStringLiteral("建立帐套出现错误。   "));
        // A failed restore rejects the whole dialog.
        reject();
        return;
    }
    // The set is registered before the connection is tried. If connecting fails, the set stays
    // registered, which is why the chooser rereads its list even after a reject.
    accountsets::registerSet(master, code, name);

    if (!loginframe::connectSet(code)) {
        reject();
        return;
    }
    accountsets::Opening o;
    o.year = SpinEdit7->value();
    // The month comes from the item data, 1..12.
    o.month = ComboBox1->currentData().toInt();
    for (size_t i = 0; i < 6; ++i)
        o.lengths[i] = SpinEdit[i]->value();
    o.sameReviewer = CheckBox1->isChecked();
    o.editOthers = CheckBox2->isChecked();
    // The settings go to the new set through the connection that connectSet just opened.
    accountsets::writeOpening(dm1->ADOConnection1, o);

    Edit1->clear();
    Edit2->clear();
    show_info(QStringLiteral("成功完成！   "));
    accept();
}
