/*
 * Confirms, then undoes posting for the current month through ledger::unpost_period on the chosen
 * connection. It shows the outcome and closes only when the outcome asks it to.
 */
#include "ledger/review/fjz.h"

#include "core/dm1pas.h"
#include "core/syspublic.h"
#include "ledger/review/pzjz.h"
#include "ledger/rules/posting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tfjz::Tfjz(db::Connection* connection, QWidget* parent)
    : QDialog(parent), m_connection(connection ? *connection : dm1->ADOConnection1) {
    setWindowTitle(QStringLiteral("恢复登帐"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("将本月已记帐凭证恢复到记帐前状态"), this));
    layout->addWidget(new QLabel(QStringLiteral("确认后"), this));
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfjz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfjz::BitBtn1Click() {
    const ledger::PostingOutcome outcome = ledger::unpost_period(m_connection, sys());
    showPostingOutcome(this, outcome);
    // The dialog closes only when the outcome says so, and Done is the only result that counts as
    // Accepted.
    if (outcome.closeWindow)
        done(outcome.result == ledger::PostingOutcome::Done ? QDialog::Accepted : QDialog::Rejected);
}
