#include "booktemplates.h"

#include "displayformat.h"

namespace books {

namespace {

// A centred line under the title of every page.
void addHeaderLine(report::Template& t, const QString& text) {
    using namespace report;
    for (Band& b : t.bands) {
        if (b.type != BandType::PageHeader)
            continue;
        Item line;
        line.rect = QRect(0, b.height, t.page.contentWidth(), 60);
        line.text = text;
        line.halign = HAlign::Center;
        b.items << line;
        b.height += 70;
    }
}

} // namespace

report::Template bookTemplate(const QString& title, const QList<ListColumn>& columns) {
    using namespace report;
    Template t = listTemplate(title, columns, true);
    const int width = t.page.contentWidth();
    addHeaderLine(t, QStringLiteral("会计年度：[会计年度]    期间：[期间]"));
    Band account;
    account.type = BandType::GroupHeader;
    account.group = QStringLiteral("itembm");
    account.height = 70;
    Item name;
    name.rect = QRect(0, 5, width, 60);
    name.text = QStringLiteral("科目：[kmmc_long]");
    name.bold = true;
    account.items << name;
    for (int i = 0; i < t.bands.size(); ++i) {
        if (t.bands[i].type == BandType::MasterData) {
            t.bands.insert(i, account);
            break;
        }
    }
    return t;
}

namespace {

// The three-column books in their amount layout.
report::Template threeColumnTemplate(const QString& title) {
    const QString money = QString::fromLatin1(kMoneyDisplayFormat);
    using report::HAlign;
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

report::Template detailLedgerTemplate() {
    return threeColumnTemplate(QStringLiteral("三栏明细帐"));
}

report::Template journalTemplate() {
    return threeColumnTemplate(QStringLiteral("日记帐"));
}

report::Template voucherQueryTemplate() {
    const QString money = QString::fromLatin1(kMoneyDisplayFormat);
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
    const QString money = QString::fromLatin1(kMoneyDisplayFormat);
    const QList<ListColumn> columns{
        {QStringLiteral("科目编码"), QStringLiteral("itembm"), 300, {}, HAlign::Left},
        {QStringLiteral("科目名称"), QStringLiteral("kmmc"), 600, {}, HAlign::Left},
        {QStringLiteral("借方金额"), QStringLiteral("jfje"), 400, money, HAlign::Right},
        {QStringLiteral("贷方金额"), QStringLiteral("dfje"), 400, money, HAlign::Right}};
    Template t = listTemplate(QStringLiteral("科目汇总"), columns);
    addHeaderLine(t, QStringLiteral("[日期范围]    凭证号：[起始凭证号] 至 [终止凭证号]"));
    // The totals once after the rows, under the amount columns.
    Band totals;
    totals.type = BandType::Summary;
    totals.height = 60;
    int x = 0;
    for (const ListColumn& c : columns) {
        Item cell;
        cell.rect = QRect(x, 0, c.width, 60);
        cell.frame = FrameAll;
        cell.halign = c.align;
        if (c.field == QLatin1String("itembm")) {
            cell.text = QStringLiteral("合计：");
        } else if (!c.format.isEmpty()) {
            cell.text = QStringLiteral("[SUM(%1)]").arg(c.field);
            cell.format = c.format;
        }
        totals.items << cell;
        x += c.width;
    }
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
    report::Template t = listTemplate(title, columns, true);
    addHeaderLine(t, header);
    return t;
}

} // namespace books
