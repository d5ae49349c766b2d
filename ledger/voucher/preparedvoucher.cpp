/*
 * Fills the voucher form with program-made lines. open_prepared_voucher sets the new-voucher open
 * mode, then shows the form or restarts it if already visible. It then clears the rows, appends
 * each line through the model and ends with linesDone. appendLine strips the stored and review
 * state of each line so it saves as new.
 */
#include "ledger/voucher/preparedvoucher.h"

#include "core/dm1pas.h"
#include "core/formfactory.h"
#include "ledger/voucher/zw_kjpz.h"

using ledger::VoucherLine;

void Tzw_kjpz::clearLines() {
    if (m_model->rowCount() > 0)
        m_model->removeRows(0, m_model->rowCount());
}

int Tzw_kjpz::appendLine(const VoucherLine& line) {
    const int row = m_model->rowCount();
    // insertRows grows m_voucher.lines, so the new blank line sits at index `row` to be
    // overwritten.
    m_model->insertRows(row, 1);
    VoucherLine& l = m_voucher.lines[size_t(row)];
    l = line;
    // Marked unstored, so removing it later does not set the lines-removed flag.
    l.stored = false;
    // A prepared line is new: whoever saves it becomes its preparer.
    l.zd.clear();
    l.fh.clear();
    l.jz.clear();
    l.fhbz = l.jzbz = 0;
    m_model->lineChanged(row);
    return row;
}

VoucherLine& Tzw_kjpz::lineAt(int index) {
    return m_voucher.lines.at(size_t(index));
}

void Tzw_kjpz::lineUpdated(int index) {
    m_model->lineChanged(index);
}

void Tzw_kjpz::linesDone() {
    // The first line becomes current, or none (-1) when no line was added.
    m_model->setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
    sumfoor();
    show_fzhs();
}

Tzw_kjpz* open_prepared_voucher(const std::vector<VoucherLine>& lines) {
    auto* form = qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    if (!form)
        return nullptr;
    // The open mode is set before FormShow or show, so the form starts as a new voucher.
    sys().open_mode = Tzw_kjpz::voucher_mode_new;
    if (form->isVisible())
        form->FormShow();
    else
        form->show();
    form->raise();
    form->activateWindow();
    form->clearLines();
    for (const VoucherLine& line : lines)
        form->appendLine(line);
    form->linesDone();
    return form;
}
