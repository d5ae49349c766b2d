#pragma once
// The engine's few messages to the user, through the dialog seam.

#include <QString>

class QWidget;

namespace report {

void showInfo(QWidget* parent, const QString& text);
void showError(QWidget* parent, const QString& text);

} // namespace report
