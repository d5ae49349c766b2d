#pragma once
// The common frame of the login dialogs: a picture on the left, the bold navy
// heading and the explaining lines, then the dialog's own controls.

#include <QString>
#include <QList>

#include <functional>
#include <QStringList>

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace loginframe {

// Lays out `dialog` (modal, fixed size) and returns the column that takes the
// dialog's own controls below the heading and the text.
QVBoxLayout* build(QDialog* dialog, const QString& caption, const QString& heading, const QStringList& lines);

// A row of push buttons at the foot of `column`, named BitBtn1, BitBtn2 ...
// in order; the first is the default button and answers Enter.
QList<QPushButton*> buttons(QDialog* dialog, QVBoxLayout* column, const QStringList& texts);

// Runs a handler; a database error it does not handle itself ends it in the
// error box, and the dialog stays open.
void guarded(const std::function<void()>& handler);

// Connects the open set's connection to the set `code` ("数据库连接失败！    "
// and false when that fails).
bool connectSet(const QString& code);

} // namespace loginframe
