/*
 * Builds the project picker as a LinePicker bound to the Xmbm field.
 */
#include "ledger/voucher/xmzd2.h"

Txmzd2::Txmzd2(QWidget* parent)
    : LinePicker(ledger::VoucherLineModel::Xmbm, QStringLiteral("项目选择"), parent) {
    setObjectName(QStringLiteral("xmzd2"));
}
