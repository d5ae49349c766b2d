/*
 * Department edit dialog: the shared code-dictionary editor with department labels, 40 passed on
 * to it, and department tooltips on its buttons.
 */
#include "ledger/base/bmzdnew1.h"

#include <QPushButton>

Tbmzdnew1::Tbmzdnew1(CodeDictionaryWindow* window)
    : CodeDictionaryEditor(window, QStringLiteral("部门编码："), QStringLiteral("部门名称："), 40) {
    setWindowTitle(QStringLiteral("部门修改"));
    BitBtnPrior->setToolTip(QStringLiteral("上一个部门"));
    BitBtnNext->setToolTip(QStringLiteral("下一个部门"));
    BitBtnSaveAdd->setToolTip(QStringLiteral("保存并增加同级部门"));
}
