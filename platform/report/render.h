#pragma once
// Output of prepared pages: drawing (preview and printer), PDF, printing
// through the platform's print dialog, and export to a spreadsheet file.

#include "platform/report/layout.h"

#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace report {

// Draws one page; the painter's units must be tenths of a mm.
void paintPage(QPainter& painter, const PreparedPage& page);
void paintPage(QPainter& painter, const PreparedReport& report, int page);
// Draws the given pages (0-based, all when empty) on a printer or PDF device,
// each as soon as it is laid out.
bool paintPages(QPrinter& printer, PagedReport& report, const QList<int>& pages = {});

// Writes page by page: a page is in the file as soon as it is laid out.
// `written` (when given) hears of every page; when it answers false the
// writing stops there, and the file holds the pages written so far.
bool writePdf(PagedReport& report, const QString& path, QString* error, const QString& title = QString(),
              const std::function<bool(int pages)>& written = {});
bool writePdf(const PreparedReport& report, const QString& path, QString* error,
              const QString& title = QString());
// The print dialog of the platform through the dialog seam; where no printer
// is installed the report is saved as PDF to a file the user picks instead.
// Returns false when cancelled or failed (error set when failed).
bool printReport(PagedReport& report, QWidget* parent, QString* error, const QString& title = QString());
// One sheet; cells placed from the objects' left and top edges, numbers as
// exact numbers, pictures as JPEG.
bool exportWorkbook(PagedReport& report, const QString& path, QString* error);
bool exportWorkbook(const PreparedReport& report, const QString& path, QString* error);

} // namespace report
