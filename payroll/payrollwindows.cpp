#include "payrollwindows.h"

#include "formfactory.h"
#include "gz_ygzd.h"

void register_payroll_windows() {
    formfactory::registerWindow(QStringLiteral("Tgz_ygzd"), [] { return new Tgz_ygzd; });
    Tgz_ygzd::registerTemplates();
}
