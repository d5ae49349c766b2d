#pragma once
// The department dialog "部门修改": the code as the parent's part and the
// department's own two characters, and the name.

#include "ledger/base/codedictionarywindow.h"

class Tbmzdnew1 : public CodeDictionaryEditor {
    Q_OBJECT
public:
    explicit Tbmzdnew1(CodeDictionaryWindow* window);
};
