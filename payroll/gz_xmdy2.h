#pragma once
// The formula editor "公式编辑": the formula in a memo, the items in use to
// insert by a double-click, six operator buttons, the check and the clear.
// A caller puts the formula into return_text and 0 into return_number, shows
// it modally, and takes return_text when return_number is 1 afterwards.

#include "ledger/base/modalwindow.h"

class QListWidget;
class QPushButton;
class QToolButton;
namespace controls {
class MemoEdit;
}
namespace db {
class Connection;
}

class Tgz_xmdy2 : public ModalWindow {
    Q_OBJECT
public:
    explicit Tgz_xmdy2(db::Connection& connection, QWidget* parent = nullptr);
    // The salary item whose formula is edited: the check refuses a formula
    // that names it. None for an allocation formula.
    void setOwnItem(const QString& name) { m_ownItem = name; }

    void FormShow() override;
    void Button1Click(); // 公式检查
    void Button2Click(); // 清空公式
    void BitBtn1Click(); // 确定
    void BitBtn2Click(); // 取消
    void ListBox1DblClick();

    // Inserts `text` at the memo's caret (a selection is kept, not
    // replaced) and puts the caret behind it.
    static void insert_at_caret(controls::MemoEdit* memo, const QString& text);

    controls::MemoEdit* Memo1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QList<QToolButton*> operators; // + - * / （ ）
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    // The check over the names listed; shows the first failure.
    bool checked();

    db::Connection& m_connection;
    QString m_ownItem;
};
