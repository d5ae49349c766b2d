/*
 * Builds the rows a printed voucher reads and the built-in layout that prints them.
 * voucherPrintRows copies each non-blank line into an in-memory row set shaped like the account
 * table plus a kmmc name column, repeating the voucher's year, month, number, date and attachment
 * count on every row, and opens it in a query on the given connection. voucherTemplate lays out a
 * landscape page whose bracketed field names refer to those columns. registerVoucherTemplate hands
 * that builder to the print service under the voucher form key.
 */
#include "ledger/voucher/voucherprint.h"

#include "core/dm1pas.h"
#include "core/printservice.h"
#include "platform/money/displayformat.h"

#include <QDateTime>

namespace ledger {

// accountNames is keyed by the trimmed account code, as the kmmc lookup below expects; the caller
// owns the returned query.
std::unique_ptr<db::Query> voucherPrintRows(db::Connection& connection, const Voucher& voucher,
                                            const QHash<QString, QString>& accountNames) {
    // The account fields come first so the template's field names match the table's columns; kmmc
    // is added after them as text.
    std::vector<db::FieldInfo> fields = table_fields(u"account");
    fields.push_back(db::textField(QStringLiteral("kmmc")));
    db::RowSet shown;
    shown.setFields(std::move(fields));
    // One value list is reused for every row: each field set touches is overwritten per line, and
    // any account field not set here stays a null QVariant on every row.
    QVariantList values(shown.fieldCount());
    const auto set = [&](const char* field, const QVariant& v) {
        values[shown.fieldIndex(QString::fromLatin1(field))] = v;
    };
    const VoucherKey key = voucher.loadedKey();
    // The header date becomes a midnight date-time; the template's date item applies its own
    // pattern to it.
    const QDateTime rq(voucher.header.date, QTime(0, 0));
    for (const VoucherLine& l : voucher.lines) {
        // Blank lines are skipped, so neither the printed rows nor the column totals include them.
        if (l.isBlank())
            continue;
        set("kjnf", key.kjnf);
        set("kjyf", key.kjyf);
        set("pzbh", voucher.header.number);
        set("pzfl", l.pzfl);
        set("rq", rq);
        set("fjs", voucher.header.attachments);
        set("itembm", l.itembm);
        set("pzzy", l.pzzy);
        set("jfje", QVariant::fromValue(l.jfje));
        set("dfje", QVariant::fromValue(l.dfje));
        set("wbjf", QVariant::fromValue(l.wbjf));
        set("hl", QVariant::fromValue(l.hl));
        set("bmbm", l.bmbm);
        set("xmbm", l.xmbm);
        set("zd", l.zd);
        set("fh", l.fh);
        set("jz", l.jz);
        set("kmmc", accountNames.value(l.itembm.trimmed()));
        shown.appendRow(values);
    }
    auto rows = std::make_unique<db::Query>(&connection);
    rows->open(std::move(shown));
    return rows;
}

// All sizes are in template units and positions are relative to their band; widths derive from the
// landscape page's content width.
report::Template voucherTemplate() {
    using namespace report;
    Template t;
    t.page.landscape = true;
    const int width = t.page.contentWidth();
    auto text = [](const QRect& r, const QString& s, HAlign align = HAlign::Left, int size = 100,
                   bool bold = false) {
        Item i;
        i.rect = r;
        i.text = s;
        i.halign = align;
        i.fontSize = size;
        i.bold = bold;
        return i;
    };

    Band title{BandType::Title, 260, false, {}, false, {}};
    title.items << text(QRect(0, 0, width, 110), QStringLiteral("记 帐 凭 证"), HAlign::Center, 200, true);
    Item rule;
    rule.type = ItemType::Line;
    // An 800-wide rule centred under the title: it starts 400 left of the middle.
    rule.rect = QRect(width / 2 - 400, 115, 800, 0);
    rule.lineWidth = 4;
    title.items << rule;
    // The line under the title is split into three equal thirds: ledger name left, date centred,
    // number and attachments right.
    title.items << text(QRect(0, 150, width / 3, 70), QStringLiteral("帐套：[帐套名称]"));
    Item date = text(QRect(width / 3, 150, width / 3, 70), QStringLiteral("日期：[rq]"), HAlign::Center);
    date.format = QStringLiteral("yyyy年MM月dd日");
    title.items << date;
    title.items << text(QRect(2 * width / 3, 150, width / 3, 70),
                        QStringLiteral("记字第 [pzbh] 号    附件 [fjs] 张"), HAlign::Right);
    t.bands << title;

    struct Col {
        const char* caption;
        const char* field;
        int width;
        HAlign align;
    };
    const int amount = 420;
    const int code = 300;
    // Two 420 amount columns and the 300 code column are fixed; the rest is shared, 2/5 to the
    // summary and the remainder to the name. With a width of 2700, rest is 1560, summary 624 and
    // name 936, summing back to 2700. Taking the name as rest minus the summary puts any rounding
    // there, so the columns always fill the width exactly.
    const int rest = width - 2 * amount - code;
    const Col cols[] = {{"摘    要", "pzzy", rest * 2 / 5, HAlign::Left},
                        {"科目编码", "itembm", code, HAlign::Left},
                        {"科 目 名 称", "kmmc", rest - rest * 2 / 5, HAlign::Left},
                        {"借方金额", "jfje", amount, HAlign::Right},
                        {"贷方金额", "dfje", amount, HAlign::Right}};
    Band head{BandType::ColumnHeader, 80, false, {}, false, {}};
    Band data{BandType::MasterData, 75, true, {}, false, {}};
    Band total{BandType::Summary, 160, false, {}, false, {}};
    // x accumulates the widths, and header and data cells share the same x and width, so each
    // header sits over its column.
    int x = 0;
    for (const Col& c : cols) {
        Item h = text(QRect(x, 0, c.width, 80), QString::fromUtf8(c.caption), HAlign::Center, 100, true);
        h.frame = FrameAll;
        head.items << h;
        Item d = text(QRect(x, 0, c.width, 75), QStringLiteral("[%1]").arg(QLatin1String(c.field)), c.align);
        d.frame = FrameAll;
        d.stretch = true;
        // Text columns wrap; only the two right-aligned columns, the amounts, get the money
        // format.
        d.wordWrap = c.align == HAlign::Left;
        if (c.align == HAlign::Right)
            d.format = QString::fromLatin1(kMoneyDisplayFormat);
        data.items << d;
        x += c.width;
    }
    // amountsLeft equals the summed widths of the first three columns, so the total caption spans
    // them and the two SUM cells sit under the debit and credit columns.
    const int amountsLeft = width - 2 * amount;
    Item sumCaption =
        text(QRect(0, 0, amountsLeft, 80), QStringLiteral("合        计"), HAlign::Center, 100, true);
    sumCaption.frame = FrameAll;
    total.items << sumCaption;
    for (int i = 0; i < 2; ++i) {
        Item s = text(QRect(amountsLeft + i * amount, 0, amount, 80),
                      i == 0 ? QStringLiteral("[SUM(jfje)]") : QStringLiteral("[SUM(dfje)]"), HAlign::Right,
                      100, true);
        s.format = QString::fromLatin1(kMoneyDisplayFormat);
        s.frame = FrameAll;
        total.items << s;
    }
    // The signatures sit 20 units below the 80-high total row.
    total.items << text(QRect(0, 100, width / 3, 60), QStringLiteral("记帐：[jz]"));
    total.items << text(QRect(width / 3, 100, width / 3, 60), QStringLiteral("复核：[fh]"), HAlign::Center);
    total.items << text(QRect(2 * width / 3, 100, width / 3, 60), QStringLiteral("制单：[zd]"),
                        HAlign::Right);
    t.bands << head << data << total;
    return t;
}

void registerVoucherTemplate() {
    registerDefaultTemplate(QString::fromLatin1(kVoucherFormKey), voucherTemplate);
}

} // namespace ledger
