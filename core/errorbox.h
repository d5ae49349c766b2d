#pragma once
// The program's error box for a failure a window does not handle itself (a
// database error): caption the product name, critical icon, 确定. A library
// of its own, so every window can show it without linking the rest.

class QString;
class QWidget;
namespace db {
class Error;
}

void show_db_error(const db::Error& error, QWidget* parent = nullptr);
