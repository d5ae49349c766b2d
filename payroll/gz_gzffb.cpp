/*
 * Payment sheet window: a SalarySheet in Payment mode, on a given connection or on dm1's
 * ADOConnection1.
 */
#include "payroll/gz_gzffb.h"

#include "core/dm1pas.h"

Tgz_gzffb::Tgz_gzffb(db::Connection& connection, QWidget* parent)
    : SalarySheet(Payment, connection, parent) {}

Tgz_gzffb::Tgz_gzffb(QWidget* parent) : Tgz_gzffb(dm1->ADOConnection1, parent) {}
