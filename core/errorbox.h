#pragma once
// The standard error box for a database error that reaches a window.

namespace db {
class Error;
}
class QWidget;

void show_db_error(const db::Error& error, QWidget* parent = nullptr);
