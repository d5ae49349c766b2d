#pragma once
// The month picker of 打印工资条: opens the chosen month in Tgz_gzt.

#include "payroll/monthpicker.h"

namespace db {
class Connection;
}

class Tgz_gzt1 : public SalaryMonthPicker {
    Q_OBJECT
public:
    explicit Tgz_gzt1(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzt1(QWidget* parent = nullptr);

protected:
    void openMonth(int year, int month) override;

private:
    db::Connection& m_connection;
};
