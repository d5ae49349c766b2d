#pragma once
// "选择期间": the book pattern's period dialog for a year and one of the 19
// period items of a run. 确定 hands them back in return_number and
// return_text; 取消, and closing it any other way, hand back 0 and "".

#include "ledger/books/bookpattern.h"

class Tbaobiao4 : public books::BookDialog {
    Q_OBJECT
public:
    explicit Tbaobiao4(QWidget* parent = nullptr);

    void FormShow() override;
    void OkClick();
    void CancelClick();

protected:
    bool build() override;
};
