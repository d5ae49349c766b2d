#include "assetqueries.h"

#include "depreciation.h"
#include "query.h"
#include "statement.h"

#include <optional>

namespace assets {

namespace {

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

// An in-memory row set with the columns of `sql` (a statement that returns
// no rows), the amounts named in `money` declared as such.
void openEmpty(db::Connection& connection, db::Query& rows, const QString& sql, const QStringList& money) {
    rows.close();
    rows.setConnection(&connection);
    rows.setSql(sql);
    rows.setLockType(db::LockType::BatchOptimistic);
    for (const QString& column : money)
        rows.setFieldKind(column, db::Kind::Money);
    rows.open();
}

QVariant amount(const std::optional<Money>& m) {
    return m ? QVariant::fromValue(*m) : QVariant();
}

} // namespace

const QList<AssetQuery>& asset_queries() {
    static const QList<AssetQuery> q{
        member("Tgdzc_zjcx1", "Tgdzc_zjcx", "折旧查询（部门）", true, true),
        member("Tgdzc_zjcx_lb1", "Tgdzc_zjcx_lb", "折旧查询（类别）", true, false),
        member("Tgdzc_zccx_lb1", "Tgdzc_zccx_lb", "资产查询（类别）", false, false),
        member("Tgdzc_zccx_bm1", "Tgdzc_zccx_bm", "资产查询（部门）", false, true),
    };
    return q;
}

const AssetQuery* asset_query_of_dialog(const QString& dialogClass) {
    for (const AssetQuery& q : asset_queries())
        if (q.dialogClass == dialogClass)
            return &q;
    return nullptr;
}

QStringList filter_items(db::Connection& connection, const AssetQuery& query) {
    QStringList out{query.allItems};
    db::Reader r(connection, query.byDepartment
                                 ? QStringLiteral("select bmbm, bmmc from bmbm order by bmbm")
                                 : QStringLiteral("select lbbm, lbmc from gdzc_zclb order by lbbm"));
    while (r.next())
        out << r.text(0) + u'-' + r.text(1);
    return out;
}

QString filter_code(const AssetQuery& query, const QString& item) {
    if (item.isEmpty() || item == query.allItems)
        return QString();
    return item.section(u'-', 0, 0);
}

QString period_text(const AssetQuery& query, int year, int month) {
    return QStringLiteral("%1%2年%3月").arg(query.periodCaption).arg(year).arg(month);
}

QString workload_period_text(int year, int firstMonth, int lastMonth) {
    return QStringLiteral("%1年%2月--%3月").arg(year).arg(firstMonth).arg(lastMonth);
}

void load_query_rows(db::Connection& connection, const AssetQuery& query, int period, const QString& code,
                     db::Query& rows) {
    const QString by = query.byDepartment ? QStringLiteral("bmbm") : QStringLiteral("lbbm");
    QString filter;
    QVariantList values;
    if (!code.isEmpty()) {
        // A department takes its sub-departments; a class is one class.
        filter = query.byDepartment ? QStringLiteral(" and substr(x.bmbm, 1, ?) = ?")
                                    : QStringLiteral(" and x.lbbm = ?");
        if (query.byDepartment)
            values << code.size();
        values << code;
    }
    const QString names =
        QStringLiteral("left join bmbm b on b.bmbm = x.bmbm left join gdzc_zclb c on c.lbbm = x.lbbm");
    const int mc = query.byDepartment ? 0 : 1;
    rows.disableControls();
    if (query.depreciation) {
        openEmpty(
            connection, rows,
            QStringLiteral("select b.bmmc as mc, x.bmbm, x.lbbm, x.gzbh, k.gzmc, k.gzyz, x.y_ljzj, x.yzjl, "
                           "x.yzje, x.ljzj, x.ljzj as zcjz, x.ljzj as yjcz from gdzc_zjjl x "
                           "left join gdzc_kp k on k.gzbh = x.gzbh ") +
                names + QStringLiteral(" where 1 = 2"),
            {QStringLiteral("ljzj"), QStringLiteral("zcjz"), QStringLiteral("yjcz")});
        Money cost, opening, month, accumulated, net;
        db::Reader r(connection,
                     QStringLiteral(
                         "select b.bmmc, c.lbmc, x.bmbm, x.lbbm, x.gzbh, k.gzmc, k.gzyz, k.yjczl, x.y_ljzj, "
                         "x.yzjl, x.yzje, x.ljzj from gdzc_zjjl x left join gdzc_kp k on k.gzbh = x.gzbh ") +
                         names + QStringLiteral(" where x.yue = ?") + filter +
                         QStringLiteral(" order by x.%1, x.gzbh").arg(by),
                     QVariantList{period} + values);
        while (r.next()) {
            const Money gzyz = r.money(6), ljzj = r.money(11);
            rows.append();
            rows.setValue(QStringLiteral("mc"), r.text(mc));
            rows.setValue(QStringLiteral("bmbm"), r.text(2));
            rows.setValue(QStringLiteral("lbbm"), r.text(3));
            rows.setValue(QStringLiteral("gzbh"), r.text(4));
            rows.setValue(QStringLiteral("gzmc"), r.text(5));
            rows.setValue(QStringLiteral("gzyz"), amount(r.moneyOrEmpty(6)));
            rows.setValue(QStringLiteral("y_ljzj"), amount(r.moneyOrEmpty(8)));
            if (const std::optional<Rate> rate = r.rate(9))
                rows.setValue(QStringLiteral("yzjl"), QVariant::fromValue(*rate));
            rows.setValue(QStringLiteral("yzje"), amount(r.moneyOrEmpty(10)));
            rows.setValue(QStringLiteral("ljzj"), amount(r.moneyOrEmpty(11)));
            rows.setValue(QStringLiteral("zcjz"), QVariant::fromValue(gzyz - ljzj));
            rows.setValue(QStringLiteral("yjcz"),
                          QVariant::fromValue(residual_value(gzyz, r.rate(7).value_or(Rate()))));
            rows.post();
            cost += gzyz;
            opening += r.money(8);
            month += r.money(10);
            accumulated += ljzj;
            net += gzyz - ljzj;
        }
        rows.append();
        rows.setValue(QStringLiteral("gzbh"), kTotalRow);
        rows.setValue(QStringLiteral("gzyz"), QVariant::fromValue(cost));
        rows.setValue(QStringLiteral("y_ljzj"), QVariant::fromValue(opening));
        rows.setValue(QStringLiteral("yzje"), QVariant::fromValue(month));
        rows.setValue(QStringLiteral("ljzj"), QVariant::fromValue(accumulated));
        rows.setValue(QStringLiteral("zcjz"), QVariant::fromValue(net));
        rows.post();
    } else {
        openEmpty(connection, rows,
                  QStringLiteral(
                      "select b.bmmc as mc, x.bmbm, x.lbbm, x.gzbh, x.gzmc, x.ggxh, x.gzyz, x.rq, x.yjyf, "
                      "x.yjczl from gdzc_kp x ") +
                      names + QStringLiteral(" where 1 = 2"),
                  {});
        std::optional<Money> cost;
        db::Reader r(
            connection,
            QStringLiteral("select b.bmmc, c.lbmc, x.bmbm, x.lbbm, x.gzbh, x.gzmc, x.ggxh, x.gzyz, x.rq, "
                           "x.yjyf, x.yjczl from gdzc_kp x ") +
                names + QStringLiteral(" where (x.zxyf = 0 or x.zxyf >= ?) and x.rzyf <= ?") + filter +
                QStringLiteral(" order by x.%1, x.gzbh").arg(by),
            QVariantList{period, period} + values);
        while (r.next()) {
            rows.append();
            rows.setValue(QStringLiteral("mc"), r.text(mc));
            rows.setValue(QStringLiteral("bmbm"), r.text(2));
            rows.setValue(QStringLiteral("lbbm"), r.text(3));
            rows.setValue(QStringLiteral("gzbh"), r.text(4));
            rows.setValue(QStringLiteral("gzmc"), r.text(5));
            rows.setValue(QStringLiteral("ggxh"), r.text(6));
            const std::optional<Money> gzyz = r.moneyOrEmpty(7);
            rows.setValue(QStringLiteral("gzyz"), amount(gzyz));
            if (r.dateTime(8).isValid())
                rows.setValue(QStringLiteral("rq"), r.dateTime(8));
            if (!r.isNull(9))
                rows.setValue(QStringLiteral("yjyf"), r.integer(9));
            if (const std::optional<Rate> rate = r.rate(10))
                rows.setValue(QStringLiteral("yjczl"), QVariant::fromValue(*rate));
            rows.post();
            if (gzyz)
                cost = cost.value_or(Money()) + *gzyz;
        }
        rows.append();
        rows.setValue(QStringLiteral("gzbh"), kTotalRow);
        rows.setValue(QStringLiteral("gzyz"), amount(cost));
        rows.post();
    }
    rows.first();
    rows.enableControls();
}

void load_workload_query_rows(db::Connection& connection, int year, int firstMonth, int lastMonth,
                              db::Query& rows) {
    rows.disableControls();
    openEmpty(
        connection, rows,
        QStringLiteral("select k.gzmc as qj, g.yue, g.gzbh, k.gzmc, k.yjyf, g.gzl, g.qcgzl, g.gzl as ljgzl "
                       "from gdzc_gzl g left join gdzc_kp k on k.gzbh = g.gzbh where 1 = 2"),
        {});
    db::Reader r(connection,
                 QStringLiteral("select g.yue, g.gzbh, k.gzmc, k.yjyf, g.gzl, g.qcgzl from gdzc_gzl g "
                                "left join gdzc_kp k on k.gzbh = g.gzbh where g.yue >= ? and g.yue <= ? "
                                "order by g.yue, g.gzbh"),
                 {period_index(year, firstMonth), period_index(year, lastMonth)});
    while (r.next()) {
        const int yue = r.integer(0);
        rows.append();
        rows.setValue(QStringLiteral("qj"), QStringLiteral("%1月").arg(yue % 12 == 0 ? 12 : yue % 12));
        rows.setValue(QStringLiteral("yue"), yue);
        rows.setValue(QStringLiteral("gzbh"), r.text(1));
        rows.setValue(QStringLiteral("gzmc"), r.text(2));
        if (!r.isNull(3))
            rows.setValue(QStringLiteral("yjyf"), r.integer(3));
        rows.setValue(QStringLiteral("gzl"), r.integer(4));
        rows.setValue(QStringLiteral("qcgzl"), r.integer(5));
        rows.setValue(QStringLiteral("ljgzl"), r.integer64(4) + r.integer64(5));
        rows.post();
    }
    rows.first();
    rows.enableControls();
}

} // namespace assets
