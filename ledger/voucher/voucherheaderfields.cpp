/*
 * Builds the voucher form's title, the number, date and attachments row and the people row, and
 * keeps the header fields and voucher.header in step. Each field change is written into the
 * voucher at once unless m_guard is set; show() sets it while filling the fields, so filling
 * neither writes back nor proposes a number. A date change also asks the voucher to propose a
 * number and, when it does, shows that number under the guard. makePeopleRow must run before
 * showPeople or showPeopleOf, whose labels are null until then.
 */
#include "ledger/voucher/voucherheaderfields.h"

#include "platform/controls/editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace ledger {

VoucherHeaderFields::VoucherHeaderFields(Voucher& voucher, QWidget* window)
    : QObject(window), m_voucher(voucher), m_title(new QLabel(QStringLiteral("记 帐 凭 证"), window)) {
    QFont big = m_title->font();
    // The title is twice the window font's point size, bold and underlined.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    big.setUnderline(true);
    m_title->setFont(big);
    m_title->setAlignment(Qt::AlignCenter);

    m_number = new QSpinBox(window);
    // The ranges keep the values within the quint16 and qint16 that the header stores.
    m_number->setRange(0, 9999);
    m_date = new controls::DateEdit(window);
    m_attachments = new QSpinBox(window);
    m_attachments->setRange(0, 999);
    m_fields = new QHBoxLayout;
    m_fields->addWidget(new QLabel(QStringLiteral("凭证号："), window));
    m_fields->addWidget(m_number);
    m_fields->addStretch();
    m_fields->addWidget(new QLabel(QStringLiteral("日期："), window));
    m_fields->addWidget(m_date);
    m_fields->addStretch();
    m_fields->addWidget(new QLabel(QStringLiteral("附件："), window));
    m_fields->addWidget(m_attachments);
    m_fields->addWidget(new QLabel(QStringLiteral("张"), window));
    // The header is the voucher's: what is typed there goes straight in.
    connect(m_number, &QSpinBox::valueChanged, this, [this](int number) {
        if (!m_guard)
            m_voucher.header.number = quint16(number);
    });
    connect(m_attachments, &QSpinBox::valueChanged, this, [this](int attachments) {
        if (!m_guard)
            m_voucher.header.attachments = qint16(attachments);
    });
    connect(m_date, &controls::DateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_guard)
            return;
        m_voucher.header.date = d;
        // A new voucher's number follows its date into the current period.
        if (m_voucher.proposeNumber()) {
            // Guarded so the spin box's valueChanged does not write back the number that
            // proposeNumber already set.
            m_guard = true;
            m_number->setValue(m_voucher.header.number);
            m_guard = false;
        }
    });
}

QHBoxLayout* VoucherHeaderFields::makePeopleRow(QWidget* window) {
    auto* people = new QHBoxLayout;
    m_preparer = new QLabel(window);
    m_reviewer = new QLabel(window);
    m_poster = new QLabel(window);
    people->addWidget(new QLabel(QStringLiteral("记帐:"), window));
    people->addWidget(m_poster);
    people->addStretch();
    people->addWidget(new QLabel(QStringLiteral("复核："), window));
    people->addWidget(m_reviewer);
    people->addStretch();
    people->addWidget(new QLabel(QStringLiteral("制单："), window));
    people->addWidget(m_preparer);
    return people;
}

void VoucherHeaderFields::show() {
    m_guard = true;
    m_number->setValue(m_voucher.header.number);
    m_date->setDate(m_voucher.header.date);
    m_attachments->setValue(m_voucher.header.attachments);
    m_guard = false;
}

void VoucherHeaderFields::take() {
    // interpretText turns text still being typed into the value, so a figure typed without leaving
    // the field is read too.
    m_number->interpretText();
    m_attachments->interpretText();
    m_voucher.header.number = quint16(m_number->value());
    m_voucher.header.date = m_date->date();
    m_voucher.header.attachments = qint16(m_attachments->value());
}

void VoucherHeaderFields::showPeople(const QString& preparer, const QString& reviewer,
                                     const QString& poster) {
    m_preparer->setText(preparer);
    m_reviewer->setText(reviewer);
    m_poster->setText(poster);
}

void VoucherHeaderFields::showPeopleOf(const VoucherLine* first) {
    // A null first line clears all three labels; zd goes to the preparer, fh to the reviewer and
    // jz to the poster.
    showPeople(first ? first->zd : QString(), first ? first->fh : QString(), first ? first->jz : QString());
}

} // namespace ledger
