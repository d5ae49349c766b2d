/*
 * Edits the current row of the list query it is given, with an employee card as its editors.
 * FormShow loads that row into the card and, in add mode, proposes a number. savedata checks the
 * input with employee_refusal, writes the card into the row and saves it with save_employee. Both
 * calls get m_mode (1 add, 2 change) and m_former, the number the row had when it was last loaded
 * or saved. FormClose and 取消 cancel the list's unsaved updates.
 */
#include "payroll/gz_ygzd1.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "payroll/employeecard.h"
#include "payroll/employees.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace payroll;

Tgz_ygzd1::Tgz_ygzd1(db::Connection& connection, db::Query& list, QAbstractItemModel* departments,
                     QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_list(list) {
    setWindowTitle(QStringLiteral("员工信息"));
    card = new EmployeeCard(departments, this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    Button1 = new QPushButton(QStringLiteral("增加"), this);
    Button1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(card);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgz_ygzd1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgz_ygzd1::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &Tgz_ygzd1::Button1Click);
}

void Tgz_ygzd1::FormShow() {
    // An open_mode of 1 from the caller means add; any other value is treated as change.
    m_mode = sys().open_mode == 1 ? 1 : 2;
    card->load(m_list);
    if (m_mode == 1) {
        append_init();
    } else {
        m_former = m_list.asString(QStringLiteral("ygbh"));
        card->ygbh->setFocus();
    }
}

void Tgz_ygzd1::FormClose() {
    // Whatever was not saved is dropped, an added row included.
    if (m_list.isOpen())
        m_list.cancelUpdates();
}

void Tgz_ygzd1::append_init() {
    const QString proposal = propose_employee_number(m_connection);
    // An empty proposal leaves the number for the operator to type.
    if (!proposal.isEmpty()) {
        m_list.setValue(QStringLiteral("ygbh"), proposal);
        card->ygbh->setText(proposal);
    }
    card->ygbh->setFocus();
}

bool Tgz_ygzd1::pending() const {
    // A row that was appended but not posted (Insert), or posted but never saved (New), is pending
    // even when no editor was touched.
    return m_list.state() == db::EditState::Insert || m_list.rowState() == db::RowState::New ||
           card->modified();
}

bool Tgz_ygzd1::savedata() {
    // Shows the refusal, moves focus to the editor it names, and yields the false that savedata
    // returns.
    const auto refuse = [this](const EmployeeRefusal& r) {
        show_info(r.text);
        switch (r.focus) {
        case EmployeeField::Number:
            card->ygbh->setFocus();
            break;
        case EmployeeField::Name:
            card->name->setFocus();
            break;
        case EmployeeField::Department:
            card->bmbm->setFocus();
            break;
        case EmployeeField::None:
            break;
        }
        return false;
    };
    const EmployeeRefusal checked = employee_refusal(m_connection, m_mode == 1, m_former, card->ygbh->text(),
                                                     card->name->text(), card->departmentName());
    // The checks run before the card is written into the row, so a refused entry leaves the row
    // untouched.
    if (!checked.isEmpty())
        return refuse(checked);
    card->store(m_list);
    EmployeeRefusal saved;
    try {
        saved = save_employee(m_connection, m_list, m_mode == 1, m_former);
    } catch (const db::Error& e) {
        // Rolled back; the dialog keeps its values and the list its changes.
        // Another desktop's change of the employee since the list was read
        // is said, so the operator knows why nothing was saved.
        if (e.rowChanged())
            show_db_error(e, this);
        return false;
    }
    if (!saved.isEmpty())
        return refuse(saved);
    card->setModified(false);
    // After a save the stored number becomes the former number, so a later save compares against
    // it.
    m_former = m_list.asString(QStringLiteral("ygbh"));
    card->ygbh->setText(m_former);
    return true;
}

void Tgz_ygzd1::BitBtn1Click() {
    // When nothing is pending the dialog closes without saving; a failed save keeps it open.
    if (pending() && !savedata())
        return;
    accept();
}

void Tgz_ygzd1::BitBtn2Click() {
    m_list.cancelUpdates();
    reject();
}

void Tgz_ygzd1::Button1Click() {
    if (pending() && !savedata())
        return;
    m_mode = 1;
    m_former.clear();
    // The card is reloaded from the newly appended row before a number is proposed for it.
    m_list.append();
    card->load(m_list);
    append_init();
}
