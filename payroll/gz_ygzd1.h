#pragma once
// The edit dialog "员工信息" of the employee list: its editors work on the
// current row of the list's cached set; 确定 saves a new or changed
// employee and closes, 增加 saves and starts the next one, 取消 and every
// other way of closing drop what was not saved.

#include "ledger/base/modalwindow.h"

#include <QString>

class EmployeeCard;
class QAbstractItemModel;
class QPushButton;
namespace db {
class Connection;
class Query;
} // namespace db

class Tgz_ygzd1 : public ModalWindow {
    Q_OBJECT
public:
    Tgz_ygzd1(db::Connection& connection, db::Query& list, QAbstractItemModel* departments,
              QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    // The checks and the save; true when saved.
    bool savedata();
    // The proposal of a new employee's number.
    void append_init();

    void BitBtn1Click(); // 确定
    void BitBtn2Click(); // 取消
    void Button1Click(); // 增加

    int mode() const { return m_mode; } // 1 add, 2 change
    QString formerNumber() const { return m_former; }

    EmployeeCard* card = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    // The current row is new or an editor changed it.
    bool pending() const;

    db::Connection& m_connection;
    db::Query& m_list;
    int m_mode = 1;
    QString m_former;
};
