#pragma once
// The month picker "选择月份" of the salary grid and the sheets: a year
// (spun, 1900..2050) and a month, set to the current period when shown; 确定
// refuses a month before the set's opening month and otherwise opens the
// month in the picker's window. Centred, on top, non-modal, freed when closed.

#include <QDialog>

class QComboBox;
class QPushButton;
namespace controls {
class SpinEdit;
}

class SalaryMonthPicker : public QDialog {
    Q_OBJECT
public:
    explicit SalaryMonthPicker(QWidget* parent = nullptr);

    void FormShow();
    void BitBtn1Click(); // 确定

    // Chooses a month as the operator would (tests).
    void setMonth(int year, int month);

    controls::SpinEdit* SpinEdit1 = nullptr; // 年    份
    QComboBox* ComboBox1 = nullptr;          // 月    份, "   1" .. "   12"
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    // Shows the month in the picker's window.
    virtual void openMonth(int year, int month) = 0;
    void showEvent(QShowEvent* event) override;
};
