#pragma once
// The month picker of 工资发放表: opens the chosen month in Tgz_gzffb.

#include "payroll/monthpicker.h"

namespace db {
class Connection;
}

class Tgz_gzffb1 : public SalaryMonthPicker {
    Q_OBJECT
public:
    explicit Tgz_gzffb1(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzffb1(QWidget* parent = nullptr);

protected:
    void openMonth(int year, int month) override;

private:
    db::Connection& m_connection;
};
