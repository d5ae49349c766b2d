/*
 * Edits one cash-flow item. The CodeDictionaryEditor base handles the code and name, and this
 * class adds a combo holding the two direction texts, tied to the fx field of the current row. A
 * new row starts as inflow. loadFields, fieldsChanged and storeFields read, compare and write fx,
 * trimming the stored text when reading it.
 */
#include "ledger/cashflow/xjllzd1.h"

#include "ledger/cashflow/cashflowitems.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFx = QStringLiteral("fx");
} // namespace

Txjllzd1::Txjllzd1(CodeDictionaryWindow* window)
    : CodeDictionaryEditor(window, QStringLiteral("项目代码："), QStringLiteral("项目名称："), 40) {
    setWindowTitle(QStringLiteral("代码修改"));
    BitBtnPrior->setToolTip(QStringLiteral("上一个项目"));
    BitBtnNext->setToolTip(QStringLiteral("下一个项目"));
    BitBtnSaveAdd->setToolTip(QStringLiteral("保存并增加同级项目"));
    auto* direction = new QHBoxLayout;
    direction->addWidget(new QLabel(QStringLiteral("余额方向："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({ledger::kInflowDirection, ledger::kOutflowDirection});
    direction->addWidget(ComboBox1);
    direction->addStretch();
    fieldsLayout()->addLayout(direction);
}

void Txjllzd1::insertRow() {
    CodeDictionaryEditor::insertRow();
    rows()->setValue(kFx, ledger::kInflowDirection);
}

void Txjllzd1::loadFields() {
    // A stored direction that matches neither entry gives index -1, leaving the combo blank. Its
    // empty text then differs from fx, so fieldsChanged reports a change.
    ComboBox1->setCurrentIndex(ComboBox1->findText(rows()->asString(kFx).trimmed()));
}

bool Txjllzd1::fieldsChanged() const {
    return ComboBox1->currentText() != rows()->asString(kFx).trimmed();
}

void Txjllzd1::storeFields() {
    rows()->setValue(kFx, ComboBox1->currentText());
}
