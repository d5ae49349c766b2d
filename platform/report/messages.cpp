/*
 * Passes the engine's notices and errors to dialogs::tell, errors with the critical icon.
 */
#include "messages.h"

#include "dialogs.h"

namespace report {

void showInfo(QWidget* parent, const QString& text) {
    dialogs::tell(parent, QStringLiteral("提示信息"), text);
}
void showError(QWidget* parent, const QString& text) {
    dialogs::tell(parent, QStringLiteral("错误信息"), text, dialogs::Icon::Critical);
}

} // namespace report
