#pragma once
// The pay slips: a row per employee of the month, by department and number.

#include "payroll/salarysheet.h"

class Tgz_gzt : public SalarySheet {
    Q_OBJECT
public:
    explicit Tgz_gzt(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzt(QWidget* parent = nullptr);
};
