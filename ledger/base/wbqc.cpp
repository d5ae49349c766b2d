/*
 * Edits the foreign opening figures of the current row in four amount editors. Each change in the
 * first three is written into the row at once, and the fourth then shows the row's wbqcye again.
 * FormShow loads the editors and makes them editable only as the rights given at construction
 * allow.
 */
#include "ledger/base/wbqc.h"

#include "platform/controls/editors.h"
#include "platform/db/query.h"

#include <QFormLayout>
#include <QVBoxLayout>

Twbqc::Twbqc(db::Query& rows, const ledger::OpeningRights& rights, QWidget* parent)
    : ModalWindow(parent), m_rows(rows), m_rights(rights) {
    setWindowTitle(QStringLiteral("外币期初"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto amount = [this] {
        auto* e = new controls::CurrencyEdit(this);
        e->setDisplayFormat(QStringLiteral("#.##"));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    Edit1 = amount();
    Edit2 = amount();
    Edit3 = amount();
    Edit4 = amount();
    // Edit4 only shows wbqcye, so it gets no valueChanged handler.
    Edit4->setReadOnly(true);
    form->addRow(QStringLiteral("年初外币余额："), Edit1);
    form->addRow(QStringLiteral("累计借方："), Edit2);
    form->addRow(QStringLiteral("累计贷方："), Edit3);
    form->addRow(QStringLiteral("期初外币余额："), Edit4);
    layout->addLayout(form);
    connect(Edit1, &controls::CurrencyEdit::valueChanged, this,
            [this](Money v) { store(QStringLiteral("wbncye"), v); });
    connect(Edit2, &controls::CurrencyEdit::valueChanged, this,
            [this](Money v) { store(QStringLiteral("wbljjf"), v); });
    connect(Edit3, &controls::CurrencyEdit::valueChanged, this,
            [this](Money v) { store(QStringLiteral("wbljdf"), v); });
}

void Twbqc::FormShow() {
    // The blockers keep the loaded values from reaching store, so opening the window does not edit
    // the row.
    const QSignalBlocker b1(Edit1), b2(Edit2), b3(Edit3);
    Edit1->setValue(m_rows.asMoney(QStringLiteral("wbncye")));
    Edit2->setValue(m_rows.asMoney(QStringLiteral("wbljjf")));
    Edit3->setValue(m_rows.asMoney(QStringLiteral("wbljdf")));
    Edit1->setReadOnly(!m_rights.yearOpening);
    Edit2->setReadOnly(!m_rights.accumulated);
    Edit3->setReadOnly(!m_rights.accumulated);
    showBalance();
}

void Twbqc::store(const QString& column, Money value) {
    // Nothing is set on an empty query or for an unchanged value, so only a real change marks the
    // row as edited.
    if (m_rows.isEmpty() || m_rows.asMoney(column) == value)
        return;
    m_rows.setValue(column, QVariant::fromValue(value));
    showBalance();
}

void Twbqc::showBalance() {
    Edit4->setValue(m_rows.asMoney(QStringLiteral("wbqcye")));
}
