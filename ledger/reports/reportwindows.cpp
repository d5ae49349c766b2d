/*
 * Registers Tbaobiao1 with the form factory, which builds the window on demand.
 */
#include "ledger/reports/reportwindows.h"

#include "core/formfactory.h"
#include "ledger/reports/baobiao1.h"

void register_report_windows() {
    formfactory::registerWindow(QStringLiteral("Tbaobiao1"), [] { return new Tbaobiao1; });
}
