#include "errorbox.h"

#include "dialogs.h"
#include "error.h"
#include "syspublic.h"

void show_db_error(const db::Error& error, QWidget* parent)
{
    dialogs::MessageRequest m;
    m.parent = parent;
    m.caption = QString::fromLatin1(kProductName);
    m.text = error.message();
    m.icon = dialogs::Icon::Critical;
    m.buttons = {dialogs::Button::Ok};
    dialogs::message(m);
}
