/*
 * Builds the books' print templates on top of the print service's list template. periodTemplate
 * adds the period line under the title. bookTemplate also renumbers the page footer and adds a
 * heading per account. The book functions pick columns, widths and formats, then patch bands. Each
 * patch finds a band by its type in the template's band list and edits it or inserts a new band
 * before it. When no band of that type exists, nothing is inserted.
 */
#include "ledger/books/booktemplates.h"

#include "platform/money/displayformat.h"

#include <algorithm>

namespace books {

namespace {

// Converted once and shared by every amount column of these templates.
const QString kMoney = QString::fromLatin1(kMoneyDisplayFormat);

} // namespace

report::Template periodTemplate(const QString& title, const QList<ListColumn>& columns, bool landscape) {
    using namespace report;
    Template t = listTemplate(title, columns, landscape);
    addHeaderLine(t, QStringLiteral("会计年度：[会计年度]    期间：[期间]"));
    return t;
}

report::Template bookTemplate(const QString& title, const QList<ListColumn>& columns) {
    using namespace report;
    // The same list with its period line, before the footer and account heading are changed.
    Template t = periodTemplate(title, columns);
    // A book of every account runs to thousands of pages and prints page by
    // page as it is laid out: the footer numbers the page without the count,
    // which is known only at the end.
    for (Band& b : t.bands)
        if (b.type == BandType::PageFooter)
            for (Item& i : b.items)
                if (i.text.contains(QLatin1String("TOTALPAGES")))
                    i.text = QStringLiteral("第 [PAGE#] 页");
    // The heading groups on itembm, so it starts again whenever the account code changes, and it
    // shows the account's long name.
    addAccountHeading(t, QStringLiteral("itembm"), {QStringLiteral("科目：[kmmc_long]")});
    return t;
}

// Each text but the last gets 500 wide and the last takes what is left of the page's content
// width. With a width of 2700 and two texts, the first spans 0–500 and the second 500–2700. The
// band goes just before the first MasterData band, so it precedes the rows of each group. Without
// such a band, the template keeps no heading.
void addAccountHeading(report::Template& t, const QString& group, const QStringList& texts) {
    using namespace report;
    const int width = t.page.contentWidth();
    Band account;
    account.type = BandType::GroupHeader;
    account.group = group;
    // Tall enough for the 60-high texts set 5 down from the band's top.
    account.height = 70;
    account.reprintOnNewPage = true;
    int x = 0;
    for (int k = 0; k < texts.size(); ++k) {
        Item text;
        const int w = k + 1 == texts.size() ? width - x : 500;
        text.rect = QRect(x, 5, w, 60);
        text.text = texts[k];
        text.bold = true;
        account.items << text;
        x += w;
    }
    // Only the first MasterData band gets the heading; the break stops any second insert.
    for (int i = 0; i < t.bands.size(); ++i) {
        if (t.bands[i].type == BandType::MasterData) {
            t.bands.insert(i, account);
            break;
        }
    }
}

namespace {

// The three-column books in their amount layout.
report::Template threeColumnTemplate(const QString& title) {
    const QString& money = kMoney;
    using report::HAlign;
    // The eight widths add up to 2700, and the period template lays this out in landscape by
    // default.
    return bookTemplate(
        title,
        {{QStringLiteral("日期"), QStringLiteral("rq"), 260, QStringLiteral("yyyy-MM-dd"), HAlign::Center},
         {QStringLiteral("凭证编号"), QStringLiteral("pzbh"), 180, {}, HAlign::Center},
         {QStringLiteral("摘要"), QStringLiteral("pzzy"), 700, {}, HAlign::Left},
         {QStringLiteral("对方科目"), QStringLiteral("dfkm"), 420, {}, HAlign::Left},
         {QStringLiteral("借方金额"), QStringLiteral("jfje"), 340, money, HAlign::Right},
         {QStringLiteral("贷方金额"), QStringLiteral("dfje"), 340, money, HAlign::Right},
         {QStringLiteral("方向"), QStringLiteral("jhdmc"), 120, {}, HAlign::Center},
         {QStringLiteral("余额"), QStringLiteral("ye"), 340, money, HAlign::Right}});
}

} // namespace

// The detail ledger and the journal share one layout and differ only in their title.
report::Template detailLedgerTemplate() {
    return threeColumnTemplate(QStringLiteral("三栏明细帐"));
}

report::Template journalTemplate() {
    return threeColumnTemplate(QStringLiteral("日记帐"));
}

// A plain landscape list: no period line and no account heading, since the voucher query's lines
// are not grouped by account.
report::Template voucherQueryTemplate() {
    const QString& money = kMoney;
    using report::HAlign;
    return listTemplate(QStringLiteral("凭证查询"),
                        {{QStringLiteral("日期"), QStringLiteral("rq_date"), 240,
                          QStringLiteral("yyyy-MM-dd"), HAlign::Center},
                         {QStringLiteral("凭证号"), QStringLiteral("pzbh"), 140, {}, HAlign::Center},
                         {QStringLiteral("科目编码"), QStringLiteral("itembm"), 240, {}, HAlign::Left},
                         {QStringLiteral("科目名称"), QStringLiteral("kmmc"), 420, {}, HAlign::Left},
                         {QStringLiteral("摘要"), QStringLiteral("pzzy"), 640, {}, HAlign::Left},
                         {QStringLiteral("借方金额"), QStringLiteral("jfje"), 320, money, HAlign::Right},
                         {QStringLiteral("贷方金额"), QStringLiteral("dfje"), 320, money, HAlign::Right}},
                        true);
}

report::Template accountSummaryTemplate() {
    using namespace report;
    const QString& money = kMoney;
    const QList<ListColumn> columns{
        {QStringLiteral("科目编码"), QStringLiteral("itembm"), 300, {}, HAlign::Left},
        {QStringLiteral("科目名称"), QStringLiteral("kmmc"), 600, {}, HAlign::Left},
        {QStringLiteral("借方金额"), QStringLiteral("jfje"), 400, money, HAlign::Right},
        {QStringLiteral("贷方金额"), QStringLiteral("dfje"), 400, money, HAlign::Right}};
    // Unlike the other books, this one uses no period line; its header line is built below from
    // the date range and voucher number parameters.
    Template t = listTemplate(QStringLiteral("科目汇总"), columns);
    // The number range only when one was given: "凭证号：2 至 3", from a
    // start alone "凭证号：2 起", up to an end alone "凭证号：至 3".
    addHeaderLine(t, QStringLiteral("[日期范围][IIF(起始凭证号 + 终止凭证号 = '', '', '    凭证号：' + "
                                    "IIF(终止凭证号 = '', 起始凭证号 + ' 起', "
                                    "IIF(起始凭证号 = '', '至 ' + 终止凭证号, "
                                    "起始凭证号 + ' 至 ' + 终止凭证号)))]"));
    // The totals once after the rows, under the amount columns.
    Band totals;
    totals.type = BandType::Summary;
    totals.height = 60;
    // x follows the column widths, so each total cell sits exactly under its column.
    int x = 0;
    for (const ListColumn& c : columns) {
        Item cell;
        cell.rect = QRect(x, 0, c.width, 60);
        cell.frame = FrameAll;
        cell.halign = c.align;
        // The code column holds the label. Columns with a format (the amounts) get a SUM over
        // their field in that format. Any other column, such as the name, stays an empty framed
        // cell.
        if (c.field == QLatin1String("itembm")) {
            cell.text = QStringLiteral("合计：");
        } else if (!c.format.isEmpty()) {
            cell.text = QStringLiteral("[SUM(%1)]").arg(c.field);
            cell.format = c.format;
        }
        totals.items << cell;
        x += c.width;
    }
    // Inserted before the page footer so the summary stays ahead of it in the band order.
    for (int i = 0; i < t.bands.size(); ++i) {
        if (t.bands[i].type == BandType::PageFooter) {
            t.bands.insert(i, totals);
            break;
        }
    }
    return t;
}

report::Template listWithHeader(const QString& title, const QList<ListColumn>& columns,
                                const QString& header) {
    // Always landscape, with the caller's parameter line under the title.
    report::Template t = listTemplate(title, columns, true);
    addHeaderLine(t, header);
    return t;
}

report::Template generalLedgerTemplate() {
    using report::HAlign;
    // The general ledger uses no bookTemplate: its heading is grouped on hh, not on the account
    // code, and shows the code and name side by side.
    report::Template t =
        periodTemplate(QStringLiteral("总帐"),
                       {{QStringLiteral("月份"), QStringLiteral("yf"), 200, {}, HAlign::Center},
                        {QStringLiteral("摘要"), QStringLiteral("pzzy"), 400, {}, HAlign::Center},
                        {QStringLiteral("借方金额"), QStringLiteral("jfje"), 500, kMoney, HAlign::Right},
                        {QStringLiteral("贷方金额"), QStringLiteral("dfje"), 500, kMoney, HAlign::Right},
                        {QStringLiteral("方向"), QStringLiteral("jhdmc"), 160, {}, HAlign::Center},
                        {QStringLiteral("余额"), QStringLiteral("ye"), 500, kMoney, HAlign::Right}});
    // The rows of one account share its ordinal; only its first row names it.
    addAccountHeading(t, QStringLiteral("hh"), {QStringLiteral("科目：[itembm]"), QStringLiteral("[kmmc]")});
    return t;
}

report::Template trialBalanceTemplate() {
    using namespace report;
    // The two account columns, followed by a debit and a credit column for each of the four
    // fields. Field names join a prefix with jf or df, for example qcjf and qcdf. The total width
    // is 650 + 8 × 265 = 2770.
    QList<ListColumn> columns{{QStringLiteral("科目编码"), QStringLiteral("itembm"), 260, {}, HAlign::Left},
                              {QStringLiteral("科目名称"), QStringLiteral("kmmc"), 390, {}, HAlign::Left}};
    const QStringList bands{QStringLiteral("期初余额"), QStringLiteral("本期发生"),
                            QStringLiteral("期末余额"), QStringLiteral("本年累计")};
    const QStringList fields{QStringLiteral("qc"), QStringLiteral("bq"), QStringLiteral("qm"),
                             QStringLiteral("bn")};
    for (const QString& f : fields) {
        columns.append({QStringLiteral("借方"), f + QStringLiteral("jf"), 265, kMoney, HAlign::Right});
        columns.append({QStringLiteral("贷方"), f + QStringLiteral("df"), 265, kMoney, HAlign::Right});
    }
    Template t = periodTemplate(QStringLiteral("试算平衡表"), columns);
    // The band captions above their debit and credit columns.
    for (Band& b : t.bands) {
        if (b.type != BandType::ColumnHeader)
            continue;
        // The header's own height becomes the height of the new caption row, which is placed above
        // the existing one.
        const int row = b.height;
        for (Item& item : b.items)
            item.rect.translate(0, row);
        int x = 0;
        // x ends after the two account columns, at 260 + 390 = 650, where the first caption
        // starts.
        for (int i = 0; i < 2; ++i) {
            x += columns[i].width;
            b.items[i].rect.setTop(0); // the account columns span both rows
        }
        for (int i = 0; i < bands.size(); ++i) {
            // The caption copies the look of the debit heading at index 2 + 2i. This holds only
            // while the header has one item per column, in column order. Captions then follow
            // every 530, at 650, 1180, 1710 and 2240.
            Item band = b.items[2 + 2 * i];
            band.rect = QRect(x, 0, 2 * columns[2 + 2 * i].width, row);
            band.text = bands[i];
            b.items << band;
            x += band.rect.width();
        }
        // The band doubles in height to hold the caption row above the debit and credit headings.
        b.height += row;
    }
    return t;
}

// Scales the shown columns to the width of a landscape page, each in proportion to its grid width.
// For example, on a 2800-wide page, widths 100, 200 and 100 (total 400) become 700 and 1400, and
// the last takes 2800 − 2100 = 700. std::max(1, …) keeps a zero or negative width from emptying a
// column or making the total zero.
report::Template multiColumnTemplate(const QList<ListColumn>& shown) {
    using namespace report;
    const int page = PageSetup{.landscape = true}.contentWidth();
    qint64 total = 0;
    for (const ListColumn& c : shown)
        total += std::max(1, c.width);
    QList<ListColumn> columns;
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        ListColumn c = shown[i];
        // The last column takes what rounding left, so the columns fill the page exactly.
        c.width = i + 1 == shown.size() ? page - used : int(qint64(std::max(1, c.width)) * page / total);
        used += c.width;
        columns << c;
    }
    // Built as a book, so it gets the period line, the page footer without a count, and the
    // heading per account.
    Template t = bookTemplate(QStringLiteral("多栏帐"), columns);
    // The columns come at the grid's widths, drawn for its type of about
    // 9 pt on a screen of 96 dots an inch; spread over the page they keep
    // the type of every other book unless they are many, and only then a
    // smaller one, in proportion, so that what fits the grid fits the page.
    const Item plain;
    const qint64 tenthsOfMmPerInch = 254;
    // page × 96 / 254 turns the page width into dots at 96 an inch, and 90 stands for the grid's 9
    // pt. The result is 9 pt scaled by page dots over grid width. Example: page 2800 and columns
    // totalling 1400 give 24192000 / 355600 = 68. Columns totalling 700 give 136, which the clamp
    // brings down to the default.
    const qint64 fitting = qint64(90) * page * 96 / (std::max<qint64>(1, total) * tenthsOfMmPerInch);
    // Never smaller than 60 and never larger than an item's default size, so only crowded grids
    // shrink the type.
    const int size = int(std::clamp<qint64>(fitting, 60, plain.fontSize));
    for (Band& b : t.bands)
        if (b.type == BandType::ColumnHeader || b.type == BandType::MasterData)
            for (Item& item : b.items)
                item.fontSize = size;
    return t;
}

} // namespace books
