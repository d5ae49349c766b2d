#pragma once
// The year dialog of the opening figures "选择年份": the year whose figures
// the grid Tkmqc shows; refused before the set's opening year and after the
// current one. Non-modal, on top, made once at a time and freed when closed,
// so each opening starts at the current year.

#include <QDialog>

class QPushButton;
namespace controls {
class SpinEdit;
}
namespace db {
class Connection;
}

class Tkmqc1 : public QDialog {
    Q_OBJECT
public:
    explicit Tkmqc1(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tkmqc1(QWidget* parent = nullptr);

    void FormShow();
    void BitBtn1Click(); // "确定"

    controls::SpinEdit* SpinEdit1 = nullptr; // 年   份, spun only
    QPushButton* BitBtn1 = nullptr;          // 确定
    QPushButton* BitBtn2 = nullptr;          // 取消

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection& m_connection;
};
