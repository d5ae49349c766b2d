/*
 * Exercises the report engine end to end: parsing and evaluating bracketed expressions, laying a
 * template out over a data source, laying pages out lazily and out of order, saving and loading
 * templates, and writing PDF and spreadsheet files. Most checks find printed objects by their
 * place on a page. Template x and y are shifted by a 100 margin, and the page footer starts at
 * 2970 - 100 - 60 = 2810. Three slots are defined after the class, and they skip themselves when
 * pdftotext or the spreadsheet readers cannot be found.
 */
#include "platform/money/displayformat.h"
#include "platform/report/expression.h"
#include "platform/report/layout.h"
#include "platform/report/pdftext.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/templateformat.h"
#include "platform/workbook/workbook.h"
#include "tests/ledger/reports/spreadsheetreaders.h"
#include "tests/platform/report/report_fixture.h"

#include <QBuffer>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// An expression context with fixed named values; aggregate() always returns an empty Value, so
// sums and counts print nothing when evaluated through it.
struct Vars : EvalContext {
    QHash<QString, Value> values;
    std::optional<Value> lookup(const QString& name) const override {
        auto it = values.constFind(name);
        return it == values.constEnd() ? std::nullopt : std::optional<Value>(*it);
    }
    Value aggregate(const Node&) const override { return Value(); }
};

// Evaluates one text against three values. jfje is 123450 at two decimal places, that is 1234.50;
// zero is the same kind of value at 0.
QString evalText(const QString& text, const QString& format = {}) {
    Vars v;
    v.values.insert(QStringLiteral("jfje"), Value::number(123450, 2, true));
    v.values.insert(QStringLiteral("名称"), Value::fromText(QStringLiteral("a'b\"[c]")));
    v.values.insert(QStringLiteral("zero"), Value::number(0, 2, true));
    QString error;
    auto parsed = ParsedText::parse(text, &error);
    // A parse failure returns "ERROR " followed by the message, so it shows in the comparison
    // instead of passing as a blank.
    return parsed ? parsed->evaluate(v, format) : QStringLiteral("ERROR ") + error;
}

// Texts of one band kind on a page, found by the first text of that band.
QList<const PreparedItem*> itemsAt(const PreparedPage& page, int left) {
    // Keeps page order, so index n is the item of the n-th band printed at that left edge.
    QList<const PreparedItem*> out;
    for (const PreparedItem& i : page.items)
        if (i.item.type == ItemType::Text && i.item.rect.left() == left)
            out << &i;
    return out;
}

// Every object of a page as "left,top,width,height text", to compare two
// layouts of one page.
QStringList described(const PreparedPage& page) {
    // Compares only geometry and text; images and numeric values are left out.
    QStringList out;
    for (const PreparedItem& i : page.items)
        out << QStringLiteral("%1,%2,%3,%4 %5")
                   .arg(i.item.rect.left())
                   .arg(i.item.rect.top())
                   .arg(i.item.rect.width())
                   .arg(i.item.rect.height())
                   .arg(i.item.text);
    return out;
}

// The ledger template printing its page number without the page count.
Template withoutPageCount() {
    Template t = fixture::ledgerTemplate();
    // Band 1 is the page header; with the total-pages field gone, a layout does not need every
    // page counted before it gives out the first one.
    t.bands[1].items[0].text = QStringLiteral("第[PAGE#]页");
    return t;
}

// Rows as the fixture makes them; remembers the highest row read.
struct CountingSource : MemoryDataSource {
    // Copies the fixture ledger; highest is mutable because value() is const.
    explicit CountingSource(int rows) : MemoryDataSource(fixture::ledger(rows)) {}
    QVariant value(int row, int field) const override {
        highest = std::max(highest, row);
        return MemoryDataSource::value(row, field);
    }
    mutable int highest = -1;
};

Template pictureTemplate() {
    Template t;
    Item pic;
    pic.type = ItemType::Picture;
    pic.rect = QRect(100, 0, 400, 300);
    pic.picture = fixture::sampleJpeg();
    Item line;
    line.type = ItemType::Line;
    line.rect = QRect(0, 310, 1000, 0);
    Item png = pic;
    QImage small(8, 6, QImage::Format_ARGB32);
    small.fill(Qt::red);
    // The buffer writes into png.picture and replaces the JPEG bytes that the copy of pic brought
    // along.
    QBuffer buffer(&png.picture);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    png.rect.moveLeft(1200);
    t.bands = {fixture::band(BandType::Title,
                             {pic, line, fixture::text(600, 500, QStringLiteral("有图")), png}, 320)};
    return t;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    // Worked cases: "[[" and "]]" are literal brackets, so "[[[jfje]]]" is "[" followed by jfje
    // and then "]"; 1234.50 × 0.333 = 411.0885 rounds to 411.09; 10 / 4 printed with "0.##" is
    // 2.5; a doubled quote inside quotes is one quote.
    void expressions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("literal only") << "科目"
                                      << ""
                                      << "科目";
        // The empty format gives 1234.50, with the two decimal places the value carries.
        QTest::newRow("escaped brackets") << "[[x]] [[[jfje]]]"
                                          << ""
                                          << "[x] [1234.50]";
        QTest::newRow("money pattern") << "[jfje]" << fixture::kMoney << "1,234.50";
        QTest::newRow("zero blank") << "[zero]" << fixture::kMoney << "";
        // Decimal arithmetic keeps one place and cancels to exactly 0.0, where doubles would not.
        QTest::newRow("arithmetic exact") << "[0.1 + 0.2 - 0.3]"
                                          << ""
                                          << "0.0";
        QTest::newRow("precedence") << "[1 + 2 * 3]"
                                    << ""
                                    << "7";
        QTest::newRow("money times rate") << "[jfje * 0.333]"
                                          << ""
                                          << "411.09";
        QTest::newRow("division") << "[10 / 4]"
                                  << "0.##"
                                  << "2.5";
        QTest::newRow("division by zero is blank") << "[1 / 0]"
                                                   << ""
                                                   << "";
        QTest::newRow("iif") << "[IIF(jfje > 1000, '借', '贷')]"
                             << ""
                             << "借";
        QTest::newRow("quoted literal") << "['it''s']"
                                        << ""
                                        << "it's";
        QTest::newRow("text joins") << "['[' + 名称 + ']']"
                                    << ""
                                    << "[a'b\"[c]]";
        // A field's text is printed and never parsed, even when it holds quotes and brackets.
        QTest::newRow("value never evaluated") << "[名称]"
                                               << ""
                                               << "a'b\"[c]";
        QTest::newRow("format function") << "[FORMAT(jfje, '0.0')]"
                                         << ""
                                         << "1234.5";
        QTest::newRow("name in brackets") << "[IIF([jfje] > 1000, [名称], '')]"
                                          << ""
                                          << "a'b\"[c]";
        // A name with no value prints as nothing, and parsing does not fail.
        QTest::newRow("unknown name is blank") << "<[nosuch]>"
                                               << ""
                                               << "<>";
    }
    void expressions() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(evalText(text, format), expected);
    }

    // Each text must be refused with a non-empty message; none may evaluate to a partial result.
    void badExpressionsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("unclosed") << "[jfje";
        QTest::newRow("stray close") << "a]b";
        QTest::newRow("bad call") << "[SUM(]";
        QTest::newRow("unknown function") << "[SHELL('rm')]";
        QTest::newRow("bad scope") << "[SUM(jfje, WEEK)]";
        QTest::newRow("nested aggregate") << "[SUM(SUM(jfje))]";
        QTest::newRow("trailing") << "[1 2]";
        QTest::newRow("open string") << "['abc]";
        QTest::newRow("empty bracketed name") << "[SUM([ ])]";
        QTest::newRow("unclosed bracketed name") << "[SUM([jfje)]";
    }
    void badExpressionsRefused() {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!ParsedText::parse(text, &error));
        QVERIFY(!error.isEmpty());
    }

    // The checks the print service relies on, over 200 rows.
    void ledgerOf200RowsLaysOutCompletely() {
        auto source = fixture::ledger();
        // The cursor is set away from the first row so that the test can see that preparing
        // restores it.
        source.setCurrentRow(17);
        const Variables vars{{QStringLiteral("帐套名称"), fixture::kSetName},
                             {QStringLiteral("期间"), QStringLiteral("2026年[12]月")}};
        QString error;
        auto r = prepareReport(fixture::ledgerTemplate(), &source, vars, &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(source.currentRow(), 17);
        const int pages = int(r->pages.size());
        // The rows fall into four month groups, so there are at least four pages.
        QVERIFY(pages >= 4);

        const QStringList first = r->texts(0);
        QVERIFY(first.contains(fixture::kSetName));
        QVERIFY(first.contains(QStringLiteral("期间:2026年[12]月")));
        QStringList all;
        QMap<QString, Money> groupSums;
        int footerPages = 0;
        for (int p = 0; p < pages; ++p) {
            const QStringList texts = r->texts(p);
            all += texts;
            QVERIFY2(texts.contains(QStringLiteral("科目名称")), qPrintable(QString::number(p)));
            // The page header on each page shows its own number and the page total.
            QVERIFY(texts.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages)));
            // The page footer sits at the bottom and carries the page number.
            const PreparedItem* number = nullptr;
            for (const PreparedItem& i : r->pages[p].items)
                if (i.item.rect.top() == 2970 - 100 - 60 && i.item.rect.left() == 100)
                    number = &i;
            QVERIFY(number);
            QCOMPARE(number->item.text, QString::number(p + 1));
            ++footerPages;
            // Nothing of the data runs into the footer.
            for (const PreparedItem& i : r->pages[p].items)
                QVERIFY(i.item.rect.top() < 2970 - 100 - 60 || i.item.rect.top() == 2970 - 100 - 60);
        }
        QCOMPARE(footerPages, pages);
        QVERIFY(all.contains(fixture::kOddName));
        // Row 0's debit, 123456780 cents, printed with the money format.
        QVERIFY(all.contains(QStringLiteral("1,234,567.80")));

        // Zero amounts print blank; group and report sums are the rows' sums.
        Money total, totalCredit;
        QList<Money> months(4);
        // The expected sums are taken from the source itself, 50 rows to a month.
        for (int row = 0; row < source.rowCount(); ++row) {
            months[row / 50] += fixture::amount(source, row, "jfje");
            total += fixture::amount(source, row, "jfje");
            totalCredit += fixture::amount(source, row, "dfje");
        }
        QList<Money> printedGroups;
        Money printedTotal;
        int blankCredits = 0;
        qint64 count = -1;
        for (const PreparedPage& page : r->pages) {
            for (int k = 0; k < page.items.size(); ++k) {
                const PreparedItem& i = page.items[k];
                // Relies on the items of a band coming in template order: after the caption come
                // the debit sum, then the credit sum and, in the summary, the count.
                if (i.item.text == QStringLiteral("小计"))
                    printedGroups << Money::fromCents(page.items[k + 1].scaled);
                if (i.item.text == QStringLiteral("合计")) {
                    printedTotal = Money::fromCents(page.items[k + 1].scaled);
                    QCOMPARE(page.items[k + 2].scaled, totalCredit.cents());
                    count = page.items[k + 3].scaled;
                }
                // Left 1400 is the credit column (margin 100 plus x 1300). The group and report
                // sums there are never zero, so only master rows add to the count.
                if (i.item.rect.left() == 100 + 1300 && i.item.text.isEmpty())
                    ++blankCredits;
            }
        }
        QCOMPARE(printedGroups, months);
        QCOMPARE(printedTotal, total);
        QCOMPARE(count, qint64(200));
        QCOMPARE(blankCredits, 29); // rows 0, 7, ..., 196
        // The report total must also appear as formatMoney prints it.
        QVERIFY(all.contains(formatMoney(total)));
    }

    void aBracketedFieldSumsAsAPlainOne() {
        // A template stored with the other engines' form of a sum prints it.
        auto source = fixture::ledger(3);
        Template t;
        t.bands = {fixture::band(BandType::MasterData, {fixture::text(0, 400, QStringLiteral("[[jfje]]"))}),
                   fixture::band(BandType::Summary,
                                 {fixture::text(0, 400, QStringLiteral("[SUM([jfje])]"), fixture::kMoney),
                                  fixture::text(400, 400, QStringLiteral("[SUM(jfje)]"), fixture::kMoney)})};
        QString error;
        auto r = prepareReport(t, &source, {}, &error);
        QVERIFY2(r, qPrintable(error));
        // "[[" stays a literal bracket outside an expression.
        QCOMPARE(r->texts(0), QStringList({"[jfje]", "[jfje]", "[jfje]", "3,703,706.43", "3,703,706.43"}));
    }

    void pageSumsCoverTheirPageOnly() {
        auto source = fixture::ledger();
        QString error;
        auto r = prepareReport(fixture::ledgerTemplate(), &source, {}, &error);
        QVERIFY(r);
        // Every master row's amount is counted on the page it is printed on.
        qint64 sumOfPageSums = 0;
        for (const PreparedPage& page : r->pages) {
            qint64 rows = 0;
            const PreparedItem* pageSum = nullptr;
            for (const PreparedItem& i : page.items) {
                if (i.item.rect.left() == 100 + 900 && i.numeric && i.item.rect.top() == 2970 - 160)
                    pageSum = &i;
            }
            QVERIFY(pageSum);
            // Master rows are the ones whose code starts with 1 (never a page number here).
            for (int k = 0; k < page.items.size(); ++k)
                if (page.items[k].item.rect.left() == 100 && page.items[k].item.text.size() == 4)
                    rows += page.items[k + 2].scaled;
            QCOMPARE(pageSum->scaled, rows);
            sumOfPageSums += rows;
        }
        Money total;
        for (int row = 0; row < source.rowCount(); ++row)
            total += fixture::amount(source, row, "jfje");
        // The page sums together must equal the debit of the whole report.
        QCOMPARE(sumOfPageSums, total.cents());
    }

    // A page asked for again, out of order or after a jump, is laid out
    // again from the state its start was kept in: the same objects, page
    // numbers, group and page sums as when the report is laid out whole.
    void pagesLaidOutInAnyOrderAreTheWholeLayoutsPages_data() {
        QTest::addColumn<bool>("pageCount");
        QTest::newRow("with the page count") << true;
        QTest::newRow("without it") << false;
    }
    void pagesLaidOutInAnyOrderAreTheWholeLayoutsPages() {
        QFETCH(bool, pageCount);
        // 1500 rows make more than 20 pages, enough for long jumps back across many kept page
        // starts.
        auto source = fixture::ledger(1500);
        const Template t = pageCount ? fixture::ledgerTemplate() : withoutPageCount();
        const Variables vars{{QStringLiteral("期间"), QStringLiteral("3")}};
        QString error;
        const auto whole = prepareReport(t, &source, vars, &error);
        QVERIFY2(whole, qPrintable(error));
        const int pages = int(whole->pages.size());
        QVERIFY(pages > 20);
        auto paged = PagedReport::create(t, &source, vars, &error);
        QVERIFY(paged);
        // The page count is laid out first only when the template prints it.
        QCOMPARE(paged->isComplete(), pageCount);
        // Forward to the middle, then every page from the last one back, then a few jumps.
        QList<int> order{3, 4, pages / 2};
        for (int n = pages - 1; n >= 0; --n)
            order << n;
        order << pages / 2 << 1 << pages - 1 << 7;
        for (int n : order) {
            const PreparedPage* page = paged->page(n);
            QVERIFY2(page, qPrintable(QString::number(n)));
            QCOMPARE(described(*page), described(whole->pages[n]));
        }
        QCOMPARE(paged->pageCount(), pages);
        // Asking for a page past the end returns null.
        QVERIFY(!paged->page(pages));
    }

    // Without the page count the first page is given out before the rest is
    // laid out, and a PDF is written page by page as the pages come.
    void theFirstPageComesBeforeTheRest() {
        // 100000 rows, of which the first page needs only a few dozen.
        CountingSource source(100000);
        QString error;
        auto paged = PagedReport::create(withoutPageCount(), &source, {}, &error);
        QVERIFY2(paged, qPrintable(error));
        QVERIFY(paged->page(0));
        QVERIFY(!paged->isComplete());
        // Asking for the first page must not read the whole source: no row from 100 on has been
        // read.
        QVERIFY2(source.highest < 100, qPrintable(QString::number(source.highest)));
        // After the first page, the start of the second one is known as well.
        QCOMPARE(paged->pagesKnown(), 2);

        CountingSource small(400);
        auto pdfReport = PagedReport::create(withoutPageCount(), &small, {}, &error);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        QList<int> written;
        // The callback receives the number of pages written so far and returns whether to go on;
        // it runs once per page.
        QVERIFY2(writePdf(*pdfReport, pdf, &error, QString(),
                          [&](int pages) {
                              written << pages;
                              return true;
                          }),
                 qPrintable(error));
        // The reference page count comes from a full layout of the same 400 rows.
        const int pages = int(prepareReport(withoutPageCount(), &small, {}, &error)->pages.size());
        QCOMPARE(written.size(), pages);
        QCOMPARE(written.last(), pages);
        QCOMPARE(fixture::pdfPageCount(pdf), pages);
        // Stopped after two pages: a whole file of two pages.
        const QString stopped = dir.filePath(QStringLiteral("stopped.pdf"));
        // Stopping from the callback still counts as success and leaves a complete file.
        QVERIFY(writePdf(*pdfReport, stopped, &error, QString(), [](int pages) { return pages < 2; }));
        QCOMPARE(fixture::pdfPageCount(stopped), 2);
    }

    void pageFooterSpeaksOfTheLastLineOfItsPage() {
        auto source = fixture::ledger();
        Template t = fixture::ledgerTemplate();
        // Band 6 is the page footer; an item at x 1300 prints at left 1400.
        t.bands[6].items << fixture::text(1300, 400, QStringLiteral("[kmdm]"));
        QString error;
        auto r = prepareReport(t, &source, {}, &error);
        QVERIFY(r);
        for (const PreparedPage& page : r->pages) {
            QString lastCode, footerCode;
            for (const PreparedItem& i : page.items) {
                if (i.item.rect.left() == 100 && i.item.text.startsWith(QStringLiteral("1")) &&
                    i.item.text.size() == 4)
                    lastCode = i.item.text;
                // Only the footer's item sits at left 1400 at the footer's top, so this reads the
                // code the footer printed.
                if (i.item.rect.left() == 1400 && i.item.rect.top() == 2970 - 160)
                    footerCode = i.item.text;
            }
            QCOMPARE(footerCode, lastCode);
        }
    }

    void groupHeaderKeepsWithItsFirstLine() {
        // Seven lines of 6 mm fit a page: header, line, line, header, line,
        // line, and the seventh would be a lone header.
        MemoryDataSource s({QStringLiteral("g"), QStringLiteral("v")});
        // i / 2 gives two lines to a group, with group values 0 to 4.
        for (int i = 0; i < 10; ++i)
            s.addRow({i / 2, QStringLiteral("line%1").arg(i)});
        Template t;
        // 680 minus the two 100 margins leaves 480, room for eight bands of 60; the page footer
        // takes one of them.
        t.page.height = 680;
        t.bands = {fixture::band(BandType::GroupHeader, {fixture::text(0, 300, QStringLiteral("head[g]"))},
                                 60, QStringLiteral("g")),
                   fixture::band(BandType::MasterData, {fixture::text(0, 300, QStringLiteral("[v]"))}),
                   fixture::band(BandType::PageFooter, {fixture::text(0, 300, QStringLiteral("[PAGE#]"))})};
        QString error;
        auto r = prepareReport(t, &s, {}, &error);
        QVERIFY2(r, qPrintable(error));
        // head2 would be the seventh band, alone at the bottom of page 1, so it moves to page 2
        // together with its first line.
        QCOMPARE(r->texts(0), QStringList({"head0", "line0", "line1", "head1", "line2", "line3", "1"}));
        QCOMPARE(r->texts(1).first(), QStringLiteral("head2"));
    }

    void groupFooterCanStartANewPage() {
        MemoryDataSource s({QStringLiteral("pzbh"), QStringLiteral("zy")});
        // i / 3 + 1 gives three groups of three lines, numbered 1 to 3.
        for (int i = 0; i < 9; ++i)
            s.addRow({i / 3 + 1, QStringLiteral("line%1").arg(i)});
        Template t;
        t.bands = {fixture::band(BandType::GroupHeader, {fixture::text(0, 300, QStringLiteral("凭证[pzbh]"))},
                                 60, QStringLiteral("pzbh")),
                   fixture::band(BandType::MasterData, {fixture::text(0, 300, QStringLiteral("[zy]"))}),
                   fixture::band(BandType::GroupFooter, {fixture::text(0, 300, QStringLiteral("[COUNT()]"))},
                                 60, QStringLiteral("pzbh"))};
        t.bands[2].newPageAfter = true;
        QString error;
        auto r = prepareReport(t, &s, {}, &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(r->pages.size(), 3); // one voucher a page, no empty page after the last
        QCOMPARE(r->texts(1), QStringList({"凭证2", "line3", "line4", "line5", "3"}));
        // newPageAfter must survive a save and a load.
        QVERIFY(loadTemplate(saveTemplate(t), &error)->bands[2].newPageAfter);
    }

    void currentRowOnlyAndCursorRestored() {
        // A source that moves its cursor while it is read.
        struct Moving : MemoryDataSource {
            using MemoryDataSource::MemoryDataSource;
            QVariant value(int row, int field) const override {
                const_cast<Moving*>(this)->setCurrentRow(row);
                return MemoryDataSource::value(row, field);
            }
        } source({QStringLiteral("kmdm")});
        for (int i = 0; i < 30; ++i)
            source.addRow({QStringLiteral("code%1").arg(i)});
        source.setCurrentRow(12);
        Template t;
        t.bands = {fixture::band(BandType::MasterData, {fixture::text(0, 300, QStringLiteral("[kmdm]"))})};
        QString error;
        auto all = prepareReport(t, &source, {}, &error);
        QVERIFY(all);
        QCOMPARE(source.currentRow(), 12);
        QCOMPARE(all->texts(0).size(), 30);
        // With currentRowOnly set, the master band prints only the row under the cursor.
        t.bands[0].currentRowOnly = true;
        auto one = prepareReport(t, &source, {}, &error);
        QCOMPARE(one->texts(0), QStringList{QStringLiteral("code12")});
        QCOMPARE(source.currentRow(), 12);
    }

    void builtInsVariablesAndFieldsByName() {
        MemoryDataSource s({QStringLiteral("date"), QStringLiteral("名称")});
        s.addRow({QDate(2026, 1, 2), QStringLiteral("字段")});
        s.addRow({QDate(2026, 1, 3), QStringLiteral("字段")});
        Template t;
        t.bands = {
            fixture::band(BandType::MasterData,
                          {fixture::text(0, 1000, QStringLiteral("[LINE#]|[date]|[DATE]|[名称]|[TIME]"))})};
        QString error;
        // The last argument fixes the clock, so DATE and TIME print known values; LINE# counts
        // rows from 1.
        auto r = prepareReport(t, &s, {{QStringLiteral("名称"), QStringLiteral("变量")}}, &error,
                               QDateTime(QDate(2026, 12, 16), QTime(7, 5, 9)));
        QVERIFY(r);
        // A variable wins over a field of the same name.
        QCOMPARE(r->texts(0), QStringList({QStringLiteral("1|2026-01-02|2026-12-16|变量|07:05:09"),
                                           QStringLiteral("2|2026-01-03|2026-12-16|变量|07:05:09")}));
    }

    void headersSpeakOfTheirPagesFirstRow() {
        // The title and the page header of the first page are laid out before
        // any row is reached: they read the first row, later pages their own.
        MemoryDataSource s({QStringLiteral("pzbh")});
        for (int i = 0; i < 12; ++i)
            s.addRow({i + 1});
        Template t;
        // Eight bands to a page: page 1 holds the title, the page header and rows 1 to 6, so page
        // 2's header reads row 7.
        t.page.height = 680;
        t.bands = {fixture::band(BandType::Title, {fixture::text(0, 300, QStringLiteral("凭证[pzbh]"))}),
                   fixture::band(BandType::PageHeader, {fixture::text(0, 300, QStringLiteral("自[pzbh]"))}),
                   fixture::band(BandType::MasterData, {fixture::text(0, 300, QStringLiteral("[pzbh]"))})};
        QString error;
        auto r = prepareReport(t, &s, {}, &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(r->texts(0).mid(0, 3), QStringList({"凭证1", "自1", "1"}));
        QCOMPARE(r->texts(1).mid(0, 2), QStringList({"自7", "7"}));
        // Without rows they read nothing.
        MemoryDataSource none({QStringLiteral("pzbh")});
        r = prepareReport(t, &none, {}, &error);
        // Without rows, only the literal parts of the texts remain.
        QCOMPARE(r->texts(0), QStringList({"凭证", "自"}));
    }

    void stretchingBandGrowsWithWrappedText() {
        Template t;
        Item wrap = fixture::text(0, 300, QStringLiteral("[note]"));
        // The item wraps its text and grows with it, and the band may stretch to hold it.
        wrap.wordWrap = wrap.stretch = true;
        t.bands = {fixture::band(BandType::MasterData, {wrap, fixture::text(400, 300, QStringLiteral("x"))})};
        t.bands[0].stretch = true;
        MemoryDataSource s({QStringLiteral("note")});
        s.addRow({QStringLiteral("短")});
        // 200 wide characters in a width of 300 wrap to many lines.
        s.addRow({QString(200, u'长')});
        s.addRow({QStringLiteral("短")});
        QString error;
        auto r = prepareReport(t, &s, {}, &error);
        QVERIFY(r);
        const auto notes = itemsAt(r->pages[0], 100);
        QCOMPARE(notes.size(), 3);
        QVERIFY(notes[0]->item.rect.height() >= 50 && notes[0]->item.rect.height() < 100);
        QVERIFY(notes[1]->item.rect.height() > 4 * notes[0]->item.rect.height());
        // The row after the tall one starts at that row's end, so rows neither overlap nor leave a
        // gap.
        QCOMPARE(notes[2]->item.rect.top(), notes[1]->item.rect.top() + notes[1]->item.rect.height());
    }

    void cellsOfAStretchedRowKeepOneHeight() {
        // A row of framed cells, one of whose texts wraps: every cell of the
        // row reaches the row's bottom, so no frame stops short of another.
        Template t;
        Item name = fixture::text(0, 300, QStringLiteral("[name]"));
        Item code = fixture::text(300, 200, QStringLiteral("[code]"));
        Item amount = fixture::text(500, 300, QStringLiteral("[je]"), fixture::kMoney);
        Item mark = fixture::text(800, 100, QStringLiteral("x")); // does not stretch: keeps its height
        mark.rect.setHeight(30);
        // Only these three stretch; each of them is framed and wraps.
        for (Item* i : {&name, &code, &amount}) {
            i->frame = FrameAll;
            i->wordWrap = i->stretch = true;
        }
        t.bands = {fixture::band(BandType::MasterData, {name, code, amount, mark}, 50)};
        t.bands[0].stretch = true;
        MemoryDataSource s({QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("je")});
        s.addRow({QStringLiteral("短"), QStringLiteral("1001"), QVariant::fromValue(Money::fromCents(100))});
        s.addRow({QString(40, u'长'), QStringLiteral("1002"), QVariant::fromValue(Money::fromCents(200))});
        QString error;
        auto r = prepareReport(t, &s, {}, &error);
        QVERIFY2(r, qPrintable(error));
        const PreparedPage& page = r->pages[0];
        const auto names = itemsAt(page, 100), codes = itemsAt(page, 400), amounts = itemsAt(page, 600),
                   marks = itemsAt(page, 900);
        QCOMPARE(names.size(), 2);
        for (int row = 0; row < 2; ++row) {
            const QRect cell = names[row]->item.rect;
            // Each stretched cell takes the name cell's top and height, so the cells of a row end
            // at one bottom.
            QCOMPARE(codes[row]->item.rect, QRect(400, cell.top(), 200, cell.height()));
            QCOMPARE(amounts[row]->item.rect, QRect(600, cell.top(), 300, cell.height()));
            QCOMPARE(marks[row]->item.rect, QRect(900, cell.top(), 100, 30));
        }
        QVERIFY(names[1]->item.rect.height() > 2 * names[0]->item.rect.height());
        // QRect's bottom() is top + height - 1, so the second row starts right after the first.
        QCOMPARE(names[1]->item.rect.top(), names[0]->item.rect.bottom() + 1);
    }

    void continuedPageRepeatsItsGroupHeader() {
        // Eight bands of 6 mm fit a page; each group runs over two pages.
        MemoryDataSource s({QStringLiteral("g"), QStringLiteral("v")});
        // Group 1 has 12 rows and group 2 has 8.
        for (int i = 0; i < 20; ++i)
            s.addRow({i < 12 ? 1 : 2, QStringLiteral("line%1").arg(i)});
        Template t;
        // Eight bands to a page, with no page footer.
        t.page.height = 680;
        t.bands = {fixture::band(BandType::ColumnHeader, {fixture::text(0, 300, QStringLiteral("栏目"))}),
                   fixture::band(BandType::GroupHeader,
                                 {fixture::text(0, 300, QStringLiteral("head[g] [v]")),
                                  fixture::text(300, 300, QStringLiteral("第[PAGE#]页"))},
                                 60, QStringLiteral("g")),
                   fixture::band(BandType::MasterData, {fixture::text(0, 300, QStringLiteral("[v]"))})};
        t.bands[1].reprintOnNewPage = true;
        QString error;
        auto r = prepareReport(t, &s, {}, &error);
        QVERIFY2(r, qPrintable(error));
        // Page 1: column header, group header, line0 to line5; page 2: both headers again and
        // line6 to line11; pages 3 and 4 hold group 2's eight rows the same way.
        QCOMPARE(r->pages.size(), 4);
        // The continued page names its group as the group began, under the column header.
        QCOMPARE(r->texts(0).mid(0, 4), QStringList({"栏目", "head1 line0", "第1页", "line0"}));
        QCOMPARE(r->texts(1), QStringList({"栏目", "head1 line0", "第2页", "line6", "line7", "line8", "line9",
                                           "line10", "line11"}));
        // A page that begins a group names that group alone.
        QCOMPARE(r->texts(2).mid(0, 4), QStringList({"栏目", "head2 line12", "第3页", "line12"}));
        QCOMPARE(r->texts(2).filter(QStringLiteral("head")).size(), 1);

        // A page holding only the group's footer still belongs to the group.
        t.bands << fixture::band(BandType::GroupFooter, {fixture::text(0, 300, QStringLiteral("[COUNT()]"))},
                                 60, QStringLiteral("g"));
        r = prepareReport(t, &s, {}, &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(r->pages.size(), 4);
        // Page 2 is full, so group 1's footer (count 12) goes to page 3 under a reprinted head1,
        // and head2 with its first four lines follows on the same page.
        QCOMPARE(r->texts(2), QStringList({"栏目", "head1 line0", "第3页", "12", "head2 line12", "第3页",
                                           "line12", "line13", "line14", "line15"}));
        QCOMPARE(r->texts(3).mid(0, 4), QStringList({"栏目", "head2 line12", "第4页", "line16"}));

        // Without the flag a continued page starts with its rows.
        t.bands[1].reprintOnNewPage = false;
        auto plain = prepareReport(t, &s, {}, &error);
        QCOMPARE(plain->texts(1).mid(0, 2), QStringList({"栏目", "line6"}));

        // The flag survives the file; a template without it is written as before.
        t.bands[1].reprintOnNewPage = true;
        const QByteArray saved = saveTemplate(t);
        // The key is written only when the flag is set, so older files stay unchanged.
        QVERIFY(saved.contains(" reprint=1"));
        QVERIFY(loadTemplate(saved, &error)->bands[1].reprintOnNewPage);
        QVERIFY(!saveTemplate(fixture::ledgerTemplate()).contains("reprint"));
        // Only the values the format defines are accepted; reprint=2 refuses the whole file.
        QVERIFY(!loadTemplate(QByteArray(saved).replace(" reprint=1", " reprint=2"), &error));
    }

    void templateRoundTripsByteForByte() {
        Template t = fixture::ledgerTemplate();
        // Sets landscape, another paper, escapes, styles, a fill, frames, alignment and pictures,
        // so each of them must survive the round trip.
        t.page.landscape = true;
        t.page.paper = QStringLiteral("B5");
        Item& i = t.bands[0].items[0];
        i.text = QStringLiteral("多行\n\"引号\" \\ 反斜杠\t[帐套名称]");
        i.bold = i.underline = true;
        i.fill = QColor(0xff, 0xee, 0xdd);
        i.frame = FrameLeft | FrameBottom;
        i.halign = HAlign::Right;
        t.bands[0].items << pictureTemplate().bands[0].items;
        const QByteArray saved = saveTemplate(t);
        QString error;
        auto back = loadTemplate(saved, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(*back, t);
        // Saving what was loaded must give the same bytes again, not only an equal template.
        QCOMPARE(saveTemplate(*back), saved);
        QVERIFY(saved.startsWith("kestrel-report 1\npage "));

        // Through a file, with ".rep" added and found again.
        QTemporaryDir dir;
        Report r;
        r.setTemplate(t);
        // saveFile adds the ".rep" suffix to a name that lacks it, and loadFile looks for that
        // suffix too.
        QVERIFY(r.saveFile(dir.filePath(QStringLiteral("凭证")), &error));
        QFile file(dir.filePath(QStringLiteral("凭证.rep")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
        Report other;
        QVERIFY2(other.loadFile(dir.filePath(QStringLiteral("凭证")), &error), qPrintable(error));
        QCOMPARE(other.save(), saved);
        QVERIFY(!other.loadFile(dir.filePath(QStringLiteral("nosuch")), &error));
        // A row never designed has no body: it prints through the empty template.
        QVERIFY(other.load(QByteArray(), &error));
        QVERIFY(other.templ().isEmpty());
        QVERIFY(!loadTemplate(QByteArray(), &error)); // the format itself has no empty form
    }

    void badTemplatesRefusedWhole_data() {
        QTest::addColumn<QByteArray>("body");
        const QByteArray good = saveTemplate(fixture::ledgerTemplate());
        // If the searched text is missing, replace() leaves the body unchanged and valid, so these
        // rows depend on saveTemplate's exact spelling of keys and values.
        auto replace = [&good](const char* from, const char* to) {
            return QByteArray(good).replace(from, to);
        };
        QTest::newRow("not a template") << QByteArray("hello\n");
        QTest::newRow("newer version") << replace("kestrel-report 1", "kestrel-report 2");
        QTest::newRow("cut short") << good.left(good.size() / 2);
        QTest::newRow("unknown key") << replace(" stretch=0 current-row", " stretch=0 shell=1 current-row");
        QTest::newRow("missing key") << replace(" stretch=0 current-row=0", " current-row=0");
        QTest::newRow("repeated key")
            << replace(" stretch=0 current-row=0", " stretch=0 stretch=0 current-row=0");
        QTest::newRow("bad number") << replace("height=60", "height=6x");
        QTest::newRow("out of range") << replace("width=2100", "width=99999999");
        QTest::newRow("bad colour") << replace("color=#000000", "color=red");
        QTest::newRow("bad expression") << replace("[SUM(jfje)]", "[SUM(jfje]");
        QTest::newRow("footer without header")
            << replace("type=group-footer height=60 stretch=0 current-row=0 new-page=0 group=\"yf\"",
                       "type=group-footer height=60 stretch=0 current-row=0 new-page=0 group=\"kmdm\"");
        QTest::newRow("object before band")
            << replace("\nband type=title", "\nitem kind=line\nband type=title");
        QTest::newRow("unknown line") << replace("\nend\n", "\nexec rm\nend\n");
        QTest::newRow("not utf8") << replace("科目名称", "\xff\xfe");
        QTest::newRow("unclosed quote") << replace("text=\"小计\"", "text=\"小计");
        QTest::newRow("bad base64 picture") << replace("picture=\"\"", "picture=\"@@@\"");
        QTest::newRow("picture not decodable") << replace("picture=\"\"", "picture=\"AAAAAAAA\"");
        QByteArray huge = good;
        // Adds one line of kMaxTemplateBytes characters, so the body is certainly over the size
        // limit.
        huge.insert(huge.indexOf("\nend"), "\n" + QByteArray(kMaxTemplateBytes, 'x'));
        QTest::newRow("oversized") << huge;
    }
    void badTemplatesRefusedWhole() {
        QFETCH(QByteArray, body);
        Report r;
        QString error;
        // A different template is loaded first so that a failed load can be seen to keep it.
        QVERIFY(r.load(saveTemplate(pictureTemplate()), &error));
        const QByteArray before = r.save();
        QVERIFY(!r.load(body, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(r.save(), before); // the previous template is kept whole
    }

    // Damaged bodies are either refused or load into a template that saves
    // and loads again; none crashes the reader.
    void mutatedTemplatesNeverHalfLoad() {
        Template t = fixture::ledgerTemplate();
        t.bands[0].items << pictureTemplate().bands[0].items[0];
        const QByteArray good = saveTemplate(t);
        // A fixed seed makes the 300 damaged bodies the same on every run.
        QRandomGenerator rng(20261216);
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray body = good;
            // One to four edits per body: overwrite a byte, delete up to 20 bytes, or insert a
            // character taken from a short literal.
            for (int k = 0, n = 1 + int(rng.bounded(4)); k < n; ++k) {
                const int at = int(rng.bounded(body.size()));
                switch (rng.bounded(3)) {
                case 0:
                    body[at] = char(rng.bounded(256));
                    break;
                case 1:
                    body.remove(at, 1 + int(rng.bounded(20)));
                    break;
                default:
                    body.insert(at, "=\\"[rng.bounded(3)]);
                }
            }
            QString error;
            auto loaded = loadTemplate(body, &error);
            if (!loaded) {
                ++refused;
                QVERIFY(!error.isEmpty());
                continue;
            }
            // An accepted body must save into something that loads again.
            QVERIFY(loadTemplate(saveTemplate(*loaded), &error));
        }
        // More than half of the damaged bodies must be refused.
        QVERIFY(refused > 150);
    }

    void jpegPictureSurvivesSaveReloadAndPdf() {
        const Template t = pictureTemplate();
        QString error;
        auto back = loadTemplate(saveTemplate(t), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->bands[0].items[0].picture, fixture::sampleJpeg());
        // No data source is needed when no band reads a field.
        auto r = prepareReport(*back, nullptr, {}, &error);
        QVERIFY(r);
        QCOMPARE(r->pages[0].items[0].image.size(), QSize(40, 30));
        // The fill's blue of 200 must stay above 150 after JPEG decoding.
        QCOMPARE(r->pages[0].items[0].image.pixelColor(20, 15).blue() > 150, true);
        // Item 3 is the PNG, which is decoded through Qt's image readers.
        QCOMPARE(r->pages[0].items[3].image.size(), QSize(8, 6)); // PNG through Qt
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("pic.pdf"));
        QVERIFY2(writePdf(*r, pdf, &error), qPrintable(error));
        QCOMPARE(fixture::pdfPageCount(pdf), 1);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("/Subtype /Image"));
    }

    void pdfHasOnePagePerPreparedPage() {
        auto source = fixture::ledger();
        Report r;
        r.setTemplate(fixture::ledgerTemplate());
        r.setDataSource(&source);
        r.setVariable(QStringLiteral("帐套名称"), fixture::kSetName);
        QString error;
        auto prepared = r.prepare(&error);
        QVERIFY(prepared);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ledger.pdf"));
        QVERIFY2(r.exportPdf(pdf, &error), qPrintable(error));
        // The PDF exported through Report must have as many pages as the prepared report.
        QCOMPARE(fixture::pdfPageCount(pdf), int(prepared->pages.size()));
    }

    // These three are defined below the class, next to the helpers they use.
    void pdfTextReadsAsShown();
    void pdfTextReadsEveryGlyphTwinAsShown();
    void spreadsheetExportLooksAsPrinted();

    void spreadsheetExportReadsBack() {
        auto source = fixture::ledger(20);
        Template t = fixture::ledgerTemplate();
        t.bands[0].items << pictureTemplate().bands[0].items[0];
        Report r;
        r.setTemplate(t);
        r.setDataSource(&source);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ledger.xlsx"));
        QString error;
        QVERIFY2(r.exportWorkbook(path, &error), qPrintable(error));
        auto book = workbook::Workbook::load(path, &error);
        QVERIFY2(book, qPrintable(error));
        const workbook::Sheet& sheet = book->sheets().first();
        // Find the header row and the column of 借方金额; the first data row sits below.
        int headerRow = -1, debitCol = -1, codeCol = -1;
        // Cell positions are (row, column) pairs.
        for (const auto& [pos, cell] : sheet.cells()) {
            if (cell.text == QStringLiteral("借方金额")) {
                headerRow = pos.first;
                debitCol = pos.second;
            }
            if (cell.text == QStringLiteral("科目编码"))
                codeCol = pos.second;
        }
        QVERIFY(headerRow >= 0 && codeCol >= 0);
        const workbook::Cell amount = sheet.cell(headerRow + 2, debitCol); // below the group header
        QCOMPARE(sheet.cell(headerRow + 2, codeCol).text, QStringLiteral("1000"));
        QCOMPARE(int(amount.kind), int(workbook::Cell::Kind::Number));
        // The amount is written as a number held in cents with two places, not as text.
        QCOMPARE(amount.scaled, fixture::amount(source, 0, "jfje").cents());
        QCOMPARE(amount.places, 2);
        QCOMPARE(sheet.pictures().size(), 1);
        QVERIFY(jpeg::decode(sheet.pictures()[0].jpeg).has_value());
    }
};

namespace {

// The text of a PDF file as pdftotext reads it, line by line.
QStringList pdfText(const QString& pdf) {
    // pdftotext writes to standard output when given "-" as the output; waiting is capped at 60
    // seconds.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // Form feeds between pages and empty lines are dropped.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(u'\f').split(u'\n', Qt::SkipEmptyParts);
}

// A book's texts with the characters whose glyphs the CJK fonts share with
// radicals and strokes, one a line, in the regular and the bold type.
report::Template bookLabels(const QStringList& texts) {
    report::Template t;
    // Each text takes its own line, 80 apart, so the band is 80 times the number of texts tall.
    report::Band title = fixture::band(BandType::Title, {}, 80 * int(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        report::Item item = fixture::text(0, 1800, texts[i]);
        item.rect.moveTop(80 * i);
        // Texts alternate between regular and bold type.
        item.bold = i % 2 == 1;
        title.items << item;
    }
    t.bands << title;
    return t;
}

} // namespace

void TestReport::pdfTextReadsAsShown() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // The row of shared-glyph characters appears twice, once regular (index 4) and once bold
    // (index 5).
    const QStringList texts{"银行存款",
                            "借方",
                            "科目",
                            "第1页",
                            "方日月目金行生用工无长页入支",
                            "方日月目金行生用工无长页入支",
                            "一人口大十",
                            "本期发生 1,216,400.00"};
    QString error;
    auto prepared = prepareReport(bookLabels(texts), nullptr, {}, &error);
    QVERIFY2(prepared, qPrintable(error));
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    QVERIFY2(writePdf(*prepared, saved, &error), qPrintable(error));
    QCOMPARE(pdfText(saved), texts);
    QCOMPARE(fixture::pdfPageCount(saved), 1);

    // Printed to a PDF file through the print dialog's printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    PagedReport paged(*prepared);
    // The same pages are also drawn through QPrinter writing a PDF, and that file must read the
    // same.
    QVERIFY(paintPages(printer, paged));
    QCOMPARE(pdfText(printed), texts);
}

namespace {

// The code points of the basic plane that the report font draws with one
// glyph, for every glyph that a CJK radical, stroke or compatibility
// ideograph shares with some other code point: each group in code-point
// order.
QList<QList<char16_t>> glyphTwins(bool bold) {
    QFont font(QString::fromLatin1(report::kDefaultFontFamily));
    // The same font, size and weight that the reports print with, regular or bold.
    font.setPixelSize(40);
    font.setBold(bold);
    const QRawFont raw = QRawFont::fromFont(font);
    QString all;
    // Every basic-plane code point from space up, without surrogates, so each character is one
    // UTF-16 unit and lines up with its glyph index.
    for (int c = 0x20; c < 0x10000; ++c)
        if (!QChar::isSurrogate(char32_t(c)))
            all.append(QChar(char16_t(c)));
    const QList<quint32> glyphs = raw.glyphIndexesForString(all);
    QHash<quint32, QList<char16_t>> byGlyph;
    for (int i = 0; i < all.size(); ++i)
        if (glyphs[i])
            byGlyph[glyphs[i]] << all[i].unicode();
    auto twinBlock = [](char16_t c) {
        // The CJK radical blocks, the CJK strokes block and the CJK compatibility ideographs
        // block.
        return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x31C0 && c <= 0x31EF) || (c >= 0xF900 && c <= 0xFAFF);
    };
    QList<QList<char16_t>> groups;
    for (const QList<char16_t>& group : std::as_const(byGlyph))
        if (group.size() > 1 && std::any_of(group.begin(), group.end(), twinBlock))
            groups << group;
    // QHash's order is not fixed, so the groups are sorted to give every run the same files.
    std::sort(groups.begin(), groups.end());
    return groups;
}

// Where the cross-reference table of a PDF file points at an object that is
// not there: the first such entry, or nothing when all of them are right.
QString misplacedObject(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    const QByteArray d = f.readAll();
    const qsizetype start = d.lastIndexOf("startxref");
    // The number after "startxref" is the byte offset of the cross-reference table.
    const qsizetype xref = d.mid(start + 9).trimmed().split('\n').first().trimmed().toLongLong();
    if (start < 0 || !d.mid(xref).startsWith("xref"))
        return QStringLiteral("no table at startxref");
    const QList<QByteArray> lines = d.mid(xref, start - xref).split('\n');
    int object = lines.size() > 1 ? lines[1].split(' ').first().toInt() : 0;
    // Each entry has a 10-digit offset, a generation and, at position 17, 'n' for objects in use;
    // the loop stops at a short line such as "trailer".
    for (qsizetype k = 2; k < lines.size() && lines[k].size() >= 18; ++k, ++object)
        if (lines[k].at(17) == 'n' &&
            !d.mid(lines[k].left(10).toLongLong()).startsWith(QByteArray::number(object) + " 0 obj"))
            return QString::number(object);
    return {};
}

// Lines of `perLine` characters.
QStringList linesOf(const QString& text, int perLine) {
    QStringList lines;
    // The last line holds whatever is left.
    for (qsizetype at = 0; at < text.size(); at += perLine)
        lines << text.mid(at, perLine);
    return lines;
}

} // namespace

// Every character that shares its glyph with a radical, a stroke or a
// compatibility ideograph extracts as itself, in the regular and the bold
// type; the radicals, strokes and compatibility ideographs too, where they
// are shown themselves. One glyph names one character in a file, so the
// n-th code point of every group goes into the n-th file.
void TestReport::pdfTextReadsEveryGlyphTwinAsShown() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    for (const bool bold : {false, true}) {
        const QList<QList<char16_t>> groups = glyphTwins(bold);
        // 户 and the Kangxi radical ⼾, 彐 and ⺕ are drawn alike.
        auto drawnAlike = [&](char16_t a, char16_t b) {
            return std::any_of(groups.begin(), groups.end(),
                               [&](const QList<char16_t>& g) { return g.contains(a) && g.contains(b); });
        };
        // Kangxi radical U+2F3E and 户, and U+2E95 and 彐, must share a glyph in both weights.
        QVERIFY(drawnAlike(0x2F3E, u'户'));
        QVERIFY(drawnAlike(0x2E95, u'彐'));
        QVERIFY(groups.size() > 200);
        // The n-th pass takes the n-th member of every group; it stops when no group has that many
        // members.
        for (int n = 0;; ++n) {
            QString shown;
            for (const QList<char16_t>& group : groups)
                if (n < group.size())
                    shown.append(QChar(group[n]));
            if (shown.isEmpty())
                break;
            // 40 characters to a line and 30 lines to a PDF file.
            const QStringList lines = linesOf(shown, 40);
            for (qsizetype page = 0; page < lines.size(); page += 30) {
                const QStringList texts = lines.mid(page, 30);
                report::Template t = bookLabels(texts);
                for (report::Item& item : t.bands[0].items)
                    item.bold = bold;
                QString error;
                auto prepared = prepareReport(t, nullptr, {}, &error);
                QVERIFY2(prepared, qPrintable(error));
                // One file name is reused and overwritten on each pass.
                const QString pdf = dir.filePath(QStringLiteral("twins.pdf"));
                QVERIFY2(writePdf(*prepared, pdf, &error), qPrintable(error));
                // Every in-use cross-reference entry must point at its object before the text is
                // read.
                QCOMPARE(misplacedObject(pdf), QString());
                QStringList read = pdfText(pdf);
                // Spaces are dropped, so only the extracted characters are compared.
                for (QString& line : read)
                    line.remove(u' ');
                QCOMPARE(read, texts);
            }
        }
    }
}

namespace {

// A trial balance as the books print it: the title over the page, the set
// on the left half and the date on the right half, two header rows with the
// band captions over their debit and credit columns, amounts in the money
// format.
report::Template trialBalance() {
    report::Template t;
    t.page.landscape = true;
    // Both header halves are taken from the landscape content width.
    const int width = t.page.contentWidth();
    report::Item title = fixture::text(0, width, QStringLiteral("试算平衡表"));
    title.bold = true;
    title.halign = HAlign::Center;
    report::Item set = fixture::text(0, width / 2, QStringLiteral("帐套：甲公司"));
    set.rect.moveTop(100);
    // width - width / 2 lets the halves add up to the whole width even when it is odd: 2771 gives
    // 1385 and 1386.
    report::Item date = fixture::text(width / 2, width - width / 2, QStringLiteral("打印日期：2024-01-31"));
    date.rect.moveTop(100);
    date.halign = HAlign::Right;
    report::Band head = fixture::band(BandType::PageHeader, {title, set, date}, 180);
    QList<report::Item> captions{fixture::text(0, 260, QStringLiteral("科目编码")),
                                 fixture::text(260, 390, QStringLiteral("科目名称"))};
    // Code and name captions are 140 tall and span both header rows, which the export must merge
    // as A3:A4 and B3:B4.
    for (report::Item& c : captions)
        c.rect.setHeight(140);
    QList<report::Item> data{fixture::text(0, 260, QStringLiteral("[kmdm]")),
                             fixture::text(260, 390, QStringLiteral("[科目名称]"))};
    // Amount columns start at 650 and are 265 wide: 650, 915, 1180 and 1445.
    int x = 650;
    for (const QString& band : {QStringLiteral("期初余额"), QStringLiteral("本期发生")}) {
        report::Item caption = fixture::text(x, 530, band);
        caption.halign = HAlign::Center;
        captions << caption;
        // Each period caption is 530 wide, spanning its debit and credit columns; their captions
        // sit at 70, in the second header row.
        for (const auto& [side, field] : {std::pair{"借方", "[jfje]"}, std::pair{"贷方", "[dfje]"}}) {
            report::Item c = fixture::text(x, 265, QString::fromUtf8(side));
            c.rect.moveTop(70);
            captions << c;
            report::Item amount = fixture::text(x, 265, QString::fromLatin1(field), fixture::kMoney);
            amount.halign = HAlign::Right;
            data << amount;
            x += 265;
        }
    }
    t.bands << head << fixture::band(BandType::ColumnHeader, captions, 140)
            << fixture::band(BandType::MasterData, data);
    return t;
}

// What openpyxl finds in an exported sheet: its size, merged ranges, the
// number formats of row 6 and what it warned of.
const char* kExportedSheet = R"(
import sys, warnings, openpyxl
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    ws = openpyxl.load_workbook(sys.argv[1]).active
print("size %d x %d" % (ws.max_row, ws.max_column))
print("merged " + " ".join(sorted(str(r) for r in ws.merged_cells.ranges)))
print("formats " + " | ".join(c.number_format for c in ws[6]))
for w in caught:
    print("warning " + str(w.message))
)";

} // namespace

// The preview's save to spreadsheet: amounts keep the format they print
// with, the header's captions stay merged over their columns, no narrow
// empty column splits the table, and the workbook has its default style.
void TestReport::spreadsheetExportLooksAsPrinted() {
    if (const QString missing = missingReaders(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
    auto source = fixture::ledger(3);
    Report r;
    r.setTemplate(trialBalance());
    r.setDataSource(&source);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phb.xlsx"));
    QString error;
    QVERIFY2(r.exportWorkbook(path, &error), qPrintable(error));

    const auto seen = runPython(QString::fromUtf8(kExportedSheet), {path}, &error);
    QVERIFY2(seen, qPrintable(error));
    // The workbook form of the fixture's money format, as openpyxl reports it.
    const QString money = QStringLiteral("#,###.00;\"-\"#,###.00;#");
    // Seven rows by six columns; the title and the set each span their row, and each period
    // caption spans its two amount columns.
    QCOMPARE(QString::fromUtf8(*seen).split(u'\n', Qt::SkipEmptyParts),
             QStringList(
                 {"size 7 x 6", "merged A1:F1 A2:E2 A3:A4 B3:B4 C3:D3 E3:F3",
                  "formats General | General | " + money + " | " + money + " | " + money + " | " + money}));

    // LibreOffice shows the figures as they print.
    const auto shown = libreOfficeSheets({path}, &error, true);
    QVERIFY2(!shown.isEmpty(), qPrintable(error));
    // Row 0's credit is zero and shows blank; row 1's credit of 11 cents shows as .11.
    QCOMPARE(shown[path][QStringLiteral("报表")],
             QStringList({"试算平衡表,,,,,", "帐套：甲公司,,,,,打印日期：2024-01-31",
                          "科目编码,科目名称,期初余额,,本期发生,", ",,借方,贷方,借方,贷方",
                          "1000,科目0,\"1,234,567.80\",,\"1,234,567.80\",",
                          "1001,科目1,\"1,234,568.81\",.11,\"1,234,568.81\",.11",
                          "1002,科目2,\"1,234,569.82\",.21,\"1,234,569.82\",.21"}));
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // fonts are measured
    TestReport t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_report.moc"
