/*
 * Month picker that keeps a connection and, when a month is chosen, opens the payment sheet
 * Tgz_gzffb for it through open_sheet under the key "gz_gzffb".
 */
#include "payroll/gz_gzffb1.h"

#include "core/dm1pas.h"
#include "payroll/gz_gzffb.h"

Tgz_gzffb1::Tgz_gzffb1(db::Connection& connection, QWidget* parent)
    : SalaryMonthPicker(parent), m_connection(connection) {}

Tgz_gzffb1::Tgz_gzffb1(QWidget* parent) : Tgz_gzffb1(dm1->ADOConnection1, parent) {}

void Tgz_gzffb1::openMonth(int year, int month) {
    open_sheet<Tgz_gzffb>(QStringLiteral("gz_gzffb"), m_connection, year, month);
}
