// The window half of the public routines: message boxes, the status bar and
// the form lookup.
#include "syspublic.h"

#include "dialogs.h"
#include "main.h"

#include <QApplication>
#include <QWidget>

namespace {

bool ask(const QString& text, dialogs::Button defaultButton) {
    dialogs::MessageRequest m;
    m.caption = QStringLiteral("操作确认");
    m.text = text;
    m.icon = dialogs::Icon::Question;
    m.buttons = {dialogs::Button::Yes, dialogs::Button::No};
    m.defaultButton = defaultButton;
    return dialogs::message(m) == dialogs::Button::Yes;
}

} // namespace

bool ask_confirm(const QString& text) {
    return ask(text, dialogs::Button::No);
}
bool ask_yes_no(const QString& text) {
    return ask(text, dialogs::Button::Yes);
}

void show_info(const QString& text) {
    dialogs::MessageRequest m;
    m.caption = QStringLiteral("提示信息");
    m.text = text;
    m.icon = dialogs::Icon::Information;
    m.buttons = {dialogs::Button::Ok};
    m.defaultButton = dialogs::Button::Ok;
    dialogs::message(m);
}

void show_error(const QString& text) {
    dialogs::MessageRequest m;
    m.caption = QString::fromLatin1(kProductName);
    m.text = text;
    m.icon = dialogs::Icon::Critical;
    m.buttons = {dialogs::Button::Ok};
    dialogs::message(m);
}

void refresh_status_bar() {
    if (!mainform)
        return;
    const SysPublic& s = sys();
    mainform->setWindowTitle(QString::fromLatin1(kProductName));
    mainform->setStatusPanel(0, QStringLiteral("帐套：") + s.set_name);
    mainform->setStatusPanel(1, QStringLiteral("会计期间：") + QString::number(s.cur_year) +
                                    QStringLiteral("年") + QString::number(s.cur_month) +
                                    QStringLiteral("月"));
    mainform->setStatusPanel(2, QStringLiteral("操作员：") + s.operator_name);
}

QWidget* find_form(const QString& name) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

bool is_form_open(const QString& name) {
    return find_form(name) != nullptr;
}
