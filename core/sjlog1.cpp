/*
 * A condition dialog and its optional date field. OptionalDateEdit puts a check box in front of a
 * date editor: the box enables the editor, and date() is null while the box is clear, which
 * UsageLogCondition reads as no bound. Tsjlog1 offers 全体人员 plus the given names and presets the
 * range to the current accounting month when the login state has one. On 确定 it passes its mode and
 * condition to the Apply callback. The mode is read from sys().open_mode when the dialog is made,
 * so the caller sets it first.
 */
#include "core/sjlog1.h"

#include "core/buttons.h"
#include "core/syspublic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

OptionalDateEdit::OptionalDateEdit(QWidget* parent)
    : QWidget(parent), m_given(new QCheckBox(this)), m_edit(new QDateEdit(this)) {
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_given);
    layout->addWidget(m_edit, 1);
    connect(m_given, &QCheckBox::toggled, m_edit, &QWidget::setEnabled);
    // The field starts with the box clear, the editor disabled and date() null.
    clear();
}

QDate OptionalDateEdit::date() const {
    return m_given->isChecked() ? m_edit->date() : QDate();
}

void OptionalDateEdit::setDate(const QDate& date) {
    m_given->setChecked(date.isValid());
    // This is set directly because setChecked emits toggled only when the state changes. A box
    // that is already clear would leave the editor enabled.
    m_edit->setEnabled(date.isValid());
    // A null date leaves the editor's earlier date in place, disabled and ignored by date().
    if (date.isValid())
        m_edit->setDate(date);
}

void OptionalDateEdit::clear() {
    setDate(QDate());
}

Tsjlog1::Tsjlog1(const QStringList& operators, Apply apply, QWidget* parent)
    : QDialog(parent), m_apply(std::move(apply)), m_mode(sys().open_mode), m_operator(new QComboBox(this)),
      m_from(new OptionalDateEdit(this)), m_to(new OptionalDateEdit(this)) {
    setObjectName(QStringLiteral("sjlog1"));
    setWindowTitle(QStringLiteral("过滤条件"));
    m_operator->setObjectName(QStringLiteral("ComboBox1"));
    m_operator->setEditable(false);
    m_operator->addItem(UsageLogCondition::kAllOperators);
    m_operator->addItems(operators);
    // Index -1 gives condition() an empty operatorName, which also means every operator.
    m_operator->setCurrentIndex(-1); // nothing chosen: every operator

    const SysPublic& s = sys();
    // With no period set (year 0) or an out-of-range month, both dates stay empty.
    if (s.cur_year > 0 && s.cur_month >= 1 && s.cur_month <= 12) {
        m_from->setDate(period_first_day(s.cur_year, s.cur_month));
        m_to->setDate(period_last_day(s.cur_year, s.cur_month));
    }

    auto* range = new QHBoxLayout;
    range->addWidget(m_from);
    range->addWidget(m_to);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员姓名："), m_operator);
    form->addRow(QStringLiteral("日期范围："), range);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = ok_cancel_row(this, &ok);
    connect(ok, &QPushButton::clicked, this, &Tsjlog1::okClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

UsageLogCondition Tsjlog1::condition() const {
    UsageLogCondition c;
    c.operatorName = m_operator->currentIndex() >= 0 ? m_operator->currentText() : QString();
    c.from = m_from->date();
    c.to = m_to->date();
    return c;
}

void Tsjlog1::okClick() {
    // accept() runs after the callback returns, whatever it reported, so the dialog closes even
    // after a refusal.
    m_apply(m_mode, condition());
    accept();
}
