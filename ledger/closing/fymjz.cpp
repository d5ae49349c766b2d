/*
 * The reverse-closing dialog. 确定 runs reverse_close_month on the program's connection and login
 * state through runRule, which shows the outcome and closes the dialog when the outcome says so.
 */
#include "ledger/closing/fymjz.h"

#include "core/dm1pas.h"

#include <QPushButton>

Tfymjz::Tfymjz(QWidget* parent)
    : TClosingDialog(QStringLiteral("反结帐"),
                     {QString(), QStringLiteral("     反结帐是将会计期间恢复到结帐前状态，恢复之前"),
                      QString(), QStringLiteral("  如有已登帐凭证，请使用反登帐恢复凭证登帐前状态。"),
                      QString()},
                     parent) {
    connect(okButton(), &QPushButton::clicked, this, &Tfymjz::BitBtn1Click);
}

void Tfymjz::BitBtn1Click() {
    // sys() is read inside the lambda, so the rule moves the program's login state itself.
    runRule([] { return ledger::reverse_close_month(dm1->ADOConnection1, sys()); });
}
