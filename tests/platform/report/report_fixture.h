/*
 * Builds the shared inputs of the report tests: an in-memory ledger with a month, a code, a name
 * and debit and credit amounts per row, the template that prints it with every band kind, small
 * builders for items and bands, a sample JPEG, and a page counter for written PDF files. Tests
 * find bands of ledgerTemplate() by position and printed items by their coordinates. Changing a
 * band's order, an x position or a row formula here therefore changes what those tests find and
 * the sums they expect.
 */
#pragma once
// Shared fixture of the report tests: a ledger-like data source and a
// template that uses every band.

#include "platform/jpeg/jpeg.h"
#include "platform/money/money.h"
#include "platform/report/datasource.h"
#include "platform/report/template.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace fixture {

// Both names hold quotes and brackets; the tests expect them to print as they are, not to be read
// as expressions.
inline const QString kSetName = QStringLiteral("甲'乙\"[丙]公司");
inline const QString kOddName = QStringLiteral("现金'\"[x]]");

// 200 rows in four months of 50; every 7th credit amount is zero.
inline report::MemoryDataSource ledger(int rows = 200) {
    // The fields, in order: month, code, a field with a non-ASCII name, debit and credit.
    report::MemoryDataSource s({QStringLiteral("yf"), QStringLiteral("kmdm"), QStringLiteral("科目名称"),
                                QStringLiteral("jfje"), QStringLiteral("dfje")});
    // Row 7 has month 1, code "1007" and a zero credit; row 57 has month 2, a debit of 123456780 +
    // 5757 = 123462537 cents and a credit of 571 cents.
    for (int i = 0; i < rows; ++i)
        s.addRow({i / 50 + 1, QStringLiteral("1%1").arg(i, 3, 10, QChar(u'0')),
                  i == 3 ? kOddName : QStringLiteral("科目%1").arg(i),
                  QVariant::fromValue(Money::fromCents(123456780 + i * 101)),
                  QVariant::fromValue(Money::fromCents(i % 7 == 0 ? 0 : i * 10 + 1))});
    return s;
}

inline Money amount(const report::DataSource& s, int row, const char* field) {
    // Looks the field up by name on every call; QVariant::value<Money>() gives a default Money
    // when the cell holds no Money.
    return s.value(row, s.fieldIndex(QString::fromUtf8(field))).value<Money>();
}

// Every item sits at the top of its band and is 50 tall, in the tenths of a millimetre that the
// tests use, so 60 is 6 mm.
inline report::Item text(int x, int w, const QString& t, const QString& format = QString()) {
    report::Item i;
    i.rect = QRect(x, 0, w, 50);
    i.text = t;
    i.format = format;
    return i;
}

// group names the field whose change starts a new group; only group headers and footers set it.
inline report::Band band(report::BandType type, QList<report::Item> items, int height = 60,
                         const QString& group = {}) {
    report::Band b;
    b.type = type;
    b.height = height;
    b.group = group;
    b.items = items;
    return b;
}

// Four sections separated by semicolons; with it the tests expect a zero amount to print blank and
// negative amounts to print with a leading minus sign.
inline const QString kMoney = QString::fromLatin1("##,###.00;-##,###.00;#;#");

// Tests index these bands: 0 title, 1 page header, 2 column header, 3 group header, 4 master data,
// 5 group footer, 6 page footer, 7 summary.
inline report::Template ledgerTemplate() {
    using report::BandType;
    report::Template t;
    t.bands = {
        band(BandType::Title,
             {text(0, 1500, QStringLiteral("[帐套名称]")), text(1500, 400, QStringLiteral("期间:[期间]"))}),
        band(BandType::PageHeader, {text(0, 800, QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"))}),
        band(BandType::ColumnHeader,
             {text(0, 300, QStringLiteral("科目编码")), text(300, 600, QStringLiteral("科目名称")),
              text(900, 400, QStringLiteral("借方金额")), text(1300, 400, QStringLiteral("贷方金额"))}),
        band(BandType::GroupHeader, {text(0, 400, QStringLiteral("[yf]月"))}, 60, QStringLiteral("yf")),
        band(BandType::MasterData,
             {text(0, 300, QStringLiteral("[kmdm]")), text(300, 600, QStringLiteral("[科目名称]")),
              text(900, 400, QStringLiteral("[jfje]"), kMoney),
              text(1300, 400, QStringLiteral("[dfje]"), kMoney)}),
        band(BandType::GroupFooter,
             {text(0, 300, QStringLiteral("小计")), text(900, 400, QStringLiteral("[SUM(jfje)]"), kMoney),
              text(1300, 400, QStringLiteral("[SUM(dfje)]"), kMoney)},
             60, QStringLiteral("yf")),
        band(BandType::PageFooter, {text(0, 300, QStringLiteral("[PAGE#]")),
                                    text(900, 400, QStringLiteral("[SUM(jfje)]"), kMoney)}),
        band(BandType::Summary,
             {text(0, 300, QStringLiteral("合计")), text(900, 400, QStringLiteral("[SUM(jfje)]"), kMoney),
              text(1300, 400, QStringLiteral("[SUM(dfje)]"), kMoney),
              text(1700, 200, QStringLiteral("[COUNT()]"))}),
    };
    return t;
}

// A 40 × 30 image in one colour; the tests check its size and its strong blue channel after
// saving, loading and printing.
inline QByteArray sampleJpeg() {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 200));
    // Dereferences encode's result directly, so an encoding failure is not reported here.
    return *jpeg::encode(img);
}

// Pages of a PDF file, counted by its page objects.
inline int pdfPageCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // Anything unreadable, or not framed by the PDF header and the end-of-file marker, counts as
    // -1 pages.
    if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
        return -1;
    // The lookahead keeps "/Type /Pages" (the page tree) and longer names out of the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    int n = 0;
    // Latin-1 maps each byte to one character, so binary streams cannot break the decoding.
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace fixture
