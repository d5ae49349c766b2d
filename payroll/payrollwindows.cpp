#include "payrollwindows.h"

#include "formfactory.h"
#include "gz_gzlr1.h"
#include "gz_xmdy.h"
#include "gz_ygzd.h"

void register_payroll_windows() {
    formfactory::registerWindow(QStringLiteral("Tgz_ygzd"), [] { return new Tgz_ygzd; });
    formfactory::registerWindow(QStringLiteral("Tgz_xmdy"), [] { return new Tgz_xmdy; });
    formfactory::registerWindow(QStringLiteral("Tgz_gzlr1"), [] { return new Tgz_gzlr1; });
    Tgz_ygzd::registerTemplates();
}
