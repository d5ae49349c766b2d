#pragma once
// The read-only employee card "查询员工信息": the employee whose number is in
// return_text, on the page of the edit dialog with every editor read-only.
// It has no buttons and is closed with its close box.

#include "ledger/base/modalwindow.h"

class EmployeeCard;
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

class Tgz_ygzd2 : public ModalWindow {
    Q_OBJECT
public:
    explicit Tgz_ygzd2(db::Connection& connection, QWidget* parent = nullptr);

    void FormShow() override;

    EmployeeCard* card = nullptr;
    db::Query* ADOQuery1 = nullptr;

private:
    db::Query* m_departments;
};
