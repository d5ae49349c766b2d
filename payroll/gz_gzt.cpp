/*
 * Pay slip sheet: a SalarySheet in PaySlips mode, by default on the data module's connection.
 */
#include "payroll/gz_gzt.h"

#include "core/dm1pas.h"

Tgz_gzt::Tgz_gzt(db::Connection& connection, QWidget* parent) : SalarySheet(PaySlips, connection, parent) {}

Tgz_gzt::Tgz_gzt(QWidget* parent) : Tgz_gzt(dm1->ADOConnection1, parent) {}
