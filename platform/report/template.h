#pragma once
// The report template: page set-up, bands in printing order and the objects
// on them. All lengths are whole tenths of a millimetre, so a template saves
// and loads back exactly.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

namespace report {

enum class BandType {
    Title,        // once, at the top of the first page
    PageHeader,   // top of every page
    ColumnHeader, // below the page header on every page
    GroupHeader,  // when the value of its group expression changes
    MasterData,   // once per row of the data source
    GroupFooter,  // after the last row of its group
    ColumnFooter, // below the last data on every page
    PageFooter,   // bottom of every page
    Summary,      // once, after all data
};

enum class ItemType { Text, Line, Rect, Picture };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

inline constexpr char kDefaultFontFamily[] = "Noto Sans CJK SC";

struct Item {
    ItemType type = ItemType::Text;
    QRect rect;     // tenths of a mm, relative to the band's top-left corner
    QString text;   // literal text with [bracketed expressions]
    QString format; // number pattern ("##,###.00;-##,###.00;#;#") or date pattern
    QString fontFamily = QString::fromLatin1(kDefaultFontFamily);
    int fontSize = 100; // tenths of a point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    QColor fill; // invalid: no fill
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wordWrap = false;
    // Grows with its text when the band stretches; a stretching object that
    // reaches the band's bottom reaches its stretched bottom too, so the cells
    // of a row stay one height.
    bool stretch = false;
    int frame = 0;     // FrameSide bits
    int lineWidth = 2; // tenths of a mm, for frames, lines and rectangles
    QColor lineColor = Qt::black;
    QByteArray picture; // JPEG or PNG bytes
    bool keepAspect = true;

    bool operator==(const Item&) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    int height = 60;
    bool stretch = false;
    QString group;               // group header and footer: the expression whose change breaks the group
    bool currentRowOnly = false; // master data: print only the caller's current row
    QList<Item> items;
    bool newPageAfter = false; // the data after this band starts on a new page (one voucher a page)
    // Group header: printed again below the column header of every page that
    // continues its group, with the values of the group's first row, so a
    // continued page still says whose rows it holds.
    bool reprintOnNewPage = false;

    bool operator==(const Band&) const = default;
};

inline constexpr char kNoRoomOnPage[] = "页边距太大，页面上没有可打印的地方";

struct PageSetup {
    QString paper = QStringLiteral("A4");
    int width = 2100; // of the sheet held upright
    int height = 2970;
    bool landscape = false;
    int marginLeft = 100;
    int marginTop = 100;
    int marginRight = 100;
    int marginBottom = 100;

    int pageWidth() const { return landscape ? height : width; }
    int pageHeight() const { return landscape ? width : height; }
    int contentWidth() const { return pageWidth() - marginLeft - marginRight; }
    int contentHeight() const { return pageHeight() - marginTop - marginBottom; }
    bool hasRoom() const { return contentWidth() >= 100 && contentHeight() >= 100; } // 1 cm at least
    bool operator==(const PageSetup&) const = default;
};

struct Template {
    PageSetup page;
    QList<Band> bands;

    bool operator==(const Template&) const = default;
    bool isEmpty() const { return bands.isEmpty(); }
};

QString bandTypeName(BandType type);    // "master-data"
QString bandTypeCaption(BandType type); // "主数据"
bool bandTypeFromName(const QString& name, BandType* type);
const QList<BandType>& allBandTypes(); // in printing order

// Paper sizes offered by the page set-up, upright, in tenths of a mm.
struct Paper {
    QString name;
    int width;
    int height;
};
const QList<Paper>& papers();

} // namespace report
