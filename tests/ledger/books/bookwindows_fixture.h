#pragma once
// What the tests of the book windows share: stand-ins for the long-lived
// windows of other parts (the voucher form, the chart, the print service),
// the print service's first template printed with the request's variables,
// and the login state they start from.

#include "core/formfactory.h"
#include "core/printform.h"
#include "core/syspublic.h"
#include "tests/ledger/books/bookcheck.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace dialogs {
class ScriptedResponder;
}

namespace bookwindows {

// The login state the book tests start from: the set opened in January
// 2026, the current period March 2026, codes of 4, 2 and 2 digits.
void startOfTest();

// The real print service, made as the program makes it.
Tprintform* printService();

// The print request, the rows handed over and what the built-in template
// printed of them, taken when the print service is shown.
struct PrintedRequest {
    SysPublic request;
    int rows = -1;
    QStringList texts;
    QString error = QStringLiteral("not printed");
};
// Answers the showing of the print service by taking what it was given.
std::shared_ptr<PrintedRequest> capturePrint(dialogs::ScriptedResponder& answers, Tprintform& service);

// Runs the menu item twice as the main window does and gives the top-level
// windows of that name afterwards.
QList<QWidget*> openedTwiceFromMenu(const QString& component, const QString& name);

} // namespace bookwindows
