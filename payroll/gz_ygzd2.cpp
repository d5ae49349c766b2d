/*
 * Shows one employee read-only in an employee card, looked up by the number in return_text each
 * time the dialog is shown. The department list behind the card comes from its own query, opened
 * once in the constructor. An unknown number clears the card.
 */
#include "payroll/gz_ygzd2.h"

#include "core/syspublic.h"
#include "payroll/employeecard.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QVBoxLayout>

Tgz_ygzd2::Tgz_ygzd2(db::Connection& connection, QWidget* parent) : ModalWindow(parent) {
    setWindowTitle(QStringLiteral("查询员工信息"));
    m_departments = new db::Query(&connection, this);
    m_departments->setSql(department_list_sql());
    ADOQuery1 = new db::Query(&connection, this);
    ADOQuery1->addSql(QStringLiteral("select  * "));
    ADOQuery1->addSql(QStringLiteral("from gz_ygzd "));
    ADOQuery1->addSql(QStringLiteral("where ygbh=:ygbh"));
    m_departments->open();
    card = new EmployeeCard(new db::DatasetModel(m_departments, this), this);
    card->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(card);
}

void Tgz_ygzd2::FormShow() {
    // Closed first so that reopening uses the new number.
    ADOQuery1->close();
    ADOQuery1->setParam(QStringLiteral("ygbh"), sys().return_text);
    ADOQuery1->open();
    if (ADOQuery1->isEmpty())
        card->clear();
    else
        card->load(*ADOQuery1);
}
