#pragma once
// The month picker of the salary grid: opens the chosen month in Tgz_gzlr.

#include "payroll/monthpicker.h"

namespace db {
class Connection;
}

class Tgz_gzlr1 : public SalaryMonthPicker {
    Q_OBJECT
public:
    explicit Tgz_gzlr1(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzlr1(QWidget* parent = nullptr);

protected:
    void openMonth(int year, int month) override;

private:
    db::Connection& m_connection;
};
