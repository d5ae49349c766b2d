#include "errorbox.h"

#include "dialogs.h"
#include "error.h"
#include "syspublic.h"

void show_error(const QString& text, QWidget* parent) {
    dialogs::tell(parent, QString::fromLatin1(kProductName), text, dialogs::Icon::Critical);
}

void show_db_error(const db::Error& error, QWidget* parent) {
    show_error(error.message(), parent);
}
