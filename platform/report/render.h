#pragma once
// Output of prepared pages: drawing (preview and printer), PDF, printing
// through the platform's print dialog, and export to a spreadsheet file.

#include "layout.h"

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace report {

// Draws one page; the painter's units must be tenths of a mm.
void paintPage(QPainter& painter, const PreparedReport& report, int page);
// Draws the given pages (0-based, all when empty) on a printer or PDF device.
bool paintPages(QPrinter& printer, const PreparedReport& report, const QList<int>& pages = {});

bool writePdf(const PreparedReport& report, const QString& path, QString* error,
              const QString& title = QString());
// The print dialog of the platform through the dialog seam; where no printer
// is installed the report is saved as PDF to a file the user picks instead.
// Returns false when cancelled or failed (error set when failed).
bool printReport(const PreparedReport& report, QWidget* parent, QString* error,
                 const QString& title = QString());
// One sheet; cells placed from the objects' left and top edges, numbers as
// exact numbers, pictures as JPEG.
bool exportWorkbook(const PreparedReport& report, const QString& path, QString* error);

} // namespace report
