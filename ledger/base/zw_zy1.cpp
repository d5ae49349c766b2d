/*
 * Edits the info text of the current row of the summary set handed over by setTable, which must
 * come before each show. save_zy checks the text with the ledger rule, puts it into the row and
 * saves the set. 确认 closes only after a successful save. 增加 first saves any pending text and then
 * appends a row with the same parent. Closing cancels whatever is still cached.
 */
#include "ledger/base/zw_zy1.h"

#include "core/errorbox.h"
#include "ledger/base/summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kInfo = QStringLiteral("info");
}

Tzw_zy1::Tzw_zy1(QWidget* parent) : ModalWindow(parent) {
    setWindowTitle(QStringLiteral("摘要修改"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("摘要:"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(80);
    row->addWidget(Edit1, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<QPushButton*> b =
        addButtons(this, buttons, {QStringLiteral("确认"), QStringLiteral("增加"), QStringLiteral("取消")});
    BitBtn1 = b[0];
    BitBtn3 = b[1];
    BitBtn2 = b[2];
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tzw_zy1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tzw_zy1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tzw_zy1::BitBtn3Click);
    resize(420, 110);
}

void Tzw_zy1::setTable(db::Connection* connection, db::Query* table) {
    m_connection = connection;
    m_table = table;
}

void Tzw_zy1::FormShow() {
    // With no table, or an empty one, the box starts empty.
    Edit1->setText(m_table && !m_table->isEmpty() ? m_table->asString(kInfo) : QString());
    Edit1->setFocus();
}

void Tzw_zy1::FormClose() {
    // Escape and the close box discard too: a row added and not saved goes.
    if (m_table && m_table->isOpen())
        m_table->cancelUpdates();
}

bool Tzw_zy1::save_zy() {
    // Without an open table that has been handed over, nothing is saved and the dialog stays open.
    if (!m_table || !m_table->isOpen())
        return false;
    const QString refusal = ledger::summary_text_refusal(Edit1->text());
    if (!refusal.isEmpty()) {
        dialogs::warn(this, refusal);
        Edit1->setFocus();
        return false;
    }
    // The value is set only when the text differs, so an unchanged text leaves the row's value
    // untouched.
    if (m_table->asString(kInfo) != Edit1->text())
        m_table->setValue(kInfo, Edit1->text());
    try {
        ledger::save_summaries(*m_connection, *m_table);
    } catch (const db::Error& e) {
        show_save_error(e, this);
        return false;
    }
    return true;
}

void Tzw_zy1::BitBtn1Click() {
    if (save_zy())
        accept();
}

void Tzw_zy1::BitBtn2Click() {
    reject();
}

void Tzw_zy1::BitBtn3Click() {
    if (!m_table || !m_table->isOpen())
        return;
    // Pending means the set holds unsaved changes or the box differs from the row. Only then is a
    // save tried, and a failed save stops the new row from being added.
    const bool pending = m_table->isModified() || m_table->asString(kInfo) != Edit1->text();
    if (pending && !save_zy())
        return;
    // The new row shares the current row's parent; with an empty table or a null parent it gets
    // -1.
    const QVariant parent = m_table->isEmpty() || m_table->isNull(QStringLiteral("parent"))
                                ? QVariant(-1)
                                : m_table->value(QStringLiteral("parent"));
    m_table->append();
    m_table->setValue(QStringLiteral("parent"), parent);
    Edit1->clear();
    Edit1->setFocus();
}
