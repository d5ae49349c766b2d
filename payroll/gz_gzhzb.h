#pragma once
// The department summary: a row per department at every level and a 合计 row.

#include "payroll/salarysheet.h"

class Tgz_gzhzb : public SalarySheet {
    Q_OBJECT
public:
    explicit Tgz_gzhzb(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzhzb(QWidget* parent = nullptr);
};
