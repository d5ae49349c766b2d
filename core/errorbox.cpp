/*
 * Builds and shows the error boxes; every path ends in show_error, and db_error_text decides
 * whether the box holds a fixed text alone or a lead followed by the engine's message.
 */
#include "core/errorbox.h"

#include "core/syspublic.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

void show_error(const QString& text, QWidget* parent) {
    dialogs::fail(parent, text, error_text::caption);
}

QString db_error_text(const db::Error& error, const QString& lead) {
    // What the operator can do about it is all there is to say.
    if (error.rowChanged())
        return error_text::rowChanged;
    // Example: an empty lead with an engine message of "  timeout " gives error_text::failed, a
    // blank line, error_text::engineSays and "timeout"; an engine message of only spaces adds
    // nothing.
    QString text = lead.isEmpty() ? error_text::failed : lead;
    const QString engine = error.message().trimmed();
    if (!engine.isEmpty())
        text += QLatin1String("\n\n") + error_text::engineSays + engine;
    return text;
}

void show_db_error(const db::Error& error, QWidget* parent, const QString& lead) {
    show_error(db_error_text(error, lead), parent);
}

void show_save_error(const db::Error& error, QWidget* parent) {
    show_db_error(error, parent, error_text::saveFailed);
}

void show_row_write_error(const db::Error& error, QWidget* parent) {
    if (error.rowChanged())
        show_error(error_text::rowChangedInGrid, parent);
    else
        show_db_error(error, parent);
}

bool drop_refused_row(const db::Error& error, QWidget* parent) {
    if (!error.rowChanged()) {
        show_db_error(error, parent);
        return false;
    }
    // Dropping what was typed is not the default.
    return dialogs::confirm(parent, error_text::dropRefusedRow, dialogs::Button::No);
}
