/*
 * Builds the base of the closing dialogs and shows a rule's outcome. The dialog is a read-only
 * blue text made of the given lines, above a centred 确定 and 取消. 取消 only rejects; each subclass
 * connects 确定 to its own handler. runRule runs a rule and turns its ClosingOutcome, in order, into
 * a status-bar refresh, a message and a close.
 */
#include "ledger/closing/closingdialog.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TClosingDialog::TClosingDialog(const QString& title, const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    m_text->setPlainText(lines.join(u'\n'));
    QPalette p = m_text->palette();
    p.setColor(QPalette::Text, Qt::blue);
    m_text->setPalette(p);
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(420, 220);
}

void TClosingDialog::runRule(const std::function<ledger::ClosingOutcome()>& rule) {
    ledger::ClosingOutcome o;
    try {
        o = rule();
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return;
    }
    // The status bar is refreshed before the message box, so it already shows the new period while
    // the message is open.
    if (o.moved())
        refresh_status_bar();
    if (!o.message.isEmpty())
        show_info(o.message);
    if (o.closeDialog)
        o.moved() ? accept() : reject();
}
