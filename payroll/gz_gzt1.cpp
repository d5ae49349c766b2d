/*
 * Month picker that passes the chosen year and month, together with its connection, to open_sheet
 * for the Tgz_gzt form keyed gz_gzt.
 */
#include "payroll/gz_gzt1.h"

#include "core/dm1pas.h"
#include "payroll/gz_gzt.h"

Tgz_gzt1::Tgz_gzt1(db::Connection& connection, QWidget* parent)
    : SalaryMonthPicker(parent), m_connection(connection) {}

Tgz_gzt1::Tgz_gzt1(QWidget* parent) : Tgz_gzt1(dm1->ADOConnection1, parent) {}

void Tgz_gzt1::openMonth(int year, int month) {
    open_sheet<Tgz_gzt>(QStringLiteral("gz_gzt"), m_connection, year, month);
}
