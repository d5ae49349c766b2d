#pragma once
// Layout of a template over a data source into prepared pages: the one model
// from which the preview, printing, PDF and the spreadsheet export all draw.

#include "datasource.h"
#include "template.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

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
