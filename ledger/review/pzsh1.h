#pragma once
// The month dialog of the review list ("选择月份"): the year and month whose
// unposted lines the list shows, and whether only unreviewed ones. Hidden,
// not freed, on close, so a second showing keeps the month chosen before.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

class Tpzsh1 : public QDialog {
    Q_OBJECT
public:
    explicit Tpzsh1(QWidget* parent = nullptr);

    QSpinBox* SpinEdit1 = nullptr;  // year, spun only
    QComboBox* ComboBox1 = nullptr; // "      1" .. "      12"
    QCheckBox* CheckBox1 = nullptr; // 仅包括未复核凭证
    QPushButton* BitBtn1 = nullptr; // 确定
    QPushButton* BitBtn2 = nullptr; // 取消

    int year() const;
    int month() const;
    bool unreviewedOnly() const;

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};
