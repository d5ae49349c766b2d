#pragma once
// The program's error box for a failure a window does not handle itself (a
// database error): caption "错误", critical icon, 确定. The operator reads
// first what failed, in the program's words, and then the engine's own text
// for whoever looks into it; no box shows a bare engine message. A library
// of its own, so every window can show it without linking the rest.

#include <QString>

class QWidget;
namespace db {
class Error;
}

namespace error_text {
inline const QString caption = QStringLiteral("错误");
// A read or a write that did not complete.
inline const QString failed = QStringLiteral("数据库操作失败，本次操作没有完成。");
// A save that was rolled back whole.
inline const QString saveFailed = QStringLiteral("保存失败，数据未作修改。");
// A write refused because another desktop changed or deleted the row since
// it was read; nothing of that save was written.
inline const QString rowChanged = QStringLiteral(
    "另一操作员已修改或删除了这一行，本次保存没有写入。您输入的内容仍在窗口中，请重新打开窗口后再修改。");
// The same refusal in a grid that writes a row as the cursor leaves it: the
// window can always be left, the row's edit dropped.
inline const QString rowChangedInGrid = QStringLiteral(
    "另一操作员已修改或删除了这一行，本次保存没有写入。您输入的内容仍在窗口中，请关闭窗口（放弃这一行的修改）"
    "后重新打开窗口再修改。");
// Asked when such a grid is left (closed, or read anew) with the refused row.
inline const QString dropRefusedRow =
    QStringLiteral("另一操作员已修改或删除了这一行，您的修改无法保存。放弃这一行的修改吗？");
// A sum or computation whose result lies past what an amount can hold.
inline const QString beyondRange = QStringLiteral("计算结果超出金额的范围，本次操作没有完成。");
// Any other failure a window did not handle, before the program's own text.
inline const QString unexpected = QStringLiteral("程序内部错误，本次操作没有完成。");
// What stands before the engine's own text.
inline const QString engineSays = QStringLiteral("数据库的提示：");
} // namespace error_text

// `lead` (default error_text::failed), then the engine's text; for a row
// another desktop changed, error_text::rowChanged alone.
void show_db_error(const db::Error& error, QWidget* parent = nullptr, const QString& lead = QString());
// For a save that was undone whole: error_text::saveFailed, then the engine's text.
void show_save_error(const db::Error& error, QWidget* parent = nullptr);
// For a grid that writes a row as the cursor leaves it: a refused row is
// told with error_text::rowChangedInGrid, any other error as show_db_error.
void show_row_write_error(const db::Error& error, QWidget* parent = nullptr);
// Leaving such a grid when its row's write failed with `error`: a refused
// row is dropped when the operator answers 是 to error_text::dropRefusedRow
// (true: the caller drops it and leaves); any other error is shown and the
// window stays (false).
bool drop_refused_row(const db::Error& error, QWidget* parent = nullptr);
// The text of the box.
QString db_error_text(const db::Error& error, const QString& lead = QString());
