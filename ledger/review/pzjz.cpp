/*
 * Lists the current period's reviewed, unposted lines and posts them with ledger::post_period. The
 * list is reread after posting, and the outcome is shown through showPostingOutcome, which the
 * un-posting dialog shares.
 */
#include "ledger/review/pzjz.h"

#include "core/syspublic.h"
#include "ledger/rules/posting.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/dialogs/dialogs.h"

#include <QLabel>
#include <QPushButton>

void showPostingOutcome(QWidget* parent, const ledger::PostingOutcome& outcome) {
    // An outcome with no message shows no box.
    if (outcome.message.isEmpty())
        return;
    dialogs::warn(parent, outcome.message, outcome.caption);
}

Tpzjz::Tpzjz(db::Connection* connection, QWidget* parent)
    : VoucherListWindow(connection, QStringLiteral("pzjz"), QStringLiteral("凭证记帐"),
                        ledger::posting_lines_sql(QStringLiteral("*")), true, false, parent) {
    Label1 = new QLabel(QStringLiteral("以下是当前会计月份复核过未登帐的凭证："), this);
    const QList<QPushButton*> b =
        layOut(Label1, {QStringLiteral("登帐"), QStringLiteral("显示凭证"), QStringLiteral("返回")});
    BitBtn1 = b[0];
    BitBtn2 = b[1];
    BitBtn3 = b[2];
    connect(BitBtn1, &QPushButton::clicked, this, &Tpzjz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tpzjz::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    // A double click on a row does the same as 显示凭证.
    connect(grid(), &controls::DBGrid::rowDoubleClicked, this, [this] { BitBtn2Click(); });
}

void Tpzjz::FormShow() {
    VoucherListWindow::FormShow();
    m_list->open(sys().cur_year, sys().cur_month);
}

void Tpzjz::BitBtn1Click() {
    // The rule reads the lines again itself, under the write lock.
    const bool listed = !m_list->isEmpty();
    const ledger::PostingOutcome outcome = ledger::post_period(m_connection, sys());
    // The list is reread whatever the result, so lines posted here or elsewhere drop out of it.
    m_list->reread();
    if (outcome.result == ledger::PostingOutcome::NothingToDo) {
        // An empty list posts nothing silently; lines the list showed that
        // another desktop posted meanwhile are not passed over in silence.
        if (listed)
            dialogs::warn(this, ledger::posting_text::postedElsewhere, ledger::posting_text::infoCaption);
        return;
    }
    showPostingOutcome(this, outcome);
    if (outcome.closeWindow)
        close();
}

void Tpzjz::BitBtn2Click() {
    m_list->openVoucher(Tzw_kjpz::voucher_mode_open);
}
