/*
 * Picker that opens the chosen year and month in the salary grid: it gets the form registered as
 * gz_gzlr, built on this picker's connection when one has to be made, brings it to the front, then
 * loads the month into it.
 */
#include "payroll/gz_gzlr1.h"

#include "core/dm1pas.h"
#include "core/syspublic.h"
#include "payroll/gz_gzlr.h"

Tgz_gzlr1::Tgz_gzlr1(db::Connection& connection, QWidget* parent)
    : SalaryMonthPicker(parent), m_connection(connection) {}

Tgz_gzlr1::Tgz_gzlr1(QWidget* parent) : Tgz_gzlr1(dm1->ADOConnection1, parent) {}

void Tgz_gzlr1::openMonth(int year, int month) {
    auto* grid =
        find_or_make_form<Tgz_gzlr>(QStringLiteral("gz_gzlr"), [&] { return new Tgz_gzlr(m_connection); });
    grid->show();
    grid->raise();
    grid->activateWindow();
    grid->openMonth(year, month);
}
