/*
 * The month-end closing dialog. 确定 runs close_month on the program's connection and login state,
 * with ask_confirm answering the rule's question, and runRule shows the outcome and closes the
 * dialog when the outcome says so.
 */
#include "ledger/closing/ymjz.h"

#include "core/dm1pas.h"

#include <QPushButton>

Tymjz::Tymjz(QWidget* parent)
    : TClosingDialog(QStringLiteral("月末结帐"),
                     {QString(), QStringLiteral("     结帐后不能在输入新的记帐凭证，因此在结帐前,应将本期"),
                      QString(), QStringLiteral("  编制的记帐凭证全部登记入帐，同时各种成本费用帐户，也应"),
                      QString(), QStringLiteral("  当在结帐前进行必要的结转，并登记入帐。")},
                     parent) {
    connect(okButton(), &QPushButton::clicked, this, &Tymjz::BitBtn1Click);
}

void Tymjz::BitBtn1Click() {
    // ask_confirm answers the rule's Yes/No question, which defaults to No.
    runRule([] { return ledger::close_month(dm1->ADOConnection1, sys(), &ask_confirm); });
}
