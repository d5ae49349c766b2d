// Every print key of the program prints through its built-in template: the
// print service is handed a few rows and the caller's parameters, previews
// "系统提供模板", and the preview's pages are written to a PDF whose text is
// read back. And the built-in books say what they print on every page.

#include "core/formfactory.h"
#include "core/printform.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "core/windows.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"
#include "platform/money/money.h"
#include "platform/report/expression.h"
#include "platform/report/previewwindow.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "tests/core/fixture.h"
#include "tests/ledger/reports/spreadsheetreaders.h"

#include <QDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// What each caller hands the service: its parameters as its labels show them.
const std::map<QString, PrintParameters>& requests() {
    // Keys map to the parameters each caller passes. std::map keeps the keys sorted, so iterating
    // it yields the ordered list that everyKeyPrintsThroughItsBuiltInTemplate compares.
    const PrintParameters none;
    const PrintParameters period{{"会计年度", "2024年"}, {"期间", "3月--5月"}};
    // with() copies the period pair and appends one more, for the department and project books.
    auto with = [&period](const QString& name, const QString& value) {
        PrintParameters p = period;
        p.append({name, value});
        return p;
    };
    const PrintParameters salaryMonth{{"期间", "工资月份：2024年3月"}};
    const PrintParameters assetPeriod{{"日期范围", "2024年1月--2024年3月"}};
    // Built once on the first call; the locals above are used only in this initializer.
    static const std::map<QString, PrintParameters> r{
        {"kmzddy", none},
        {"pzcx", none},
        {"zw_kjpz", none},
        {"pzsh", none},
        {"rjz", period},
        {"mxz", period},
        {"mxz1", period},
        {"dlz", period},
        {"zflz", period},
        {"phb", period},
        {"kmhz", {{"日期范围", "日期：2024-03-01 至 2024-03-31"}, {"起始凭证号", "2"}, {"终止凭证号", "5"}}},
        {"bmzz", with("部门", "01 财务部")},
        {"bmkmzz", with("科目", "1002 银行存款")},
        {"xmzz", with("项目", "07 厂房工程")},
        {"xmkmzz", with("科目", "1002 银行存款")},
        {"bmmx", with("部门", "01 财务部")},
        {"bmkmmx", with("科目", "1002 银行存款")},
        {"xmmx", with("项目", "07 厂房工程")},
        {"xmkmmx", with("科目", "1002 银行存款")},
        {"gz_ygzd", none},
        {"gz_ygzdtj", none},
        {"gz_gzt", salaryMonth},
        {"gz_gzffb", salaryMonth},
        {"gz_gzhzb", salaryMonth},
        {"gdzc_kp1", none},
        {"gdzc_kp", none},
        {"gdzc_jc", none},
        {"gdzc_zjcx", assetPeriod},
        {"gdzc_zjcx_lb", assetPeriod},
        {"gdzc_zccx_lb", assetPeriod},
        {"gdzc_zccx_bm", assetPeriod},
        {"gdzc_gzlcx", assetPeriod},
        {"sjlog", none},
    };
    return r;
}

const QString kMoney = QString::fromLatin1(kMoneyDisplayFormat);

// The columns the multi-column ledger shows, which its template is laid out from.
QList<ListColumn> multiColumnShown() {
    using report::HAlign;
    // Each entry is caption, field, width, format and alignment; the "dlz" template is laid out
    // from these columns instead of being fixed.
    return {
        {"日期", "rq", 240, "yyyy-MM-dd", HAlign::Center}, {"凭证编号", "pzbh", 160, {}, HAlign::Center},
        {"摘要", "pzzy", 500, {}, HAlign::Left},           {"借方金额", "jfje", 300, kMoney, HAlign::Right},
        {"贷方金额", "dfje", 300, kMoney, HAlign::Right},  {"余额", "ye", 300, kMoney, HAlign::Right},
        {"办公费", "je1", 300, kMoney, HAlign::Right}};
}

enum class Kind { Text, Amount, Date };

// The fields a template reads (every name that is no built-in or variable),
// each with the kind of value its objects print it as.
void collect(const report::Node& node, const QString& format, bool summed, const QStringList& variables,
             std::map<QString, Kind>& fields) {
    // Only plain names count as fields. Template variables and the built-ins PAGE#, TOTALPAGES,
    // DATE, TIME and LINE# are skipped, so they are never given sample values.
    if (node.op == report::Node::Op::Name && !variables.contains(node.name) &&
        !QStringList{"PAGE#", "TOTALPAGES", "DATE", "TIME", "LINE#"}.contains(node.name)) {
        Kind kind = Kind::Text;
        // A format containing "yy" means a date, such as "yyyy-MM-dd". Otherwise, a name inside an
        // aggregate, or formatted with '#' or '0', is an amount. Anything else is text.
        if (format.contains(QLatin1String("yy")))
            kind = Kind::Date;
        else if (summed || format.contains(u'#') || format.contains(u'0'))
            kind = Kind::Amount;
        auto [it, added] = fields.emplace(node.name, kind);
        // A name met several times keeps the last non-text kind, so a later plain use never turns
        // an amount back into text.
        if (!added && kind != Kind::Text)
            it->second = kind;
    }
    for (const auto& arg : node.args)
        if (arg)
            collect(*arg, format, summed || node.op == report::Node::Op::Aggregate, variables, fields);
}

// Three rows, two of one group and one of another, for every field the
// template reads: texts "name·1" (or `text`·1), amounts 1,234.56 and more,
// dates in March.
report::MemoryDataSource sampleRows(const report::Template& t, const QStringList& variables,
                                    const QString& text = QString()) {
    std::map<QString, Kind> fields;
    for (const report::Band& b : t.bands) {
        if (!b.group.isEmpty())
            if (auto e = report::Expression::parse(b.group, nullptr))
                collect(e->root(), {}, false, variables, fields);
        for (const report::Item& i : b.items) {
            if (i.type != report::ItemType::Text)
                continue;
            const auto text = report::ParsedText::parse(i.text, nullptr);
            for (const auto& segment : text ? text->segments() : QList<report::ParsedText::Segment>())
                if (segment.expression)
                    collect(segment.expression->root(), i.format, false, variables, fields);
        }
    }
    QStringList names;
    // Names come from the same sorted map that orders each row's values below, so columns and
    // values line up.
    for (const auto& [name, kind] : fields)
        names << name;
    report::MemoryDataSource rows(names);
    for (int r = 0; r < 3; ++r) {
        QVariantList row;
        for (const auto& [name, kind] : fields) {
            switch (kind) {
            case Kind::Text:
                // Rows 0 and 1 share "·1" and row 2 gets "·2", giving two groups; for example,
                // field kmmc reads "kmmc·1", "kmmc·1", "kmmc·2".
                row << (text.isEmpty() ? name : text) + QStringLiteral("·") + QString::number(r < 2 ? 1 : 2);
                break;
            case Kind::Amount:
                // 123456 cents is 1,234.56, then 2,469.12 and 3,703.68 for rows 2 and 3.
                row << QVariant::fromValue(Money::fromCents(123456 * (r + 1)));
                break;
            case Kind::Date:
                row << QDateTime(QDate(2024, 3, r + 1), QTime(0, 0));
                break;
            }
        }
        rows.addRow(row);
    }
    rows.setCurrentRow(0); // the card prints the caller's current row
    return rows;
}

// The text of a PDF file as pdftotext reads it, by page.
QStringList pdfPages(const QString& pdf) {
    QProcess p;
    // "-" sends the text to standard output. pdftotext separates pages with form feeds, and the
    // empty piece after the last one is dropped, so the count equals the pages.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // If the process fails or exceeds the 60-second wait, the output is empty and the page
    // comparisons fail.
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The texts of a laid-out page that are not blank.
QStringList shownTexts(const report::PreparedPage& page) {
    QStringList out;
    for (const report::PreparedItem& i : page.items)
        if (i.item.type == report::ItemType::Text && !i.item.text.trimmed().isEmpty())
            out << i.item.text;
    return out;
}

// A built-in book laid out over `rows` with the period parameters.
report::PreparedReport laidOut(const QString& key, report::DataSource& rows,
                               const report::Variables& variables = {
                                   {"帐套名称", "样例帐套"}, {"会计年度", "2024年"}, {"期间", "3月--5月"}}) {
    const auto t = defaultTemplate(key);
    // A missing template or a failed preparation yields an empty report, so a caller's check for
    // pages fails; the preparation error is logged first.
    if (!t)
        return {};
    QString error;
    auto prepared = report::prepareReport(*t, &rows, variables, &error);
    if (!prepared)
        qWarning() << key << error;
    return prepared.value_or(report::PreparedReport());
}

} // namespace

class TestBuiltInPrints : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Every window is registered, then all are unregistered, and only the print service is
        // re-registered with the auto flag, so that createAutoWindows makes just that one.
        register_windows();
        // The print service alone of the windows made at start.
        formfactory::unregisterAll();
        formfactory::registerWindow(
            QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    }

    void init() {
        // Each test starts from a reset sys(), with only the set name that the prints are expected
        // to show.
        resetSys();
        sys().set_name = QStringLiteral("样例帐套");
    }

    void everyPrintKeyHasItsBuiltInTemplate() {
        QStringList known;
        for (const auto& [key, parameters] : requests())
            known << key;
        // The order matters as well as the contents, since known follows the map's sorted keys.
        QCOMPARE(builtInTemplateKeys(), known);
    }

    void everyKeyPrintsThroughItsBuiltInTemplate_data() {
        QTest::addColumn<QString>("key");
        for (const auto& [key, parameters] : requests())
            QTest::newRow(qPrintable(key)) << key;
    }

    void everyKeyPrintsThroughItsBuiltInTemplate() {
        QFETCH(QString, key);
        const PrintParameters parameters = requests().at(key);
        SetFixture f(reportDdl());
        formfactory::createAutoWindows();
        std::unique_ptr<QWidget> service(formfactory::autoWindow(QStringLiteral("Tprintform")));
        QVERIFY(qobject_cast<Tprintform*>(service.get()));

        const QList<ListColumn> shown =
            key == QLatin1String("dlz") ? multiColumnShown() : QList<ListColumn>();
        const auto t = key == QLatin1String("dlz") ? laidOutTemplate(key, shown) : defaultTemplate(key);
        QVERIFY(t);
        // The set name and every parameter name are variables, so sampleRows gives them no fields
        // and their printed values must come from the parameters.
        QStringList variables{QStringLiteral("帐套名称")};
        for (const auto& [name, value] : parameters)
            variables << name;
        report::MemoryDataSource rows = sampleRows(*t, variables);
        QVERIFY(rows.fieldNames().size() > 0);

        // 打印(P): the service lists 系统提供模板; 预览 shows its pages, saved as PDF.
        dialogs::ScriptedResponder answers;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        QString listed;
        // The error starts as "no preview"; it is cleared only if the preview callback runs, so a
        // preview that never opens fails the check below.
        QString pdfError = QStringLiteral("no preview");
        report::PreparedReport pages;
        answers.answerExec([&](QDialog* d) {
            auto* form = qobject_cast<Tprintform*>(d);
            if (!form)
                return int(QDialog::Rejected);
            listed = form->templates()->asString(QStringLiteral("reportname"));
            // The template list's BitBtn4Click opens the preview, which is the second scripted
            // exec; the form is then closed as rejected.
            form->BitBtn4Click();
            return int(QDialog::Rejected);
        });
        answers.answerExec([&](QDialog* d) {
            auto* preview = qobject_cast<report::PreviewWindow*>(d);
            if (!preview)
                return int(QDialog::Rejected);
            pages = preview->prepared();
            pdfError.clear();
            // writePdf takes the preview's own report, so the PDF holds the same pages that were
            // captured just above.
            report::writePdf(preview->report(), pdf, &pdfError);
            return int(QDialog::Rejected);
        });
        print_rows(&rows, key, parameters, shown);

        QCOMPARE(answers.messageTexts(), QStringList()); // no error box
        // Exactly two modal dialogs: the template list and the preview.
        QCOMPARE(answers.execCount(), 2);
        QCOMPARE(listed, QStringLiteral("系统提供模板"));
        QVERIFY2(pdfError.isEmpty(), qPrintable(pdfError));
        QVERIFY(!pages.pages.isEmpty());
        QStringList all;
        for (const report::PreparedPage& page : pages.pages) {
            const QStringList texts = shownTexts(page);
            QVERIFY2(!texts.isEmpty(), "an empty page");
            all << texts;
        }
        // The rows are printed, and the print says what it is.
        QVERIFY2(all.join(u'|').contains(QStringLiteral("·1")), qPrintable(all.join(u'|')));
        const QString joined = all.join(u'|');
        QVERIFY2(joined.contains(QStringLiteral("样例帐套")), qPrintable(joined));
        for (const auto& [name, value] : parameters)
            QVERIFY2(joined.contains(value),
                     qPrintable(name + u'=' + value + QStringLiteral(" in ") + joined));

        // The PDF holds the same pages, and its text reads as printed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QStringList text = pdfPages(pdf);
        // The PDF has one text page for each prepared page.
        QCOMPARE(text.size(), pages.pages.size());
        for (const QString& page : text)
            QVERIFY2(!page.trimmed().isEmpty(), "an empty page in the PDF");
        const QString whole = text.join(u'\n');
        for (const auto& [name, value] : parameters)
            QVERIFY2(whole.contains(value), qPrintable(name + u'=' + value + QStringLiteral(" in ") + whole));
        if (rows.fieldNames().contains(QStringLiteral("jfje")))
            QVERIFY2(whole.contains(QStringLiteral("1,234.56")), qPrintable(whole));
    }

    // An account's name reads in the PDF as printed, whatever radical or
    // stroke its characters share their glyphs with.
    void accountNamesReadAsPrinted_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("detail ledger") << "mxz";
        QTest::newRow("voucher") << "zw_kjpz";
    }
    void accountNamesReadAsPrinted() {
        QFETCH(QString, key);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString name = QStringLiteral("银行存款/人民币户");
        const auto t = defaultTemplate(key);
        QVERIFY(t);
        // Every text field of the sample carries the account name, so the name is printed wherever
        // the template prints text.
        report::MemoryDataSource rows = sampleRows(*t, {QStringLiteral("帐套名称")}, name);
        const report::PreparedReport r = laidOut(key, rows);
        QVERIFY(!r.pages.isEmpty());
        QVERIFY(r.texts(0).join(u'|').contains(name));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        QString error;
        QVERIFY2(report::writePdf(r, pdf, &error), qPrintable(error));
        // Spaces are removed before matching, so only the characters are compared.
        const QString text = pdfPages(pdf).join(u'\n').remove(u' ');
        QVERIFY2(text.contains(name), qPrintable(text));
        // The name must read back in its own characters, with no U+2F3E character appearing in the
        // text.
        QVERIFY2(!text.contains(QChar(0x2F3E)), qPrintable(text));
    }

    // A page that continues an account begins with the account's code and
    // name: the detail ledger (and the books like it) and the general ledger,
    // whose rows name their account on its first row only.
    void continuedPagesNameTheirAccount_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("heading");
        QTest::addColumn<QStringList>("nextHeading");
        const QStringList detail{"科目：1002  银行存款/工行"}, next{"科目：1121  应收票据"};
        QTest::newRow("detail ledger") << "mxz" << detail << next;
        QTest::newRow("all accounts") << "mxz1" << detail << next;
        QTest::newRow("journal") << "rjz" << detail << next;
        QTest::newRow("general ledger")
            << "zflz" << QStringList{"科目：1002", "银行存款"} << QStringList{"科目：1121", "应收票据"};
    }

    void continuedPagesNameTheirAccount() {
        QFETCH(QString, key);
        QFETCH(QStringList, heading);
        QFETCH(QStringList, nextHeading);
        const bool general = key == QLatin1String("zflz");
        // The field list covers what these four ledgers read, including both the split code and
        // name and the combined kmmc_long.
        report::MemoryDataSource rows({"hh", "itembm", "kmmc", "kmmc_long", "rq", "pzbh", "yf", "pzzy",
                                       "dfkm", "jfje", "dfje", "jhdmc", "ye"});
        // 90 lines of one account, then one line of the next; the general
        // ledger names the account on its first line only.
        for (int i = 0; i < 91; ++i) {
            const bool next = i == 90;
            // The general ledger's rows carry the account only on the first line of each account;
            // the other books carry it on every line.
            const bool named = !general || i == 0 || next;
            // yf is 3 + i / 30 months: rows 0–29 read "3月", 30–59 "4月", 60–89 "5月", and row 90
            // "6月". Dates cycle through the 1st to the 28th.
            rows.addRow({next ? 1 : 0, named ? QString(next ? "1121" : "1002") : QString(),
                         named ? QString(next ? "应收票据" : "银行存款") : QString(),
                         next ? "1121  应收票据" : "1002  银行存款/工行",
                         QDateTime(QDate(2024, 3, 1 + i % 28), QTime(0, 0)), i + 1,
                         QStringLiteral("%1月").arg(3 + i / 30), QStringLiteral("摘要%1").arg(i), "1001",
                         QVariant::fromValue(Money::fromCents(10000 + i)), QVariant(), "借",
                         QVariant::fromValue(Money::fromCents(20000 + i))});
        }
        const report::PreparedReport r = laidOut(key, rows);
        // 91 lines need at least three pages, so at least two pages continue an account.
        QVERIFY(r.pages.size() >= 3);
        static const QRegularExpression lineText(QStringLiteral("^摘要(\\d+)$"));
        for (int p = 0; p < r.pages.size(); ++p) {
            const QStringList texts = r.texts(p);
            // The heading of the account the page's first line belongs to stands before it, once.
            const qsizetype line = texts.indexOf(lineText);
            QVERIFY2(line > 0, qPrintable(texts.join(u'|')));
            const QStringList expected =
                lineText.match(texts[line]).captured(1).toInt() < 90 ? heading : nextHeading;
            for (const QString& h : expected) {
                QVERIFY2(texts.mid(0, line).contains(h),
                         qPrintable(QString::number(p + 1) + u':' + texts.join(u'|')));
                // Each heading text occurs exactly once per page, so a continued page does not
                // repeat the heading.
                QCOMPARE(texts.count(h), 1);
            }
        }
        // The next account begins with its own heading.
        const QStringList last = r.texts(int(r.pages.size()) - 1);
        const qsizetype next = last.indexOf(QStringLiteral("摘要90"));
        QVERIFY(next > 0);
        // On the last page, the new account's heading appears once, before its first line "摘要90".
        for (const QString& h : nextHeading) {
            QCOMPARE(last.count(h), 1);
            QVERIFY(last.indexOf(h) < next);
        }
    }

    // A row whose name wraps keeps its cells one height: every framed cell of
    // the row reaches the row's bottom.
    void wrappedRowsKeepTheirCellsOneHeight_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("chart") << "kmzddy"
                               << "itemmc";
        QTest::newRow("trial balance") << "phb"
                                       << "kmmc";
        QTest::newRow("review list") << "pzsh"
                                     << "kmmc";
        QTest::newRow("voucher") << "zw_kjpz"
                                 << "kmmc";
        QTest::newRow("detail ledger") << "mxz"
                                       << "pzzy";
    }

    void wrappedRowsKeepTheirCellsOneHeight() {
        QFETCH(QString, key);
        QFETCH(QString, field);
        const auto t = defaultTemplate(key);
        QVERIFY(t);
        report::MemoryDataSource sample = sampleRows(*t, {"帐套名称", "会计年度", "期间"});
        const QStringList fields = sample.fieldNames();
        QVERIFY(fields.contains(field));
        // "长" followed by 60 "名" is long enough to wrap in any of these columns.
        const QString longName = QStringLiteral("长") + QString(60, u'名');
        report::MemoryDataSource rows(fields);
        for (int r = 0; r < 3; ++r) {
            QVariantList row;
            for (int f = 0; f < fields.size(); ++f)
                row << (r == 1 && fields[f] == field ? QVariant(longName) : sample.value(r, f));
            rows.addRow(row);
        }
        const report::PreparedReport r = laidOut(key, rows);
        QVERIFY(!r.pages.isEmpty());
        const report::PreparedPage& page = r.pages[0];
        const report::PreparedItem* wrapped = nullptr;
        for (const report::PreparedItem& i : page.items)
            if (i.item.text == longName)
                wrapped = &i;
        QVERIFY(wrapped);
        const QRect row = wrapped->item.rect;
        // The long cell must have grown past 100 in height, which shows that it wrapped.
        QVERIFY2(row.height() > 100, "the long name wraps");
        int cells = 0;
        for (const report::PreparedItem& i : page.items) {
            // The row's cells are the framed text items that start at the same top as the wrapped
            // cell.
            if (i.item.type != report::ItemType::Text || !i.item.frame || i.item.rect.top() != row.top())
                continue;
            ++cells;
            QVERIFY2(i.item.rect.height() == row.height(), qPrintable(QStringLiteral("%1: %2 of %3")
                                                                          .arg(i.item.text)
                                                                          .arg(i.item.rect.height())
                                                                          .arg(row.height())));
        }
        // At least four such cells, so the check is not passed by the wrapped cell alone.
        QVERIFY(cells >= 4);
    }

    // The preview's save to spreadsheet of the trial balance as it prints:
    // amounts in their print format, the band captions merged over their
    // debit and credit columns, no empty spacer column, a default style.
    void trialBalanceSavesToASpreadsheetAsPrinted() {
        if (missingReaders().contains(QStringLiteral("openpyxl")))
            QSKIP("python3-openpyxl is not installed");
        const auto t = defaultTemplate(QStringLiteral("phb"));
        QVERIFY(t);
        report::MemoryDataSource rows = sampleRows(*t, {"帐套名称", "会计年度", "期间"});
        report::Report r;
        r.setTemplate(*t);
        r.setDataSource(&rows);
        r.setVariable(QStringLiteral("帐套名称"), QStringLiteral("样例帐套"));
        r.setVariable(QStringLiteral("会计年度"), QStringLiteral("2024年"));
        r.setVariable(QStringLiteral("期间"), QStringLiteral("3月"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("phb.xlsx"));
        QString error;
        // The workbook is written directly from a Report with the same template, rows and
        // variables the print uses.
        QVERIFY2(r.exportWorkbook(path, &error), qPrintable(error));
        // The script loads the workbook while recording warnings. It prints the columns that are
        // entirely empty, each merged range with its first cell's value and width, the sorted
        // distinct number formats of numeric cells, and every warning.
        const auto seen = runPython(QStringLiteral(R"(
import sys, warnings, openpyxl
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    ws = openpyxl.load_workbook(sys.argv[1]).active
empty = [c for c in range(1, ws.max_column + 1)
         if all(ws.cell(r, c).value in (None, "") for r in range(1, ws.max_row + 1))]
print("empty columns %s" % empty)
for m in sorted(ws.merged_cells.ranges, key=str):
    print("merged %s %d" % (ws.cell(m.min_row, m.min_col).value, m.max_col - m.min_col + 1))
print("formats " + " | ".join(sorted(set(c.number_format for row in ws.iter_rows() for c in row
                                          if isinstance(c.value, (int, float))))))
for w in caught:
    print("warning %s" % w.message)
)"),
                                    {path}, &error);
        QVERIFY2(seen, qPrintable(error));
        const QStringList lines = QString::fromUtf8(*seen).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(QStringLiteral("empty columns []")), qPrintable(lines.join(u'\n')));
        // Each band caption must be merged across exactly two columns, its debit and credit.
        for (const char* band : {"期初余额", "本期发生", "期末余额", "本年累计"})
            QVERIFY2(lines.contains(QStringLiteral("merged %1 2").arg(QString::fromUtf8(band))),
                     qPrintable(lines.join(u'\n')));
        // All numeric cells share one number format, this exact string.
        QVERIFY2(lines.contains(QStringLiteral("formats #,###.00;\"-\"#,###.00;#")),
                 qPrintable(lines.join(u'\n')));
        // No warning while loading means openpyxl read the default style without complaint.
        QVERIFY2(lines.filter(QStringLiteral("warning")).isEmpty(), qPrintable(lines.join(u'\n')));
    }

    // 科目汇总 names the voucher-number range only when one was given.
    void accountSummaryNamesTheNumberRangeGiven_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("line");
        const QString dates = QStringLiteral("日期：2024-03-01 至 2024-03-31");
        // The voucher-number part is appended after four spaces: "2 至 5" for both ends, "2 起" for
        // a start alone, "至 5" for an end alone, and nothing when neither is given.
        QTest::newRow("none") << ""
                              << "" << dates;
        QTest::newRow("both") << "2"
                              << "5" << dates + "    凭证号：2 至 5";
        QTest::newRow("from") << "2"
                              << "" << dates + "    凭证号：2 起";
        QTest::newRow("to") << ""
                            << "5" << dates + "    凭证号：至 5";
    }

    void accountSummaryNamesTheNumberRangeGiven() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, line);
        report::MemoryDataSource rows({"itembm", "kmmc", "jfje", "dfje"});
        rows.addRow({"1001", "库存现金", QVariant::fromValue(Money::fromCents(5000)), QVariant()});
        const report::PreparedReport r = laidOut("kmhz", rows,
                                                 {{"帐套名称", "样例帐套"},
                                                  {"日期范围", "日期：2024-03-01 至 2024-03-31"},
                                                  {"起始凭证号", from},
                                                  {"终止凭证号", to}});
        QVERIFY(!r.pages.isEmpty());
        const QStringList texts = r.texts(0);
        QVERIFY2(texts.contains(line), qPrintable(texts.join(u'|')));
        // With no numbers given, the word 凭证号 appears nowhere on the page, not even as an empty
        // label.
        if (from.isEmpty() && to.isEmpty())
            QVERIFY(!texts.join(u'|').contains(QStringLiteral("凭证号")));
    }
};

QTEST_MAIN(TestBuiltInPrints)
#include "test_builtinprints.moc"
