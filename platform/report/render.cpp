#include "render.h"

#include "dialogs.h"
#include "jpeg.h"
#include "workbook.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <set>

namespace report {

namespace {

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
        p.setPen(i.lineWidth > 0 ? pen : QPen(Qt::NoPen));
        p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        return;
    case ItemType::Picture:
        if (!pi.image.isNull()) {
            QRect target = r;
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
        if (i.fill.isValid())
            p.fillRect(r, i.fill);
        p.setFont(itemFont(i));
        p.setPen(i.color);
        p.drawText(r.adjusted(kTextPadding, kTextPadding, -kTextPadding, -kTextPadding), textFlags(i),
                   i.text);
        break;
    }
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

} // namespace

void paintPage(QPainter& painter, const PreparedPage& page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PreparedItem& item : page.items)
        paintItem(painter, item);
    painter.restore();
}

void paintPage(QPainter& painter, const PreparedReport& report, int page) {
    if (page >= 0 && page < report.pages.size())
        paintPage(painter, report.pages[page]);
}

bool paintPages(QPrinter& printer, PagedReport& report, const QList<int>& pages) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const qreal scale = printer.resolution() / 254.0;
    bool first = true;
    bool ok = true;
    auto paint = [&](const PreparedPage& page) {
        if (!first && !printer.newPage())
            return ok = false;
        first = false;
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, page);
        painter.restore();
        return true;
    };
    if (pages.isEmpty()) {
        report.forEachPage([&](int, const PreparedPage& page) { return paint(page); });
    } else {
        for (int n : pages)
            if (const PreparedPage* page = report.page(n); page && !paint(*page))
                break;
    }
    return painter.end() && ok;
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
        setError(error, QStringLiteral("cannot write ") + path);
        return false;
    }
    report.forEachPage([&](int n, const PreparedPage& page) {
        if (n > 0)
            writer.newPage();
        paintPage(painter, page);
        return !written || written(n + 1);
    });
    if (!painter.end()) {
        setError(error, QStringLiteral("cannot write ") + path);
        return false;
    }
    return true;
}

bool writePdf(const PreparedReport& report, const QString& path, QString* error, const QString& title) {
    PagedReport paged(report);
    return writePdf(paged, path, error, title);
}

bool printReport(PagedReport& report, QWidget* parent, QString* error, const QString& title) {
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
    if (printer.printRange() == QPrinter::PageRange)
        for (int p = printer.fromPage(); p <= printer.toPage(); ++p)
            pages << p - 1;
    if (!paintPages(printer, report, pages)) {
        setError(error, QStringLiteral("printing failed"));
        return false;
    }
    return true;
}

bool exportWorkbook(PagedReport& report, const QString& path, QString* error) {
    // Columns at the distinct left edges of all objects, rows at the distinct
    // top edges, the pages one below the other; the pages are laid out twice,
    // once for the grid and once for the cells.
    const int pageHeight = report.pageHeight();
    std::set<int> lefts, tops;
    report.forEachPage([&](int n, const PreparedPage& page) {
        for (const PreparedItem& i : page.items)
            if (i.item.type == ItemType::Text || i.item.type == ItemType::Picture) {
                if (i.item.type == ItemType::Text && i.item.text.isEmpty())
                    continue;
                lefts.insert(i.item.rect.left());
                tops.insert(n * pageHeight + i.item.rect.top());
            }
        return true;
    });
    const QList<int> columns(lefts.begin(), lefts.end());
    const QList<int> rows(tops.begin(), tops.end());
    workbook::Workbook book;
    workbook::Sheet& sheet = book.addSheet(QStringLiteral("报表"));
    for (int c = 0; c + 1 < columns.size(); ++c)
        sheet.setColumnWidth(c, (columns[c + 1] - columns[c]) / 19.0); // about 1.9 mm a character
    const bool done = report.forEachPage([&](int n, const PreparedPage& page) {
        for (const PreparedItem& i : page.items) {
            const int col =
                int(std::lower_bound(columns.begin(), columns.end(), i.item.rect.left()) - columns.begin());
            const int row =
                int(std::lower_bound(rows.begin(), rows.end(), n * pageHeight + i.item.rect.top()) -
                    rows.begin());
            if (i.item.type == ItemType::Text && !i.item.text.isEmpty()) {
                if (i.numeric)
                    sheet.setNumber(row, col, i.scaled, i.places);
                else
                    sheet.setText(row, col, i.item.text);
            } else if (i.item.type == ItemType::Picture && !i.image.isNull()) {
                auto jpg = jpeg::encode(i.image, 90, error);
                if (!jpg)
                    return false;
                sheet.addPicture({row, col, qRound(i.item.rect.width() * 96 / 254.0),
                                  qRound(i.item.rect.height() * 96 / 254.0), *jpg});
            }
        }
        return true;
    });
    return done && book.save(path, error);
}

bool exportWorkbook(const PreparedReport& report, const QString& path, QString* error) {
    PagedReport paged(report);
    return exportWorkbook(paged, path, error);
}

} // namespace report
