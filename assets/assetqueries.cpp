/*
 * Builds the four month-query descriptors, runs their SQL and the workload SQL into plain row
 * structs, and turns those structs into in-memory row sets for the windows. asset_queries keeps
 * one static list, and asset_query_of_dialog searches it by dialog class. filter_items builds the
 * filter list's entries and filter_code reads a code back out of one. asset_query_rows reads
 * either a month's depreciation records or the cards in service at that month, then appends a
 * total row. asset_query_row_set maps those rows to typed columns, and which columns depends on
 * the descriptor's depreciation flag. Workload rows follow the same read-then-convert path without
 * a total; nothing here writes to the database.
 */
#include "assets/assetqueries.h"

#include "assets/depreciation.h"
#include "core/syspublic.h"
#include "platform/db/prefixrange.h"
#include "platform/db/rowset.h"
#include "platform/db/statement.h"

#include <optional>

namespace assets {

namespace {

// Each name is its class with the first character dropped, so "Tgdzc_zjcx1" gives "gdzc_zjcx1".
// The print key is the window's name, so the window and its registered print template share one
// key.
AssetQuery member(const char* dialogClass, const char* windowClass, const char* caption, bool depreciation,
                  bool byDepartment) {
    AssetQuery q;
    q.dialogClass = QString::fromLatin1(dialogClass);
    q.dialogName = q.dialogClass.mid(1);
    q.windowClass = QString::fromLatin1(windowClass);
    q.windowName = q.windowClass.mid(1);
    q.windowCaption = QString::fromUtf8(caption);
    q.depreciation = depreciation;
    q.byDepartment = byDepartment;
    q.allItems = byDepartment ? QStringLiteral("全部部门") : QStringLiteral("全部类别");
    q.firstColumn = byDepartment ? QStringLiteral("部门") : QStringLiteral("类别");
    q.printKey = q.windowName;
    q.periodCaption = depreciation ? QStringLiteral("折旧月份：") : QStringLiteral("期间：");
    return q;
}

// What both statements read first: the two names, the department, the
// class, the number and the asset's name; `mc` is the column of the name the
// query groups by.
AssetQueryRow head(const db::Reader& r, int mc) {
    AssetQueryRow row;
    row.mc = r.text(mc);
    // Both SELECT lists put bmbm, lbbm, gzbh and the asset name at columns 2 to 5, so one reader
    // layout serves both statements.
    row.bmbm = r.text(2);
    row.lbbm = r.text(3);
    row.gzbh = r.text(4);
    row.gzmc = r.text(5);
    return row;
}

// A missing sum or cell becomes a null QVariant, so the row set shows an empty cell rather than a
// zero.
QVariant amount(const std::optional<Money>& m) {
    return m ? QVariant::fromValue(*m) : QVariant();
}

} // namespace

const QList<AssetQuery>& asset_queries() {
    // A function-local static is built once on the first call, so the references and pointers
    // handed out stay valid for the rest of the program.
    static const QList<AssetQuery> q{
        member("Tgdzc_zjcx1", "Tgdzc_zjcx", "折旧查询（部门）", true, true),
        member("Tgdzc_zjcx_lb1", "Tgdzc_zjcx_lb", "折旧查询（类别）", true, false),
        member("Tgdzc_zccx_lb1", "Tgdzc_zccx_lb", "资产查询（类别）", false, false),
        member("Tgdzc_zccx_bm1", "Tgdzc_zccx_bm", "资产查询（部门）", false, true),
    };
    return q;
}

// This is a linear search over the list. An unknown class, such as the workload dialog's, gives
// nullptr.
const AssetQuery* asset_query_of_dialog(const QString& dialogClass) {
    for (const AssetQuery& q : asset_queries())
        if (q.dialogClass == dialogClass)
            return &q;
    return nullptr;
}

QStringList filter_items(db::Connection& connection, const AssetQuery& query) {
    // The "all" entry is always first, ahead of the database entries.
    QStringList out{query.allItems};
    db::Reader r(connection, query.byDepartment
                                 ? department_list_sql()
                                 : QStringLiteral("select lbbm, lbmc from gdzc_zclb order by lbbm"));
    while (r.next())
        out << r.text(0) + u'-' + r.text(1);
    return out;
}

QString filter_code(const AssetQuery& query, const QString& item) {
    // An empty text covers a filter box with nothing selected. Both empty and "all" give an empty
    // code, which asset_query_rows reads as no filter.
    if (item.isEmpty() || item == query.allItems)
        return QString();
    // section() returns the text before the first '-', so "0102-财务" gives "0102". An item with no
    // '-' comes back whole.
    return item.section(u'-', 0, 0);
}

QString period_text(const AssetQuery& query, int year, int month) {
    return QStringLiteral("%1%2年%3月").arg(query.periodCaption).arg(year).arg(month);
}

QString workload_period_text(int year, int firstMonth, int lastMonth) {
    return QStringLiteral("%1年%2月--%3月").arg(year).arg(firstMonth).arg(lastMonth);
}

std::vector<AssetQueryRow> asset_query_rows(db::Connection& connection, const AssetQuery& query, int period,
                                            const QString& code) {
    // The grouping column also drives the ORDER BY, so the rows of one department or class stay
    // together, sorted by number within it.
    const QString by = query.byDepartment ? QStringLiteral("bmbm") : QStringLiteral("lbbm");
    QString filter;
    QVariantList values;
    if (!code.isEmpty()) {
        // A department takes its sub-departments; a class is one class.
        if (query.byDepartment) {
            // The prefix condition's parameters are collected in `values`. They are bound after
            // the period parameters, matching their order in the SQL text.
            filter =
                QStringLiteral(" and ") + db::PrefixRange(code).condition(QStringLiteral("x.bmbm"), values);
        } else {
            filter = QStringLiteral(" and x.lbbm = ?");
            values << code;
        }
    }
    // Left joins keep a row whose department or class code has no matching name; its name cell is
    // just empty.
    const QString names =
        QStringLiteral(" left join bmbm b on b.bmbm = x.bmbm left join gdzc_zclb c on c.lbbm = x.lbbm");
    // The department's name, bmmc, is column 0 and the class's name, lbmc, is column 1 in both
    // statements.
    const int mc = query.byDepartment ? 0 : 1;
    std::vector<AssetQueryRow> out;
    AssetQueryRow total;
    // The total row is marked only by gzbh being "合计". Its other fields stay empty unless a sum
    // fills them.
    total.gzbh = kTotalRow;
    if (query.depreciation) {
        Money cost, opening, month, accumulated, net;
        // The statement reads the month's depreciation records; the cost, asset name and residual
        // rate come from the card with the same number.
        db::Reader r(connection,
                     QStringLiteral(
                         "select b.bmmc, c.lbmc, x.bmbm, x.lbbm, x.gzbh, k.gzmc, k.gzyz, k.yjczl, x.y_ljzj, "
                         "x.yzjl, x.yzje, x.ljzj from gdzc_zjjl x left join gdzc_kp k on k.gzbh = x.gzbh") +
                         names + QStringLiteral(" where x.yue = ?") + filter +
                         QStringLiteral(" order by x.%1, x.gzbh").arg(by),
                     QVariantList{period} + values);
        while (r.next()) {
            // Cells keep the optional reads, so a null shows as empty. The net value and the sums
            // use the plain money reads.
            const Money gzyz = r.money(6), ljzj = r.money(11);
            AssetQueryRow row = head(r, mc);
            row.gzyz = r.moneyOrEmpty(6);
            row.y_ljzj = r.moneyOrEmpty(8);
            row.yzjl = r.rate(9);
            row.yzje = r.moneyOrEmpty(10);
            row.ljzj = r.moneyOrEmpty(11);
            // Net value is cost minus accumulated depreciation: a cost of 10000.00 with 2500.00
            // accumulated gives 7500.00. The residual comes from the cost and the card's residual
            // rate, with a default Rate when the rate is null.
            row.zcjz = gzyz - ljzj;
            row.yjcz = residual_value(gzyz, r.rate(7).value_or(Rate()));
            out.push_back(std::move(row));
            cost += gzyz;
            opening += r.money(8);
            month += r.money(10);
            accumulated += ljzj;
            net += gzyz - ljzj;
        }
        total.gzyz = cost;
        total.y_ljzj = opening;
        total.yzje = month;
        total.ljzj = accumulated;
        total.zcjz = net;
    } else {
        // A card is in service at `period` when it has no write-off month (0) or is written off at
        // or after that month, and it was entered at or before it. For March 2024 (24291), a card
        // entered at 24290 and written off at 24291 is listed; one written off at 24290 is not.
        db::Reader r(
            connection,
            QStringLiteral("select b.bmmc, c.lbmc, x.bmbm, x.lbbm, x.gzbh, x.gzmc, x.ggxh, x.gzyz, x.rq, "
                           "x.yjyf, x.yjczl from gdzc_kp x") +
                names + QStringLiteral(" where (x.zxyf = 0 or x.zxyf >= ?) and x.rzyf <= ?") + filter +
                QStringLiteral(" order by x.%1, x.gzbh").arg(by),
            QVariantList{period, period} + values);
        while (r.next()) {
            AssetQueryRow row = head(r, mc);
            row.ggxh = r.text(6);
            row.gzyz = r.moneyOrEmpty(7);
            row.rq = r.dateTime(8);
            if (!r.isNull(9))
                row.yjyf = r.integer(9);
            row.yjczl = r.rate(10);
            // The cost total stays empty until a card with a cost turns up, then adds up each
            // non-empty cost.
            if (row.gzyz)
                total.gzyz = total.gzyz.value_or(Money()) + *row.gzyz;
            out.push_back(std::move(row));
        }
    }
    // The total row is always appended last, so the result always holds at least this one row.
    out.push_back(std::move(total));
    return out;
}

db::RowSet asset_query_row_set(const AssetQuery& query, const std::vector<AssetQueryRow>& data) {
    // A null QString becomes a null QVariant, while an empty but non-null string stays an empty
    // string.
    const auto text = [](const QString& value) { return value.isNull() ? QVariant() : QVariant(value); };
    const auto rate = [](const std::optional<Rate>& value) {
        return value ? QVariant::fromValue(*value) : QVariant();
    };
    // Values are appended below in exactly this field order, so a change to one list must be
    // matched in the other.
    std::vector<db::FieldInfo> fields{
        db::textField(QStringLiteral("mc")),   db::textField(QStringLiteral("bmbm")),
        db::textField(QStringLiteral("lbbm")), db::textField(QStringLiteral("gzbh")),
        db::textField(QStringLiteral("gzmc")), db::moneyField(QStringLiteral("gzyz"))};
    if (query.depreciation)
        fields.insert(fields.end(),
                      {db::moneyField(QStringLiteral("y_ljzj")), db::rateField(QStringLiteral("yzjl")),
                       db::moneyField(QStringLiteral("yzje")), db::moneyField(QStringLiteral("ljzj")),
                       db::moneyField(QStringLiteral("zcjz")), db::moneyField(QStringLiteral("yjcz"))});
    else
        fields.insert(fields.end(),
                      {db::textField(QStringLiteral("ggxh")), db::dateTimeField(QStringLiteral("rq")),
                       db::integerField(QStringLiteral("yjyf")), db::rateField(QStringLiteral("yjczl"))});
    db::RowSet shown;
    shown.setFields(std::move(fields));
    for (const AssetQueryRow& r : data) {
        QVariantList values{text(r.mc),   text(r.bmbm), text(r.lbbm),
                            text(r.gzbh), text(r.gzmc), amount(r.gzyz)};
        if (query.depreciation)
            values << amount(r.y_ljzj) << rate(r.yzjl) << amount(r.yzje) << amount(r.ljzj) << amount(r.zcjz)
                   << amount(r.yjcz);
        else
            values << text(r.ggxh) << (r.rq.isValid() ? QVariant(r.rq) : QVariant())
                   << (r.yjyf ? QVariant(*r.yjyf) : QVariant()) << rate(r.yjczl);
        shown.appendRow(values);
    }
    return shown;
}

std::vector<WorkloadQueryRow> workload_query_rows(db::Connection& connection, int year, int firstMonth,
                                                  int lastMonth) {
    std::vector<WorkloadQueryRow> out;
    // Both ends of the range are inclusive. For example, 2024 with months 11 to 12 reads periods
    // 24299 to 24300.
    db::Reader r(connection,
                 QStringLiteral("select g.yue, g.gzbh, k.gzmc, k.yjyf, g.gzl, g.qcgzl from gdzc_gzl g "
                                "left join gdzc_kp k on k.gzbh = g.gzbh where g.yue >= ? and g.yue <= ? "
                                "order by g.yue, g.gzbh"),
                 {period_index(year, firstMonth), period_index(year, lastMonth)});
    while (r.next()) {
        WorkloadQueryRow row;
        row.yue = r.integer(0);
        // The month comes from the period index: 24299 % 12 = 11 gives "11月", while 24300 % 12 = 0
        // is December, hence the 0-to-12 case.
        row.qj = QStringLiteral("%1月").arg(row.yue % 12 == 0 ? 12 : row.yue % 12);
        row.gzbh = r.text(1);
        row.gzmc = r.text(2);
        if (!r.isNull(3))
            row.yjyf = r.integer(3);
        row.gzl = r.integer(4);
        row.qcgzl = r.integer(5);
        // The cumulative workload is summed as 64-bit values from the two int columns, so 1200 so
        // far plus 300 this month gives 1500 without int overflow.
        row.ljgzl = r.integer64(4) + r.integer64(5);
        out.push_back(std::move(row));
    }
    return out;
}

db::RowSet workload_query_row_set(const std::vector<WorkloadQueryRow>& data) {
    db::RowSet shown;
    // ljgzl is declared LongLong to match its qint64 value; the other counts use integerField.
    shown.setFields({db::textField(QStringLiteral("qj")),
                     db::integerField(QStringLiteral("yue")),
                     db::textField(QStringLiteral("gzbh")),
                     db::textField(QStringLiteral("gzmc")),
                     db::integerField(QStringLiteral("yjyf")),
                     db::integerField(QStringLiteral("gzl")),
                     db::integerField(QStringLiteral("qcgzl")),
                     {QStringLiteral("ljgzl"), QMetaType::LongLong}});
    for (const WorkloadQueryRow& r : data)
        shown.appendRow(
            {r.qj, r.yue, r.gzbh, r.gzmc, r.yjyf ? QVariant(*r.yjyf) : QVariant(), r.gzl, r.qcgzl, r.ljgzl});
    return shown;
}

} // namespace assets
