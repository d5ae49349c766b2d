/*
 * Builds the voucher form's tool bar and runs its buttons. addTool makes each button and records
 * its caption and the form handler it calls; every button is connected to toolClicked, which finds
 * the sending button's handler, commits the cell being typed, then calls it. printVoucher and
 * splitVoucher both do nothing for a voucher without an account line and stop with a message while
 * it has unsaved changes.
 */
#include "ledger/voucher/vouchertoolbar.h"

#include "core/dm1pas.h"
#include "core/formfactory.h"
#include "core/printservice.h"
#include "ledger/voucher/voucherprint.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/dialogs/dialogs.h"

#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace ledger {

namespace {

const QString kSplitSaveFirst = QStringLiteral("修改保存后再拆分");
const QString kNoSplitAccount = QStringLiteral("该凭证没有要拆分的科目");
const QString kPrintSaveFirst = QStringLiteral("修改保存后再打印");

} // namespace

// Buttons are added in the order shown; the review button's action is kept so setReviewVisible can
// hide it.
VoucherToolBar::VoucherToolBar(db::Connection& connection, Tzw_kjpz& form)
    : QToolBar(&form), m_connection(connection), m_form(form) {
    addWidget(addTool(QStringLiteral("前一张"), QStringLiteral("前一张凭证"), &Tzw_kjpz::priorClick));
    addWidget(addTool(QStringLiteral("后一张"), QStringLiteral("后一张凭证"), &Tzw_kjpz::nextClick));
    addSeparator();
    addWidget(addTool(QStringLiteral("增行"), QStringLiteral("插入凭证分录"), &Tzw_kjpz::addLineClick));
    addWidget(addTool(QStringLiteral("删行"), QStringLiteral("删除凭证分录"), &Tzw_kjpz::deleteLineClick));
    addWidget(addTool(QStringLiteral("对调"), QStringLiteral("借方、贷方金额对调"), &Tzw_kjpz::swapClick));
    addWidget(addTool(QStringLiteral("平衡"), QStringLiteral("平衡金额"), &Tzw_kjpz::balanceClick));
    addWidget(addTool(QStringLiteral("拆分"), QStringLiteral("现金流量拆分"), &Tzw_kjpz::splitClick));
    addSeparator();
    addWidget(addTool(QStringLiteral("删除"), QStringLiteral("删除当前凭证"), &Tzw_kjpz::deleteClick));
    addWidget(addTool(QStringLiteral("新增(&A)"), QStringLiteral("增加新凭证"), &Tzw_kjpz::newClick));
    addWidget(addTool(QStringLiteral("保存(&S)"), QStringLiteral("保存"), &Tzw_kjpz::saveClick));
    addWidget(addTool(QStringLiteral("打印(&P)"), QStringLiteral("打印、预览"), &Tzw_kjpz::printClick));
    // A widget on a tool bar shows and hides through its action.
    m_reviewAction =
        addWidget(addTool(QStringLiteral("复核"), QStringLiteral("凭证复核"), &Tzw_kjpz::reviewClick));
    addSeparator();
    addWidget(addTool(QStringLiteral("退出"), QStringLiteral("退出"), &Tzw_kjpz::exitClick));
}

// m_buttons is keyed by the caption as given, accelerator marker included, so button() must be
// asked with "保存(&S)" and the like; m_handlers is keyed by the button itself.
QToolButton* VoucherToolBar::addTool(const QString& text, const QString& hint, void (Tzw_kjpz::*handler)()) {
    auto* b = new QToolButton(&m_form);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    m_handlers.insert(b, handler);
    connect(b, &QToolButton::clicked, this, &VoucherToolBar::toolClicked);
    m_buttons.insert(text, b);
    return b;
}

void VoucherToolBar::toolClicked() {
    // A sender with no recorded handler gives a null member pointer, and then nothing runs.
    const auto handler = m_handlers.value(qobject_cast<QToolButton*>(sender()));
    if (!handler)
        return;
    // The buttons take no focus, so a cell may still be in typing.
    m_form.commitTyping();
    (m_form.*handler)();
}

QAbstractButton* VoucherToolBar::button(const QString& text) const {
    return m_buttons.value(text);
}

void VoucherToolBar::setReviewVisible(bool visible) {
    m_reviewAction->setVisible(visible);
}

// An empty line list gives false.
bool VoucherToolBar::hasAccountLine() const {
    const std::vector<VoucherLine>& lines = m_form.voucher().lines;
    return std::any_of(lines.begin(), lines.end(), [](const VoucherLine& l) { return !l.isBlank(); });
}

void VoucherToolBar::printVoucher() {
    if (!hasAccountLine())
        return;
    // The order matters: a voucher with no account line returns silently before the unsaved check
    // can show its message.
    if (m_form.is_pz_modified()) {
        show_info(kPrintSaveFirst);
        return;
    }
    const Voucher& voucher = m_form.voucher();
    QHash<QString, QString> names;
    // Names are keyed by trimmed code, while the model is asked with the code as stored; lines
    // sharing a code write the same entry.
    for (const VoucherLine& l : voucher.lines)
        names.insert(l.itembm.trimmed(), m_form.lineModel()->accountName(l.itembm));
    const auto rows = voucherPrintRows(m_connection, voucher, names);
    print_dataset(rows.get(), QString::fromLatin1(kVoucherFormKey));
}

void VoucherToolBar::splitVoucher() {
    if (!hasAccountLine())
        return;
    // Unsaved changes here get a warning dialog on the form rather than show_info.
    if (m_form.is_pz_modified()) {
        dialogs::tell(&m_form, QStringLiteral("警告"), kSplitSaveFirst, dialogs::Icon::Warning);
        return;
    }
    if (!m_form.is_xjkmpz()) {
        show_info(kNoSplitAccount);
        return;
    }
    // The saved voucher's year, month and number go into the shared sys() fields before the split
    // window is made.
    const VoucherKey k = m_form.voucher().loadedKey();
    sys().voucher_year = k.kjnf;
    sys().voucher_month = k.kjyf;
    sys().voucher_no = k.pzbh;
    // Made for this one use and freed after it.
    if (QPointer<QDialog> d = qobject_cast<QDialog*>(formfactory::create(QStringLiteral("Txjllcf")))) {
        dialogs::exec(d);
        delete d.data();
    }
}

} // namespace ledger
