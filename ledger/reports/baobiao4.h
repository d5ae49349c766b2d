#pragma once
// "选择期间": the year and one of the 19 period items of a run. 确定 hands
// them back in return_number and return_text; 取消 hands back 0 and "".

#include "modalwindow.h"

class QComboBox;
class QSpinBox;

class Tbaobiao4 : public ModalWindow {
    Q_OBJECT
public:
    explicit Tbaobiao4(QWidget* parent = nullptr);

    void FormShow() override;
    void OkClick();
    void CancelClick();

    QSpinBox* yearEdit = nullptr;
    QComboBox* periodBox = nullptr;
};
