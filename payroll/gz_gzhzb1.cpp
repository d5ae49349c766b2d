/*
 * Month picker that keeps a connection and, when a month is chosen, opens the summary sheet
 * Tgz_gzhzb for it through open_sheet under the key "gz_gzhzb".
 */
#include "payroll/gz_gzhzb1.h"

#include "core/dm1pas.h"
#include "payroll/gz_gzhzb.h"

Tgz_gzhzb1::Tgz_gzhzb1(db::Connection& connection, QWidget* parent)
    : SalaryMonthPicker(parent), m_connection(connection) {}

Tgz_gzhzb1::Tgz_gzhzb1(QWidget* parent) : Tgz_gzhzb1(dm1->ADOConnection1, parent) {}

void Tgz_gzhzb1::openMonth(int year, int month) {
    open_sheet<Tgz_gzhzb>(QStringLiteral("gz_gzhzb"), m_connection, year, month);
}
