#pragma once
// The payment sheet: a row per employee of the month and a 合计 row over the rows shown.

#include "payroll/salarysheet.h"

class Tgz_gzffb : public SalarySheet {
    Q_OBJECT
public:
    explicit Tgz_gzffb(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzffb(QWidget* parent = nullptr);
};
