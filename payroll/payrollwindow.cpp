#include "payrollwindow.h"

#include "main.h"
#include "printservice.h"
#include "syspublic.h"

#include <QWidget>

void place_below_tool_area(QWidget* window) {
    if (!mainform)
        return;
    window->setGeometry(0, 50, mainform->width() - 8, mainform->height() - 58);
}

void print_payroll(db::Query* data, const QString& formKey, const QString& parameterName,
                   const QString& parameterValue) {
    SysPublic& s = sys();
    s.print_form_key = formKey;
    s.print_param_count = parameterName.isEmpty() ? 0 : 1;
    s.print_param_name[0] = parameterName;
    s.print_param_value[0] = parameterValue;
    print_dataset(data);
}
