#include "reportwindows.h"

#include "baobiao1.h"
#include "formfactory.h"

void register_report_windows() {
    formfactory::registerWindow(QStringLiteral("Tbaobiao1"), [] { return new Tbaobiao1; });
}
