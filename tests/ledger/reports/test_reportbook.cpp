// The ledger-to-report run on a small set: the cell language as a table of
// cases, a fixture workbook read back by openpyxl and by LibreOffice, a
// workbook that LibreOffice made coming through unchanged but for the
// period sheet, reruns, the refusals with the file left as it was, and the
// list's files.

#include "ledger/reports/reportbook.h"
#include "ledger/reports/reportlist.h"
#include "platform/workbook/document.h"
#include "platform/workbook/package.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xmldom.h"
#include "tests/ledger/engine/setdata.h"
#include "tests/ledger/reports/spreadsheetreaders.h"
#include "tests/testengine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>

using namespace ledger::reports;

namespace {

// The set name every run here passes, and the text that 帐套名称 calls are expected to turn into.
const QString kSetName = QStringLiteral("甲公司");

// An empty array when the file cannot be opened, so a missing file compares as empty rather than
// failing.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 1002 bank (debit) and 2202 payables (credit) in 2024, with 1002's 2023
// opening; cash-flow item 0101 with an inflow in January.
void fill(SetData& set) {
    set.account(QStringLiteral("1002"), QStringLiteral("银行存款"), 1);
    set.account(QStringLiteral("2202"), QStringLiteral("应付账款"), 0);
    // 1002 opens 2024 at 700. With January's debit 300 and credit 250 it ends January at 750, and
    // after February's 50 and 400 it ends at 400; these are the figures the tests expect.
    set.balance(QStringLiteral("1002"), 2024, "700", {{1, "300", "250"}, {2, "50", "400"}, {3, "10", "0"}});
    // 2202 counts the other way: 800, less January's 100, plus its 300, gives 1000, and February's
    // 50 more gives 1050.
    set.balance(QStringLiteral("2202"), 2024, "800", {{1, "100", "300"}, {2, "0", "50"}});
    // The 2023 opening of 9 is what a previous-year opening (the ",1" form) reads.
    set.balance(QStringLiteral("1002"), 2023, "9");
    // The January inflow of 123.45 for item 0101 is what the fixture's XJ,0101,流入 cell shows.
    set.conn().exec(QStringLiteral("insert into xjll_gzdg (kjnf, kjyf, pzbh, bm, lrje, lcje) "
                                   "values (2024, 1, 1, '0101', ?, 0)"),
                    {QVariant::fromValue(yuan("123.45"))});
}

// A formula sheet of texts at the given cells, and a second sheet.
QString makeWorkbook(const QString& folder, const QString& code,
                     const QList<std::tuple<int, int, QString>>& texts) {
    // Only the formula sheet is added; each (row, column, text) is zero-based, so (2, 2) lands at
    // C3.
    workbook::Workbook book;
    workbook::Sheet& s = book.addSheet(kFormulaSheet);
    for (const auto& [row, column, text] : texts)
        s.setText(row, column, text);
    // The path comes from workbook_path, so the file name follows the same rule the report list
    // uses.
    const QString path = workbook_path(folder, code);
    book.save(path);
    return path;
}

// A context with no database: amounts come from the lambda alone, and the period fields make 期间
// read 2024年一季度.
CallContext fakeContext() {
    CallContext c;
    c.setName = kSetName;
    c.year = 2024;
    c.period = QStringLiteral("一季度");
    c.firstMonth = 1;
    c.lastMonth = 3;
    c.amounts = [](const AmountRequest& r) {
        // code 1002 is worth 100.5 a year after 2000, the inflow 7, all else 0.
        if (r.cashflow)
            return r.function == QStringLiteral("流入") ? yuan("7") : yuan("-2");
        if (r.code == QStringLiteral("1002"))
            return Money::fromCents(10050 * (r.year - 2000));
        // Every other code is 0, except for 期末余额, which is 0.01; that makes a quotient or an
        // unknown code visible.
        return yuan(r.function == QStringLiteral("期末余额") ? "0.01" : "0");
    };
    return c;
}

} // namespace

class TestReportBook : public QObject {
    Q_OBJECT
private slots:
    // The set is filled once for all test functions, so a test that changes it must put it back.
    void initTestCase() {
        fill(m_set);
        QVERIFY(m_dir.isValid());
    }
    // The operator of every run may use the report workbooks, unless a test says otherwise.
    void init() { sys().rights = right_flag::all; }
    void periods();
    void cellLanguage_data();
    void cellLanguage();
    void fixtureWorkbook();
    void libreOfficeWorkbookComesThrough();
    void workbooksOfOtherPrograms();
    void rerunsAndQuarters();
    void refusals_data();
    void refusals();
    void damagedFilesAreRefused();
    void aRunNeedsTheReportRight();
    void twoDesktopsOnOneWorkbook();
    void hugeSheetsAreBounded();
    void listFiles();

private:
    // qFatal stops the whole test program, not just the function, when the workbook cannot be
    // loaded.
    workbook::Document reopen(const QString& path) {
        QString error;
        auto doc = workbook::Document::load(path, &error);
        if (!doc)
            qFatal("%s", qPrintable(error));
        return std::move(*doc);
    }
    // Sheet names in workbook order, which shows where a run inserted its sheet.
    QStringList sheetNames(const QString& path) {
        const workbook::Document doc = reopen(path);
        QStringList names;
        for (int i = 0; i < doc.sheetCount(); ++i)
            names << doc.sheetName(i);
        return names;
    }
    // Runs against the shared set, with kSetName as the set name.
    RunOutcome run(const QString& path, int year, const QString& period) {
        return run_report(m_set.conn(), path, kSetName, year, period);
    }

    SetData m_set;
    QTemporaryDir m_dir;
};

void TestReportBook::periods() {
    // There are 19 period items; each case maps an item to its first and last month.
    QCOMPARE(period_items().size(), 19);
    const QList<std::tuple<QString, int, int>> cases{{" 1月", 1, 1},   {"12月", 12, 12},  {"一季度", 1, 3},
                                                     {"二季度", 4, 6}, {"三季度", 7, 9},  {"四季度", 10, 12},
                                                     {"上半年", 1, 6}, {"下半年", 7, 12}, {"全年", 1, 12}};
    for (const auto& [item, first, last] : cases) {
        const auto m = months_of(item);
        QVERIFY2(m, qPrintable(item));
        QCOMPARE(*m, std::make_pair(first, last));
    }
    QVERIFY(!months_of(QStringLiteral("13月")));
    // month_item gives "3月" without the padding space that the list's " 1月" carries.
    QCOMPARE(month_item(3), QStringLiteral("3月"));
}

void TestReportBook::cellLanguage_data() {
    // formulaCell says whether the text holds a call at all; number and value are checked only for
    // formula cells that succeed.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("formulaCell");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("value");
    const auto row = [](const char* name, const QString& text, bool formula, bool ok, bool number,
                        const QString& value) {
        QTest::newRow(name) << text << formula << ok << number << value;
    };
    row("label and lower-case name", "单位：asc(\"帐套名称\")", true, true, false, "单位：甲公司");
    row("period", "ASC(\"期间\")", true, true, false, "2024年一季度");
    // With both words inside one call the set name wins, and the whole call becomes 甲公司.
    row("name wins over period", "ASC(\"帐套名称期间\")", true, true, false, "甲公司");
    // Surrounding spaces are allowed; 100.5 × 24 = 2412.
    row("one amount", " ASC(\"ZW,1002,年初余额\") ", true, true, true, "2412");
    row("sum of two", "ASC(\"ZW,1002,年初余额\")+ASC(\"ZW,9,期末余额\")", true, true, true, "2412.01");
    // 100.5 × 23 = 2311.5: the ,1 sits inside the quotes.
    row("previous year inside the quotes", "ASC(\"ZW,1002,期末余额,1\")", true, true, true, "2311.5");
    row("1 after the quote fails", "ASC(\"ZW,1002,期末余额\",1)", true, false, false, "");
    // (2412)/8 = 301.5: the call ends at its first closing parenthesis, and the rest is
    // arithmetic.
    row("call ends at its first )", "(ASC(\"ZW,1002,年初余额\"))/8", true, true, true, "301.5");
    // 0.01 / 3, shown with ten places.
    row("a quotient keeps its places", "ASC(\"ZW,9,期末余额\")/3", true, true, true, "0.0033333333");
    row("Latin text upper-cased", "total asc(\"帐套名称\") x", true, true, false, "TOTAL 甲公司 X");
    row("text 1+2 untouched", "1+2", false, true, false, "");
    row("plain text untouched", "货币资金", false, true, false, "");
    row("code of letters and digits", "ASC(\"zw,a1b2,期末余额\")", true, true, true, "0.01");
    row("code with a dash", "ASC(\"ZW,10-02,期末余额\")", true, false, false, "");
    row("empty code", "ASC(\"ZW,,期末余额\")", true, false, false, "");
    row("unknown source", "ASC(\"QQ,1002,期末余额\")", true, false, false, "");
    row("no comma", "ASC(\"ZW\")", true, false, false, "");
    row("unknown function", "ASC(\"ZW,1002,余额\")", true, false, false, "");
    row("no closing parenthesis", "ASC(\"ZW,1002,期末余额\"", true, false, false, "");
    row("cash inflow", "asc(\"xj,0101,流入\")", true, true, true, "7");
    row("cash outflow negative", "ASC(\"XJ,0101,流出\")", true, true, true, "-2");
    row("cash wrong kind", "ASC(\"XJ,0101,流向\")", true, false, false, "");
    // 9 is no account here, so its opening is 0, and the 1/0 after it fails the whole cell.
    row("division by zero", "ASC(\"ZW,9,年初余额\")+1/0", true, false, false, "");
    // A single quote ends the quoted argument as a double quote does.
    row("function ends at a single quote", "ASC('ZW,1002,年初余额')", true, true, true, "2412");
}

void TestReportBook::cellLanguage() {
    QFETCH(QString, text);
    QFETCH(bool, formulaCell);
    QFETCH(bool, ok);
    QFETCH(bool, number);
    QFETCH(QString, value);
    // Evaluates one cell text against the fake context, with no workbook and no database.
    const CellOutcome o = evaluate_cell(text, fakeContext());
    QCOMPARE(o.isFormulaCell, formulaCell);
    QCOMPARE(o.ok, ok);
    if (formulaCell && ok) {
        QCOMPARE(o.isNumber, number);
        QCOMPARE(o.value, value);
    }
}

// Writes cells of every kind into a formula sheet, runs 1月, and reads the new sheet back with
// openpyxl and, on one engine, with LibreOffice.
void TestReportBook::fixtureWorkbook() {
    workbook::Workbook book;
    workbook::Sheet& s = book.addSheet(kFormulaSheet);
    s.setText(0, 0, "单位：asc(\"帐套名称\")");
    s.setText(1, 0, "ASC(\"期间\")");
    s.setText(2, 0, "货币资金");
    s.setText(2, 1, "ASC(\"ZW,1002,期末余额\")");
    s.setText(3, 1, "ASC(\"ZW,2202,期末余额\")");
    // A native formula adding B3 and B4; it stays a formula in the period sheet.
    s.setFormula(4, 1, "B3+B4");
    s.setText(5, 1, "ASC(\"ZW,1002,年初余额\")+ASC(\"ZW,2202,年初余额\")");
    s.setText(6, 1, "ASC(\"ZW,1002,年初余额,1\")");
    s.setText(7, 1, "1+2");
    s.setText(8, 1, "total asc(\"帐套名称\") here");
    s.setText(9, 1, "(ASC(\"ZW,1002,期末余额\"))/2");
    s.setText(10, 1, "ASC(\"ZW,a1,期末余额\")");
    s.setFormula(11, 1, "ASC(\"ｘｙ\")"); // the spreadsheet's own ASC: kept as a formula
    s.setText(12, 1, "ASC(\"XJ,0101,流入\")");
    // A plain number beside the texts, copied as 42.
    s.setNumber(0, 2, 42, 0);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("fixture.xlsx"));
    QVERIFY(book.save(path));
    // Taken before the run, so the formula sheet can be shown unchanged afterwards.
    const QStringList formulaSheetBefore = openpyxlCells(path, kFormulaSheet, nullptr);

    // The item " 1月" gives a sheet named 1月 and the text 2024年1月.
    const RunOutcome o = run(path, 2024, QStringLiteral(" 1月"));
    QCOMPARE(o.message, QStringLiteral("帐转表完成     "));
    QVERIFY(o.saved);

    QString error;
    // B6 = the openings 700 + 800, B10 = 750 / 2, B11 = 0 for an unknown code, and B13 is the
    // January inflow; text without a call, such as 1+2, is copied as it is.
    const QStringList expected{"sheets=报表公式|1月",
                               "A1=单位：甲公司",
                               "C1=42",
                               "A2=2024年1月",
                               "A3=货币资金",
                               "B3=750",
                               "B4=1000",
                               "B5==B3+B4",
                               "B6=1500",
                               "B7=9",
                               "B8=1+2",
                               "B9=TOTAL 甲公司 HERE",
                               "B10=375",
                               "B11=0",
                               "B12==ASC(\"ｘｙ\")",
                               "B13=123.45"};
    const QStringList cells = openpyxlCells(path, QStringLiteral("1月"), &error);
    QVERIFY2(!cells.isEmpty(), qPrintable(error));
    QCOMPARE(cells, expected);
    // mid(1) skips the sheets= line, which now lists the new sheet too.
    QCOMPARE(openpyxlCells(path, kFormulaSheet, &error).mid(1), formulaSheetBefore.mid(1));

    // LibreOffice opens it and computes the native formulas itself. What it
    // reads is the file alone, the same whichever engine filled it, so the
    // slow program runs on one engine only.
    if (testengine::onPostgres())
        return;
    // Sheet 2 is the period sheet. LibreOffice computes B5 as 750 + 1000 = 1750, and its own ASC
    // turns the full-width argument into xy.
    const QStringList rows = libreOfficeRows(path, 2, &error);
    QVERIFY2(!rows.isEmpty(), qPrintable(error));
    const QStringList expectedRows{
        "单位：甲公司,,42",    "2024年1月,,", "货币资金,750,", ",1000,", ",1750,",  ",1500,", ",9,", ",1+2,",
        ",TOTAL 甲公司 HERE,", ",375,",       ",0,",           ",xy,",   ",123.45,"};
    QCOMPARE(rows, expectedRows);
}

namespace {

// A flat OpenDocument sheet with what a bookkeeper gives a report: a title
// merged over three columns in a bold style, set column widths and a row
// height, an amount format, a print range, and a second sheet.
const char* kStyledOds = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="5cm"/></style:style>
<style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="3.5cm"/></style:style>
<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="1.2cm" style:use-optimal-row-height="false"/></style:style>
<style:style style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="0.5cm" style:use-optimal-row-height="false"/></style:style>
<number:number-style style:name="N1"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
<style:style style:name="ce1" style:family="table-cell"><style:text-properties fo:font-weight="bold" fo:font-size="16pt"/></style:style>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N1"><style:table-cell-properties fo:border="0.06pt solid #000000"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="报表公式" table:print-ranges="'报表公式'.A1:'报表公式'.C4">
<table:table-column table:style-name="co1"/><table:table-column table:style-name="co2" table:number-columns-repeated="2"/>
<table:table-row table:style-name="ro1"><table:table-cell table:style-name="ce1" table:number-columns-spanned="3" office:value-type="string"><text:p>资产负债表 asc("帐套名称")</text:p></table:table-cell><table:covered-table-cell table:number-columns-repeated="2"/></table:table-row>
<table:table-row table:style-name="ro2"><table:table-cell office:value-type="string"><text:p>货币资金</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="string"><text:p>ASC("ZW,1002,期末余额")</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="string"><text:p>ASC("ZW,1002,年初余额")</text:p></table:table-cell></table:table-row>
<table:table-row table:style-name="ro2"><table:table-cell office:value-type="string"><text:p>应付账款</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="string"><text:p>ASC("ZW,2202,期末余额")</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="string"><text:p>ASC("ZW,2202,年初余额")</text:p></table:table-cell></table:table-row>
<table:table-row table:style-name="ro2"><table:table-cell office:value-type="string"><text:p>合计</text:p></table:table-cell><table:table-cell table:style-name="ce2" table:formula="of:=[.B2]+[.B3]" office:value-type="float" office:value="0"><text:p>0</text:p></table:table-cell><table:table-cell table:style-name="ce2" table:formula="of:=[.C2]+[.C3]" office:value-type="float" office:value="0"><text:p>0</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="说明"><table:table-row><table:table-cell office:value-type="string"><text:p>附注</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
)";

// The attributes of an element as "name=value" lines, some left out.
QStringList attributes(const pugi::xml_node& n, const QStringList& skip = {}) {
    // Attributes in document order; names listed in `skip` are left out.
    QStringList out;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (!skip.contains(QString::fromUtf8(a.name())))
            out << QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value());
    return out;
}

// What gives a sheet its look: columns, merges, rows with their heights and
// the style of every cell.
QStringList layoutOf(const QByteArray& sheetXml) {
    pugi::xml_document doc;
    workbook::xml::parse(doc, sheetXml, nullptr);
    const pugi::xml_node ws = workbook::xml::root(doc);
    QStringList out;
    // Only these elements and their attributes count, so values and formulas never enter the
    // comparison.
    for (const pugi::xml_node& c : workbook::xml::children(workbook::xml::child(ws, "cols"), "col"))
        out << QStringLiteral("col ") + attributes(c).join(u' ');
    for (const pugi::xml_node& m :
         workbook::xml::children(workbook::xml::child(ws, "mergeCells"), "mergeCell"))
        out << QStringLiteral("merge ") + attributes(m).join(u' ');
    for (const pugi::xml_node& r : workbook::xml::children(workbook::xml::child(ws, "sheetData"), "row")) {
        out << QStringLiteral("row ") + attributes(r).join(u' ');
        for (const pugi::xml_node& c : workbook::xml::children(r, "c"))
            out << QStringLiteral("cell ") + attributes(c, {"t"}).join(u' ');
    }
    // Page setup and the default row format are compared too, when present.
    for (const char* kept : {"pageMargins", "pageSetup", "printOptions", "headerFooter", "sheetFormatPr"})
        if (const pugi::xml_node n = workbook::xml::child(ws, kept))
            out << QString::fromLatin1(kept) + QLatin1Char(' ') + attributes(n).join(u' ');
    return out;
}

QString serialized(pugi::xml_document& doc) {
    return QString::fromUtf8(workbook::xml::serialize(doc));
}

} // namespace

void TestReportBook::libreOfficeWorkbookComesThrough() {
    if (testengine::onPostgres())
        QSKIP("the file alone is checked here; the SQLite run does it");
    QTemporaryDir dir;
    const QString ods = QDir(dir.path()).filePath(QStringLiteral("styled.fods"));
    QFile f(ods);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kStyledOds);
    f.close();
    QString error;
    // LibreOffice turns the flat ODS into the xlsx the run is tested on, so the file carries its
    // styles, its print range and its second sheet.
    const QString path = libreOfficeConvert(ods, QStringLiteral("xlsx"), dir.path(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    // Kept to compare every part of the package before and after the run.
    const QByteArray before = bytesOf(path);

    const RunOutcome o = run(path, 2024, QStringLiteral("2月"));
    QCOMPARE(o.message, QStringLiteral("帐转表完成     "));
    // The new sheet goes right after the formula sheet, before 说明.
    QCOMPARE(sheetNames(path),
             QStringList({QStringLiteral("报表公式"), QStringLiteral("2月"), QStringLiteral("说明")}));

    const auto old = workbook::Package::fromBytes(before, &error);
    const auto now = workbook::Package::fromBytes(bytesOf(path), &error);
    QVERIFY(old && now);
    const workbook::Document doc = reopen(path);
    // Index 1, since the period sheet now sits second.
    const QString periodPart = doc.sheetPart(1);
    // section(u'/', -1) keeps the file name, so a part xl/worksheets/sheet3.xml has its
    // relationships at xl/worksheets/_rels/sheet3.xml.rels.
    const QString periodRels =
        QStringLiteral("xl/worksheets/_rels/") + periodPart.section(u'/', -1) + ".rels";
    // The formula sheet loses the stored results of its formulas (checked
    // below); every other part is as it was.
    const QStringList mayDiffer{"xl/workbook.xml",  "xl/_rels/workbook.xml.rels", "[Content_Types].xml",
                                "docProps/app.xml", "xl/calcChain.xml",           doc.sheetPart(0)};
    // Every part of the new package, except the period sheet and its relationships, existed
    // before; outside mayDiffer, its bytes are unchanged.
    for (const QString& name : now->names()) {
        if (name == periodPart || name == periodRels)
            continue;
        QVERIFY2(old->contains(name), qPrintable(name + " is new"));
        if (!mayDiffer.contains(name))
            QVERIFY2(now->read(name) == old->read(name), qPrintable(name + " changed"));
    }
    // Only the calculation chain may disappear.
    for (const QString& name : old->names())
        QVERIFY2(now->contains(name) || name == "xl/calcChain.xml", qPrintable(name + " went"));

    // The workbook part: the same but for the new sheet, its print area, the
    // shifted sheet indexes and the flag that asks for a recalculation.
    pugi::xml_document a, b;
    // The parts below are edited back into their old shape and then compared whole.
    QVERIFY(workbook::xml::parse(a, old->read("xl/workbook.xml"), &error));
    QVERIFY(workbook::xml::parse(b, now->read("xl/workbook.xml"), &error));
    pugi::xml_node sheets = workbook::xml::child(workbook::xml::root(b), "sheets");
    const auto tabs = workbook::xml::children(sheets, "sheet");
    QCOMPARE(workbook::xml::attr(tabs[1], "name"), QStringLiteral("2月"));
    // Kept to find and drop the matching relationship further down.
    const QString newRelId = QString::fromUtf8(tabs[1].attribute("r:id").value());
    sheets.remove_child(tabs[1]);
    pugi::xml_node names = workbook::xml::child(workbook::xml::root(b), "definedNames");
    int periodNames = 0;
    for (pugi::xml_node n : workbook::xml::children(names, "definedName")) {
        // -1 for names with no localSheetId, so workbook-wide names are neither removed nor
        // shifted.
        const int id = n.attribute("localSheetId").as_int(-1);
        if (id == 1) {
            QVERIFY2(workbook::xml::text(n).startsWith("'2月'!"), qPrintable(workbook::xml::text(n)));
            names.remove_child(n);
            ++periodNames;
        } else if (id > 1) {
            // A name local to a sheet after the new one has moved up by one index: a name of 说明
            // was 1 before and is 2 now.
            n.attribute("localSheetId").set_value(id - 1);
        }
    }
    // Exactly one name belongs to the period sheet: the copy of the print range set on 报表公式.
    QCOMPARE(periodNames, 1);
    for (pugi::xml_node v :
         workbook::xml::children(workbook::xml::child(workbook::xml::root(b), "bookViews"), "workbookView"))
        for (const char* attr : {"activeTab", "firstSheet"})
            if (v.attribute(attr).as_int() > 1)
                v.attribute(attr).set_value(v.attribute(attr).as_int() - 1);
    pugi::xml_node calc = workbook::xml::child(workbook::xml::root(b), "calcPr");
    QCOMPARE(workbook::xml::attr(calc, "fullCalcOnLoad"), QStringLiteral("1"));
    calc.remove_attribute("fullCalcOnLoad");
    // If the old workbook had no calcPr and only the flag was added, the whole element goes.
    if (!workbook::xml::child(workbook::xml::root(a), "calcPr") && calc.first_attribute().empty())
        calc.parent().remove_child(calc);
    QCOMPARE(serialized(b), serialized(a));

    // Its relationships: one more, for the new sheet.
    pugi::xml_document ra, rb;
    QVERIFY(workbook::xml::parse(ra, old->read("xl/_rels/workbook.xml.rels"), &error));
    QVERIFY(workbook::xml::parse(rb, now->read("xl/_rels/workbook.xml.rels"), &error));
    // The new sheet's relationship is removed from the new file, and the calcChain relationship
    // from the old one, since that part may go.
    for (pugi::xml_node r : workbook::xml::children(workbook::xml::root(rb), "Relationship"))
        if (workbook::xml::attr(r, "Id") == newRelId)
            workbook::xml::root(rb).remove_child(r);
    for (pugi::xml_node r : workbook::xml::children(workbook::xml::root(ra), "Relationship"))
        if (workbook::xml::attr(r, "Type").endsWith("/calcChain"))
            workbook::xml::root(ra).remove_child(r);
    QCOMPARE(serialized(rb), serialized(ra));

    // The period sheet looks like the formula sheet, cell for cell.
    QCOMPARE(layoutOf(now->read(periodPart)), layoutOf(now->read(doc.sheetPart(0))));
    QCOMPARE(layoutOf(now->read(doc.sheetPart(0))), layoutOf(old->read(doc.sheetPart(0))));
    // Cells of sheet 0 as "ref=text|cached".
    const auto cellsOf = [&](const QByteArray& bytes) {
        QStringList out;
        const auto d = workbook::Document::fromBytes(bytes, &error);
        for (const workbook::CellValue& c : d ? *d->cells(0, &error) : std::vector<workbook::CellValue>())
            out << workbook::cellReference(c.row, c.column) + QLatin1Char('=') + c.text + QLatin1Char('|') +
                       c.cached;
        return out;
    };
    QStringList formulaSheet = cellsOf(before);
    QCOMPARE(formulaSheet.filter("B4=B2+B3|0").size(), 1);
    // The pattern matches B4 and C4: "B4=B2+B3|0" becomes "B4=B2+B3|", since the run drops only
    // the stored results.
    formulaSheet.replaceInStrings(QRegularExpression("^(.4=.2\\+.3)\\|0$"), "\\1|");
    QCOMPARE(cellsOf(bytesOf(path)), formulaSheet);
    const QStringList layout = layoutOf(now->read(periodPart));
    // The title spanned over three columns comes out as one merge.
    QVERIFY2(layout.filter("merge ref=A1:C1").size() == 1, qPrintable(layout.join('\n')));
    // ro1 and ro2 give at least four rows a set height; co1 and co2 give at least two columns a
    // set width.
    QVERIFY(layout.filter(QRegularExpression("^row .*customHeight=")).size() >= 4);
    QVERIFY(layout.filter(QRegularExpression("^col .*customWidth=")).size() >= 2);

    // In February, 1002 ends at 400 and opens at 700, and 2202 ends at 1050 and opens at 800; the
    // native sums stay formulas.
    QCOMPARE(
        openpyxlCells(path, QStringLiteral("2月"), &error),
        QStringList({"sheets=报表公式|2月|说明", "A1=资产负债表 甲公司", "A2=货币资金", "B2=400", "C2=700",
                     "A3=应付账款", "B3=1050", "C3=800", "A4=合计", "B4==B2+B3", "C4==C2+C3"}));
}

namespace {

// A report as openpyxl writes it (and as several other writers do): the
// relationships prefix declared on each sheet of the list. The formula
// sheet refers to itself by name in a formula, through a workbook name, in
// a chart, a conditional format and a validation; a summary sheet adds up
// January.
const char* kOpenpyxlReport = R"py(
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "报表公式"
ws["A1"] = '单位：ASC("帐套名称")'
ws["A2"] = "货币资金"
ws["B2"] = 'ASC("ZW,1002,期末余额")'
ws["A3"] = "应付账款"
ws["B3"] = 'ASC("ZW,2202,期末余额")'
ws["B4"] = "=N('报表公式'!B2)"
ws["B5"] = "=N(税率)"
wb.defined_names.append(DefinedName("税率", attr_text="'报表公式'!$B$2"))
chart = BarChart()
chart.add_data(Reference(ws, min_col=2, min_row=2, max_row=3))
ws.add_chart(chart, "D2")
ws.conditional_formatting.add("B2:B3", CellIsRule(operator="lessThan", formula=["'报表公式'!$B$3"],
                                                  fill=PatternFill("solid", fgColor="FF0000")))
dv = DataValidation(type="decimal", operator="lessThan", formula1="'报表公式'!$B$2")
ws.add_data_validation(dv)
dv.add("C2")
wb.create_sheet("汇总")["A1"] = "='1月'!B2+'1月'!B3"
wb.save(sys.argv[1])
)py";

// The same report as a bookkeeper keeps it in LibreOffice: January was run
// before (its sheet holds the figures of then), and the summary shows what
// LibreOffice computed from them.
const char* kCalcReport = R"ods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="报表公式">
<table:table-row><table:table-cell office:value-type="string"><text:p>单位：ASC("帐套名称")</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>货币资金</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>ASC("ZW,1002,期末余额")</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>应付账款</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>ASC("ZW,2202,期末余额")</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell/><table:table-cell table:formula="of:=N([$'报表公式'.B2])" office:value-type="float" office:value="0"><text:p>0</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="1月">
<table:table-row><table:table-cell office:value-type="string"><text:p>单位：甲公司</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>货币资金</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>应付账款</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell/><table:table-cell table:formula="of:=N([$'1月'.B2])" office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="汇总">
<table:table-row><table:table-cell table:formula="of:=[$'1月'.B2]+[$'1月'.B3]" office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)ods";

// January of 2024 with 1002 at 750 and 2202 at 1000.
CallContext january() {
    CallContext c;
    c.setName = kSetName;
    c.year = 2024;
    c.period = QStringLiteral("1月");
    // Only the code matters: 750 for 1002 and 1000 for any other code, whatever the function or
    // year.
    c.amounts = [](const AmountRequest& r) {
        return yuan(r.code == QStringLiteral("1002") ? "750" : "1000");
    };
    return c;
}

// Why some XML part of the workbook is not namespace-well-formed, or "".
QString namespaceFaults(const QString& path) {
    // A package that cannot be opened returns its error; otherwise there is one line for each .xml
    // or .rels part that fails to parse or fails the namespace check.
    QString error;
    const auto pkg = workbook::Package::fromBytes(bytesOf(path), &error);
    if (!pkg)
        return error;
    QStringList out;
    for (const QString& name : pkg->names()) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        pugi::xml_document doc;
        if (!workbook::xml::parse(doc, pkg->read(name), &error))
            out << name + QStringLiteral(": ") + error;
        else if (const QString fault = workbook::xml::namespaceFault(doc); !fault.isEmpty())
            out << name + QStringLiteral(": ") + fault;
    }
    return out.join(u'\n');
}

} // namespace

// Workbooks written by openpyxl, by LibreOffice and by 新建 come out of the
// run whole: every part namespace-well-formed, every sheet read back by
// openpyxl and by LibreOffice.
void TestReportBook::workbooksOfOtherPrograms() {
    if (testengine::onPostgres())
        QSKIP("the files alone are checked here; the SQLite run does it");
    // Both readers are needed below; without one, the test is skipped, naming what is missing.
    if (const QString missing = missingReaders(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
    QTemporaryDir dir;
    QString error;
    const QString byOpenpyxl = QDir(dir.path()).filePath(QStringLiteral("openpyxl.xlsx"));
    // The script takes the output path as its first argument.
    QVERIFY2(runPython(QString::fromUtf8(kOpenpyxlReport), {byOpenpyxl}, &error), qPrintable(error));
    const QString fods = QDir(dir.path()).filePath(QStringLiteral("calc.fods"));
    QFile f(fods);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kCalcReport);
    f.close();
    const QString byCalc = libreOfficeConvert(fods, QStringLiteral("xlsx"), dir.path(), &error);
    QVERIFY2(!byCalc.isEmpty(), qPrintable(error));
    const QString byUs = QDir(dir.path()).filePath(QStringLiteral("new.xlsx"));
    QVERIFY2(create_workbook(byUs, &error), qPrintable(error));
    {
        auto doc = workbook::Document::load(byUs, &error);
        QVERIFY2(doc, qPrintable(error));
        // Sheet 0, row 1, column 1 is B2 of the formula sheet.
        QVERIFY(doc->setText(0, 1, 1, QStringLiteral("ASC(\"ZW,1002,期末余额\")"), &error));
        QVERIFY(doc->save(byUs, &error));
    }

    // LibreOffice stored what its summary showed from the January of then.
    QCOMPARE(openpyxlSheets(byCalc, &error, true)["汇总"], QStringList{"A1=3"});

    for (const QString& path : {byOpenpyxl, byCalc, byUs}) {
        const RunOutcome o = run_report(path, january());
        QVERIFY2(o.saved, qPrintable(path + QStringLiteral(": ") + o.message));
        QCOMPARE(o.message, QStringLiteral("帐转表完成     "));
        // Every part of each written workbook must pass the namespace check.
        QVERIFY2(namespaceFaults(path).isEmpty(),
                 qPrintable(path + QStringLiteral(": ") + namespaceFaults(path)));
    }

    // Every same-sheet reference of the copy points at the copy; the
    // summary's figure is computed afresh from the rebuilt sheet.
    using Sheets = QMap<QString, QStringList>;
    const QStringList formulas{"A1=单位：ASC(\"帐套名称\")", "A2=货币资金", "B2=ASC(\"ZW,1002,期末余额\")",
                               "A3=应付账款", "B3=ASC(\"ZW,2202,期末余额\")"};
    const QStringList figures{"A1=单位：甲公司", "A2=货币资金", "B2=750", "A3=应付账款", "B3=1000"};
    const auto refs = [](const QString& sheet) {
        // q is the quoted sheet prefix: for 1月, B4 reads =N('1月'!B2) and the chart range is
        // '1月'!$B$2:$B$3.
        const QString q = QLatin1Char('\'') + sheet + QStringLiteral("'!");
        return QStringList{"B4==N(" + q + "B2)", "B5==N(税率)", "chart " + q + "$B$2:$B$3",
                           "cf B2:B3 " + q + "$B$3", "dv C2 " + q + "$B$2"};
    };
    // In the copy, each reference to the formula sheet names the copy. The summary keeps its
    // formula, and the name 税率 gains a copy local to sheet 1 that points at '1月'!$B$2.
    const Sheets copied{{"报表公式", formulas + refs("报表公式")},
                        {"1月", figures + refs("1月")},
                        {"汇总", {"A1=='1月'!B2+'1月'!B3"}},
                        {kOpenpyxlNames, {"税率 '报表公式'!$B$2", "税率@1 '1月'!$B$2"}}};
    QCOMPARE(openpyxlSheets(byOpenpyxl, &error), copied);
    // A rerun rebuilds the sheet in place, referring to itself the same way.
    QCOMPARE(run_report(byOpenpyxl, january()).message, QStringLiteral("帐转表完成     "));
    QCOMPARE(openpyxlSheets(byOpenpyxl, &error), copied);
    QVERIFY(namespaceFaults(byOpenpyxl).isEmpty());
    const Sheets calc = openpyxlSheets(byCalc, &error);
    // QMap sorts the keys, so 1月 comes first. No (names) or (warnings) key appears, so openpyxl
    // found no defined name and warned of nothing.
    QCOMPARE(calc.keys(), QStringList({"1月", "报表公式", "汇总"}));
    // Only the five figure lines are compared; the copied N formula follows them.
    QCOMPARE(calc["1月"].mid(0, 5), figures);
    QCOMPARE(openpyxlSheets(byUs, &error),
             Sheets({{"报表公式", {"B2=ASC(\"ZW,1002,期末余额\")"}}, {"1月", {"B2=750"}}}));

    // One LibreOffice start reads all three workbooks.
    const auto read = libreOfficeSheets({byOpenpyxl, byCalc, byUs}, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    // In CSV, a cell holding commas and quotes is enclosed in quotes, and its own quotes are
    // doubled.
    const QStringList formulaRows{"\"单位：ASC(\"\"帐套名称\"\")\",",
                                  "货币资金,\"ASC(\"\"ZW,1002,期末余额\"\")\"",
                                  "应付账款,\"ASC(\"\"ZW,2202,期末余额\"\")\"", ",0"};
    const QStringList figureRows{"单位：甲公司,", "货币资金,750", "应付账款,1000", ",750"};
    // N of text gives 0 in the formula sheet and 750 in the copy. The openpyxl report has the
    // extra B5 row, N(税率), with the same values through the local name. The summary is recomputed
    // as 750 + 1000 = 1750.
    QCOMPARE(read[byOpenpyxl], Sheets({{"报表公式", formulaRows + QStringList{",0"}},
                                       {"1月", figureRows + QStringList{",750"}},
                                       {"汇总", {"1750"}}}));
    QCOMPARE(read[byCalc], Sheets({{"报表公式", formulaRows}, {"1月", figureRows}, {"汇总", {"1750"}}}));
    // Row 1 holds no cell, so it is a lone comma.
    QCOMPARE(read[byUs],
             Sheets({{"报表公式", {",", ",\"ASC(\"\"ZW,1002,期末余额\"\")\""}}, {"1月", {",", ",750"}}}));

    // A reader that computes nothing finds no stale figure: the summary
    // stores no result. Once LibreOffice has computed and saved the workbook,
    // such a reader reads the new figures.
    const Sheets stored = openpyxlSheets(byCalc, &error, true);
    // The summary's stored 3 is gone, so a reader that computes nothing sees no result rather than
    // a stale one; the plain figures stay stored.
    QCOMPARE(stored["汇总"], QStringList());
    QCOMPARE(stored["1月"], figures);
    QTemporaryDir saved;
    // LibreOffice computes the workbook and saves it again; its copy then stores 1750 and B4's
    // 750.
    const QString recalculated = libreOfficeConvert(byCalc, QStringLiteral("xlsx"), saved.path(), &error);
    QVERIFY2(!recalculated.isEmpty(), qPrintable(error));
    const Sheets computed = openpyxlSheets(recalculated, &error, true);
    QCOMPARE(computed["汇总"], QStringList{"A1=1750"});
    QCOMPARE(computed["1月"], figures + QStringList{"B4=750"});
}

void TestReportBook::rerunsAndQuarters() {
    // 本期借方累计 of 1002 in January is its debit of 300.
    const QString path = makeWorkbook(m_dir.path(), QStringLiteral("again"),
                                      {{0, 0, "ASC(\"ZW,1002,本期借方累计\")"}, {0, 1, "ASC(\"期间\")"}});
    QCOMPARE(run(path, 2024, QStringLiteral("1月")).message, QStringLiteral("帐转表完成     "));
    QCOMPARE(openpyxlCells(path, QStringLiteral("1月"), nullptr),
             QStringList({"sheets=报表公式|1月", "A1=300", "B1=2024年1月"}));
    // New postings in January: the rerun rebuilds the sheet in place.
    m_set.setBalanceColumn(QStringLiteral("1002"), 2024, QStringLiteral("jf1"), "345.67");
    QCOMPARE(run(path, 2024, QStringLiteral("1月")).message, QStringLiteral("帐转表完成     "));
    QCOMPARE(openpyxlCells(path, QStringLiteral("1月"), nullptr),
             QStringList({"sheets=报表公式|1月", "A1=345.67", "B1=2024年1月"}));
    // A quarter comes in after the first sheet and sums its months.
    QCOMPARE(run(path, 2024, QStringLiteral("一季度")).message, QStringLiteral("帐转表完成     "));
    QCOMPARE(openpyxlCells(path, QStringLiteral("一季度"), nullptr),
             QStringList({"sheets=报表公式|一季度|1月", "A1=405.67", "B1=2024年一季度"}));
    QCOMPARE(run(path, 2024, QStringLiteral("一季度")).message, QStringLiteral("帐转表完成     "));
    // A second run of the quarter rebuilds its sheet, and the sheet count stays three.
    QCOMPARE(sheetNames(path),
             QStringList({QStringLiteral("报表公式"), QStringLiteral("一季度"), QStringLiteral("1月")}));
    // Put back, since the set is shared with the later tests.
    m_set.setBalanceColumn(QStringLiteral("1002"), 2024, QStringLiteral("jf1"), "300");

    // A formula sheet that starts at C3 is read whole, at its real cells.
    const QString offset = makeWorkbook(m_dir.path(), QStringLiteral("offset"),
                                        {{2, 2, "ASC(\"帐套名称\")"}, {40, 30, "ASC(\"期间\")"}});
    QCOMPARE(run(offset, 2024, QStringLiteral("全年")).message, QStringLiteral("帐转表完成     "));
    QCOMPARE(openpyxlCells(offset, QStringLiteral("全年"), nullptr),
             QStringList({"sheets=报表公式|全年", "C3=甲公司", "AE41=2024年全年"}));

    // A set name holding a call is written as it is.
    const QString named = makeWorkbook(m_dir.path(), QStringLiteral("named"), {{0, 0, "ASC(\"帐套名称\")"}});
    // The set name is passed straight to run_report; it holds text shaped like a call and must not
    // be evaluated.
    const RunOutcome o =
        run_report(m_set.conn(), named, QStringLiteral("ASC(帐套名称)"), 2024, QStringLiteral("3月"));
    QCOMPARE(o.message, QStringLiteral("帐转表完成     "));
    QCOMPARE(openpyxlCells(named, QStringLiteral("3月"), nullptr),
             QStringList({"sheets=报表公式|3月", "A1=ASC(帐套名称)"}));
}

void TestReportBook::refusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Each row puts `text` at zero-based (1, 2), which the message calls 第2行3列. The message quotes
    // the text trimmed and upper-cased: asc("zw,1002,余额") is shown as ASC("ZW,1002,余额").
    const auto row = [](const char* name, const char* text, const char* message) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(message);
    };
    row("no closing parenthesis", "ASC(\"ZW,1002,期末余额\"", "第2行3列公式错误 ASC(\"ZW,1002,期末余额\"");
    row("unknown function", "asc(\"zw,1002,余额\")", "第2行3列公式错误 ASC(\"ZW,1002,余额\")");
    row("bad code", " ASC(\"ZW,10.02,期末余额\") ", "第2行3列公式错误 ASC(\"ZW,10.02,期末余额\")");
    row("1 after the quote", "ASC(\"ZW,1002,期末余额\",1)", "第2行3列公式错误 ASC(\"ZW,1002,期末余额\",1)");
    row("arithmetic", "ASC(\"ZW,1002,期末余额\")/0", "第2行3列公式错误 ASC(\"ZW,1002,期末余额\")/0");
    row("cash-flow kind", "ASC(\"XJ,0101,流\")", "第2行3列公式错误 ASC(\"XJ,0101,流\")");
}

void TestReportBook::refusals() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    const QString path = makeWorkbook(m_dir.path(), QStringLiteral("bad"),
                                      {{0, 0, "ASC(\"帐套名称\")"}, {1, 2, text}, {5, 0, "ASC(\"期间\")"}});
    const QByteArray before = bytesOf(path);
    const RunOutcome o = run(path, 2024, QStringLiteral("1月"));
    // One bad cell fails the whole run: nothing is saved, and the file's bytes stay the same.
    QCOMPARE(o.message, message);
    QVERIFY(!o.saved);
    QCOMPARE(bytesOf(path), before);
    QFile::remove(path);
}

void TestReportBook::damagedFilesAreRefused() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // With no file, the message names the native path.
    const QString missing = workbook_path(folder, QStringLiteral("none"));
    QCOMPARE(run(missing, 2024, QStringLiteral("1月")).message,
             QDir::toNativeSeparators(missing) + QStringLiteral("报表不存在！"));

    // An old binary workbook is named, and left alone.
    QFile old(QDir(folder).filePath(QStringLiteral("old.xls")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Only an old.xls lies beside the missing .xlsx, and the message is expected to name both.
    old.write("\xD0\xCF\x11\xE0");
    old.close();
    const RunOutcome xls = run(workbook_path(folder, QStringLiteral("old")), 2024, QStringLiteral("1月"));
    QVERIFY2(xls.message.contains(QStringLiteral(".xlsx")) && xls.message.contains(QStringLiteral("old.xls")),
             qPrintable(xls.message));

    // No formula sheet.
    workbook::Workbook other;
    // A sheet that holds a call but is not named 报表公式 is refused without anything being written.
    other.addSheet(QStringLiteral("Sheet1")).setText(0, 0, "ASC(\"期间\")");
    const QString noFormulas = workbook_path(folder, QStringLiteral("other"));
    QVERIFY(other.save(noFormulas));
    const QByteArray otherBytes = bytesOf(noFormulas);
    QCOMPARE(run(noFormulas, 2024, QStringLiteral("1月")).message,
             QStringLiteral("没有发现'报表公式'页，无法完成帐转表     "));
    QCOMPARE(bytesOf(noFormulas), otherBytes);

    // Held open by a spreadsheet program.
    const QString held = makeWorkbook(folder, QStringLiteral("held"), {{0, 0, "ASC(\"期间\")"}});
    const QByteArray heldBytes = bytesOf(held);
    QFile lock(QDir(folder).filePath(QStringLiteral(".~lock.held.xlsx#")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    const RunOutcome locked = run(held, 2024, QStringLiteral("1月"));
    QVERIFY(!locked.saved);
    QCOMPARE(locked.message,
             QStringLiteral("报表 ") + QDir::toNativeSeparators(held) +
                 QStringLiteral(" 正在被电子表格程序打开，请先在那里关闭它。如果没有程序打开它，锁文件 ") +
                 QDir::toNativeSeparators(lock.fileName()) +
                 QStringLiteral(" 是程序异常退出时留下的，删除它后再试。"));
    QCOMPARE(bytesOf(held), heldBytes);
    // Excel's lock names the file the same way.
    QVERIFY(lock.remove());
    // The other lock name, ~$ before the file name, is refused the same way.
    QFile excelLock(QDir(folder).filePath(QStringLiteral("~$held.xlsx")));
    QVERIFY(excelLock.open(QIODevice::WriteOnly));
    excelLock.close();
    QVERIFY(run(held, 2024, QStringLiteral("1月"))
                .message.contains(QDir::toNativeSeparators(excelLock.fileName()) +
                                  QStringLiteral(" 是程序异常退出")));
    QVERIFY(excelLock.remove());
    // With no lock left, the run goes through.
    QCOMPARE(run(held, 2024, QStringLiteral("1月")).message, QStringLiteral("帐转表完成     "));

    // Damaged and hostile files: refused with a message, nothing written.
    const QByteArray good = bytesOf(makeWorkbook(folder, QStringLiteral("good"), {{0, 0, "ASC(\"期间\")"}}));
    workbook::Package evil = *workbook::Package::fromBytes(good, nullptr);
    // A small entry is added, so its name can be swapped in the raw bytes below.
    evil.write(QStringLiteral("xl/media/aaaaaaaa.png"), "x");
    QByteArray climbing = *evil.toBytes(nullptr);
    // replace changes every occurrence in the archive bytes, giving an entry whose name climbs out
    // of the folder.
    climbing.replace("xl/media/aaaaaaaa.png", "../../../../evil.png");
    // More entries than any workbook has (the inflating kind is refused by
    // the workbook layer's own test).
    workbook::Package crowded = *workbook::Package::fromBytes(good, nullptr);
    // i runs from 0 to maxEntries inclusive, adding maxEntries + 1 entries on top of the
    // workbook's own.
    for (int i = 0; i <= workbook::ZipLimits().maxEntries; ++i)
        crowded.write(QStringLiteral("xl/x/%1").arg(i), QByteArray());
    const QList<std::pair<const char*, QByteArray>> files{{"truncated", good.left(good.size() / 2)},
                                                          {"not a zip", "just text"},
                                                          {"climbing name", climbing},
                                                          {"too many entries", *crowded.toBytes(nullptr)}};
    for (const auto& [name, bytes] : files) {
        // Spaces become underscores, so "not a zip" is stored under the code not_a_zip.
        const QString path = workbook_path(folder, QString::fromLatin1(name).replace(u' ', u'_'));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const RunOutcome o = run(path, 2024, QStringLiteral("1月"));
        // Each file is refused with the unreadable-file message and left byte for byte as it was
        // written.
        QVERIFY2(!o.saved && o.message.startsWith(QStringLiteral("报表文件无法读取：")), name);
        QCOMPARE(bytesOf(path), bytes);
    }
}

namespace {

// The other desktop's run, stopped between loading and saving.
struct HeldRun {
    QProcess process;
    HeldRun(const QString& path, const QString& period) {
        // This same test program, started with --hold-run, plays the other desktop; main hands it
        // to holdRun.
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-run"), path, period});
        // Waits until a full line is ready, or until 60 s pass without new data.
        while (!process.canReadLine() && process.waitForReadyRead(60000)) {
        }
    }
    // The first line is "loaded" once the child has loaded the workbook and stopped before saving.
    bool loaded() { return process.readLine().trimmed() == "loaded"; }
    // Lets it save; what it told its operator.
    QString finish() {
        // The line unblocks the child's getline; closing the channel then lets it end.
        process.write("go\n");
        process.closeWriteChannel();
        process.waitForFinished(60000);
        // chopped(1) drops the newline that endl wrote.
        return QString::fromUtf8(process.readAllStandardOutput()).chopped(1); // the line's end
    }
};

} // namespace

// Two desktops running 帐转表 on one workbook: the second is refused while
// the first holds it, a program that saved over the file meanwhile is never
// overwritten, and a lock a crash left behind is named.
void TestReportBook::twoDesktopsOnOneWorkbook() {
    if (testengine::onPostgres())
        QSKIP("the files alone are checked here; the SQLite run does it");
    QTemporaryDir dir;
    const QString path = makeWorkbook(dir.path(), QStringLiteral("shared"),
                                      {{0, 0, "ASC(\"期间\")"}, {1, 1, "ASC(\"ZW,1002,期末余额\")"}});
    // The lock a run holds for this workbook; it must be gone once the first run ends.
    const QString lock = run_lock_path(path);
    CallContext february = january();
    february.period = QStringLiteral("2月");
    {
        HeldRun first(path, QStringLiteral("1月"));
        QVERIFY(first.loaded());
        const QByteArray before = bytesOf(path);
        // The second run comes from this process while the child holds the workbook, so the
        // message names this machine's host name.
        const RunOutcome second = run_report(path, february);
        QVERIFY(!second.saved);
        QCOMPARE(second.message,
                 QStringLiteral("另一个桌面（电脑 ") + QSysInfo::machineHostName() +
                     QStringLiteral("）正在对报表 ") + QDir::toNativeSeparators(path) +
                     QStringLiteral(" 做帐转表，请等它完成后再试。如果没有别的桌面在做，锁文件 ") +
                     QDir::toNativeSeparators(lock) + QStringLiteral(" 是异常退出时留下的，删除它后再试。"));
        // The refused run writes nothing.
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(first.finish(), QStringLiteral("帐转表完成     "));
    }
    QVERIFY(!QFileInfo::exists(lock));
    QCOMPARE(run_report(path, february).message, QStringLiteral("帐转表完成     "));
    // 2月 goes after the formula sheet, before 1月.
    QCOMPARE(sheetNames(path),
             QStringList({QStringLiteral("报表公式"), QStringLiteral("2月"), QStringLiteral("1月")}));

    // A spreadsheet program saves over the file while the run works on it.
    {
        HeldRun first(path, QStringLiteral("3月"));
        QVERIFY(first.loaded());
        const QString other = makeWorkbook(dir.path(), QStringLiteral("other"), {{0, 0, "他人的修改"}});
        const QByteArray saved = bytesOf(other);
        // Replaces the workbook's bytes while the held run has it loaded.
        QVERIFY(workbook::writeFileAtomically(path, saved, nullptr));
        QCOMPARE(
            first.finish(),
            QStringLiteral("报表 ") + QDir::toNativeSeparators(path) +
                QStringLiteral(" 在帐转表期间被别的程序改过，这次帐转表的结果没有保存，请重新做帐转表。"));
        // The held run sees the change and saves nothing, so the other program's bytes stay.
        QCOMPARE(bytesOf(path), saved);
    }

    // A lock left by a desktop of another computer that crashed: refused,
    // naming that computer and the file, until the file is removed.
    const QString workbook = makeWorkbook(dir.path(), QStringLiteral("crashed"), {{0, 0, "ASC(\"期间\")"}});
    QFile left(run_lock_path(workbook));
    QVERIFY(left.open(QIODevice::WriteOnly));
    // A lock with three lines; the refusal below names other-computer, its last line, as the
    // computer.
    left.write("4242\nkestrel\nother-computer\n");
    left.close();
    const RunOutcome refused = run_report(workbook, january());
    QVERIFY(!refused.saved);
    QCOMPARE(refused.message,
             QStringLiteral("另一个桌面（电脑 other-computer）正在对报表 ") +
                 QDir::toNativeSeparators(workbook) +
                 QStringLiteral(" 做帐转表，请等它完成后再试。如果没有别的桌面在做，锁文件 ") +
                 QDir::toNativeSeparators(run_lock_path(workbook)) +
                 QStringLiteral(" 是异常退出时留下的，删除它后再试。"));
    // Removing the lock file is the way out that the message gives.
    QVERIFY(QFile::remove(run_lock_path(workbook)));
    QCOMPARE(run_report(workbook, january()).message, QStringLiteral("帐转表完成     "));
}

// The memory of a run is bounded: a formula sheet up to the stated size is
// run within a few hundred MB, a larger one is refused before it is
// inflated.
void TestReportBook::hugeSheetsAreBounded() {
    if (testengine::onPostgres())
        QSKIP("the files alone are checked here; the SQLite run does it");
    QTemporaryDir dir;
    // Runs this program with --measured-run. The first output line is the run's message, and the
    // second is VmHWM in kB, which is divided here into MB.
    const auto measured = [&](const QString& path) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measured-run"), path});
        p.waitForFinished(300000);
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return std::pair{lines.value(0), lines.value(1).toLongLong() / 1024};
    };
    const auto sheetOf = [&](const char* code, int rows) {
        workbook::Workbook book;
        workbook::Sheet& s = book.addSheet(kFormulaSheet);
        for (int r = 0; r < rows; ++r) {
            s.setText(r, 0, QStringLiteral("货币资金"));
            s.setText(r, 1, QStringLiteral("ASC(\"ZW,1002,期末余额\")"));
        }
        const QString path = workbook_path(dir.path(), QString::fromLatin1(code));
        book.save(path);
        // Read with a 1 GiB part limit, so even the oversize sheet can be measured here.
        const auto pkg = workbook::Package::fromBytes(bytesOf(path), nullptr, {.maxXmlPart = 1 << 30});
        return std::pair{path, pkg->read(QStringLiteral("xl/worksheets/sheet1.xml")).size()};
    };
    const qint64 limit = workbook::ZipLimits().maxXmlPart;
    const auto [within, withinSize] = sheetOf("within", 80000);
    // The 80000 rows must land between three quarters of the limit and the limit, so the run works
    // near the bound.
    QVERIFY2(withinSize < limit && withinSize > limit * 3 / 4, qPrintable(QString::number(withinSize)));
    const auto [message, megabytes] = measured(within);
    QCOMPARE(message, QStringLiteral("帐转表完成     "));
    // >> 20 turns bytes into whole MB, rounding down.
    qInfo("a formula sheet of %lld MB took %lld MB", withinSize >> 20, megabytes);
    // The address sanitizer's guard zones and quarantine of freed memory
    // make the figure of a checking build say nothing of ours.
#ifndef __SANITIZE_ADDRESS__
    QVERIFY2(megabytes < 400, qPrintable(QString::number(megabytes)));
#endif

    // The 90000 rows must pass the limit.
    const auto [past, pastSize] = sheetOf("past", 90000);
    QVERIFY(pastSize > limit);
    const QByteArray before = bytesOf(past);
    const auto [refused, refusedMegabytes] = measured(past);
    // The message rounds up: adding 2^20 − 1 before the shift makes 17,000,000 bytes read as 17
    // MB, not 16.
    QCOMPARE(refused, QStringLiteral("报表文件无法读取：工作表“报表公式”解压后有 %1 MB，超过了能处理的 16 MB")
                          .arg((pastSize + (1 << 20) - 1) >> 20));
#ifndef __SANITIZE_ADDRESS__
    // Refusing before inflating keeps the peak far below the 400 MB allowed for the run.
    QVERIFY2(refusedMegabytes < 100, qPrintable(QString::number(refusedMegabytes)));
#endif
    // The refused file stays as it was.
    QCOMPARE(bytesOf(past), before);
}

void TestReportBook::listFiles() {
    QTemporaryDir dir;
    QFile ini(QDir(dir.path()).filePath(QStringLiteral("kestrel.ini")));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("books/table"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // A relative Folder in the ini is resolved from dir, and report_folder creates the folder.
    ini.write("[reports]\nFolder=books/table\n");
    ini.close();
    QCOMPARE(report_folder(ini.fileName(), dir.path()), folder);
    QVERIFY(QFileInfo(folder).isDir());
    // With no ini, the folder is table next to the data folder that the variable gives: d/data
    // leads to d/table.
    qputenv("KESTREL_DATA_DIR", QDir(dir.path()).filePath(QStringLiteral("d/data")).toUtf8());
    QCOMPARE(report_folder(QDir(dir.path()).filePath(QStringLiteral("none.ini")), dir.path()),
             QDir(dir.path()).filePath(QStringLiteral("d/table")));
    // Unset, so no later test sees it.
    qunsetenv("KESTREL_DATA_DIR");

    // Refused are separators of either kind, . and .., a colon, a star, a tab and a trailing dot;
    // allowed are Chinese, a dash and a space.
    for (const char* bad : {"a/b", "a\\b", "..", ".", "a:b", "a*", "x\ty", "end."})
        QVERIFY2(!code_file_refusal(QString::fromUtf8(bad)).isEmpty(), bad);
    for (const char* good : {"zcfzb", "资产负债表", "2024-01", "a b"})
        QVERIFY2(code_file_refusal(QString::fromUtf8(good)).isEmpty(), good);

    QString error;
    const QString path = workbook_path(folder, QStringLiteral("zcfzb"));
    QVERIFY2(create_workbook(path, &error), qPrintable(error));
    QCOMPARE(sheetNames(path), QStringList{QStringLiteral("报表公式")});
    QVERIFY(!create_workbook(path, &error)); // never over a file
    // The new workbook's formula sheet is empty, so only the sheets= line comes back.
    QCOMPARE(openpyxlCells(path, kFormulaSheet, &error), QStringList{"sheets=报表公式"});

    QVERIFY(rename_workbook(folder, QStringLiteral("zcfzb"), QStringLiteral("lrb"), &error));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(workbook_path(folder, QStringLiteral("lrb"))));
    QVERIFY(create_workbook(path, &error));
    // zcfzb's file exists again, so renaming lrb onto it fails and lrb's file stays.
    QVERIFY(!rename_workbook(folder, QStringLiteral("lrb"), QStringLiteral("zcfzb"), &error)); // taken
    QVERIFY(QFileInfo::exists(workbook_path(folder, QStringLiteral("lrb"))));
    // A code with no workbook renames without error.
    QVERIFY(
        rename_workbook(folder, QStringLiteral("none"), QStringLiteral("other"), &error)); // nothing to carry
}

// A report window left open from an earlier login runs nothing for an
// operator without the right to the report workbooks.
void TestReportBook::aRunNeedsTheReportRight() {
    const QString path = makeWorkbook(m_dir.path(), QStringLiteral("rights"), {{0, 0, "ASC(\"帐套名称\")"}});
    const QByteArray before = bytesOf(path);
    // Clears bit 16, the seventeenth right counting from one; init sets all rights again before
    // the next test.
    sys().rights &= ~(1u << (17 - 1));
    const RunOutcome o = run(path, 2024, QStringLiteral("1月"));
    QCOMPARE(o.message, QStringLiteral("您没有使用授权！  "));
    QVERIFY(!o.saved);
    QCOMPARE(bytesOf(path), before);
}

namespace {

// A second desktop: runs `period` on the workbook, and between loading and
// saving says "loaded" and waits for a line.
int holdRun(const QString& path, const QString& period) {
    CallContext c = january();
    c.period = period;
    // beforeSave runs between loading and saving: endl flushes "loaded" to the parent, and getline
    // blocks until the parent writes a line or closes the pipe.
    c.beforeSave = [] {
        std::cout << "loaded" << std::endl;
        std::string line;
        std::getline(std::cin, line);
    };
    // The run's message is the last line, and it is what finish returns.
    std::cout << run_report(path, c).message.toStdString() << std::endl;
    return 0;
}

// Runs January on the workbook and tells what the run said and the most
// memory the process took (kB).
int measuredRun(const QString& path) {
    std::cout << run_report(path, january()).message.toStdString() << std::endl;
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    // VmHWM is the peak resident size: "VmHWM:   123456 kB" goes through mid(6), trimmed and
    // chopped(3), leaving the digits 123456.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            std::cout << line.mid(6).trimmed().chopped(3).toStdString() << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Several starts of LibreOffice in one test function outlast the default
    // limit on a loaded machine.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    QCoreApplication app(argc, argv);
    // The helper modes are checked before QTest, so a child started by HeldRun or by the measured
    // lambda does its one run and exits. The path is read in the local encoding and the period as
    // UTF-8.
    if (argc == 4 && QByteArray(argv[1]) == "--hold-run")
        return holdRun(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));
    if (argc == 3 && QByteArray(argv[1]) == "--measured-run")
        return measuredRun(QString::fromLocal8Bit(argv[2]));
    TestReportBook test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_reportbook.moc"
