#pragma once
// Layout of a template over a data source into prepared pages: the one model
// from which the preview, printing, PDF and the spreadsheet export all draw.

#include "platform/report/datasource.h"
#include "platform/report/template.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace report {

using Variables = QList<std::pair<QString, QString>>;

struct PreparedItem {
    Item item;            // rect in page coordinates (tenths of a mm); text as printed
    bool numeric = false; // the text is one number: scaled / 10^places
    qint64 scaled = 0;
    int places = 0;
    QImage image; // decoded picture
};

struct PreparedPage {
    QList<PreparedItem> items;
};

struct PreparedReport {
    int pageWidth = 2100;
    int pageHeight = 2970;
    bool landscape = false;
    QList<PreparedPage> pages;

    QStringList texts(int page) const; // the texts of a page's text objects, in printing order
};

// A report laid out page by page as its pages are asked for, holding only a
// few of them: a report of a hundred thousand rows shows its first page at
// once and prints or saves page by page. The layout keeps, for every page
// it has begun, the state it begins from, so a page is laid out again from
// there when it is asked for again. A template that prints the page count
// ([TOTALPAGES]) is laid out whole once before the first page is given out.
// The source must stay as it is while the report lives; its cursor is put
// back when the report is destroyed.
class PagedReport {
public:
    static std::unique_ptr<PagedReport> create(const Template& t, DataSource* source,
                                               const Variables& variables, QString* error,
                                               const QDateTime& now = QDateTime::currentDateTime());
    // The pages of a report laid out before, all held.
    explicit PagedReport(PreparedReport prepared);
    ~PagedReport();
    PagedReport(const PagedReport&) = delete;
    PagedReport& operator=(const PagedReport&) = delete;

    int pageWidth() const;
    int pageHeight() const;
    bool landscape() const;

    // The page (from 0), nullptr past the last one; valid until the next
    // call of page().
    const PreparedPage* page(int n);
    // Whether the layout has been to its end, so that the page count is known.
    bool isComplete() const;
    // Pages begun so far; the page count once complete.
    int pagesKnown() const;
    // Lays out to the end (holding no pages) and gives the count.
    int pageCount();
    // Lays out further for about `ms` milliseconds; false once complete.
    bool layOutFor(int ms);
    // Every page in order until `visit` says false; false when it did.
    bool forEachPage(const std::function<bool(int number, const PreparedPage& page)>& visit);
    // Every page, laid out whole and held: for small reports and tests.
    PreparedReport all();

private:
    PagedReport();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The whole report at once: every page laid out and held.
// Variables are plain text values, printed as they are.
std::optional<PreparedReport> prepareReport(const Template& t, DataSource* source, const Variables& variables,
                                            QString* error,
                                            const QDateTime& now = QDateTime::currentDateTime());

// Inner padding of text objects, in tenths of a mm.
inline constexpr int kTextPadding = 5;
// The object's font sized in tenths of a mm, for measuring and drawing alike.
QFont itemFont(const Item& item);
int textFlags(const Item& item);
// Height the text needs inside the object's width, padding included.
int measureTextHeight(const Item& item, const QString& text);
QImage decodePicture(const QByteArray& bytes);

} // namespace report
