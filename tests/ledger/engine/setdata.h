#pragma once
// An account set built from the real schema, with small writers for the
// chart, balance rows, department and project openings and voucher lines.

#include "platform/money/money.h"
#include "tests/core/fixture.h"

#include <QDate>
#include <QString>

#include <initializer_list>
#include <utility>

Money yuan(const char* text);

class SetData : public SetFixture {
public:
    SetData();

    void account(const QString& code, const QString& name, int jhd);
    // A balance row; `months` are (month, debit, credit) of posted lines.
    void balance(const QString& code, int year, const char* ncye,
                 std::initializer_list<std::tuple<int, const char*, const char*>> months = {});
    void setBalanceColumn(const QString& code, int year, const QString& column, const char* amount);

    struct LineSpec {
        int kjyf = 1;
        int pzbh = 1;
        int pzfl = 1;
        QDate rq{};
        QString itembm{};
        const char* jfje = "0";
        const char* dfje = "0";
        const char* wbjf = "0";
        int jzbz = 1;
        QString pzzy{};
        QString dfkm{};
        QString bmbm{};
        QString xmbm{};
        int fhbz = 1;
    };
    void line(int year, const LineSpec& line);
    void deptOpening(int year, const QString& code, const QString& dept, const char* amount);
    void projectOpening(int year, const QString& code, const QString& project, const char* amount);
};
