/*
 * Department summary window: a SalarySheet in Summary mode, on a given connection or on dm1's
 * ADOConnection1.
 */
#include "payroll/gz_gzhzb.h"

#include "core/dm1pas.h"

Tgz_gzhzb::Tgz_gzhzb(db::Connection& connection, QWidget* parent)
    : SalarySheet(Summary, connection, parent) {}

Tgz_gzhzb::Tgz_gzhzb(QWidget* parent) : Tgz_gzhzb(dm1->ADOConnection1, parent) {}
