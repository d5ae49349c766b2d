#include "payroll/payrollwindow.h"

#include "core/main.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/prefixrange.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace {

QColor entryColour() {
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

} // namespace

void add_leading_column(controls::DBGrid* grid, const QString& field, const QString& caption, int width,
                        bool coloured) {
    controls::Column c = controls::textColumn(field, caption, width).editable(false);
    if (coloured)
        c.shaded(entryColour());
    grid->addColumn(c);
}

void add_salary_columns(controls::DBGrid* grid, const QList<payroll::SalaryColumn>& columns, bool entry) {
    for (const payroll::SalaryColumn& s : columns) {
        // Each item reads column je<field>; field 7, for example, gives je7. In entry mode only
        // items without a formula are editable, and items with a formula are shaded.
        controls::Column c = controls::amountColumn(QStringLiteral("je%1").arg(s.field), s.caption, 55)
                                 .editable(entry && !s.hasFormula);
        if (entry && s.hasFormula)
            c.shaded(entryColour());
        grid->addColumn(c);
    }
}

void fill_department_filter(QComboBox* filter, db::Connection& connection) {
    filter->clear();
    filter->addItem(QStringLiteral("全部部门"));
    db::Query q(&connection);
    q.setSql(department_list_sql());
    q.open();
    for (q.first(); !q.eof(); q.next())
        filter->addItem(q.asString(QStringLiteral("bmbm")) + QLatin1Char('-') +
                        q.asString(QStringLiteral("bmmc")));
    // No entry is selected at first; department_filter_code reads an empty entry as every
    // department.
    filter->setCurrentIndex(-1);
}

QString department_filter_code(const QString& entry) {
    if (entry.isEmpty() || entry == QStringLiteral("全部部门"))
        return QString();
    // The code is the text before the first '-': "0102-Sales" gives "0102".
    return entry.section(QLatin1Char('-'), 0, 0);
}

void set_department_filter(db::Query* month, const QString& code) {
    if (code.isEmpty()) {
        month->setSqlLine(2, QStringLiteral(" and 1=1  "));
        return;
    }
    // The department and its sub-departments.
    const db::PrefixRange under(code);
    month->setSqlLine(2, QStringLiteral(" and ") +
                             under.condition(QStringLiteral("bmbm"), QStringLiteral("prefix")) +
                             QLatin1Char(' '));
    under.bind(*month, QStringLiteral("prefix"));
}
