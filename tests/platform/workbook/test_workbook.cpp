/*
 * Exercises the workbook layer: cell reference conversion, the Workbook writer and loader, the
 * Document editor that changes an existing package in place, the formula sheet-reference rewriter,
 * the namespace checker, and the archive limits and entry-name checks. Most Document tests start
 * from styledWorkbook, a package built part by part with Package::write. They edit it, serialise
 * it with toBytes and parse the result again, then compare cell lines or raw parts. entries and
 * namespaceFaults reopen saved bytes, so a test can require that untouched parts stay
 * byte-identical and that every XML part stays namespace-well-formed.
 */
#include "platform/jpeg/jpeg.h"
#include "platform/workbook/document.h"
#include "platform/workbook/package.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xmldom.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A workbook as a spreadsheet program leaves it: shared strings, styles on
// the cells, merged cells, column widths, a row height, a print area, a
// second sheet, document properties listing the sheets and a calculation
// chain.
QByteArray styledWorkbook() {
    workbook::Package p;
    p.write("[Content_Types].xml",
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/><Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>)");
    p.write("_rels/.rels",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/></Relationships>)");
    p.write("docProps/app.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size="2" baseType="lpstr"><vt:lpstr>报表公式</vt:lpstr><vt:lpstr>说明</vt:lpstr></vt:vector></TitlesOfParts></Properties>)");
    // The workbook part prefixes its elements with x: and its relationship ids with rel:. The
    // first print area quotes the sheet name and the second does not. The definedName without
    // localSheetId is global and must survive a copy unchanged.
    p.write("xl/workbook.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:bookViews><x:workbookView activeTab="1"/></x:bookViews><x:sheets><x:sheet name="报表公式" sheetId="1" rel:id="rId1"/><x:sheet name="说明" sheetId="2" rel:id="rId2"/></x:sheets><x:definedNames><x:definedName name="_xlnm.Print_Area" localSheetId="0">'报表公式'!$A$1:$C$4</x:definedName><x:definedName name="_xlnm.Print_Area" localSheetId="1">说明!$A$1:$A$2</x:definedName><x:definedName name="税率">说明!$A$1</x:definedName></x:definedNames><x:calcPr calcId="191029"/></x:workbook>)");
    // rId1 targets a path relative to xl/ while rId2 uses an absolute path, so both forms must
    // resolve to a sheet part.
    p.write("xl/_rels/workbook.xml.rels",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>)");
    // The second item is rich text in two runs plus a phonetic run: the expected text '货币资金 '
    // joins only the run texts, keeps the trailing space and leaves out the rPh text. The third
    // item's escape reads back as a carriage return.
    p.write("xl/sharedStrings.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3"><si><t>资产负债表</t></si><si><r><rPr><b/></rPr><t>货币</t></r><r><t xml:space="preserve">资金 </t></r><rPh sb="0" eb="1"><t>ホ</t></rPh></si><si><t>a_x000D_b</t></si></sst>)");
    p.write("xl/styles.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts><fonts count="1"><font><sz val="11"/></font></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>)");
    p.write("xl/calcChain.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="C3" i="1"/></calcChain>)");
    // The last row has no r attribute and neither do its cells, so their addresses come from
    // position: the fourth row's third cell reads as C4. C2 is an inline string, C3 a formula with
    // cached 25, and C4 a shared formula typed str.
    p.write("xl/worksheets/sheet1.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><sheetPr codeName="Sheet1"/><dimension ref="A1:C4"/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews><cols><col min="1" max="1" width="24.5" customWidth="1"/></cols><sheetData><row r="1" ht="30" customHeight="1"><c r="A1" s="1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="1"><v>12.5</v></c><c r="C2" t="inlineStr"><is><t>asc("帐套名称")</t></is></c></row><row r="3"><c r="B3" t="s"><v>2</v></c><c r="C3" s="1"><f>B2*2</f><v>25</v></c></row><row><c/><c/><c t="str"><f t="shared" ref="C4:C4" si="0">ASC(B3)</f><v>x</v></c></row></sheetData><mergeCells count="1"><mergeCell ref="A1:C1"/></mergeCells><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/><extLst><ext uri="{kept}"><mc:Choice Requires="x14"/></ext></extLst></worksheet>)");
    p.write("xl/worksheets/sheet2.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>0.13</v></c></row></sheetData></worksheet>)");
    return *p.toBytes(nullptr);
}

// Gives an empty map when the bytes do not open as a package, so comparisons against it fail
// instead of crashing.
QMap<QString, QByteArray> entries(const QByteArray& xlsx) {
    QMap<QString, QByteArray> out;
    auto p = workbook::Package::fromBytes(xlsx, nullptr);
    if (p)
        for (const QString& name : p->names())
            out[name] = p->read(name);
    return out;
}

// The cells of a sheet as "A1=kind:text" lines.
QStringList cellLines(const workbook::Document& doc, int sheet) {
    QStringList out;
    QString error;
    const auto cells = doc.cells(sheet, &error);
    if (!cells)
        return {QStringLiteral("error: ") + error};
    // The kind prints as its integer; in the expectations below, 0 is text, 1 a number and 2 a
    // formula. A cached result follows a bar only when it is non-empty.
    for (const workbook::CellValue& c : *cells)
        out << workbook::cellReference(c.row, c.column) + QLatin1Char('=') + QString::number(int(c.kind)) +
                   QLatin1Char(':') + c.text + (c.cached.isEmpty() ? QString() : QLatin1Char('|') + c.cached);
    return out;
}

// Why some XML part of a package is not namespace-well-formed, or "".
QString namespaceFaults(const QByteArray& xlsx) {
    QStringList out;
    const QMap<QString, QByteArray> parts = entries(xlsx);
    // Only .xml and .rels parts are parsed; other entries are skipped.
    for (const auto& [name, data] : parts.asKeyValueRange()) {
        if (!name.endsWith(".xml") && !name.endsWith(".rels"))
            continue;
        pugi::xml_document doc;
        QString error;
        // A syntax error and a namespace fault are both reported, each after the part name; an
        // empty result means every XML part passed.
        if (!workbook::xml::parse(doc, data, &error))
            out << name + ": " + error;
        else if (const QString fault = workbook::xml::namespaceFault(doc); !fault.isEmpty())
            out << name + ": " + fault;
    }
    return out.join('\n');
}

// A sheet whose elements carry a prefix, with a formula and its stored
// result.
const char* const kPrefixedFormulaSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="A1"><x:f>'报表公式'!B2*2</x:f><x:v>25</x:v></x:c><x:c r="B1"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>)";

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    void cellReferences_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("ref");
        // Rows and columns are zero-based: row 8, column 25 is Z9.
        QTest::newRow("A1") << 0 << 0 << "A1";
        QTest::newRow("Z9") << 8 << 25 << "Z9";
        QTest::newRow("AA10") << 9 << 26 << "AA10";
        // Column 16383 is the last zero-based column, whose letters are XFD.
        QTest::newRow("XFD") << 0 << 16383 << "XFD1";
    }
    void cellReferences() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, ref);
        QCOMPARE(workbook::cellReference(row, column), ref);
        // Starting at -1 makes a parse that returned true without writing fail the comparisons.
        int r = -1, c = -1;
        QVERIFY(workbook::parseCellReference(ref, &r, &c));
        QCOMPARE(r, row);
        QCOMPARE(c, column);
    }

    void workbookReadsBackCellsAndPictures() {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QByteArray jpg = *jpeg::encode(img);
        workbook::Workbook book;
        auto& s = book.addSheet("明细账");
        s.setText(0, 0, "科目 <&> \"名称\"");
        s.setNumber(1, 2, -123456789, 2);
        s.setNumber(2, 2, 7, 0);
        s.setFormula(3, 2, "SUM(C2:C3)");
        s.setColumnWidth(2, 14.5);
        // Of these values, only the row, the pixel width and the JPEG bytes are checked after
        // reloading.
        s.addPicture({4, 1, 20, 10, jpg});
        const workbook::Sheet first = s; // addSheet may move the sheets
        book.addSheet("第二页").setText(0, 0, "x");

        QTemporaryDir dir;
        const QString path = dir.filePath("a.xlsx");
        QString error;
        QVERIFY2(book.save(path, &error), qPrintable(error));
        auto back = workbook::Workbook::load(path, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheets().size(), 2);
        const auto& b = back->sheets()[0];
        QCOMPARE(b.name(), QString("明细账"));
        // The whole cell collection must survive save and load unchanged, including text with <,
        // &, quotes and a negative number.
        QCOMPARE(b.cells(), first.cells());
        QCOMPARE(b.columnWidth(2), 14.5);
        QCOMPARE(b.pictures().size(), 1);
        QCOMPARE(b.pictures()[0].jpeg, jpg);
        QCOMPARE(b.pictures()[0].row, 4);
        QCOMPARE(b.pictures()[0].widthPx, 20);
        QCOMPARE(back->sheets()[1].cell(0, 0).text, QString("x"));
    }

    void damagedArchivesAreRefused() {
        workbook::Workbook book;
        book.addSheet("a").setText(0, 0, QString(500, u'x'));
        const QByteArray good = book.toXlsx();
        QString error;
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.xlsx");
        // The workbook as a file of these bytes is read, as a program reads one.
        auto load = [&](const QByteArray& bytes) {
            QFile f(path);
            // A failed write aborts the run, since the load results would then mean nothing.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(path));
            f.close();
            return workbook::Workbook::load(path, &error);
        };
        QVERIFY(load(good));
        QByteArray flipped = good;
        // One byte inside the archive is altered, and the load must be refused.
        flipped[60] = char(flipped[60] ^ 0x55);
        QVERIFY(!load(flipped));
        // A half-length archive is refused and leaves an error message.
        QVERIFY(!load(good.left(good.size() / 2)));
        QVERIFY(!error.isEmpty());
        workbook::ZipLimits small;
        // With a 100-byte total limit, the same good bytes are refused at the package level.
        small.maxTotal = 100;
        QVERIFY(!workbook::Package::fromBytes(good, &error, small)); // over the size limit
        // A fixed seed makes the 300 rounds of four random byte changes identical on every run, so
        // any crash can be reproduced.
        QRandomGenerator rng(11);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = good;
            for (int k = 0; k < 4; ++k)
                bytes[int(rng.bounded(bytes.size()))] = char(rng.bounded(256));
            load(bytes); // refused or read, never a crash
        }
    }

    void documentReadsCellsAtTheirAddresses() {
        QString error;
        auto doc = workbook::Document::fromBytes(styledWorkbook(), &error);
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->sheetCount(), 2);
        // Lookup is by exact name: a prefix of an existing sheet name gives -1.
        QCOMPARE(doc->sheetIndex("说明"), 1);
        QCOMPARE(doc->sheetIndex("报表"), -1);
        // Cells come in row then column order. B3 is shared string 2 with its escape decoded. C4
        // comes from the row without addresses.
        const QStringList expected{"A1=0:资产负债表",        "A2=0:货币资金 ", "B2=1:12.5",
                                   "C2=0:asc(\"帐套名称\")", "B3=0:a\rb",      "C3=2:B2*2|25",
                                   "C4=2:ASC(B3)|x"};
        QCOMPARE(cellLines(*doc, 0), expected);
        // Nothing changed: the very bytes come back.
        QCOMPARE(*doc->toBytes(&error), styledWorkbook());
    }

    void copiedSheetIsExactAndTheRestUnchanged() {
        const QByteArray original = styledWorkbook();
        QString error;
        auto doc = workbook::Document::fromBytes(original, &error);
        // The copy of sheet 0 is inserted at index 1, moving 说明 to index 2; the later edits
        // address the copy as sheet 1.
        QVERIFY(doc->copySheet(0, 1, "1月", &error));
        // Zero-based (1, 1) is B2, and the number is passed as text, which reads back as -1234.5.
        QVERIFY2(doc->setNumber(1, 1, 1, "-1234.5", &error), qPrintable(error));
        QVERIFY(doc->setText(1, 1, 2, "甲公司 <&>", &error));
        // Zero-based (9, 5) is F10, beyond the sheet's last row, so a row and a cell must be
        // created; F10 then sorts last among the copy's cells.
        QVERIFY(doc->setText(1, 9, 5, "新的", &error)); // a cell the sheet did not have
        // Only the copy's formulas lose their cached results; the original sheet part is later
        // required to be byte-identical.
        QVERIFY(doc->dropFormulaResults(1, &error));
        // With these edits the saved package carries fullCalcOnLoad on calcPr and no longer
        // contains calcChain.xml, as checked below.
        QVERIFY(doc->recalculateOnLoad(&error));
        // Refused copies must leave the document as it was: the count after saving is still 3.
        QVERIFY(!doc->copySheet(0, 1, "1月", &error)); // the name is taken
        QVERIFY(!doc->copySheet(0, 1, "a/b", &error));
        const QByteArray saved = *doc->toBytes(&error);

        auto back = workbook::Document::fromBytes(saved, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheetCount(), 3);
        QCOMPARE(back->sheetName(1), QString("1月"));
        QCOMPARE(back->sheetName(2), QString("说明"));
        QCOMPARE(cellLines(*back, 0), cellLines(*doc, 0));
        const QStringList copy = cellLines(*back, 1);
        // The copy's cells are A1, A2, B2, C2, B3, C3, C4 and F10, so index 2 is B2, index 3 is C2
        // and index 5 is C3.
        QCOMPARE(copy[2], QString("B2=1:-1234.5"));
        QCOMPARE(copy[3], QString("C2=0:甲公司 <&>"));
        QCOMPARE(copy[5], QString("C3=2:B2*2")); // kept, without its old value
        QCOMPARE(copy.last(), QString("F10=0:新的"));

        const auto before = entries(original);
        const auto after = entries(saved);
        // Every part outside these five, which the copy rewrites or removes, must come back byte
        // for byte.
        for (const QString& name : before.keys()) {
            if (name == "xl/workbook.xml" || name == "xl/_rels/workbook.xml.rels" ||
                name == "[Content_Types].xml" || name == "docProps/app.xml" || name == "xl/calcChain.xml")
                continue;
            QVERIFY2(after.value(name) == before.value(name), qPrintable(name));
        }
        QVERIFY(!after.contains("xl/calcChain.xml"));
        // sheetPart gives the archive path of the copy's part, so the test need not know what file
        // name it was given.
        const QString part = back->sheetPart(1);
        const QString sheet = QString::fromUtf8(after.value(part));
        // The copy keeps merged cells, column width, row height, styles, the extension list and
        // page margins verbatim. C3 keeps its style and formula with its v element removed.
        for (const char* kept :
             {"<mergeCell ref=\"A1:C1\"/>", "width=\"24.5\"", "ht=\"30\" customHeight=\"1\"",
              "<c r=\"B2\" s=\"1\">", "<c r=\"C3\" s=\"1\"><f>B2*2</f></c>", "{kept}", "pageMargins"})
            QVERIFY2(sheet.contains(QString::fromUtf8(kept)), kept);
        // The copy drops tabSelected and codeName, which the original sheet carries.
        QVERIFY(!sheet.contains("tabSelected"));
        QVERIFY(!sheet.contains("codeName"));
        const QString book = QString::fromUtf8(after.value("xl/workbook.xml"));
        // The copy gets its own print area with localSheetId 1, pointed at its own name in quotes.
        QVERIFY(
            book.contains("<x:definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'1月'!$A$1:$C$4<"));
        QVERIFY(book.contains("localSheetId=\"2\">说明!$A$1:$A$2<")); // shifted
        QVERIFY(book.contains("<x:definedName name=\"税率\">说明!$A$1<"));
        // activeTab named 说明 at index 1 and follows it to index 2.
        QVERIFY(book.contains("activeTab=\"2\""));
        QVERIFY(book.contains("<x:calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"));
        const QString app = QString::fromUtf8(after.value("docProps/app.xml"));
        // The document properties list three worksheets, with the copy's title in its tab
        // position.
        QVERIFY(app.contains("<vt:i4>3</vt:i4>"));
        QVERIFY(
            app.contains("<vt:lpstr>报表公式</vt:lpstr><vt:lpstr>1月</vt:lpstr><vt:lpstr>说明</vt:lpstr>"));
    }

    void sheetReferencesPointedElsewhere_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("pointed");
        // Each row gives a formula that refers to the source sheet and the text expected once
        // those references point at 1月.
        const auto row = [](const char* name, const char* formula, const char* pointed) {
            QTest::newRow(name) << QString::fromUtf8(formula) << QString::fromUtf8(pointed);
        };
        row("quoted", "'报表公式'!B3*2", "'1月'!B3*2");
        row("unquoted, absolute", "SUM(报表公式!$B$3:$B$9)", "SUM('1月'!$B$3:$B$9)");
        // Latin letters in sheet names match regardless of case; this row's source name is Sheet1,
        // as chosen below.
        row("case of Latin letters", "sheet1!A1+Sheet1!A2", "'1月'!A1+'1月'!A2");
        row("own cells untouched", "B3+C3", "B3+C3");
        // Only a whole sheet name matches: a longer name that contains it, before or after, is
        // left alone, and so is another sheet.
        row("other sheets untouched", "'说明'!A1+报表公式2!A1+x报表公式!A1",
            "'说明'!A1+报表公式2!A1+x报表公式!A1");
        // Text inside double quotes is skipped, including a doubled quote within the text.
        row("inside a text untouched", "\"'报表公式'!B3\"&报表公式!B3", "\"'报表公式'!B3\"&'1月'!B3");
        row("text with a quote", "\"a\"\"报表公式!\"&报表公式!B3", "\"a\"\"报表公式!\"&'1月'!B3");
        // A bracketed workbook index marks a reference into another workbook, quoted or not, and
        // it stays as written.
        row("another workbook untouched", "[1]报表公式!B3+'[2]报表公式'!B3",
            "[1]报表公式!B3+'[2]报表公式'!B3");
        // A 3-D reference spanning sheets is left as written, in either order of the sheets.
        row("several sheets untouched", "SUM(报表公式:说明!B3)+SUM(说明:报表公式!B3)",
            "SUM(报表公式:说明!B3)+SUM(说明:报表公式!B3)");
        // A name followed by an opening parenthesis is a function call, not a sheet.
        row("a function of the same name", "报表公式(1)", "报表公式(1)");
    }
    void sheetReferencesPointedElsewhere() {
        QFETCH(QString, formula);
        QFETCH(QString, pointed);
        // Only this data row uses a Latin source name.
        const QString from =
            QTest::currentDataTag() == QByteArray("case of Latin letters") ? "Sheet1" : "报表公式";
        QCOMPARE(workbook::pointSheetReferences(formula, from, "1月"), pointed);
        // Quotes inside names are doubled on output and undoubled when matching: 'it''s' matches
        // IT'S regardless of case, and a'b becomes 'a''b'.
        QCOMPARE(workbook::pointSheetReferences("'it''s'!A1", "IT'S", "a'b"), QString("'a''b'!A1"));
    }

    void namespaceFaultsAreFound_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("wellFormed");
        // A prefix declared on an ancestor or on the element itself is in scope for that element
        // and its attributes.
        QTest::newRow("prefix on the root") << QByteArray("<a xmlns:b='u'><b:c b:x='1'/></a>") << true;
        QTest::newRow("prefix on the element itself") << QByteArray("<a><b:c xmlns:b='u'/></a>") << true;
        // The xml prefix is bound without any declaration.
        QTest::newRow("xml prefix") << QByteArray("<a><t xml:space='preserve'/></a>") << true;
        QTest::newRow("element prefix nowhere") << QByteArray("<a><b:c/></a>") << false;
        QTest::newRow("attribute prefix nowhere") << QByteArray("<a><c b:x='1'/></a>") << false;
        // A declaration covers only its own element and that element's descendants, not a sibling.
        QTest::newRow("declared on a sibling only")
            << QByteArray("<a><c xmlns:r='u' r:id='1'/><c r:id='2'/></a>") << false;
        // Binding a prefix to an empty namespace is itself reported as a fault, although no
        // element in that scope uses the prefix.
        QTest::newRow("prefix undeclared") << QByteArray("<a xmlns:b='u'><c xmlns:b=''/></a>") << false;
    }
    void namespaceFaultsAreFound() {
        QFETCH(QByteArray, xml);
        QFETCH(bool, wellFormed);
        pugi::xml_document doc;
        // parse checks only the XML syntax; prefixes are judged afterwards by namespaceFault.
        QVERIFY(workbook::xml::parse(doc, xml, nullptr));
        QCOMPARE(workbook::xml::namespaceFault(doc).isEmpty(), wellFormed);
    }

    // openpyxl, like several writers, declares the relationships prefix on
    // each <sheet> instead of on the workbook: the new tab needs one in its
    // own scope.
    void copyOfATabDeclaringItsOwnPrefix() {
        auto p = workbook::Package::fromBytes(styledWorkbook(), nullptr);
        QByteArray book = p->read("xl/workbook.xml");
        // The declaration moves from the root onto each sheet element, so the rel prefix is in
        // scope nowhere else.
        book.replace(" xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
                     "");
        book.replace(
            "<x:sheet ",
            "<x:sheet xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" ");
        p->write("xl/workbook.xml", book);
        const QByteArray original = *p->toBytes(nullptr);
        // The rearranged workbook is well-formed, so any fault after the copy comes from the
        // editor.
        QCOMPARE(namespaceFaults(original), QString());
        QString error;
        auto doc = workbook::Document::fromBytes(original, &error);
        QVERIFY2(doc, qPrintable(error));
        QVERIFY(doc->copySheet(0, 1, "1月", &error));
        const auto saved = doc->toBytes(&error);
        QVERIFY2(saved, qPrintable(error));
        // The new sheet element must carry or inherit a declaration for the rel prefix it uses.
        QCOMPARE(namespaceFaults(*saved), QString());
        auto back = workbook::Document::fromBytes(*saved, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheetName(1), QString("1月"));
        // The copy reads cell for cell like the original.
        QCOMPARE(cellLines(*back, 1), cellLines(*back, 0));
    }

    // Every formula of every sheet loses its stored result, whatever prefix
    // the sheet gives its elements; a sheet without formulas is left as it
    // was, byte for byte.
    void everyFormulaLosesItsStoredResult() {
        QString error;
        auto doc = workbook::Document::fromBytes(styledWorkbook(), &error);
        QVERIFY(doc->dropFormulaResults(&error));
        auto back = workbook::Document::fromBytes(*doc->toBytes(&error), &error);
        QVERIFY2(back, qPrintable(error));
        // The filter keeps the lines that contain C, which here are the C-column cells; the inline
        // string in C2 has no result to lose.
        QCOMPARE(cellLines(*back, 0).filter("C"),
                 QStringList({"C2=0:asc(\"帐套名称\")", "C3=2:B2*2", "C4=2:ASC(B3)"}));
        // Sheet 2 reads the same from the edited document and from its reload, and its bytes match
        // those of the original archive.
        QCOMPARE(back->package().read("xl/worksheets/sheet2.xml"),
                 doc->package().read("xl/worksheets/sheet2.xml"));
        QCOMPARE(entries(*doc->toBytes(&error)).value("xl/worksheets/sheet2.xml"),
                 entries(styledWorkbook()).value("xl/worksheets/sheet2.xml"));

        auto p = workbook::Package::fromBytes(styledWorkbook(), nullptr);
        // Sheet 2 is replaced by a part whose formula and value elements are written as x:f and
        // x:v.
        p->write("xl/worksheets/sheet2.xml", kPrefixedFormulaSheet);
        auto prefixed = workbook::Document::fromBytes(*p->toBytes(nullptr), &error);
        QVERIFY2(prefixed, qPrintable(error));
        // Before dropping, the formula still shows its cached 25.
        QCOMPARE(cellLines(*prefixed, 1), QStringList({"A1=2:'报表公式'!B2*2|25", "B1=1:3"}));
        QVERIFY(prefixed->dropFormulaResults(&error));
        back = workbook::Document::fromBytes(*prefixed->toBytes(&error), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(cellLines(*back, 1), QStringList({"A1=2:'报表公式'!B2*2", "B1=1:3"}));
        // Removing the prefixed value elements must leave the part namespace-well-formed.
        QCOMPARE(namespaceFaults(*prefixed->toBytes(&error)), QString());
    }

    void sheetCopiedOverKeepsItsNameAndPlace() {
        QString error;
        auto doc = workbook::Document::fromBytes(styledWorkbook(), &error);
        QVERIFY(doc->copySheet(0, 1, "1月", &error));
        // The copy is changed in A1, and a far cell is added at zero-based (20, 20), U21; copying
        // over must discard both.
        QVERIFY(doc->setText(1, 0, 0, "旧的结果", &error));
        QVERIFY(doc->setText(1, 20, 20, "多出的", &error));
        // Sheet 1 takes sheet 0's contents again while keeping its name 1月 and its index.
        QVERIFY(doc->copySheetOver(0, 1, &error));
        auto back = workbook::Document::fromBytes(*doc->toBytes(&error), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheetCount(), 3);
        QCOMPARE(back->sheetName(1), QString("1月"));
        QCOMPARE(cellLines(*back, 1), cellLines(*back, 0));
        const QString book = QString::fromUtf8(back->package().read("xl/workbook.xml"));
        // Exactly one defined name is scoped to index 1, so copying over adds no second print
        // area.
        QCOMPARE(book.count("localSheetId=\"1\""), 1);
    }

    void hostileArchivesAreRefused() {
        QString error;
        // A name that climbs out of the folder, spelled into a good archive.
        workbook::Package p;
        p.write("[Content_Types].xml", "<Types/>");
        p.write("xl/x/evil.xml", "<a/>");
        QByteArray bytes = *p.toBytes(&error);
        QVERIFY(bytes.contains("xl/x/evil.xml"));
        // Both names are 13 bytes, so the archive's structure stays valid and only the stored
        // entry name changes, in every place it occurs.
        bytes.replace("xl/x/evil.xml", "../../evil.xm");
        QVERIFY(!workbook::Package::fromBytes(bytes, &error));
        // The refusal names the offending entry.
        QVERIFY2(error.contains("../../evil.xm"), qPrintable(error));
        // Refused: absolute paths, backslashes, a drive-like colon, empty and dot segments, parent
        // steps, and the empty name.
        for (const char* bad : {"/etc/passwd", "a\\b", "C:x", "a//b", "./a", "a/../b", ""})
            QVERIFY2(!workbook::isPlainEntryName(QString::fromUtf8(bad)), bad);
        QVERIFY(workbook::isPlainEntryName("xl/worksheets/sheet1.xml"));

        // A small file that inflates far beyond the limit.
        workbook::Package bomb;
        // 8 MiB of spaces compresses to under 64 KiB, as asserted next.
        bomb.write("[Content_Types].xml", QByteArray(8 * 1024 * 1024, ' '));
        const QByteArray packed = *bomb.toBytes(&error);
        QVERIFY(packed.size() < 64 * 1024);
        workbook::ZipLimits limits;
        limits.maxTotal = 1024 * 1024;
        // The total limit also applies when a Document is opened from bytes.
        QVERIFY(!workbook::Document::fromBytes(packed, &error, limits));
        QVERIFY(!error.isEmpty());
        // One XML part past its limit is refused by the size it declares.
        limits.maxTotal = workbook::ZipLimits().maxTotal;
        limits.maxXmlPart = 1024 * 1024;
        QVERIFY(!workbook::Document::fromBytes(packed, &error, limits));
        // The message names the part and gives both sizes in whole MB: 8 MB against 1 MB.
        QCOMPARE(error, QString("部件 [Content_Types].xml 解压后有 8 MB，超过了能处理的 1 MB"));

        const QByteArray good = styledWorkbook();
        // Dropping the last 30 bytes cuts into the end of the archive.
        QVERIFY(!workbook::Document::fromBytes(good.left(good.size() - 30), &error));
        // A zip local-header signature followed by junk is refused.
        QVERIFY(!workbook::Document::fromBytes("PK\x03\x04 not really", &error));
        auto noBook = workbook::Package::fromBytes(good, &error);
        // The workbook still lists 说明 while its part is gone, so the load fails with an error
        // naming that sheet.
        noBook->remove("xl/worksheets/sheet2.xml");
        QVERIFY(!workbook::Document::fromBytes(*noBook->toBytes(&error), &error));
        QVERIFY2(error.contains("说明"), qPrintable(error));
    }

    void savingReplacesTheFileWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.xlsx");
        QString error;
        QVERIFY(workbook::writeFileAtomically(path, styledWorkbook(), &error));
        // With no lock file beside the path, the result is an empty string.
        QCOMPARE(workbook::spreadsheetLockFile(path), QString());
        // A file named .~lock.<name># in the same folder is reported with its full path.
        QFile lock(dir.filePath(".~lock.r.xlsx#"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QCOMPARE(workbook::spreadsheetLockFile(path), dir.filePath(".~lock.r.xlsx#"));
        // A folder in the way: the save fails and the old bytes stay.
        QVERIFY(!workbook::writeFileAtomically(dir.filePath("missing/r.xlsx"), "x", &error));
        // The path still holds the bytes from the first save.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), styledWorkbook());
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
