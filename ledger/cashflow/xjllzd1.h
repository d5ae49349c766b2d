#pragma once
// The cash-flow item dialog "代码修改": the code as the parent's part and the
// item's own two characters, the name and the direction, 流入 for a new item.

#include "ledger/base/codedictionarywindow.h"

class QComboBox;

class Txjllzd1 : public CodeDictionaryEditor {
    Q_OBJECT
public:
    explicit Txjllzd1(CodeDictionaryWindow* window);

    QComboBox* ComboBox1 = nullptr; // 余额方向：

protected:
    void insertRow() override;
    void loadFields() override;
    bool fieldsChanged() const override;
    void storeFields() override;
};
