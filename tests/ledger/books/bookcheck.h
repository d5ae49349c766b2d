#pragma once
// What the book window tests share: a stand-in for a long-lived window of
// another part of the program, and what the print service prints.

#include <QString>
#include <QStringList>

class QDialog;
class Tprintform;
namespace controls {
class DBGrid;
}

// A stand-in registered and made as a long-lived window under that class.
QDialog* standIn(const QString& className);
// Frees the long-lived windows and forgets every registered window class.
void dropWindows();

// The captions of a grid's columns, in order.
QStringList gridCaptions(const controls::DBGrid& grid);

// What the print service's current template prints of the bound rows with
// the request's variables; the template a key starts with must be the
// built-in one, else `error` says so.
QStringList printedTexts(Tprintform& service, QString* error);
