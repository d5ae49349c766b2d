#include "booktemplates.h"

#include "displayformat.h"

namespace books {

report::Template bookTemplate(const QString& title, const QList<ListColumn>& columns) {
    using namespace report;
    Template t = listTemplate(title, columns, true);
    const int width = t.page.contentWidth();
    for (Band& b : t.bands) {
        if (b.type != BandType::PageHeader)
            continue;
        Item period;
        period.rect = QRect(0, b.height, width, 60);
        period.text = QStringLiteral("会计年度：[会计年度]    期间：[期间]");
        period.halign = HAlign::Center;
        b.items << period;
        b.height += 70;
    }
    // A book of every account runs to thousands of pages and prints page by
    // page as it is laid out: the footer numbers the page without the count,
    // which is known only at the end.
    for (Band& b : t.bands)
        if (b.type == BandType::PageFooter)
            for (Item& i : b.items)
                if (i.text.contains(QLatin1String("TOTALPAGES")))
                    i.text = QStringLiteral("第 [PAGE#] 页");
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

report::Template detailLedgerTemplate() {
    const QString money = QString::fromLatin1(kMoneyDisplayFormat);
    using report::HAlign;
    return bookTemplate(
        QStringLiteral("三栏明细帐"),
        {{QStringLiteral("日期"), QStringLiteral("rq"), 260, QStringLiteral("yyyy-MM-dd"), HAlign::Center},
         {QStringLiteral("凭证编号"), QStringLiteral("pzbh"), 180, {}, HAlign::Center},
         {QStringLiteral("摘要"), QStringLiteral("pzzy"), 700, {}, HAlign::Left},
         {QStringLiteral("对方科目"), QStringLiteral("dfkm"), 420, {}, HAlign::Left},
         {QStringLiteral("借方金额"), QStringLiteral("jfje"), 340, money, HAlign::Right},
         {QStringLiteral("贷方金额"), QStringLiteral("dfje"), 340, money, HAlign::Right},
         {QStringLiteral("方向"), QStringLiteral("jhdmc"), 120, {}, HAlign::Center},
         {QStringLiteral("余额"), QStringLiteral("ye"), 340, money, HAlign::Right}});
}

} // namespace books
