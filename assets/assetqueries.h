#pragma once
// The asset and depreciation queries: the depreciation of a month by
// department or by class, the assets in service at a month by class or by
// department, and the workload of a range of months. Each fills an
// in-memory row set that its window shows and prints; nothing is written.

#include "platform/db/connection.h"
#include "platform/db/rowset.h"
#include "platform/money/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace assets {

struct AssetQuery {
    QString dialogClass, dialogName;                // "Tgdzc_zjcx1", "gdzc_zjcx1"
    QString windowClass, windowName, windowCaption; // "Tgdzc_zjcx", "gdzc_zjcx", "折旧查询（部门）"
    bool depreciation = true; // the month's depreciation records; else the cards in service
    bool byDepartment = true; // grouped and filtered by department (by prefix); else by class (exactly)
    QString allItems;         // "全部部门"
    QString firstColumn;      // "部门"
    QString printKey;         // "gdzc_zjcx"
    QString periodCaption;    // "折旧月份："
};

// The four month queries, in the order: depreciation by department, by
// class, assets by class, by department.
const QList<AssetQuery>& asset_queries();
const AssetQuery* asset_query_of_dialog(const QString& dialogClass);

// The filter list: the "all" entry, then every department (class) in code
// order as its code, "-" and its name.
QStringList filter_items(db::Connection& connection, const AssetQuery& query);
// The code of a filter entry (the text before its first "-"); empty for the
// "all" entry and for an empty text.
QString filter_code(const AssetQuery& query, const QString& item);

// "折旧月份：2024年3月", "期间：2024年3月".
QString period_text(const AssetQuery& query, int year, int month);
// "2024年11月--12月".
QString workload_period_text(int year, int firstMonth, int lastMonth);

inline const QString kTotalRow = QStringLiteral("合计");

// One row of a month query: a depreciation record or a card in service, or
// the total row "合计" (only `gzbh` and the sums). Empty cells are empty.
struct AssetQueryRow {
    QString mc; // the department's or class's name
    QString bmbm, lbbm, gzbh, gzmc;
    std::optional<Money> gzyz;
    // depreciation queries
    std::optional<Money> y_ljzj, yzje, ljzj, zcjz, yjcz;
    std::optional<Rate> yzjl;
    // asset queries
    QString ggxh;
    QDateTime rq;
    std::optional<int> yjyf;
    std::optional<Rate> yjczl;
};

// The query's rows of `period` (year * 12 + month), only those of `code`
// when it is not empty, and the total row "合计": the sums of cost, opening
// accumulated depreciation, the month's amount, accumulated depreciation
// and net value (depreciation queries; zeros when there are no rows), or of
// the cost (asset queries; empty when there are no rows).
std::vector<AssetQueryRow> asset_query_rows(db::Connection& connection, const AssetQuery& query, int period,
                                            const QString& code);
// `data` as the query's window shows it (db::Query::open(RowSet), never
// written): the columns `mc`, `bmbm`, `lbbm`, `gzbh`, `gzmc`, `gzyz`, and
// `y_ljzj`, `yzjl`, `yzje`, `ljzj`, `zcjz`, `yjcz` (depreciation) or `ggxh`,
// `rq`, `yjyf`, `yjczl` (assets), empty cells null.
db::RowSet asset_query_row_set(const AssetQuery& query, const std::vector<AssetQueryRow>& data);

// One workload row of a month.
struct WorkloadQueryRow {
    QString qj; // "11月"
    int yue = 0;
    QString gzbh, gzmc;
    std::optional<int> yjyf;
    int gzl = 0, qcgzl = 0;
    qint64 ljgzl = 0; // the workload so far plus the month's
};

// The workload rows of months `firstMonth`..`lastMonth` of `year`, by month
// and number. No total row.
std::vector<WorkloadQueryRow> workload_query_rows(db::Connection& connection, int year, int firstMonth,
                                                  int lastMonth);
// `data` as the workload query's window shows it (`qj`, `yue`, `gzbh`,
// `gzmc`, `yjyf`, `gzl`, `qcgzl`, `ljgzl`).
db::RowSet workload_query_row_set(const std::vector<WorkloadQueryRow>& data);

} // namespace assets
