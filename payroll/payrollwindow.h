#pragma once
// What the payroll windows share: where the large ones stand, and the
// print request they hand to the print service.

#include <QString>

class QWidget;
namespace db {
class Query;
}

// At the left edge, 50 pixels below the top, as wide as the main window
// less 8 and as high as it less 58 pixels (nothing without a main window).
void place_below_tool_area(QWidget* window);

// Prints `data` with the templates of `formKey`; one named parameter when
// `parameterName` is given.
void print_payroll(db::Query* data, const QString& formKey, const QString& parameterName = {},
                   const QString& parameterValue = {});
