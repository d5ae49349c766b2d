/*
 * Edits one operator's name, password and seventeen rights in a modal dialog bound to the list's
 * current row. The check boxes mirror the query's bz1 to bz17 fields. 全选 and 全消 change those
 * fields through the list and read them back. 确定 writes the boxes into the fields and lets the
 * list confirm the row, and any other close discards the row's changes.
 */
#include "core/czyxx1.h"

#include "core/buttons.h"
#include "core/errorbox.h"
#include "core/login2.h"
#include "core/operators.h"
#include "core/schema/schema.h"
#include "core/syspublic.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Captions in flag order: entry i labels field bz(i+1).
const char* const kRightCaptions[] = {
    "会计凭证录入、修改", "会计凭证、帐本查询", "凭证审核、重排凭证号",
    "凭证登帐、月末结转", "科目汇总、试算平衡", "部门、项目辅助核算",
    "工资录入、修改",     "工资信息查询",       "固资录入、修改",
    "月末计提折旧",       "固资查询",           "现金流量",
    "帐务基础资料",       "帐套备份、恢复",     "操作员授权",
    "管理上机日志",       "会计报表",
};

// Field name of right n, counted from 1: flagName(3) is 'bz3'.
QString flagName(int n) {
    return QStringLiteral("bz%1").arg(n);
}

} // namespace

Tczyxx1::Tczyxx1(OperatorList* list, QWidget* parent)
    : QDialog(parent), m_list(list), m_mode(sys().open_mode) {
    setObjectName(QStringLiteral("czyxx1"));
    setWindowTitle(QStringLiteral("修改及授权"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->setMaxLength(schema::kOperatorNameWidth);
    m_name->setText(list->query().asString(QStringLiteral("name")));
    // The stored password is never shown: the box starts empty and is only
    // open when a new operator is added.
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setEnabled(m_mode == 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员姓名："), m_name);
    form->addRow(QStringLiteral("密码："), m_password);

    auto* grid = new QGridLayout;
    for (int i = 0; i < OperatorList::kRightBoxes; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kRightCaptions[i]), this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        m_boxes[i] = box;
        // Two columns: box i goes to row i / 2, column i % 2, so box 17 (index 16) stands alone on
        // row 8.
        grid->addWidget(box, i / 2, i % 2);
    }
    showRights();

    auto* buttons = new QHBoxLayout;
    connect(add_button(this, buttons, "BitBtn3", "全选"), &QPushButton::clicked, this,
            &Tczyxx1::selectAllClick);
    connect(add_button(this, buttons, "BitBtn4", "全消"), &QPushButton::clicked, this,
            &Tczyxx1::clearAllClick);
    QPushButton* ok = nullptr;
    buttons->addLayout(ok_cancel_row(this, &ok));
    connect(ok, &QPushButton::clicked, this, &Tczyxx1::okClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// The boxes only reflect the fields; right_granted decides which stored value counts as granted.
void Tczyxx1::showRights() {
    for (int i = 0; i < OperatorList::kRightBoxes; ++i)
        m_boxes[i]->setChecked(right_granted(m_list->query().value(flagName(i + 1))));
}

void Tczyxx1::selectAllClick() {
    m_list->setAllRights(true);
    showRights();
}

void Tczyxx1::clearAllClick() {
    m_list->setAllRights(false);
    showRights();
}

// The fields are written before confirm so that it sees the chosen rights. On a refusal the dialog
// stays open, with the name focused and the row still in insert or edit.
void Tczyxx1::okClick() {
    try {
        for (int i = 0; i < OperatorList::kRightBoxes; ++i)
            m_list->query().setValue(flagName(i + 1), m_boxes[i]->isChecked() ? 1 : 0);
        if (const QString refusal = m_list->confirm(m_name->text(), m_password->text(), m_mode == 1);
            !refusal.isEmpty()) {
            show_info(refusal);
            m_name->setFocus();
            return;
        }
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return;
    }
    // Reached only when confirm returned no refusal.
    accept();
}

void Tczyxx1::done(int result) {
    // Whatever closes the dialog without 确定 takes its changes back.
    if (result != QDialog::Accepted)
        m_list->discard();
    QDialog::done(result);
}
