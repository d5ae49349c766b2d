#pragma once
// What the tests of the fixed-asset windows share: the print service as the
// program has it, with the texts the built-in template prints of the rows
// handed to it, and stand-ins for long-lived windows of other parts.

#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class Tprintform;

struct PrintedRequest {
    QString formKey;
    QStringList parameterNames, parameterValues;
    int rows = -1;
    QStringList texts; // what the built-in template printed
    QString error;     // why nothing was printed
};

// Creates the print service (once) and answers its next showing: what it
// was asked to print, and the texts of the key's built-in template.
void answerPrint(dialogs::ScriptedResponder& answers, PrintedRequest* seen);

// A stand-in for a long-lived window of another part of the program.
QDialog* standIn(const QString& className);
