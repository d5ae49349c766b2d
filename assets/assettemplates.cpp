/*
 * Registers the default print templates: lists for the asset cards and disposals, a one-card
 * sheet, one list per month query under its print key, and the workload list. It also builds a
 * one-row in-memory set from an AssetCard, adding looked-up names, the net value and the residual,
 * and prints it with the card sheet under "gdzc_kp1". The bracket expressions and column fields in
 * these templates must match the fields of the row sets they print: card_print_rows for the card,
 * and the query row sets for the query lists.
 */
#include "assets/assettemplates.h"

#include "assets/assetqueries.h"
#include "core/dm1pas.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "platform/db/query.h"
#include "platform/money/displayformat.h"

namespace assets {

namespace {

// This is a linear search; a code not in the list gives an empty name, which prints as a blank.
QString nameOf(const QList<ledger::CodeName>& list, const QString& code) {
    for (const ledger::CodeName& e : list)
        if (e.code == code)
            return e.name;
    return QString();
}

const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kMoney = QString::fromLatin1(kMoneyDisplayFormat);
const QString kRate = QStringLiteral("0.####");

// A list with the period asked for ("日期范围") under its title.
report::Template queryTemplate(const QString& title, const QList<ListColumn>& columns) {
    report::Template t = listTemplate(title, columns, true);
    // "[日期范围]" takes the value AssetQueryWindow::printClick passes, which is the window's period
    // label.
    addHeaderLine(t, QStringLiteral("[日期范围]"));
    return t;
}

// The card: a title and the card's fields as captions and values in two
// columns, for the caller's current row only.
report::Template cardTemplate() {
    using namespace report;
    Template t;
    const int width = t.page.contentWidth();
    Band title;
    title.type = BandType::Title;
    title.height = 180;
    Item caption;
    caption.rect = QRect(0, 0, width, 90);
    caption.text = QStringLiteral("固定资产卡片");
    caption.fontSize = 160;
    caption.bold = true;
    caption.halign = HAlign::Center;
    title.items << caption;
    Item setName;
    setName.rect = QRect(0, 100, width, 60);
    setName.text = QStringLiteral("帐套：[帐套名称]");
    title.items << setName;
    t.bands << title;

    struct Field {
        const char* caption;
        const char* expression;
        QString format;
    };
    const QList<Field> fields{
        {"固资编号", "[gzbh]", {}},
        {"固资名称", "[gzmc]", {}},
        {"固资类别", "[lbmc]", {}},
        {"规格型号", "[ggxh]", {}},
        {"所属部门", "[bmmc]", {}},
        {"存放地点", "[cfwz]", {}},
        {"增加方式", "[zjmc]", {}},
        {"使用状况", "[zkmc]", {}},
        {"原值", "[gzyz]", kMoney},
        {"累计折旧", "[ljzj]", kMoney},
        {"净值", "[zcjz]", kMoney},
        {"入帐日期", "[rq]", kDate},
        {"预计净残值率(%)", "[yjczl]", QStringLiteral("0.####")},
        {"预计净残值", "[yjcz]", kMoney},
        {"折旧方法", "[zjff]", {}},
        {"预计使用月份（工作量）", "[yjyf]", {}},
        {"已计提月份（工作量）", "[ytyf]", {}},
        {"月折旧率(%)", "[yzjl]", QStringLiteral("0.####")},
        {"月折旧额", "[yzje]", kMoney},
        {"对应折旧科目", "[dykm]", {}},
    };
    Band data;
    data.type = BandType::MasterData;
    // The band prints only the caller's current row, which is the single row card_print_rows
    // builds.
    data.currentRowOnly = true;
    const int rowHeight = 80, half = width / 2, label = 380;
    for (int i = 0; i < fields.size(); ++i) {
        // The fields fill two columns, left then right, row by row. Field 5 lands at x = half, y =
        // 2 * 80 = 160.
        const int x = (i % 2) * half, y = (i / 2) * rowHeight;
        Item c;
        c.rect = QRect(x, y, label, rowHeight);
        c.text = QString::fromUtf8(fields[i].caption);
        c.bold = true;
        c.frame = FrameAll;
        c.fill = QColor(235, 240, 248);
        data.items << c;
        Item v;
        // The caption takes 380 units on the left; the value fills the rest of its half.
        v.rect = QRect(x + label, y, half - label, rowHeight);
        v.text = QString::fromLatin1(fields[i].expression);
        v.format = fields[i].format;
        v.frame = FrameAll;
        data.items << v;
    }
    // An odd field count rounds up. The twenty fields give (20 + 1) / 2 = 10 rows of 80, a band
    // height of 800.
    data.height = int((fields.size() + 1) / 2) * rowHeight;
    t.bands << data;
    return t;
}

} // namespace

std::unique_ptr<db::Query> card_print_rows(db::Connection& connection, const AssetCard& card,
                                           const CardLookups& l) {
    // These are the card table's fields plus the four looked-up names and the two computed values.
    // Each value starts as a null QVariant until it is set.
    std::vector<db::FieldInfo> fields = table_fields(u"gdzc_kp");
    for (const char* name : {"lbmc", "bmmc", "zjmc", "zkmc"})
        fields.push_back(db::textField(QString::fromLatin1(name)));
    fields.push_back(db::moneyField(QStringLiteral("zcjz")));
    fields.push_back(db::moneyField(QStringLiteral("yjcz")));
    db::RowSet shown;
    shown.setFields(std::move(fields));
    QVariantList values(shown.fieldCount());
    const auto set = [&](const char* field, const QVariant& v) {
        values[shown.fieldIndex(QString::fromLatin1(field))] = v;
    };
    set("gzbh", card.gzbh);
    set("gzmc", card.gzmc);
    set("ggxh", card.ggxh);
    set("lbbm", card.lbbm);
    set("bmbm", card.bmbm);
    set("zjbm", card.zjbm);
    set("zkbm", card.zkbm);
    set("cfwz", card.cfwz);
    set("gzyz", QVariant::fromValue(card.gzyz));
    set("ljzj", QVariant::fromValue(card.ljzj));
    // An invalid date leaves rq null. A valid one becomes that day at midnight, because the field
    // holds a date-time.
    if (card.rq.isValid())
        set("rq", QDateTime(card.rq, QTime(0, 0)));
    set("zjff", card.zjff);
    set("yjczl", QVariant::fromValue(card.yjczl));
    set("yjyf", card.yjyf);
    set("ytyf", card.ytyf);
    set("yzjl", QVariant::fromValue(card.yzjl));
    set("yzje", QVariant::fromValue(card.yzje));
    set("dykm", card.dykm);
    set("lbmc", nameOf(l.classes, card.lbbm));
    set("bmmc", nameOf(l.departments, card.bmbm));
    set("zjmc", nameOf(l.increaseMethods, card.zjbm));
    set("zkmc", nameOf(l.states, card.zkbm));
    set("zcjz", QVariant::fromValue(card.netValue()));
    set("yjcz", QVariant::fromValue(card.residual()));
    shown.appendRow(values);
    // The query is opened on the in-memory row set, not on SQL, and the caller owns it through the
    // unique_ptr.
    auto rows = std::make_unique<db::Query>(&connection);
    rows->open(std::move(shown));
    return rows;
}

void print_card(db::Connection& connection, const AssetCard& card, const CardLookups& lookups) {
    const std::unique_ptr<db::Query> rows = card_print_rows(connection, card, lookups);
    // The key "gdzc_kp1" is the card sheet registered in register_asset_templates.
    print_dataset(rows.get(), QStringLiteral("gdzc_kp1"));
}

void register_asset_templates() {
    using report::HAlign;
    registerDefaultTemplate(QStringLiteral("gdzc_kp"), [] {
        return listTemplate(
            QStringLiteral("固定资产卡片"),
            {{QStringLiteral("固资编号"), QStringLiteral("gzbh"), 200, {}},
             {QStringLiteral("固资名称"), QStringLiteral("gzmc"), 400, {}},
             {QStringLiteral("规格型号"), QStringLiteral("ggxh"), 300, {}},
             {QStringLiteral("原值"), QStringLiteral("gzyz"), 260, kMoney, HAlign::Right},
             {QStringLiteral("入帐日期"), QStringLiteral("rq"), 220, kDate, HAlign::Center},
             {QStringLiteral("预计使用月份（工作量）"), QStringLiteral("yjyf"), 260, {}, HAlign::Right},
             {QStringLiteral("残值率(%)"), QStringLiteral("yjczl"), 180, QStringLiteral("#.####"),
              HAlign::Right}});
    });
    registerDefaultTemplate(QStringLiteral("gdzc_kp1"), [] { return cardTemplate(); });
    registerDefaultTemplate(QStringLiteral("gdzc_jc"), [] {
        return listTemplate(QStringLiteral("固定资产减少"),
                            {{QStringLiteral("固资编号"), QStringLiteral("gzbh"), 200, {}},
                             {QStringLiteral("固资名称"), QStringLiteral("gzmc"), 350, {}},
                             {QStringLiteral("减少日期"), QStringLiteral("rq"), 220, kDate, HAlign::Center},
                             {QStringLiteral("减少方式"), QStringLiteral("zjmc"), 220, {}},
                             {QStringLiteral("清理收入"), QStringLiteral("qlsr"), 220, kMoney, HAlign::Right},
                             {QStringLiteral("清理费用"), QStringLiteral("qlfy"), 220, kMoney, HAlign::Right},
                             {QStringLiteral("备注"), QStringLiteral("bz"), 400, {}}});
    });
    // Each month query gets a template under its print key, the same key
    // AssetQueryWindow::printKey returns. The caption and title are captured by value, so each
    // factory keeps its own copies rather than referring to the loop's locals.
    for (const AssetQuery& q : asset_queries()) {
        const QString first = q.firstColumn, title = q.windowCaption;
        if (q.depreciation)
            registerDefaultTemplate(q.printKey, [first, title] {
                return queryTemplate(
                    title,
                    {{first, QStringLiteral("mc"), 280, {}},
                     {QStringLiteral("编号"), QStringLiteral("gzbh"), 180, {}},
                     {QStringLiteral("资产名称"), QStringLiteral("gzmc"), 320, {}},
                     {QStringLiteral("入帐原值"), QStringLiteral("gzyz"), 250, kMoney, HAlign::Right},
                     {QStringLiteral("期初累计折旧"), QStringLiteral("y_ljzj"), 250, kMoney, HAlign::Right},
                     {QStringLiteral("月折旧率%"), QStringLiteral("yzjl"), 180, kRate, HAlign::Right},
                     {QStringLiteral("本月折旧额"), QStringLiteral("yzje"), 230, kMoney, HAlign::Right},
                     {QStringLiteral("累计折旧"), QStringLiteral("ljzj"), 250, kMoney, HAlign::Right},
                     {QStringLiteral("资产净值"), QStringLiteral("zcjz"), 250, kMoney, HAlign::Right},
                     {QStringLiteral("预计残值"), QStringLiteral("yjcz"), 230, kMoney, HAlign::Right}});
            });
        else
            registerDefaultTemplate(q.printKey, [first, title] {
                return queryTemplate(
                    title,
                    {{first, QStringLiteral("mc"), 280, {}},
                     {QStringLiteral("固资编号"), QStringLiteral("gzbh"), 200, {}},
                     {QStringLiteral("固资名称"), QStringLiteral("gzmc"), 350, {}},
                     {QStringLiteral("规格型号"), QStringLiteral("ggxh"), 300, {}},
                     {QStringLiteral("原值"), QStringLiteral("gzyz"), 260, kMoney, HAlign::Right},
                     {QStringLiteral("入帐日期"), QStringLiteral("rq"), 220, kDate, HAlign::Center},
                     {QStringLiteral("预计使用月份（工作量）"),
                      QStringLiteral("yjyf"),
                      260,
                      {},
                      HAlign::Right},
                     {QStringLiteral("残值率(%)"), QStringLiteral("yjczl"), 180, kRate, HAlign::Right}});
            });
    }
    // The key matches kWorkloadWindow, the key the workload window prints under.
    registerDefaultTemplate(QStringLiteral("gdzc_gzlcx"), [] {
        return queryTemplate(
            QStringLiteral("累计工作量查询"),
            {{QStringLiteral("期间"), QStringLiteral("qj"), 150, {}},
             {QStringLiteral("资产编号"), QStringLiteral("gzbh"), 220, {}},
             {QStringLiteral("资产名称"), QStringLiteral("gzmc"), 400, {}},
             {QStringLiteral("预计工作总量"), QStringLiteral("yjyf"), 280, {}, HAlign::Right},
             {QStringLiteral("本期工作量"), QStringLiteral("gzl"), 250, {}, HAlign::Right},
             {QStringLiteral("期末累计工作量"), QStringLiteral("ljgzl"), 280, {}, HAlign::Right}});
    });
}

} // namespace assets
