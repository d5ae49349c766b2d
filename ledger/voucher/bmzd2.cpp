/*
 * The shared line picker bound to the department column.
 */
#include "ledger/voucher/bmzd2.h"

Tbmzd2::Tbmzd2(QWidget* parent)
    : LinePicker(ledger::VoucherLineModel::Bmbm, QStringLiteral("选择部门"), parent) {
    setObjectName(QStringLiteral("bmzd2"));
}
