#pragma once
// The new-set dialog: code and name of the set, the lengths of the account
// code levels, the opening period and the two options. A new set is made
// from the prepared template, registered, and given these settings.

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class Tlogin3 : public QDialog {
    Q_OBJECT
public:
    explicit Tlogin3(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;                // set code, upper case as typed
    QLineEdit* Edit2 = nullptr;                // set name
    std::array<QSpinBox*, 6> SpinEdit{};       // level lengths 1..6
    QSpinBox* SpinEdit7 = nullptr;             // opening year
    QComboBox* ComboBox1 = nullptr;            // opening month 1..12
    QCheckBox* CheckBox1 = nullptr;            // 凭证复核和制单可以是同一个人
    QCheckBox* CheckBox2 = nullptr;            // 可以修改别人制的凭证
    QPushButton* BitBtn1 = nullptr;            // 确定
    QPushButton* BitBtn2 = nullptr;            // 取消

    // Leaving the code box.
    void Edit1Exit();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
};
