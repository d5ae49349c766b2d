#pragma once
// What the tests of the book windows share: stand-ins for the long-lived
// windows of other parts (the voucher form, the chart, the print service),
// the print service's first template printed with the request's variables,
// and the login state they start from.

#include "formfactory.h"
#include "printform.h"
#include "syspublic.h"

#include <QDialog>
#include <QStringList>

namespace bookwindows {

// A stand-in for a long-lived window of another part of the program.
QDialog* standIn(const QString& className);

// The real print service, made as the program makes it.
Tprintform* printService();

// What the print service's first template prints of the bound rows with
// the request's variables; the template a key starts with is the built-in one.
QStringList printedTexts(Tprintform& service, QString* error);

// The long-lived windows made for a test go, and the factory forgets them.
void dropWindows();

} // namespace bookwindows
