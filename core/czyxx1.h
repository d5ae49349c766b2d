#pragma once
// The edit dialog "修改及授权" of one operator: name, password (only when
// adding) and the seventeen rights with a check box. It works on the list's
// current row, which the list has put into insert or edit.

#include <QDialog>

#include <array>

class OperatorList;
class QCheckBox;
class QLineEdit;

class Tczyxx1 : public QDialog {
    Q_OBJECT
public:
    Tczyxx1(OperatorList* list, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QCheckBox* rightBox(int flag) const { return m_boxes.at(flag - 1); } // 1..17

    void okClick();        // 确定
    void selectAllClick(); // 全选
    void clearAllClick();  // 全消

    void done(int result) override;

private:
    void showRights();

    OperatorList* m_list;
    int m_mode;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    std::array<QCheckBox*, 17> m_boxes{};
};
