/*
 * Registers each payroll window's class name with the form factory, paired with a function that
 * builds the window with its default constructor, so these windows can be created by name. It then
 * registers the print templates of the employee list and of the salary sheets.
 */
#include "payroll/payrollwindows.h"

#include "core/formfactory.h"
#include "payroll/gz_gzffb1.h"
#include "payroll/gz_gzhzb1.h"
#include "payroll/gz_gzlr1.h"
#include "payroll/gz_gzt1.h"
#include "payroll/gz_xmdy.h"
#include "payroll/gz_ygzd.h"
#include "payroll/gz_zzpz.h"
#include "payroll/salarysheet.h"

void register_payroll_windows() {
    formfactory::registerWindow(QStringLiteral("Tgz_ygzd"), [] { return new Tgz_ygzd; });
    formfactory::registerWindow(QStringLiteral("Tgz_xmdy"), [] { return new Tgz_xmdy; });
    formfactory::registerWindow(QStringLiteral("Tgz_gzlr1"), [] { return new Tgz_gzlr1; });
    formfactory::registerWindow(QStringLiteral("Tgz_zzpz"), [] { return new Tgz_zzpz; });
    formfactory::registerWindow(QStringLiteral("Tgz_gzt1"), [] { return new Tgz_gzt1; });
    formfactory::registerWindow(QStringLiteral("Tgz_gzffb1"), [] { return new Tgz_gzffb1; });
    formfactory::registerWindow(QStringLiteral("Tgz_gzhzb1"), [] { return new Tgz_gzhzb1; });
    Tgz_ygzd::registerTemplates();
    SalarySheet::registerTemplates();
}
