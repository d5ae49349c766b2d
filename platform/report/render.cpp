/*
 * Draws prepared pages and sends them to a printer, a PDF file or a spreadsheet workbook.
 * paintItem draws one item in tenths of a mm, and paintPage wraps a page's items in save/restore.
 * paintPages and writePdf set the device's page layout from the report and map tenths of a mm onto
 * the device. They also gather each page's text in a ShownText, which mendPdfTextLayer applies to
 * the PDF once the painter has ended. exportWorkbook walks the pages three times: to gather edges,
 * to choose which edges become columns, and to fill the cells.
 */
#include "platform/report/render.h"

#include "platform/dialogs/dialogs.h"
#include "platform/jpeg/jpeg.h"
#include "platform/money/displayformat.h"
#include "platform/report/pdftext.h"
#include "platform/workbook/workbook.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <set>

namespace report {

namespace {

// In landscape, width and height are swapped for the page size and the orientation is set to
// landscape. Tenths of a mm become mm, so 2970 gives 297 mm, and zero margins put the origin at
// the paper's corner.
QPageLayout pageLayoutOf(PagedReport& r) {
    const int w = r.landscape() ? r.pageHeight() : r.pageWidth();
    const int h = r.landscape() ? r.pageWidth() : r.pageHeight();
    const QPageSize size(QSizeF(w / 10.0, h / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, r.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintItem(QPainter& p, const PreparedItem& pi) {
    const Item& i = pi.item;
    const QRect r = i.rect;
    // The pen is at least one unit wide. Flat caps keep lines from reaching past their end points.
    QPen pen(i.lineColor, qMax(1, i.lineWidth));
    pen.setCapStyle(Qt::FlatCap);
    switch (i.type) {
    case ItemType::Line:
        p.setPen(pen);
        // A line runs along the longer side of its box.
        if (r.width() >= r.height())
            p.drawLine(r.left(), r.top() + r.height() / 2, r.right(), r.top() + r.height() / 2);
        else
            p.drawLine(r.left() + r.width() / 2, r.top(), r.left() + r.width() / 2, r.bottom());
        return;
    case ItemType::Rect:
        // A zero line width draws no outline and an invalid fill draws no fill. The brush is reset
        // afterwards so later items do not inherit it.
        p.setPen(i.lineWidth > 0 ? pen : QPen(Qt::NoPen));
        p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        return;
    case ItemType::Picture:
        if (!pi.image.isNull()) {
            QRect target = r;
            // With keepAspect, a 200×100 image in a 100×100 box scales to 100×50 and is centred 25
            // units down.
            if (i.keepAspect) {
                QSize s = pi.image.size();
                s.scale(r.size(), Qt::KeepAspectRatio);
                target = QRect(
                    QPoint(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2), s);
            }
            p.drawImage(target, pi.image);
        }
        break;
    case ItemType::Text:
        // The fill is painted under the text, and the text is inset by kTextPadding on every side.
        if (i.fill.isValid())
            p.fillRect(r, i.fill);
        p.setFont(itemFont(i));
        p.setPen(i.color);
        p.drawText(r.adjusted(kTextPadding, kTextPadding, -kTextPadding, -kTextPadding), textFlags(i),
                   i.text);
        break;
    }
    // Frames are drawn over the content. The right and bottom edges are shifted by one because
    // QRect::right() is left + width − 1: a box at x 0, width 100 has right() 99, and its frame
    // line lands on 100.
    if (i.frame && i.lineWidth > 0) {
        p.setPen(pen);
        if (i.frame & FrameLeft)
            p.drawLine(r.topLeft(), r.bottomLeft() + QPoint(0, 1));
        if (i.frame & FrameTop)
            p.drawLine(r.topLeft(), r.topRight() + QPoint(1, 0));
        if (i.frame & FrameRight)
            p.drawLine(r.topRight() + QPoint(1, 0), r.bottomRight() + QPoint(1, 1));
        if (i.frame & FrameBottom)
            p.drawLine(r.bottomLeft() + QPoint(0, 1), r.bottomRight() + QPoint(1, 1));
    }
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// The characters a page shows, for the text layer of its PDF.
void addShown(ShownText& shown, const PreparedPage& page) {
    // Only text items count, each in the font it is drawn with.
    for (const PreparedItem& i : page.items)
        if (i.item.type == ItemType::Text)
            shown.add(itemFont(i.item), i.item.text);
}

} // namespace

void paintPage(QPainter& painter, const PreparedPage& page) {
    // save/restore keeps the render hints from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PreparedItem& item : page.items)
        paintItem(painter, item);
    painter.restore();
}

void paintPage(QPainter& painter, const PreparedReport& report, int page) {
    // A page number out of range draws nothing.
    if (page >= 0 && page < report.pages.size())
        paintPage(painter, report.pages[page]);
}

bool paintPages(QPrinter& printer, PagedReport& report, const QList<int>& pages) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Printer dots per tenth of a mm; at 1200 dpi this is 1200 / 254 ≈ 4.72.
    const qreal scale = printer.resolution() / 254.0;
    bool first = true;
    bool ok = true;
    ShownText shown;
    auto paint = [&](const PreparedPage& page) {
        // newPage runs before every page except the first. If it fails, ok becomes false and
        // painting stops.
        if (!first && !printer.newPage())
            return ok = false;
        first = false;
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, page);
        painter.restore();
        addShown(shown, page);
        return true;
    };
    // An empty list means every page, and paint's result goes back to forEachPage. In a list,
    // numbers the report cannot give are skipped.
    if (pages.isEmpty()) {
        report.forEachPage([&](int, const PreparedPage& page) { return paint(page); });
    } else {
        for (int n : pages)
            if (const PreparedPage* page = report.page(n); page && !paint(*page))
                break;
    }
    // The painter must end first, since the file is complete only then and can be mended.
    if (!painter.end() || !ok)
        return false;
    // Printed to a PDF file: its text layer reads as the pages show.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return mendPdfTextLayer(printer.outputFileName(), shown, nullptr);
    return true;
}

bool writePdf(PagedReport& report, const QString& path, QString* error, const QString& title,
              const std::function<bool(int)>& written) {
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Kestrel"));
    // 254 dots per inch: one device unit is a tenth of a mm, the prepared pages' own unit.
    writer.setResolution(254);
    writer.setPageLayout(pageLayoutOf(report));
    QPainter painter;
    if (!painter.begin(&writer)) {
        setError(error, QStringLiteral("不能写入文件 ") + path);
        return false;
    }
    ShownText shown;
    // newPage runs between pages. written receives the number of pages done so far, 1 after the
    // first.
    report.forEachPage([&](int n, const PreparedPage& page) {
        if (n > 0)
            writer.newPage();
        paintPage(painter, page);
        addShown(shown, page);
        return !written || written(n + 1);
    });
    if (!painter.end()) {
        setError(error, QStringLiteral("不能写入文件 ") + path);
        return false;
    }
    // Runs after end() so that it works on the finished file.
    return mendPdfTextLayer(path, shown, error);
}

bool writePdf(const PreparedReport& report, const QString& path, QString* error, const QString& title) {
    PagedReport paged(report);
    return writePdf(paged, path, error, title);
}

bool printReport(PagedReport& report, QWidget* parent, QString* error, const QString& title) {
    // With no printer installed, printing becomes saving a PDF. A cancelled file dialog returns
    // false and leaves error unset.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString path =
            dialogs::saveFileName(parent, QStringLiteral("保存为PDF文件"), QString(),
                                  QStringLiteral("PDF文件(*.pdf)|*.pdf"), QStringLiteral("pdf"));
        if (path.isEmpty())
            return false;
        return writePdf(report, path, error, title);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(pageLayoutOf(report));
    QPrintDialog dialog(&printer, parent);
    // A report still being laid out may run to any number of pages.
    dialog.setMinMax(1, report.isComplete() ? report.pagesKnown() : 999999);
    if (dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    QList<int> pages;
    // The dialog's page numbers are 1-based: a range of 2–4 gives indexes 1, 2, 3. "All pages"
    // leaves the list empty, so paintPages paints them all.
    if (printer.printRange() == QPrinter::PageRange)
        for (int p = printer.fromPage(); p <= printer.toPage(); ++p)
            pages << p - 1;
    if (!paintPages(printer, report, pages)) {
        setError(error, QStringLiteral("打印失败"));
        return false;
    }
    return true;
}

namespace {

// Edges closer than this (tenths of a mm) are one edge of the sheet's grid.
constexpr int kSameEdge = 10;

// Sorted edges, each standing for those up to kSameEdge after it.
QList<int> clustered(const std::set<int>& edges) {
    // Each edge is compared with the last edge kept, not with its neighbour. {100, 105, 112, 130}
    // gives {100, 112, 130}: 105 is within 10 of 100, while 112 is 12 past it.
    QList<int> out;
    for (const int e : edges)
        if (out.isEmpty() || e - out.last() > kSameEdge)
            out << e;
    return out;
}

// The index of the edge at or before `x` in its cluster.
int clusterOf(const QList<int>& edges, int x) {
    // upper_bound finds the first edge past x, and the one before it is the result. With {100,
    // 112, 130} and x = 120 the result is 1; an x before the first edge also gives 0.
    const auto it = std::upper_bound(edges.begin(), edges.end(), x);
    return it == edges.begin() ? 0 : int(it - edges.begin()) - 1;
}

// 254 tenths of a mm make one inch, which is 72 points.
double points(int tenthsOfMm) {
    return tenthsOfMm * 72.0 / 254.0;
}

// Empty text and null pictures are skipped in every pass, so they add no edges and take no cells.
bool exported(const PreparedItem& i) {
    return (i.item.type == ItemType::Text && !i.item.text.isEmpty()) ||
           (i.item.type == ItemType::Picture && !i.image.isNull());
}

} // namespace

bool exportWorkbook(PagedReport& report, const QString& path, QString* error) {
    // A picture of the printed pages, one below the other on one sheet: a
    // column where the table's objects start, a row at each top edge, and
    // an object over several columns or rows as one merged cell. A left
    // edge where objects start in one row only (a page header's date in the
    // middle of the page) makes no column of its own: its object goes to the
    // nearest column, so no narrow empty column splits the table. The pages
    // are laid out twice, once for the grid and once for the cells.
    const int pageHeight = report.pageHeight();
    // Tops are offset by n × pageHeight so that the pages stack into one tall sheet.
    std::set<int> lefts, tops;
    report.forEachPage([&](int n, const PreparedPage& page) {
        for (const PreparedItem& i : page.items)
            if (exported(i)) {
                lefts.insert(i.item.rect.left());
                tops.insert(n * pageHeight + i.item.rect.top());
            }
        return true;
    });
    const QList<int> rows = clustered(tops);
    const QList<int> edges = clustered(lefts);
    // For each edge cluster, the row clusters in which an object starts at that edge.
    std::map<int, std::set<int>> rowsAtEdge;
    report.forEachPage([&](int n, const PreparedPage& page) {
        for (const PreparedItem& i : page.items)
            if (exported(i))
                rowsAtEdge[clusterOf(edges, i.item.rect.left())].insert(
                    clusterOf(rows, n * pageHeight + i.item.rect.top()));
        return true;
    });
    QList<int> columns;
    // The first edge is always a column; any other edge needs objects starting there in at least
    // two rows.
    for (int e = 0; e < edges.size(); ++e)
        if (e == 0 || rowsAtEdge[e].size() >= 2)
            columns << edges[e];
    // Returns the column at or before x, or the next one when that is closer; a tie goes left.
    // With columns {100, 400} and x = 260, the result is 1, since 140 < 160.
    const auto nearestColumn = [&](int x) {
        const int c = clusterOf(columns, x);
        return c + 1 < columns.size() && columns[c + 1] - x < x - columns[c] ? c + 1 : c;
    };

    workbook::Workbook book;
    workbook::Sheet& sheet = book.addSheet(QStringLiteral("报表"));
    std::set<std::pair<int, int>> taken;
    std::map<int, int> rightEdge, rowHeight;
    const bool done = report.forEachPage([&](int n, const PreparedPage& page) {
        for (const PreparedItem& i : page.items) {
            if (!exported(i))
                continue;
            const QRect r = i.item.rect;
            const int top = n * pageHeight + r.top();
            const int row = clusterOf(rows, top);
            int col = nearestColumn(r.left());
            // kSameEdge is subtracted so that an object ending just past an edge does not reach
            // into the next column or row.
            int lastCol = qMax(col, clusterOf(columns, r.right() - kSameEdge));
            const int lastRow = qMax(row, clusterOf(rows, top + r.height() - kSameEdge));
            // Moves right past cells already taken in the object's first row.
            while (col <= lastCol && taken.count({row, col}))
                ++col;
            if (col > lastCol) { // every cell it would cover is taken: beside the first
                // Falls back to the first free cell right of the nearest column, one cell wide.
                col = nearestColumn(r.left());
                while (taken.count({row, col}))
                    ++col;
                lastCol = col;
            }
            // As far as free cells go, to the right and then down.
            int right = col;
            while (right < lastCol && !taken.count({row, right + 1}))
                ++right;
            int bottom = row;
            // A row can be added below only if all the columns from col to right are free in it.
            const auto rowFree = [&](int rr) {
                for (int c = col; c <= right; ++c)
                    if (taken.count({rr, c}))
                        return false;
                return true;
            };
            while (bottom < lastRow && rowFree(bottom + 1))
                ++bottom;
            for (int rr = row; rr <= bottom; ++rr)
                for (int c = col; c <= right; ++c)
                    taken.insert({rr, c});
            // Only objects covering more than one cell are merged.
            if (right > col || bottom > row)
                sheet.addMerge({row, col, bottom, right});
            // The last column is as wide as what starts at its edge.
            if (col == columns.size() - 1 && qAbs(r.left() - columns[col]) <= kSameEdge)
                rightEdge[col] = qMax(rightEdge[col], r.right() + 1);
            // Only objects that stay within one row set that row's height.
            if (bottom == row)
                rowHeight[row] = qMax(rowHeight[row], r.height());

            if (i.item.type == ItemType::Picture) {
                // Pictures are stored as JPEG at quality 90. A failed encode returns false, which
                // makes done false, so nothing is saved; encode fills in the reason.
                auto jpg = jpeg::encode(i.image, 90, error);
                if (!jpg)
                    return false;
                sheet.addPicture(
                    {row, col, qRound(r.width() * 96 / 254.0), qRound(r.height() * 96 / 254.0), *jpg});
                continue;
            }
            workbook::CellStyle style;
            style.bold = i.item.bold;
            style.align = i.item.halign == HAlign::Center  ? workbook::CellStyle::Align::Center
                          : i.item.halign == HAlign::Right ? workbook::CellStyle::Align::Right
                                                           : workbook::CellStyle::Align::Left;
            // A numeric item's scaled value and places go into the cell as a number, rather than
            // as the printed text.
            if (i.numeric) {
                // The amount as a number that shows as it prints.
                style.numberFormat = spreadsheetNumberFormat(i.item.format);
                sheet.setNumber(row, col, i.scaled, i.places);
            } else {
                sheet.setText(row, col, i.item.text);
            }
            sheet.setStyle(row, col, style);
        }
        return true;
    });
    for (int c = 0; c < columns.size(); ++c) {
        // A column is as wide as the gap to the next column. When nothing starts at the last
        // column's edge, rightEdge gives 0, the width is negative and no width is set.
        const int width = c + 1 < columns.size() ? columns[c + 1] - columns[c] : rightEdge[c] - columns[c];
        if (width > 0)
            sheet.setColumnWidth(c, width / 19.0); // about 1.9 mm a character
    }
    for (int r = 0; r < rows.size(); ++r) {
        // A row's height is its tallest single-row object, capped by the gap to the next row. Rows
        // 0 and 50 with an object 80 high give 50; a row with no such object takes the gap.
        int height = rowHeight.count(r) ? rowHeight[r] : 0;
        if (r + 1 < rows.size() && (height == 0 || rows[r + 1] - rows[r] < height))
            height = rows[r + 1] - rows[r];
        if (height > 0)
            sheet.setRowHeight(r, points(height));
    }
    // A failed picture makes done false, so the book is not saved.
    return done && book.save(path, error);
}

bool exportWorkbook(const PreparedReport& report, const QString& path, QString* error) {
    PagedReport paged(report);
    return exportWorkbook(paged, path, error);
}

} // namespace report
