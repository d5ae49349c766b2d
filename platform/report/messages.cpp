#include "messages.h"

#include "dialogs.h"

namespace report {

namespace {
void show(QWidget* parent, const QString& caption, const QString& text, dialogs::Icon icon) {
    dialogs::MessageRequest m;
    m.parent = parent;
    m.caption = caption;
    m.text = text;
    m.icon = icon;
    m.buttons = {dialogs::Button::Ok};
    dialogs::message(m);
}
} // namespace

void showInfo(QWidget* parent, const QString& text) {
    show(parent, QStringLiteral("提示信息"), text, dialogs::Icon::Information);
}
void showError(QWidget* parent, const QString& text) {
    show(parent, QStringLiteral("错误信息"), text, dialogs::Icon::Critical);
}

} // namespace report
