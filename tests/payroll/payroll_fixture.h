#pragma once
// A real account set for the payroll tests: departments, employees, salary
// items and salary rows put in directly, and the month's amounts read back.

#include "tests/ledger/base/base_fixture.h"

#include <QStringList>
#include <QTest>

class PayrollSet : public BaseSet {
public:
    // Departments as "code name" pairs.
    void departments(const QStringList& codesAndNames) {
        for (int i = 0; i + 1 < codesAndNames.size(); i += 2)
            conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, ?, ?)"),
                        {codesAndNames[i], codesAndNames[i + 1]});
    }
    void employee(const QString& number, const QString& name, const QString& department, int inService = 1,
                  const QString& education = {}) {
        conn().exec(
            QStringLiteral("insert into gz_ygzd (ygbh, name, bmbm, zz, sl) values (?, ?, ?, ?, ?)"),
            {number, name, department, inService, education.isEmpty() ? QVariant() : QVariant(education)});
    }
    // The reserved items, then the others as "name kind formula" triples
    // (fields 4, 5, ...).
    void items(const QStringList& nameKindFormula) {
        conn().exec(QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz) values "
                                   "(1, '应发合计', 1, 1), (2, '应扣合计', 2, 1), (3, '实发合计', 3, 1)"));
        for (int i = 0; i + 2 < nameKindFormula.size(); i += 3) {
            const int n = 4 + i / 3;
            conn().exec(
                QStringLiteral(
                    "insert into gz_xm (id, xmmc, field_id, sybz, zjbz, exp) values (?, ?, ?, 1, ?, ?)"),
                {n, nameKindFormula[i], n, nameKindFormula[i + 1],
                 nameKindFormula[i + 2].isEmpty() ? QVariant() : QVariant(nameKindFormula[i + 2])});
        }
    }
    // A salary row with amounts by field ("4=1000", "5=" for an empty one).
    void salary(int year, int month, const QString& number, const QString& department,
                const QStringList& amounts = {}) {
        QStringList columns{QStringLiteral("nian"), QStringLiteral("yue"), QStringLiteral("ygbh"),
                            QStringLiteral("bmbm")};
        QVariantList values{year, month, number, department};
        for (const QString& a : amounts) {
            const QStringList kv = a.split(QLatin1Char('='));
            columns << QStringLiteral("je") + kv[0];
            values << (kv[1].isEmpty() ? QVariant(QMetaType::fromType<qlonglong>())
                                       : QVariant::fromValue(*Money::parse(kv[1])));
        }
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        conn().exec(
            QStringLiteral("insert into gz_data (%1) values (%2)").arg(columns.join(u','), marks.join(u',')),
            values);
    }
    // The amount of je<field> of an employee's row as text ("1012.00"),
    // "null" when empty, "none" when there is no row.
    QString amount(int year, int month, const QString& number, int field) {
        const QStringList v = testengine::column(
            conn(),
            QStringLiteral("select coalesce(cast(je%1 as varchar(30)), 'null') from gz_data "
                           "where nian = ? and yue = ? and ygbh = ?")
                .arg(field),
            {year, month, number});
        if (v.isEmpty())
            return QStringLiteral("none");
        return v.first() == QLatin1String("null") ? v.first()
                                                  : Money::fromCents(v.first().toLongLong()).toString();
    }
    // The numbers of the month's rows in order.
    QStringList rowsOf(int year, int month) {
        return testengine::column(
            conn(), QStringLiteral("select ygbh from gz_data where nian = ? and yue = ? order by ygbh"),
            {year, month});
    }
};
