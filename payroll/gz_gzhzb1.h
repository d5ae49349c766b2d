#pragma once
// The month picker of 工资汇总表: opens the chosen month in Tgz_gzhzb.

#include "payroll/monthpicker.h"

namespace db {
class Connection;
}

class Tgz_gzhzb1 : public SalaryMonthPicker {
    Q_OBJECT
public:
    explicit Tgz_gzhzb1(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzhzb1(QWidget* parent = nullptr);

protected:
    void openMonth(int year, int month) override;

private:
    db::Connection& m_connection;
};
