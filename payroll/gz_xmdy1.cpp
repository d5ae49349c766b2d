/*
 * Edits one row of the item list's query in place; that row is the current one when the dialog
 * shows. FormShow takes the mode from sys().open_mode (1 appends, any other value edits), loads
 * the row into the controls and, for a new row, fills in the defaults. Changes the user makes set
 * m_modified. 确定 and 保存并增加 call savedata when anything is pending; it checks the name and kind,
 * stores the controls into the row and hands the query to save_items. 取消 and closing the dialog
 * drop the cached changes. The formula changes only through Tgz_xmdy2, using the shared
 * return_text and return_number.
 */
#include "payroll/gz_xmdy1.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "payroll/gz_xmdy2.h"
#include "payroll/salaryitems.h"
#include "platform/db/query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace payroll;

Tgz_xmdy1::Tgz_xmdy1(db::Connection& connection, db::Query& list, QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_list(list) {
    setWindowTitle(QStringLiteral("项目编辑"));
    xmmc = new QLineEdit(this);
    xmmc->setMaxLength(20);
    zjbz = new QComboBox(this);
    zjbz->addItems({kAddition, kDeduction});
    sybz = new QCheckBox(QStringLiteral("正在使用"), this);
    exp = new QLineEdit(this);
    // Read-only, because the formula is set only through 编辑公式, which also sets m_modified.
    exp->setReadOnly(true);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    Button1 = new QPushButton(QStringLiteral("保存并增加"), this);
    Button2 = new QPushButton(QStringLiteral("编辑公式"), this);
    for (QPushButton* b : {BitBtn2, Button1, Button2})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("项目名称："), xmmc);
    form->addRow(QStringLiteral("增减类别："), zjbz);
    form->addRow(QString(), sybz);
    auto* formula = new QHBoxLayout;
    formula->addWidget(exp, 1);
    formula->addWidget(Button2);
    form->addRow(QStringLiteral("公式："), formula);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, 180);

    // m_loading keeps changes made by load(), such as setChecked firing toggled, from counting as
    // user edits.
    const auto changed = [this] {
        if (!m_loading)
            m_modified = true;
    };
    connect(xmmc, &QLineEdit::textEdited, this, changed);
    connect(zjbz, &QComboBox::activated, this, changed);
    connect(sybz, &QCheckBox::toggled, this, changed);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgz_xmdy1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgz_xmdy1::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &Tgz_xmdy1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgz_xmdy1::Button2Click);
}

void Tgz_xmdy1::setNameEditable(bool editable) {
    for (QWidget* w : std::initializer_list<QWidget*>{xmmc, zjbz, sybz})
        w->setEnabled(editable);
}

// A kind that matches neither kAddition nor kDeduction gives index -1, which leaves the combo with
// no selection.
void Tgz_xmdy1::load() {
    m_loading = true;
    xmmc->setText(m_list.asString(QStringLiteral("xmmc")));
    zjbz->setCurrentIndex(
        int(QStringList{kAddition, kDeduction}.indexOf(m_list.asString(QStringLiteral("zjbz")))));
    sybz->setChecked(m_list.asInt(QStringLiteral("sybz")) == 1);
    exp->setText(m_list.asString(QStringLiteral("exp")));
    m_loading = false;
    m_modified = false;
}

// Only the name, kind and flag are written here; the formula is set on the row directly in
// Button2Click. With no kind selected, zjbz is written as null.
void Tgz_xmdy1::store() {
    m_list.setValue(QStringLiteral("xmmc"), xmmc->text().trimmed());
    m_list.setValue(QStringLiteral("zjbz"),
                    zjbz->currentIndex() < 0 ? QVariant() : QVariant(zjbz->currentText()));
    m_list.setValue(QStringLiteral("sybz"), sybz->isChecked() ? 1 : 0);
}

void Tgz_xmdy1::FormShow() {
    // Any open_mode other than 1 means editing, so a stale value from another window gives edit
    // mode.
    m_mode = sys().open_mode == 1 ? 1 : 2;
    load();
    if (m_mode == 1)
        append_init();
    else
        m_former = m_list.asString(QStringLiteral("xmmc"));
    if (xmmc->isEnabled())
        xmmc->setFocus();
}

void Tgz_xmdy1::FormClose() {
    if (m_list.isOpen())
        m_list.cancelUpdates();
}

// Writes the defaults into the appended row: a new id and field number from the database, in use,
// and no formula. It then loads them back so the controls show them.
void Tgz_xmdy1::append_init() {
    setNameEditable(true);
    m_list.setValue(QStringLiteral("id"), next_item_id(m_connection));
    m_list.setValue(QStringLiteral("sybz"), 1);
    m_list.setValue(QStringLiteral("exp"), QVariant());
    m_list.setValue(QStringLiteral("field_id"), next_field_id(m_connection));
    load();
    xmmc->setFocus();
}

// True when the user changed a control or the row is still being inserted, edited or is new in the
// cache. 确定 on an untouched existing row therefore closes without saving.
bool Tgz_xmdy1::pending() const {
    return m_modified || m_list.state() == db::EditState::Insert || m_list.state() == db::EditState::Edit ||
           m_list.rowState() == db::RowState::New;
}

// The name and kind are checked and stored only when those controls are enabled. A locked item
// therefore saves just its formula, and checkName tells save_items whether the name needs
// checking. After a success m_former takes the saved name, so a later save in the same dialog
// compares against that name.
bool Tgz_xmdy1::savedata() {
    const bool checkName = xmmc->isEnabled();
    if (checkName) {
        const QString refusal =
            item_name_refusal(m_connection, xmmc->text(), m_mode == 1 ? QString() : m_former);
        if (!refusal.isEmpty()) {
            show_info(refusal);
            xmmc->setFocus();
            return false;
        }
        if (zjbz->currentText().trimmed().isEmpty()) {
            show_info(item_text::noKind);
            zjbz->setFocus();
            return false;
        }
        store();
    }
    QString refused;
    try {
        refused = save_items(m_connection, m_list, m_mode == 1, checkName, m_former);
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return false;
    }
    if (!refused.isEmpty()) {
        show_info(refused);
        xmmc->setFocus();
        return false;
    }
    m_modified = false;
    m_former = m_list.asString(QStringLiteral("xmmc"));
    return true;
}

void Tgz_xmdy1::BitBtn1Click() {
    if (pending() && !savedata())
        return;
    accept();
}

void Tgz_xmdy1::BitBtn2Click() {
    // Drops every cached change on the list query, including a row appended for 增加 and not yet
    // saved.
    m_list.cancelUpdates();
    reject();
}

// Saves when something is pending, then starts a new item in the same dialog; mode 1 and an empty
// m_former make the next save a new-item save.
void Tgz_xmdy1::Button1Click() {
    if (pending() && !savedata())
        return;
    m_mode = 1;
    m_former.clear();
    m_list.append();
    append_init();
}

// Follows Tgz_xmdy2's protocol: the current formula goes in return_text and 0 in return_number;
// afterwards a 1 means accepted. An empty result is stored as null.
void Tgz_xmdy1::Button2Click() {
    SysPublic& s = sys();
    s.return_text = m_list.asString(QStringLiteral("exp"));
    s.return_number = 0;
    Tgz_xmdy2 editor(m_connection, this);
    editor.setOwnItem(xmmc->text());
    editor.showModal();
    if (s.return_number == 1) {
        m_list.setValue(QStringLiteral("exp"),
                        s.return_text.isEmpty() ? QVariant() : QVariant(s.return_text));
        exp->setText(s.return_text);
        m_modified = true;
    }
}
