#include "payrollwindows.h"

#include "formfactory.h"
#include "gz_gzffb1.h"
#include "gz_gzhzb1.h"
#include "gz_gzlr1.h"
#include "gz_gzt1.h"
#include "gz_xmdy.h"
#include "gz_ygzd.h"
#include "gz_zzpz.h"
#include "salarysheet.h"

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
