#pragma once
// Buttons of the maintenance windows: named like their components, added to
// a row or column, and the 确定 / 取消 row of the small dialogs.

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

QPushButton* add_button(QWidget* owner, QBoxLayout* row, const char* name, const char* caption);
// "确定" (BitBtn1, the default button) and "取消" (BitBtn2, rejects), right-aligned.
QHBoxLayout* ok_cancel_row(QDialog* dialog, QPushButton** ok);
